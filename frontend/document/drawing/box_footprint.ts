// `withBoxFootprint`: what every drawing element that fills a box of
// width x height in its own frame shares — its pick outline, picks inside the
// box, ray picks, the box's link anchors and its position ids — together with
// the box's frame drawing, its frame attributes and the planar scale of a
// local transform.
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { PickLine, PositionedElement } from "../elements/positioned_element";
import { boxAnchors, resolveBoxPositionId, toWorld } from "../links/drawing_anchors";
import type { LinkAnchor } from "../links/link_types";
import { formatNumber, type Rgba } from "../syntax/attribute_texts";
import type { Drawing } from "./drawing_data";
import { boxOutline, nearestToRay, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";

// TypeScript takes a class as a mixin base only through a constructor type with an any[] rest parameter.
type ElementClass = abstract new (...args: any[]) => PositionedElement;

/** The box-shaped drawing element on top of `Base` (a positioned element class). */
export function withBoxFootprint<Base extends ElementClass>(base: Base) {
  abstract class BoxFootprint extends base implements DrawingElement {
    declare width: number;
    declare height: number;

    abstract drawLocal(drawing: Drawing, view: DrawingView): void;

    abstract textBox(): TextBox | undefined;

    pickOutline(): { points: Vec2[]; closed: boolean }[] {
      return boxOutline(this.width, this.height);
    }

    picksInside(): boolean {
      return true;
    }

    nearestToRay(ray: Ray): Vec3 | undefined {
      return nearestToRay(this, ray);
    }

    override anchors(pickLine?: PickLine): LinkAnchor[] {
      return [...super.anchors(pickLine), ...toWorld(boxAnchors(this.width, this.height, this), this.worldTransform(true))];
    }

    override resolvePositionId(positionId: string): LinkAnchor | undefined {
      return resolveBoxPositionId(positionId, this.width, this.height);
    }
  }
  return BoxFootprint;
}

/** Fills the box of width x height at the frame's origin and strokes its frame. */
export function drawBoxFrame(drawing: Drawing, width: number, height: number, fill: Rgba, line: Rgba, lineWidth: number): void {
  const corners = [new Vec2(0, 0), new Vec2(width, 0), new Vec2(width, height), new Vec2(0, height)];
  drawing.fill([corners], fill);
  drawing.stroke(corners, true, line, lineWidth);
}

/** The written frame attributes of a framed box: "width", "height" and "line-width", in that order. */
export function frameAttributes(box: { width: number; height: number; lineWidth: number }): Record<string, string> {
  return { width: formatNumber(box.width), height: formatNumber(box.height), "line-width": formatNumber(box.lineWidth) };
}

/** The signed area scale of a local transform in the drawing plane, and the length scale that goes with it. */
export function planarScale(local: Mat4): { determinant: number; scale: number } {
  const l = local.m;
  const determinant = l[0]! * l[5]! - l[4]! * l[1]!;
  return { determinant, scale: Math.sqrt(Math.abs(determinant)) };
}
