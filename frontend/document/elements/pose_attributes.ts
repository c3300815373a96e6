// The attributes that carry a pose in a layout document ("pos", "dir", "up"),
// read into the pose part each one names.
import type { Vec3 } from "../../platform/core/vec3";
import { parseVec3 } from "../syntax/attribute_texts";

type PosePart = "position" | "direction" | "up";

const PARTS: ReadonlyMap<string, PosePart> = new Map([
  ["pos", "position"],
  ["dir", "direction"],
  ["up", "up"],
]);

/** Sets the pose part a pose attribute names from its text; false for any other attribute. */
export function applyPoseAttribute(target: Record<PosePart, Vec3 | undefined>, name: string, text: string, legacy: boolean): boolean {
  const part = PARTS.get(name);
  if (part === undefined) return false;
  target[part] = parseVec3(text, legacy);
  return true;
}
