// Track pieces for editor tests: the shipped H0 library (read once), the names
// of a few of its rails, a driver whose plan knows the libraries, and a small
// plan of joined straights.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { shippedRegistry } from "../../track/testing/shipped_library";
import { EditorDriver, type DriverOptions } from "./editor_driver";

export const H0 = "Quillmore H0";
export const STRAIGHT = "QH 2230 Straight 230 mm";
export const SHORT_STRAIGHT = "QH 2115 Straight 115 mm";

let registry: Promise<ModuleRegistry> | undefined;

/** The shipped libraries with the H0 module loaded. */
export async function h0Libraries(): Promise<ModuleRegistry> {
  registry ??= (async () => {
    const modules = await shippedRegistry();
    await new Promise<void>((resolve) => {
      if (modules.getModule(H0, () => resolve()).state >= 2) resolve();
    });
    return modules;
  })();
  return registry;
}

export async function trackDriver(options: DriverOptions = {}): Promise<EditorDriver> {
  return new EditorDriver({ ...options, libraries: await h0Libraries() });
}

/** A pose at (x, y) turned by the angle about z. */
export function at(x: number, y: number, angle = 0): Pose {
  return new Pose(new Vec3(x, y, 0), new Vec3(Math.cos(angle), Math.sin(angle), 0));
}

/** A driver on three straights joined end to end along x (0-230, 230-460, 460-690), no history, viewed at x = 300, 1 px per mm. */
export async function joinedStraights(): Promise<EditorDriver> {
  const driver = await trackDriver();
  driver.place(H0, STRAIGHT, at(0, 0), "1");
  driver.place(H0, STRAIGHT, at(230, 0), "2");
  driver.place(H0, STRAIGHT, at(460, 0), "3");
  driver.model.inChangeGroup(() =>
    driver.model.link([
      { a: { eid: "1", lid: "c1" }, b: { eid: "2", lid: "c0" } },
      { a: { eid: "2", lid: "c1" }, b: { eid: "3", lid: "c0" } },
    ]),
  );
  driver.model.resetHistory(true);
  driver.view(new Vec3(300, 0, 0), 1);
  return driver;
}
