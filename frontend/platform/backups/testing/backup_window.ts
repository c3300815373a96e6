// Page code of the backup window check: a saved plan is opened and changed
// and the page waits for its backup (then the process is killed from
// outside); a second process started meanwhile must not offer it; the next
// start offers "Recover Unsaved Work" and restores the lost plan.
import { fileApi } from "../../file_api";
import { handleFromPath } from "../../session/file_handle";
import type { QuarnState } from "../../state_probe";

const PLAN_TEXT = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"><Polygon id="1" pos="10,20,0"/><Polygon id="2" pos="30,40,0"/></Plan>';
export const LOST_STATE_FILE = "backup-window-lost.json";

/** What the check needs of the window's application object. */
interface CheckedPage {
  quarn: {
    files: { loadHere(bytes: Uint8Array, name: string, format: "layout"): Promise<void> };
    session: { setHandle(handle: ReturnType<typeof handleFromPath>): void; markUnmodified(): void };
    plan: { model: { elements: readonly unknown[]; delete(elements: unknown[]): void } };
    backups: { recoveryOffer(): Promise<void> | null };
  };
  __quarn_state(): QuarnState;
}
const page = () => window as unknown as CheckedPage;
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function until<T>(what: string, probe: () => T | null | undefined, timeoutMs = 30_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = probe();
    if (found !== null && found !== undefined) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await pause(50);
  }
}

/**
 * The promise the shell waits on while the first window stays open. The page
 * keeps hold of it: a pending promise nothing refers to may be collected,
 * and the shell is then told its script failed and ends the window.
 */
let neverSettling: Promise<never> | undefined;

/** Opens a saved plan, deletes one element, waits for the backup flash and notes the lost state; then never returns. */
export async function loseWork(): Promise<never> {
  const files = fileApi();
  if (files === null) throw new Error("no file access");
  // The plan lives in the run's own data folder, never in the user's documents.
  const folder = `${await files.dataFolder()}${files.separator}plans`;
  const path = `${folder}${files.separator}yard.qzf`;
  await files.mkdirRecursive(folder);
  await files.writeText(path, PLAN_TEXT);
  const app = page().quarn;
  await app.files.loadHere(new TextEncoder().encode(PLAN_TEXT), "yard.qzf", "layout");
  app.session.setHandle(handleFromPath(path));
  app.session.markUnmodified();
  app.plan.model.delete([app.plan.model.elements[0]]);
  const logged: string[] = [];
  const error = console.error;
  console.error = (...parts: unknown[]) => {
    logged.push(parts.map(String).join(" "));
    error(...parts);
  };
  await until("the backup flash", () => document.querySelector(".status-backup.active")).catch((cause: unknown) => {
    const settings = (window as unknown as { quarn: { settings: { getInteger(key: string): number } } }).quarn.settings;
    throw new Error(`${String(cause)}; interval ${settings.getInteger("backupIntervalMs")}; modified ${String(page().__quarn_state().modified)}; logged: ${logged.join(" | ")}`);
  });
  const lost = page().__quarn_state();
  await files.writeText(`${await files.dataFolder()}${files.separator}${LOST_STATE_FILE}`, JSON.stringify({ stateHash: lost.stateHash, elementCount: lost.elementCount }));
  neverSettling = new Promise<never>(() => {});
  return neverSettling;
}

/**
 * Waits until the start-up recovery offer was decided: either its dialog
 * shows, or the offer settled without one (the registry's recheck of the
 * other window ended). Answers whether a recovery dialog showed and how long
 * the decision took.
 */
export async function recoveryOffered(): Promise<{ offered: boolean; decidedAfterMs: number }> {
  const started = Date.now();
  const { offer } = await until("the start-up recovery offer", () => {
    const pending = page().quarn.backups.recoveryOffer();
    return pending === null ? null : { offer: pending };
  }, 60_000);
  let settled = false;
  void offer.finally(() => (settled = true));
  await until("the recovery decision", () => (settled || document.querySelector(".backup-dialog-rescue") !== null ? true : null), 60_000);
  return { offered: document.querySelector(".backup-dialog-rescue") !== null, decidedAfterMs: Date.now() - started };
}

/** Waits for "Recover Unsaved Work", restores the plan listed and answers the rows and the state after. */
export async function recover(): Promise<{ title: string; rows: string[]; state: QuarnState }> {
  // A window killed a moment ago is given up once its registry entry is stale (15 s after its last heartbeat).
  const dialog = await until("Recover Unsaved Work", () => document.querySelector(".vukla-modal:has(.backup-dialog-rescue)"), 60_000);
  const title = dialog.querySelector(".vukla-dialog-title")?.textContent ?? "";
  const rows = [...dialog.querySelectorAll(".backup-dialog-documents td[data-column=document]")].map((cell) => cell.textContent ?? "");
  await until("the versions", () => dialog.querySelector(".backup-dialog-versions tbody tr"));
  (dialog.querySelector('.vukla-dialog-footer [data-result="OK"]') as HTMLButtonElement).click();
  await until("the restored plan", () => (page().__quarn_state().fileName === "yard.qzf" ? true : null));
  return { title, rows, state: page().__quarn_state() };
}
