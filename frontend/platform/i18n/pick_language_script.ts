// Entry of doc/scripts/pick-language.js, the manual's language switch page:
// sends the reader to the first preferred language among de, en and fr, else
// shows the picker (kept hidden for the first 200 ms, so that a reader who is
// sent on does not see it flash).
import { PICKER_DELAY_MS, switchTarget } from "./manual_search";

const target = switchTarget(navigator.languages?.length ? navigator.languages : [navigator.language]);
if (target !== undefined) {
  location.replace(`${target}/index.html`);
} else {
  setTimeout(() => document.getElementById("language-picker")?.removeAttribute("hidden"), PICKER_DELAY_MS);
}
