// The driver's side of a window check or bench with real X input: xdotool
// moves the pointer, presses buttons, turns the wheel and types, and the
// driver follows the steps the page announces in its step file (see
// window_steps.ts), found wherever the page's data folder lies below the
// data home.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export function xdotool(...args) {
  const run = spawnSync("xdotool", args.map(String), { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`xdotool ${args.join(" ")}: ${run.stderr}`);
  return run.stdout;
}

export const hasXdotool = () => spawnSync("sh", ["-c", "command -v xdotool"]).status === 0;

export const centreOf = (rect) => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

/** The steps the page writes to `stepFile` below `dataHome`; `next(app, log)` waits for the next one (at most `timeoutMs`). */
export function stepReader(dataHome, stepFile, timeoutMs) {
  const find = (folder) => {
    if (!existsSync(folder)) return undefined;
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isFile() && entry.name === stepFile) return path;
      if (entry.isDirectory()) {
        const found = find(path);
        if (found) return found;
      }
    }
    return undefined;
  };
  const read = () => {
    const path = find(dataHome);
    if (path === undefined) return undefined;
    try {
      return JSON.parse(readFileSync(path, "utf8"));
    } catch {
      return undefined;
    }
  };
  let lastSequence = 0;
  return {
    get sequence() {
      return lastSequence;
    },
    async next(app, log = () => "") {
      const start = Date.now();
      for (;;) {
        const step = read();
        if (step !== undefined && step.sequence > lastSequence) {
          lastSequence = step.sequence;
          await sleep(150);
          return step;
        }
        if (app.exitCode !== null) throw new Error(`the application ended before the next step\n${log()}`);
        if (Date.now() - start > timeoutMs) throw new Error(`no next step after step ${lastSequence}\n${log()}`);
        await sleep(100);
      }
    },
  };
}

/** The screen point where the driver puts the pointer so that the page can tell where its client area lies. */
export const CALIBRATION = { x: 640, y: 420 };

/** Moves the pointer onto the calibration point; the page's answer (`seen`, the client point it saw) gives the client area's origin on the screen. */
export async function calibrate() {
  xdotool("mousemove", CALIBRATION.x - 5, CALIBRATION.y - 5);
  await sleep(100);
  xdotool("mousemove", CALIBRATION.x, CALIBRATION.y);
  await sleep(100);
}

export const originFrom = (seen) => ({ x: CALIBRATION.x - seen.x, y: CALIBRATION.y - seen.y });

/** The screen point of a client point. */
export const screenPoint = (origin, p) => [Math.round(origin.x + p.x), Math.round(origin.y + p.y)];
