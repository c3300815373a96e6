// The editor's view of the drawing and annotation elements (paths, connector
// lines, shapes, text boxes, texts, pictures, polygons, dimension lines and
// the compass): their own bounds, picks and anchors, and their drawing turned
// into render buffers. In the plan view the texts of text boxes, texts,
// shapes, dimension labels and compass readouts are drawn as pictures of the
// texture manager; in 3-D the elements draw their text pictures themselves.
import type { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Drawing } from "../../document/drawing/drawing_data";
import { DimensionLine } from "../../document/drawing/dimension_line";
import { drawingBounds, isDrawingElement, worldDrawing, type DrawingElement, type DrawingView } from "../../document/drawing/drawing_element";
import { TEXT_PICTURE_PREFIX } from "../../document/drawing/text_pictures";
import { TextElement } from "../../document/drawing/text_element";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanModel } from "../../document/plan/plan_model";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { drawingMeshes } from "../../render/scene/drawing_buffers";
import { RenderGroup } from "../../render/scene/render_object";
import type { DrawingTarget } from "../clipboard/drawing_target";
import { ElementKind, type ElementKinds } from "../core/element_kinds";
import { planTextPicture } from "./plan_text_pictures";

const INVISIBLE: Rgba = { r: 0, g: 0, b: 0, a: 0 };
const POINT_MM = 25.4 / 72;

/** What the plan gives the drawing of its drawing elements. */
export interface DrawingKindOptions {
  /** Which view is drawn; the plan view when absent. */
  view?: () => DrawingView;
}

/** What the kind needs of the context's "textureManager" to let pictures go. */
interface PictureReleaser {
  release(name: string): void;
}

function releaserOf(element: PositionedElement): PictureReleaser | undefined {
  const manager = element.context?.data.get("textureManager") as Partial<PictureReleaser> | undefined;
  return typeof manager?.release === "function" ? (manager as PictureReleaser) : undefined;
}

/** The drawing of an element in a view; in the plan view with its text as a picture over it. */
export function viewDrawing(element: DrawingElement, view: DrawingView): Drawing {
  const drawing = worldDrawing(element, view);
  if (view !== "2d") return drawing;
  const box = element.textBox();
  if (box === undefined || box.text.length === 0) return drawing;
  const text = planTextPicture(element, box, element instanceof TextElement || element instanceof DimensionLine);
  if (text !== undefined) drawing.append(text);
  return drawing;
}

export class DrawingKind extends ElementKind {
  /** The text pictures each element drew last, by element id, with the manager that holds them. */
  private readonly pictures = new Map<string, { names: Set<string>; releaser: PictureReleaser }>();

  constructor(private readonly options: DrawingKindOptions = {}) {
    super();
  }

  override accepts(element: PlanElement): boolean {
    return isDrawingElement(element);
  }

  override bounds(element: PositionedElement): Box3 {
    return drawingBounds(element as DrawingElement);
  }

  override nearestToRay(element: PositionedElement, ray: Ray): Vec3 | undefined {
    return (element as DrawingElement & { nearestToRay(ray: Ray): Vec3 | undefined }).nearestToRay(ray);
  }

  override drawing(element: PositionedElement): RenderGroup {
    const drawing = viewDrawing(element as DrawingElement, this.options.view?.() ?? "2d");
    this.remember(element, drawing);
    return new RenderGroup(drawingMeshes(drawing));
  }

  private remember(element: PositionedElement, drawing: Drawing): void {
    const names = new Set(drawing.quads.map((quad) => quad.texture).filter((name) => name.startsWith(TEXT_PICTURE_PREFIX)));
    const releaser = releaserOf(element);
    if (names.size === 0 || releaser === undefined) return;
    const known = this.pictures.get(element.id);
    if (known === undefined) this.pictures.set(element.id, { names, releaser });
    else for (const name of names) known.names.add(name);
  }

  /** Lets go of the text pictures of elements that no longer exist. */
  releasePictures(exists: (id: string) => boolean): void {
    for (const [id, { names, releaser }] of this.pictures) {
      if (exists(id)) continue;
      for (const name of names) releaser.release(name);
      this.pictures.delete(id);
    }
  }

  /** The plan drawing as plain triangles, lines and pictures, and the text lines upright at their place. */
  override drawTo(element: PositionedElement, target: DrawingTarget): void {
    const drawing = worldDrawing(element as DrawingElement, "2d");
    const corner = (i: number) => new Vec2(drawing.positions[i * 3]!, drawing.positions[i * 3 + 1]!);
    const color = (list: readonly number[], i: number): Rgba => ({ r: list[i * 4]!, g: list[i * 4 + 1]!, b: list[i * 4 + 2]!, a: list[i * 4 + 3]! });
    for (let k = 0; k + 2 < drawing.triangles.length; k += 3) {
      const [a, b, c] = [drawing.triangles[k]!, drawing.triangles[k + 1]!, drawing.triangles[k + 2]!];
      target.polygon([corner(a), corner(b), corner(c)], true, color(drawing.colors, a), { color: INVISIBLE });
    }
    for (let i = 0; i + 1 < drawing.linePositions.length / 3; i += 2) {
      const p = drawing.linePositions;
      target.polyline([new Vec2(p[i * 3]!, p[i * 3 + 1]!), new Vec2(p[i * 3 + 3]!, p[i * 3 + 4]!)], { color: color(drawing.lineColors, i) });
    }
    // Pictures go upright into the box of their corners; text pictures are the texts below.
    for (const quad of drawing.quads) {
      if (quad.texture.startsWith(TEXT_PICTURE_PREFIX)) continue;
      const xs = quad.corners.map((p) => p.x);
      const ys = quad.corners.map((p) => p.y);
      target.picture(quad.texture, new Vec2(Math.min(...xs), Math.min(...ys)), new Vec2(Math.max(...xs), Math.max(...ys)));
    }
    const box = (element as DrawingElement).textBox();
    if (box === undefined) return;
    const lines = box.text.plainString().split(/[\r\n]/);
    const style = box.text.runs[0]?.character;
    const height = (style?.size ?? 12) * POINT_MM;
    lines.forEach((line, i) => {
      if (line === "") return;
      const at = box.transform.applyToPoint(new Vec3(box.padding.left, box.height - box.padding.top - height * (i + 1), 0));
      target.text(line, new Vec2(at.x, at.y), height, style?.color);
    });
  }
}

/** Registers the kind of the drawing elements; with a model, pictures of removed elements are let go after every change and reset. */
export function registerDrawingKinds(kinds: ElementKinds, options: DrawingKindOptions & { model?: PlanModel } = {}): DrawingKind {
  const kind = new DrawingKind(options);
  kinds.register(kind);
  const model = options.model;
  if (model !== undefined) {
    const release = () => kind.releasePictures((id) => model.find(id) !== undefined);
    model.onChange(release);
    model.onReset(release);
  }
  return kind;
}
