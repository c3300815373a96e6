// What every drawing element offers the plan view and the 3-D view: its
// drawing in its own frame, the world drawings built from it, the bounding
// box, the pick by ray in its own plane, and the text box for the text
// renderer. Shared helpers for the pick and the colour defaults.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import type { Pose } from "../../platform/core/pose";
import { poseFromMatrix, poseMatrix, scaleMatrix } from "../elements/pose_matrix";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import type { PositionedElement } from "../elements/positioned_element";
import type { Rgba } from "../syntax/attribute_texts";
import type { RichText } from "../richtext/rich_text";
import type { VerticalAnchor } from "../richtext/text_drawing";
import { Drawing } from "./drawing_data";

export const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
export const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };
export const LIGHT_GREY: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
export const RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };
export const TRANSPARENT: Rgba = { r: 0, g: 0, b: 0, a: 0 };

export interface Padding {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** What the text renderer needs to draw an element's text. */
export interface TextBox {
  text: RichText;
  width: number;
  height: number;
  anchor: VerticalAnchor;
  padding: Padding;
  /** Box frame (x right, y up, origin at the box's bottom left) to world. */
  transform: Mat4;
  /** Rotation of the text in the box frame, radians (dimension labels). */
  angle?: number;
}

/** Which drawing: the plan view's, or the 3-D view's. */
export type DrawingView = "2d" | "3d";

export interface DrawingElement extends PositionedElement {
  /** Draws the element in its own frame into a drawing (whose transform places that frame). */
  drawLocal(drawing: Drawing, view: DrawingView): void;
  /** The element's text for the text renderer, if it shows one. */
  textBox(): TextBox | undefined;
  /** Polylines of its outline in its own frame, for picks. */
  pickOutline(): { points: Vec2[]; closed: boolean }[];
  /** Whether a pick inside its box counts (boxes and pictures). */
  picksInside(): boolean;
}

export function isDrawingElement(element: PlanElement | undefined): element is DrawingElement {
  return element !== undefined && typeof (element as Partial<DrawingElement>).drawLocal === "function";
}

export function worldDrawing(element: DrawingElement, view: DrawingView): Drawing {
  const drawing = new Drawing(element.worldTransform(true));
  element.drawLocal(drawing, view);
  return drawing;
}

/** The world bounds of the element's plan drawing, its text box included; a unit box at its origin when it draws nothing. */
export function drawingBounds(element: DrawingElement): Box3 {
  const box = worldDrawing(element, "2d").bounds();
  const text = element.textBox();
  if (text !== undefined) for (const [x, y] of [[0, 0], [text.width, 0], [text.width, text.height], [0, text.height]] as const) box.addPoint(text.transform.applyToPoint(new Vec3(x, y, 0)));
  if (box.isEmpty()) {
    const p = element.worldTransform(true).applyToPoint(new Vec3());
    box.addPoint(p.sub(new Vec3(1, 1, 1))).addPoint(p.add(new Vec3(1, 1, 1)));
  }
  return box;
}

function nearestOnSegment(p: Vec2, a: Vec2, b: Vec2): Vec2 {
  const d = b.sub(a);
  const lengthSquared = d.x * d.x + d.y * d.y;
  const t = lengthSquared > 0 ? Math.min(1, Math.max(0, ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSquared)) : 0;
  return a.add(d.scale(t));
}

/** Where the ray meets the element's plane z = 0, in its own frame; none when it runs parallel or away. */
export function rayInPlane(element: PositionedElement, ray: Ray): Vec2 | undefined {
  const inverse = element.worldTransform(true).inverse();
  if (inverse === null) return undefined;
  const origin = inverse.applyToPoint(ray.origin);
  const direction = inverse.applyToDirection(ray.direction);
  if (Math.abs(direction.z) < 1e-12) return undefined;
  const t = -origin.z / direction.z;
  if (t < 0) return undefined;
  return new Vec2(origin.x + direction.x * t, origin.y + direction.y * t);
}

/** The element's point nearest to the ray: inside its box for boxes and pictures, else on its outline; in world space. */
export function nearestToRay(element: DrawingElement, ray: Ray): Vec3 | undefined {
  const hit = rayInPlane(element, ray);
  if (hit === undefined) return undefined;
  const outline = element.pickOutline();
  let best: Vec2 | undefined;
  let distance = Infinity;
  for (const { points, closed } of outline) {
    const count = closed ? points.length : points.length - 1;
    for (let i = 0; i < count; i++) {
      const q = nearestOnSegment(hit, points[i]!, points[(i + 1) % points.length]!);
      const d = q.sub(hit).length();
      if (d < distance) {
        distance = d;
        best = q;
      }
    }
  }
  if (element.picksInside()) {
    const box = outline.flatMap((o) => o.points);
    const xs = box.map((p) => p.x);
    const ys = box.map((p) => p.y);
    if (hit.x >= Math.min(...xs) && hit.x <= Math.max(...xs) && hit.y >= Math.min(...ys) && hit.y <= Math.max(...ys)) best = hit;
  }
  if (best === undefined) return undefined;
  return element.worldTransform(true).applyToPoint(new Vec3(best.x, best.y, 0));
}

/** Reads a number attribute; undefined when the text is not a number. */
export function numberOrUndefined(text: string): number | undefined {
  const value = Number(text);
  return text.trim() === "" || Number.isNaN(value) ? undefined : value;
}

export function boxOutline(width: number, height: number): { points: Vec2[]; closed: boolean }[] {
  return [{ points: [new Vec2(0, 0), new Vec2(width, 0), new Vec2(width, height), new Vec2(0, height)], closed: true }];
}

/**
 * For a mirroring local transform of a box of width x height: whether the
 * mirror is left-right in the box's frame (else top-bottom, whichever keeps the
 * box upright on the sheet), and the pose of the unmirrored box that covers the
 * mirrored place.
 */
export function unmirroredBox(pose: Pose, local: Mat4, width: number, height: number): { leftRight: boolean; pose: Pose } {
  const l = local.m;
  const scale = Math.sqrt(Math.abs(l[0]! * l[5]! - l[4]! * l[1]!)) || 1;
  const mapped = poseMatrix(pose).multiply(local).multiply(scaleMatrix(1 / scale));
  const leftRight = mapped.m[5]! >= 0;
  const correction = leftRight ? Mat4.translation(width, 0, 0).multiply(scaleMatrix(-1, 1, 1)) : Mat4.translation(0, height, 0).multiply(scaleMatrix(1, -1, 1));
  return { leftRight, pose: poseFromMatrix(mapped.multiply(correction)) };
}
