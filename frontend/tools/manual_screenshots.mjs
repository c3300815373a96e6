// Makes the manual's screenshots from the application under Xvfb, so they can
// be renewed after the window changed: the application window with an example
// plan, in each language, goes to assets/doc/images/ ("application-window-" +
// language), and manual pages shown in the help window, for looking them
// over, go to the folder given with --out (default: a temporary folder).
//
// Usage (after a build; the shell's test build as for the window checks):
//   node tools/manual_screenshots.mjs [--out=DIR] [--no-application] [language/page …]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { frontend, runInWindow } from "../render/webgl/testing/app_window.mjs";

const LANGUAGES = ["de", "en", "es", "fr", "it", "zh"];
/** The plan the application window shows. */
const EXAMPLE_PLAN = "trains_meeting.qzf";
const DEFAULT_PAGES = ["en/getting-started", "en/keyboard-shortcuts", "en/ramp-editor-help", "de/getting-started", "de/keyboard-shortcuts", "de/ramp-editor-help"];
const ENTRY = `export * from "./tools/manual_screenshots_window";`;

const args = process.argv.slice(2);
const out = args.find((a) => a.startsWith("--out="))?.slice("--out=".length) ?? mkdtempSync(join(tmpdir(), "quarn-manual-shots-"));
const named = args.filter((a) => !a.startsWith("--"));
const pages = (named.length > 0 ? named : DEFAULT_PAGES).map((text) => {
  const [language, page] = text.split("/");
  if (!LANGUAGES.includes(language) || !page) throw new Error(`manual screenshots: "${text}" is not language/page`);
  return { language, page };
});

const answered = (call) => `${call}.then((png) => ({ png }), (error) => ({ error: String(error?.message ?? error) }))`;
const write = (file, dataUrl) => {
  writeFileSync(file, Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"));
  console.log(`manual screenshots: wrote ${file}`);
};

// The window's texts are those of the language it started in, so each language has a run of its own.
if (!args.includes("--no-application")) {
  for (const language of LANGUAGES) {
    const { png } = await runInWindow(ENTRY, answered("Checks.applicationWindow()"), { size: "1280x900x24", settings: { language }, args: [join(frontend, "assets", "examples", EXAMPLE_PLAN)] });
    write(join(frontend, "assets", "doc", "images", `application-window-${language}.png`), png);
  }
}

if (pages.length > 0) {
  const framebuffer = mkdtempSync(join(tmpdir(), "quarn-manual-screen-"));
  try {
    const { png: shots } = await runInWindow(ENTRY, answered(`Checks.helpPages(${JSON.stringify(pages)}, ${JSON.stringify(join(framebuffer, "Xvfb_screen0"))})`), { size: "1280x900x24", framebuffer });
    mkdirSync(out, { recursive: true });
    for (const [name, png] of Object.entries(shots)) write(join(out, `help-${name.replace("/", "-")}.png`), png);
  } finally {
    rmSync(framebuffer, { recursive: true, force: true });
  }
}
