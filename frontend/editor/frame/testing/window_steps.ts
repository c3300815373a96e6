// The page's side of a window check or bench driven by real X input: the page
// announces each step in a step file of its data folder (what the driver
// needs: client rectangles, the window's inner size) and waits until the
// user's input did what the step asks. Also the client rectangle of an
// element and the application object of the window.
import { fileApi } from "../../../platform/file_api";
import type { WindowApplication } from "../../../window_application";

const STEP_TIMEOUT_MS = 60_000;
/** How long the pointer rests (no move) before its last position counts. */
const POINTER_SETTLE_MS = 500;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function app(): WindowApplication {
  return (window as unknown as { quarn: WindowApplication }).quarn;
}

export const rectOf = (element: Element | null): Rect | undefined => {
  if (element === null) return undefined;
  const r = element.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
};

/** Announces the steps of one run in the step file `stepFile`; `name` starts its error texts. */
export function windowSteps(name: string, stepFile: string) {
  let sequence = 0;
  /** Tells the driver the step and what it needs for it. */
  const announce = async (step: string, data: Record<string, unknown> = {}): Promise<void> => {
    const files = fileApi();
    if (files === null) throw new Error(`${name}: no file access in the window`);
    const folder = await files.dataFolder();
    if (!(await files.exists(folder))) await files.mkdirRecursive(folder);
    const text = JSON.stringify({ step, sequence: ++sequence, innerWidth, innerHeight, ...data });
    await files.writeBytes(await files.join(folder, stepFile), new TextEncoder().encode(text));
  };
  /** The probe's first value that is neither undefined, null nor false, looked for every 50 ms for at most a minute. */
  const until = async <T>(what: string, probe: () => T | undefined | null | false): Promise<T> => {
    const start = performance.now();
    for (;;) {
      const value = probe();
      if (value !== undefined && value !== null && value !== false) return value;
      if (performance.now() - start > STEP_TIMEOUT_MS) throw new Error(`${name}: timed out waiting until ${what}`);
      await new Promise((done) => setTimeout(done, 50));
    }
  };
  return {
    announce,

    until,

    /**
     * Announces "calibrate" and answers the client point of the pointer that the driver then moves onto
     * its calibration point: the last one seen once the pointer has rested for a while.
     */
    async calibratePointer(): Promise<{ x: number; y: number }> {
      let seen: { x: number; y: number } | undefined;
      let movedAt = 0;
      const note = (event: PointerEvent) => {
        seen = { x: event.clientX, y: event.clientY };
        movedAt = performance.now();
      };
      window.addEventListener("pointermove", note, { capture: true });
      try {
        await announce("calibrate");
        await until("the pointer moved over the page", () => seen);
        await until("the pointer came to rest", () => performance.now() - movedAt >= POINTER_SETTLE_MS);
        return seen!;
      } finally {
        window.removeEventListener("pointermove", note, { capture: true });
      }
    },
  };
}
