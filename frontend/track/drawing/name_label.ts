// The name label of a placed piece: its text (none, the first word of the
// name, or the whole name), height, position in the piece's frame (the
// centroid of the connectors unless moved) and rotation (the direction from
// the first to the second connector unless set; horizontal labels ignore it).
import { Vec3 } from "../../platform/core/vec3";
import { DEFAULT_NAME_HEIGHT, type RefExt } from "../placed/ref_ext";
import { NAME_MODES, type RailDisplay } from "./display_bits";

/** A rough text width per character, as a share of the text height. */
const CHARACTER_WIDTH = 0.6;

export interface NameLabel {
  text: string;
  height: number;
  /** In the piece's frame. */
  position: Vec3;
  /** Degrees. */
  rotation: number;
  horizontal: boolean;
  /** Approximate text box size. */
  width: number;
}

export function labelText(piece: RefExt, shown = piece.nameShown): string {
  const name = piece.sourceRail()?.displayName() ?? piece.railName;
  if (shown === 1) return name.split(/\s+/)[0] ?? "";
  return shown === 2 ? name : "";
}

export function defaultLabelPosition(piece: RefExt): Vec3 {
  const rail = piece.sourceRail();
  const points = rail === undefined ? [] : [...rail.connectors.values()].map((c) => c.position);
  return points.length === 0 ? new Vec3() : points.reduce((a, b) => a.add(b), new Vec3()).scale(1 / points.length);
}

export function defaultLabelRotation(piece: RefExt): number {
  const rail = piece.sourceRail();
  const [a, b] = rail === undefined ? [] : [...rail.connectors.values()];
  if (a === undefined || b === undefined) return 0;
  const degrees = (Math.atan2(b.position.y - a.position.y, b.position.x - a.position.x) * 180) / Math.PI;
  return ((degrees % 360) + 360) % 360;
}

/** The label as drawn, with the name mode, height and horizontal flag the display overrides set; none when the name is not shown. */
export function nameLabel(piece: RefExt, overrides: RailDisplay = {}): NameLabel | undefined {
  const text = labelText(piece, overrides.showElementName === undefined ? piece.nameShown : NAME_MODES.indexOf(overrides.showElementName));
  if (text === "") return undefined;
  // A text height of 0 set by the overrides stands for the default height.
  const wanted = overrides.textHeight === 0 ? DEFAULT_NAME_HEIGHT : (overrides.textHeight ?? piece.nameHeight);
  const height = wanted < 0 ? DEFAULT_NAME_HEIGHT : wanted;
  return {
    text,
    height,
    position: piece.textPosition ?? defaultLabelPosition(piece),
    rotation: piece.textRotation ?? defaultLabelRotation(piece),
    horizontal: overrides.textHorizontal ?? piece.textHorizontal,
    width: Math.max(1, text.length * height * CHARACTER_WIDTH),
  };
}
