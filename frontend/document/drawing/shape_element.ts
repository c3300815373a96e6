// `Shape` (kind "shape"): a symbol of the `ShapeLibrary`, a picture ("img:")
// or a generated shape ("gen:", none exist) in a box of width x height, with
// flips and a rich text inside.
import { Vec2 } from "../../platform/core/vec2";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import { formatNumber, type Rgba } from "../syntax/attribute_texts";
import type { VerticalAnchor } from "../richtext/text_drawing";
import { BoxElement } from "./box_element";
import type { Drawing } from "./drawing_data";
import { BLACK, RED, WHITE, numberOrUndefined, type DrawingView } from "./drawing_element";
import type { Loops } from "./outline_helpers";
import { libraryShape, type LibraryShape } from "./shape_library";
import { parseSvgPath } from "./svg_path";
import { pictureReady } from "./picture_source";

export type Flip = "none" | "x" | "y" | "xy";
const FLIPS: readonly Flip[] = ["none", "x", "y", "xy"];
const TINY = 1e-4;
const CHOSEN_SIZE = 100;

interface NormalisedPart {
  loops: { points: Vec2[]; closed: boolean }[];
  fill?: Rgba;
  line?: Rgba;
}

/** The parts of a library shape flipped to y up and moved so that their common box starts at (0,0); with that box's size. */
export function normalisedParts(shape: LibraryShape): { parts: NormalisedPart[]; width: number; height: number } {
  const parsed = shape.parts.map((part) => {
    const subPaths = parseSvgPath(part.path);
    return { part, loops: typeof subPaths === "string" ? [] : subPaths.map((s) => ({ points: s.points.map((p) => new Vec2(p.x, -p.y)), closed: s.closed })) };
  });
  const all = parsed.flatMap((p) => p.loops.flatMap((l) => l.points));
  const minX = Math.min(...all.map((p) => p.x));
  const minY = Math.min(...all.map((p) => p.y));
  const maxX = Math.max(...all.map((p) => p.x));
  const maxY = Math.max(...all.map((p) => p.y));
  const parts = parsed.map(({ part, loops }) => ({
    loops: loops.map((l) => ({ closed: l.closed, points: l.points.map((p) => new Vec2(p.x - minX, p.y - minY)) })),
    ...(part.fill !== undefined ? { fill: part.fill } : {}),
    ...(part.line !== undefined ? { line: part.line } : {}),
  }));
  return { parts, width: all.length > 0 ? maxX - minX : 0, height: all.length > 0 ? maxY - minY : 0 };
}

export class ShapeElement extends BoxElement {
  override type = "Shape";
  declare ref: string;
  declare lineWidth: number;
  declare flip: Flip;

  protected override resetState(): void {
    super.resetState();
    this.ref = "";
    this.width = 100;
    this.height = 50;
    this.lineWidth = 1;
    this.flip = "none";
  }

  protected defaultVAlign(): VerticalAnchor {
    return "center";
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "ref":
        this.ref = text;
        return true;
      case "width":
        this.width = numberOrUndefined(text) ?? 100;
        return true;
      case "height":
        this.height = numberOrUndefined(text) ?? 50;
        return true;
      case "lineWidth":
        this.lineWidth = numberOrUndefined(text) ?? 1;
        return true;
      case "flip":
        this.flip = (FLIPS as readonly string[]).includes(text) ? (text as Flip) : "none";
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "ref":
        return this.ref;
      case "width":
        return formatNumber(this.width);
      case "height":
        return formatNumber(this.height);
      case "lineWidth":
        return formatNumber(this.lineWidth);
      case "flip":
        return this.flip;
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["ref"] = this.ref;
    node["width"] = formatNumber(this.width);
    node["height"] = formatNumber(this.height);
    if (this.lineWidth >= 0) node["lineWidth"] = formatNumber(this.lineWidth);
    if (this.flip !== "none") node["flip"] = this.flip;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const shape = source as ShapeElement;
    this.ref = shape.ref;
    this.lineWidth = shape.lineWidth;
    this.flip = shape.flip;
  }

  /** Chooses a reference: the size becomes 100 on the symbol's longer side, and its line width and colours are taken over. */
  chooseReference(ref: string): void {
    this.ref = ref;
    const shape = libraryShape(ref);
    if (shape !== undefined) {
      const { width, height } = normalisedParts(shape);
      const longer = Math.max(width, height);
      if (longer > 0) {
        this.width = (CHOSEN_SIZE * width) / longer;
        this.height = (CHOSEN_SIZE * height) / longer;
      }
      if (shape.lineWidth !== undefined) this.lineWidth = shape.lineWidth;
      if (shape.fill !== undefined) this.fillColor = { ...shape.fill };
      if (shape.line !== undefined) this.lineColor = { ...shape.line };
    }
    this.markModified(true);
  }

  protected override mirrorFlags(leftRight: boolean): void {
    const x = this.flip === "x" || this.flip === "xy";
    const y = this.flip === "y" || this.flip === "xy";
    const nx = leftRight ? !x : x;
    const ny = leftRight ? y : !y;
    this.flip = nx && ny ? "xy" : nx ? "x" : ny ? "y" : "none";
  }

  drawLocal(drawing: Drawing, _view: DrawingView): void {
    const w = this.width;
    const h = this.height;
    if (Math.abs(w) < TINY || Math.abs(h) < TINY) {
      drawing.stroke([new Vec2(0, 0), new Vec2(TINY, TINY)], false, RED, 0);
      return;
    }
    const flipX = this.flip === "x" || this.flip === "xy";
    const flipY = this.flip === "y" || this.flip === "xy";
    if (this.ref.startsWith("img:")) {
      const texture = this.parameters.get("texture", "texture") ?? this.parameters.get("texture", "s") ?? "";
      if (pictureReady(this, texture)) drawing.picture(w, h, texture, WHITE, { flipX, flipY });
      return;
    }
    if (this.ref.startsWith("gen:")) return;
    const parts = this.outlineParts();
    if (parts === undefined) {
      console.warn(`shape ${this.ref}not found`);
      drawing.stroke([new Vec2(0, 0), new Vec2(100, 100)], false, RED, 3);
      return;
    }
    for (const part of parts) {
      const closed: Loops = part.loops.filter((l) => l.closed).map((l) => l.points);
      drawing.fill(closed, part.fill);
      for (const l of part.loops) drawing.stroke(l.points, l.closed, part.line, this.lineWidth);
    }
  }

  /** The library symbol's parts in the box (flips applied) with their fill and line colours; undefined when the symbol is unknown. */
  outlineParts(): { loops: { points: Vec2[]; closed: boolean }[]; fill: Rgba; line: Rgba }[] | undefined {
    const shape = libraryShape(this.ref);
    if (shape === undefined) return undefined;
    const w = this.width;
    const h = this.height;
    const flipX = this.flip === "x" || this.flip === "xy";
    const flipY = this.flip === "y" || this.flip === "xy";
    const { parts, width, height } = normalisedParts(shape);
    const sx = width > 0 ? w / width : 1;
    const sy = height > 0 ? h / height : 1;
    const map = (p: Vec2) => {
      const x = p.x * sx;
      const y = p.y * sy;
      return new Vec2(flipX ? w - x : x, flipY ? h - y : y);
    };
    const fill = this.fillColor ?? WHITE;
    const line = this.lineColor ?? BLACK;
    return parts.map((part) => ({ loops: part.loops.map((l) => ({ closed: l.closed, points: l.points.map(map) })), fill: part.fill ?? fill, line: part.line ?? line }));
  }
}
