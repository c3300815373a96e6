// `Handle`: the base of the on-canvas handles that modes and selections show —
// cursor, selection state, colour scheme, shape, and the pointer calls the
// editor makes while the handle is pressed and dragged.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { LinkAnchor } from "../../document/links/link_types";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { PointerModifiers } from "../input/modifiers";
import type { HandleShape } from "./handle_shapes";

export interface HandleColors {
  stroke: Rgba;
  fill: Rgba;
  selectedStroke: Rgba;
  selectedFill: Rgba;
}

const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
const RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };
const SELECTED_FILL: Rgba = { r: 0.7, g: 0.1, b: 0.38, a: 1 };

function scheme(fill: Rgba): HandleColors {
  return { stroke: BLACK, fill, selectedStroke: RED, selectedFill: SELECTED_FILL };
}

export const AXIS_SCHEMES: readonly HandleColors[] = [
  scheme({ r: 0.7, g: 0.1, b: 0.38, a: 1 }),
  scheme({ r: 0, g: 0.75, b: 0.5, a: 1 }),
  scheme({ r: 0, g: 0, b: 1, a: 1 }),
];
export const NORMAL_SCHEME: HandleColors = scheme({ r: 0, g: 0.75, b: 0.5, a: 1 });
export const ACCENT_SCHEME: HandleColors = scheme({ r: 1, g: 1, b: 0, a: 1 });

/** What a handle hears of the pointer while it is pressed. */
export interface HandlePointer {
  ray: Ray;
  screen: Vec2;
  snapTarget: LinkAnchor | undefined;
  modifiers: PointerModifiers;
}

export abstract class Handle {
  cursor = "move";
  selected = false;
  colors: HandleColors = NORMAL_SCHEME;
  /** Multiplies the handle's drawn size. */
  scaleFactor = 1;
  /** Its drawing needs to be made again. */
  dirty = true;

  /** 0 normal, 1 selected. */
  get state(): 0 | 1 {
    return this.selected ? 1 : 0;
  }

  /** Where the handle sits in the world. */
  abstract position(): Vec3;

  /** The shape in handle units (base size 10). */
  abstract shape(): HandleShape;

  /** A path drawn in world space in place of the screen shape (rings); none for screen shapes. */
  worldPath(_unitsPerPixel: number): Vec3[] | undefined {
    return undefined;
  }

  /** The turn of the shape on screen, radians. */
  screenAngle(_toScreen: (p: Vec3) => Vec2): number {
    return 0;
  }

  /** The colours it is drawn in: fills at most 0.8 opaque when selected, 0.6 otherwise. */
  drawColors(): { stroke: Rgba; fill: Rgba } {
    const stroke = this.selected ? this.colors.selectedStroke : this.colors.stroke;
    const fill = this.selected ? this.colors.selectedFill : this.colors.fill;
    return { stroke, fill: { ...fill, a: Math.min(fill.a, this.selected ? 0.8 : 0.6) } };
  }

  pointerDown(_pointer: HandlePointer): void {}

  pointerMove(_pointer: HandlePointer): void {}

  pointerUp(_pointer: HandlePointer): void {}
}
