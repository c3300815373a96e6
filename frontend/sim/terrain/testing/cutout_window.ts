// A terrain cut-out fetched in the application window: a block is placed
// through the native menu's "Add Terrain…" (dropped where it hangs) and
// selected, "Sculpt terrain…" taken from its context entries, and the
// sculpting tools' "Import heightmap…" and the dialog's "Fetch terrain from
// elevation data" (coordinates pasted) worked through their buttons and fields against the
// service the shell was started with ("--local-server"), aerial imagery
// included; the elevations and the picture come through the shell's HTTP.
// Answers plain values.
import type { WindowApplication } from "../../../window_application";
import type { ParametricTerrain } from "../parametric_terrain";
import { SCULPT_ENTRY } from "../install_terrain";

export interface CutoutWindowRun {
  /** The import dialog's line for the fetched cut-out. */
  fetchedLine: string;
  resX: number;
  resY: number;
  /** Highest height of the block after the import (model mm at plan scale 1). */
  highest: number;
  texture: string | undefined;
  attribution: string;
}

const app = () => (window as unknown as { quarn: WindowApplication }).quarn;
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** What `find` answers once it answers something within the time, else a failure naming what was waited for. */
async function waitFor<T>(find: () => T | null | undefined, what: string | (() => string), ms = 20_000): Promise<T> {
  const until = performance.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (performance.now() > until) throw new Error(`cut-out window: no ${typeof what === "string" ? what : what()}`);
    await pause(50);
  }
}

/** The open dialog around the content of that class (the window may speak another language than the titles). */
const dialogHolding = (content: string) => document.querySelector<HTMLElement>(`.vukla-dialog:has(.${content})`);

function type(input: HTMLInputElement, value: string): void {
  input.value = value;
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

export async function cutoutFetchRun(): Promise<CutoutWindowRun> {
  const editor = app().frame.editor;
  const model = editor.model;
  // The application's own element: this bundle's classes are copies, so no instanceof and no constructing.
  const terrains = () => model.elements.filter((element) => element.type === "ParametricTerrain") as ParametricTerrain[];
  await window.__handleMenuClick!("add-terrain");
  editor.finishDrag();
  const terrain = await waitFor(() => terrains()[0], "terrain block after Add Terrain…");
  editor.select([terrain], true);
  const sculpt = editor.menuSources.frame?.().find((entry) => entry.id === SCULPT_ENTRY);
  if (sculpt?.action === undefined) throw new Error("cut-out window: no Sculpt terrain… entry for the selected block");
  void sculpt.action(SCULPT_ENTRY);
  // The fetch button is offered once the page's web-service client exists: until then the dialog is closed and opened again.
  let importDialog: HTMLElement | undefined;
  let fetchButton: HTMLButtonElement | null;
  const until = performance.now() + 20_000;
  for (;;) {
    (await waitFor(() => document.querySelector<HTMLButtonElement>(".instrument-panel .terrain-import-heightmap"), "Import heightmap… button")).click();
    importDialog = await waitFor(() => dialogHolding("heightmap-import"), "Import Heightmap dialog");
    fetchButton = importDialog.querySelector<HTMLButtonElement>(".heightmap-fetch");
    if (fetchButton !== null) break;
    if (performance.now() > until) throw new Error("cut-out window: the import dialog offers no fetch while the service is known");
    importDialog.querySelector<HTMLButtonElement>('button[data-result="CLOSE"]')!.click();
    await pause(500);
  }
  fetchButton.click();
  const cutout = await waitFor(() => dialogHolding("terrain-cutout"), "cut-out dialog");
  type(cutout.querySelector<HTMLInputElement>(".terrain-cutout-paste")!, "47.37 N, 8.63 E");
  await waitFor(() => (cutout.querySelector(".terrain-cutout-place")?.textContent === "47.370° N, 8.630° E" ? cutout : null), () => `pasted place in the cut-out dialog (${cutout.querySelector(".terrain-cutout-place")?.textContent})`);
  type(cutout.querySelector<HTMLInputElement>(".terrain-cutout-width input")!, "3000");
  type(cutout.querySelector<HTMLInputElement>(".terrain-cutout-depth input")!, "1500");
  const imagery = await waitFor(() => cutout.querySelector<HTMLInputElement>(".terrain-cutout-imagery input"), "imagery choice");
  imagery.checked = true;
  imagery.dispatchEvent(new Event("input", { bubbles: true }));
  cutout.querySelector<HTMLButtonElement>('button[data-result="OK"]')!.click();
  await waitFor(() => (cutout.isConnected ? null : cutout), () => `end of the fetch (${cutout.querySelector(".terrain-cutout-message")?.textContent ?? ""})`);
  const status = await waitFor(() => [...importDialog!.querySelectorAll(".heightmap-status")].find((line) => line.textContent?.includes(" km (")), "fetched cut-out's line");
  importDialog!.querySelector<HTMLButtonElement>('button[data-result="OK"]')!.click();
  const imported = await waitFor(() => {
    const found = terrains()[0];
    return found !== undefined && found.heights().resX !== 64 ? found : null;
  }, "imported heights");
  const view = imported.view();
  return {
    fetchedLine: status.textContent ?? "",
    resX: imported.heights().resX,
    resY: imported.heights().resY,
    highest: Math.max(...imported.heights().values),
    texture: view.material("top").texture,
    attribution: (imported.parameters.get("attribution", "text") ?? []).map((run) => run.text).join(""),
  };
}
