// The page side of the start-up files check: the shell was started with a
// plan, an STL and a DXF file. The plan opens, the STL's "Import mesh" dialog
// (and any other dialog of the import) is answered with OK, and the plan's
// element types before and after the import are answered from the state probe.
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

export async function startupFilesRun(): Promise<StartupFilesRun> {
  // The first dialog of the import appears once the plan has loaded (plans go first).
  const first = await until("the Import mesh dialog", () => state().modal ?? undefined, 180);
  const loaded = state();
  const dialogs: string[] = [];
  let modal: QuarnState["modal"] | undefined = first;
  while (modal !== undefined && modal !== null) {
    dialogs.push(modal.title);
    const ok = document.querySelector<HTMLButtonElement>('.vukla-modal .vukla-dialog-footer [data-result="OK"]');
    if (ok === null) throw new Error(`the dialog "${modal.title}" has no OK`);
    ok.click();
    // The next dialog, or none for 3 s.
    const quietUntil = Date.now() + 3000;
    modal = await until(
      "the dialog to close",
      () => {
        const now = state().modal;
        if (now !== null && now.title !== dialogs.at(-1)) return now;
        if (now === null && Date.now() > quietUntil) return null;
        return undefined;
      },
      120,
    );
  }
  const after = await until("the imported elements", () => (state().elementCount > loaded.elementCount ? state() : undefined), 60);
  return { fileName: loaded.fileName, typesBefore: loaded.types, typesAfter: after.types, dialogs, modified: after.modified, canUndo: after.canUndo };
}
