// The page side of the start-up files check: the shell was started with a
// plan, an STL and a DXF file. The plan opens, the STL's "Import mesh" dialog
// (and any other dialog of the import) is answered with OK, and the plan's
// element types before and after the import are answered from the state probe.
// It runs from the page's first script on: the start-up ends only once the
// named files are handled, so it cannot wait for "quarn-ready".
import type { QuarnState } from "../../../platform/state_probe";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

function state(): QuarnState {
  const probe = window.__quarn_state;
  if (probe === undefined) throw new Error("the state probe is missing");
  return probe();
}

async function until<T>(what: string, test: () => T | undefined, seconds: number): Promise<T> {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = test();
    if (found !== undefined) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; state ${JSON.stringify(state())}`);
    await sleep(100);
  }
}

export interface StartupFilesRun {
  fileName: string;
  typesBefore: Record<string, number>;
  typesAfter: Record<string, number>;
  dialogs: string[];
  modified: boolean;
  canUndo: boolean;
}

/** What a dialog is: "import-mesh" for the mesh import, else its title (in the window's language). */
function dialogKind(dialog: Element): string {
  return dialog.querySelector(".import-mesh-dialog") !== null ? "import-mesh" : (dialog.querySelector(".vukla-dialog-title")?.textContent ?? "").trim();
}

export async function startupFilesRun(): Promise<StartupFilesRun> {
  await until("the state probe", () => window.__quarn_state, 60);
  // Each dialog with OK is answered once; progress dialogs (no OK) are waited
  // out; the import is over when no dialog has shown for 3 s after the first.
  const dialogs: string[] = [];
  const answered = new Set<Element>();
  let loaded: QuarnState | undefined;
  let quietSince = Date.now();
  const end = Date.now() + 240_000;
  for (;;) {
    const ok = document.querySelector<HTMLButtonElement>('.vukla-modal .vukla-dialog-footer [data-result="OK"]');
    if (ok !== null && !answered.has(ok)) {
      // The plan goes first, so it has loaded when the first dialog of the import shows.
      loaded ??= state();
      dialogs.push(dialogKind(ok.closest(".vukla-dialog") ?? ok));
      answered.add(ok);
      ok.click();
      quietSince = Date.now();
    } else if (document.querySelector(".vukla-modal") !== null) {
      quietSince = Date.now();
    }
    if (loaded !== undefined && Date.now() - quietSince > 3000) break;
    if (Date.now() > end) throw new Error(`timed out answering the dialogs ${JSON.stringify(dialogs)}; state ${JSON.stringify(state())}`);
    await sleep(100);
  }
  const before = loaded;
  const after = await until("the imported elements", () => (state().elementCount > before.elementCount ? state() : undefined), 60);
  return { fileName: before.fileName, typesBefore: before.types, typesAfter: after.types, dialogs, modified: after.modified, canUndo: after.canUndo };
}
