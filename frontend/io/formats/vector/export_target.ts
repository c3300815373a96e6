// The exporters' side of the drawing target: the file writers receive what
// elements draw (polylines, polygons, paths, arcs) plus the element each
// drawing belongs to, and answer the file at the end. One traversal of the
// plan feeds any of them.
import { Vec2 } from "../../../platform/core/vec2";
import { GroupElement } from "../../../document/elements/group_element";
import { PositionedElement } from "../../../document/elements/positioned_element";
import type { PlanElement } from "../../../document/elements/plan_element";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import type { DrawingTarget, HatchLook, StrokeLook } from "../../../editor/clipboard/drawing_target";
import type { ElementKinds } from "../../../editor/core/element_kinds";

export interface ExportTarget extends DrawingTarget {
  /** Starts the drawings of an element; `name` is its layer. */
  beginElement(name: string): void;
  endElement(): void;
  /** The file. */
  result(): Uint8Array;
}

/** What `drawElements` draws onto: a drawing target told where each element's drawings begin and end. */
export type ElementTarget = Omit<ExportTarget, "result">;

/** One polyline as the line writers keep it. */
export interface ExportLine {
  points: Vec2[];
  closed: boolean;
  color: Rgba | undefined;
  width: number;
  layer: string;
}

const ARC_STEP = Math.PI / 18;

/** The arc of the drawing interface as points (at most 10 degrees apart). */
export function arcPoints(origin: Vec2, radius: number, angle: number, rotation: number): Vec2[] {
  const center = origin.add(new Vec2(0, radius).rotate(rotation));
  const start = rotation - Math.PI / 2;
  const r = Math.abs(radius);
  const steps = Math.max(1, Math.ceil(Math.abs(angle) / ARC_STEP));
  return Array.from({ length: steps + 1 }, (_, i) => center.add(new Vec2(Math.cos(start + (angle * i) / steps), Math.sin(start + (angle * i) / steps)).scale(r)));
}

/**
 * The shared part of the line writers: every drawing becomes lines (or, for a
 * filled triangle without a stroke, a face), kept in order with its layer.
 */
export abstract class LineCollector implements ExportTarget {
  readonly lines: ExportLine[] = [];
  readonly faces: { corners: [Vec2, Vec2, Vec2]; color: Rgba; layer: string }[] = [];
  protected layer = "0";
  private readonly layers: string[] = [];

  beginElement(name: string): void {
    this.layers.push(this.layer);
    this.layer = name;
  }

  endElement(): void {
    this.layer = this.layers.pop() ?? "0";
  }

  private add(points: readonly Vec2[], closed: boolean, stroke: StrokeLook | undefined): void {
    if (points.length === 0 || (stroke?.color !== undefined && stroke.color.a <= 0)) return;
    this.lines.push({ points: [...points], closed, color: stroke?.color, width: stroke?.width ?? 0, layer: this.layer });
  }

  polyline(points: readonly Vec2[], stroke?: StrokeLook): void {
    this.add(points, false, stroke);
  }

  polygon(points: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void {
    if (filled && points.length === 3 && fill !== undefined && fill.a > 0) this.faces.push({ corners: [points[0]!, points[1]!, points[2]!], color: fill, layer: this.layer });
    this.add(points, true, stroke);
  }

  path(loops: readonly (readonly Vec2[])[], _fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void {
    for (const loop of loops) this.add(loop, true, stroke);
    if (hatch !== undefined && hatch.color.a > 0) for (const [a, b] of hatch.lines) this.add([a, b], false, { color: hatch.color, width: hatch.width ?? 0 });
  }

  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void {
    this.add(arcPoints(origin, radius, angle, rotation), false, stroke);
  }

  text(): void {}

  picture(): void {}

  abstract result(): Uint8Array;
}

/**
 * Draws the elements and their descendants onto the target, each named by its
 * layer ("0" without one). A group is framed as one element of its layer: its
 * members, at any depth, draw inside it under that layer (members of groups
 * read from old plans have no layers of their own).
 */
export function drawElements(
  elements: readonly PlanElement[],
  kinds: ElementKinds,
  target: ElementTarget,
  visible: (element: PlanElement) => boolean = () => true,
  groupLayer?: string,
): void {
  for (const element of elements) {
    if (!visible(element)) continue;
    if (element instanceof PositionedElement) {
      const layer = groupLayer ?? element.layer ?? "0";
      target.beginElement(layer);
      kinds.of(element).drawTo(element, target);
      drawElements(element.children ?? [], kinds, target, visible, element instanceof GroupElement ? layer : undefined);
      target.endElement();
    }
  }
}
