// Test set-up on the shipped H0 library: its module and straight names, the
// libraries with H0 loaded together with the name of its R1 30° curve, and
// joining two placed pieces both ways by hand.
import type { ModuleRegistry } from "../library/module_registry";
import type { RefExt } from "../placed/ref_ext";
import { shippedRegistry } from "./shipped_library";

export const H0 = "Quillmore H0";
export const STRAIGHT = "QH 2230 Straight 230 mm";

/** The shipped libraries with H0 loaded, and the name of its R1 30° curve ("QH 2301 ..."). */
export async function loadedH0(): Promise<{ modules: ModuleRegistry; curve30: string }> {
  const modules = await shippedRegistry();
  await modules.whenLoaded(H0);
  const curve30 = [...modules.record(H0)!.rails.keys()].find((name) => name.startsWith("QH 2301"))!;
  return { modules, curve30 };
}

/** Records the join of connector `at` of one piece and connector `otherAt` of another on both pieces. */
export function joinBothWays(piece: RefExt, at: string, other: RefExt, otherAt: string): void {
  piece.connections.set(at, other.id);
  other.connections.set(otherAt, piece.id);
}
