// `DimensionLine` (kinds "length" and "angle"): measures between the points a
// and b (and the vertex m of an angle), each of which may be linked to
// another element; drawn from its layout with its line style, its label
// handed to the text renderer.
import type { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../elements/parametric_element";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { defaultLineStyle, type LineStyle } from "../properties/line_style";
import { defaultCharacterStyle, defaultParagraphStyle } from "../properties/rich_text_runs";
import { RichText } from "../richtext/rich_text";
import type { DocumentNode } from "../syntax/document_node";
import { formatNumberWithDecimals, formatVec3, parseVec3 } from "../syntax/attribute_texts";
import { Drawing } from "./drawing_data";
import { BLACK, nearestToRay, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";
import { drawTextPicture, renders3dText } from "./text_pictures";
import { DEFAULT_DIMENSION_STYLE, layoutAngle, layoutLength, type DimensionLayout, type DimensionStyle, type LayoutServices } from "./dimension_layout";

const POINTS = ["a", "b", "m"] as const;
const POINTS_TEXT_HEIGHT_WIDTH = 0.6;

function dimensionLineStyle(): LineStyle {
  return { ...defaultLineStyle(), width: 0.5, join: "round", cap: "butt" };
}

/** A length in millimetres with at most two decimals, unless the context gives the user's unit. */
function defaultFormat(length: number): string {
  return `${formatNumberWithDecimals(length, 2)} mm`;
}

export class DimensionLine extends ParametricElement implements DrawingElement {
  override type = "DimensionLine";
  declare posA: Vec3;
  declare posB: Vec3;
  declare posM: Vec3 | undefined;

  protected override resetState(): void {
    super.resetState();
    this.posA = new Vec3();
    this.posB = new Vec3();
    this.posM = undefined;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "posA":
        this.posA = parseVec3(text, legacy);
        return true;
      case "posB":
        this.posB = parseVec3(text, legacy);
        return true;
      case "posM":
        this.posM = parseVec3(text, legacy);
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "posA") return formatVec3(this.posA);
    if (name === "posB") return formatVec3(this.posB);
    if (name === "posM") return this.posM && formatVec3(this.posM);
    return super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    const zero = new Vec3();
    if (!this.posA.equals(zero)) node["posA"] = formatVec3(this.posA, legacy);
    if (!this.posB.equals(zero)) node["posB"] = formatVec3(this.posB, legacy);
    if (this.posM !== undefined) node["posM"] = formatVec3(this.posM, legacy);
  }

  /** Linked-pose parameters a, b and m of older documents become the points and links. */
  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    for (const name of POINTS) {
      const linked = this.parameters.get(name, "linkedPose");
      if (linked === undefined) continue;
      const position = linked.pose?.position ?? new Vec3();
      if (name === "a") this.posA = position;
      else if (name === "b") this.posB = position;
      else this.posM = position;
      this.parameters.values.delete(name);
      if (linked.elementId !== undefined && linked.elementId !== "") this.connect(name, { eid: linked.elementId, lid: linked.linkId ?? "" });
    }
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const dimension = source as DimensionLine;
    this.posA = dimension.posA;
    this.posB = dimension.posB;
    this.posM = dimension.posM;
  }

  override kinds(): { id: string; label: string }[] {
    return [
      { id: "length", label: "Length" },
      { id: "angle", label: "Angle" },
    ];
  }

  measureType(): "length" | "angle" {
    const value = this.parameters.get("measureType", "enum") ?? this.parameters.get("measureType", "s") ?? this.kind;
    return value === "angle" ? "angle" : "length";
  }

  style(): DimensionStyle {
    const p = this.parameters;
    const f = (name: keyof DimensionStyle) => p.get(name, "f") ?? (DEFAULT_DIMENSION_STYLE[name] as number);
    const b = (name: keyof DimensionStyle) => p.get(name, "b") ?? (DEFAULT_DIMENSION_STYLE[name] as boolean);
    const e = <T extends string>(name: keyof DimensionStyle, options: readonly T[]): T => {
      const value = p.get(name, "enum") ?? p.get(name, "s");
      return value !== undefined && (options as readonly string[]).includes(value) ? (value as T) : (DEFAULT_DIMENSION_STYLE[name] as T);
    };
    return {
      labelOffset: f("labelOffset"),
      indicator: e("indicator", ["both", "arrows", "bars"]),
      indicatorSize: f("indicatorSize"),
      gap: f("gap"),
      extensionLength: f("extensionLength"),
      arrowPlacement: e("arrowPlacement", ["auto", "inside", "outside"]),
      labelAlign: e("labelAlign", ["left", "center", "right"]),
      labelOrient: e("labelOrient", ["along", "across", "horizontal", "vertical"]),
      displayModelScale: b("displayModelScale"),
      showRadius: b("showRadius"),
      reverseLabelDirection: b("reverseLabelDirection"),
      textHeight: f("textHeight"),
    };
  }

  lineStyle(): LineStyle {
    return this.parameters.get("lineStyle2d", "linestyle") ?? dimensionLineStyle();
  }

  private services(): LayoutServices {
    const data = this.context?.data;
    const format = data?.get("formatLength");
    const measure = data?.get("measureLabel");
    return {
      annotationScale: this.context?.annotationScale ?? 1,
      planScale: this.context?.scale ?? 1,
      formatLength: typeof format === "function" ? (length) => String(format(length)) : defaultFormat,
      labelWidth: typeof measure === "function" ? (text, height) => Number(measure(text, height)) : (text, height) => [...text].length * POINTS_TEXT_HEIGHT_WIDTH * height,
    };
  }

  /** The frame of a length dimension (x from a to b) in the element's frame. */
  private lineFrame(): Mat4 {
    const a = this.posA;
    const d = this.posB.sub(a);
    const angle = Math.atan2(d.y, d.x);
    return Mat4.translation(a.x, a.y, a.z).multiply(Mat4.rotationZ(angle));
  }

  /** The layout and the frame it is laid out in. */
  layout(): { layout: DimensionLayout; frame: Mat4 } {
    if (this.measureType() === "angle") {
      const m = this.posM ?? new Vec3();
      const v = (p: Vec3) => new Vec2(p.x, p.y);
      return { layout: layoutAngle(v(this.posA), v(this.posB), v(m), this.style(), this.services()), frame: Mat4.identity() };
    }
    const frame = this.lineFrame();
    const d = this.posB.sub(this.posA);
    const world = this.worldTransform(true).multiply(frame);
    const sheetAngle = (Math.atan2(world.m[1]!, world.m[0]!) * 180) / Math.PI;
    return { layout: layoutLength(Math.hypot(d.x, d.y), this.style(), this.services(), sheetAngle), frame };
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const { layout, frame } = this.layout();
    if (view === "3d" && renders3dText(this)) {
      const box = this.textBox();
      const inverse = this.worldTransform(true).inverse();
      if (inverse !== null) {
        const label = new Drawing(drawing.transform.multiply(inverse).multiply(box.transform));
        drawTextPicture(label, this, box, undefined, undefined, 0);
        drawing.append(label);
      }
    }
    const style = this.lineStyle();
    const color = style.styleLineColor ?? this.lineColor ?? BLACK;
    const framed = new Drawing(drawing.transform.multiply(frame));
    for (const line of layout.lines) framed.stroke(line, false, color, style.width, { dash: style.dash, dashOffset: style.dashOffset, cap: style.cap, join: style.join, miterLimit: style.miterLimit });
    framed.fill(layout.arrows, color);
    drawing.append(framed);
  }

  textBox(): TextBox {
    const { layout, frame } = this.layout();
    const label = layout.label;
    const character = { ...defaultCharacterStyle(), size: (label.height * 72) / 25.4, color: this.lineStyle().styleLineColor ?? this.lineColor ?? BLACK };
    const paragraph = { ...defaultParagraphStyle(), alignment: "center" as const };
    const transform = this.worldTransform(true)
      .multiply(frame)
      .multiply(Mat4.translation(label.center.x, label.center.y, 0))
      .multiply(Mat4.rotationZ((label.angle * Math.PI) / 180))
      .multiply(Mat4.translation(-label.width / 2, -label.height / 2, 0));
    return {
      text: RichText.plain(label.text, character, paragraph),
      width: label.width,
      height: label.height,
      anchor: "center",
      padding: { left: 0, top: 0, right: 0, bottom: 0 },
      transform,
      angle: (label.angle * Math.PI) / 180,
    };
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    const { layout, frame } = this.layout();
    return layout.lines.map((line) => ({ closed: false, points: line.map((p) => frame.applyToPoint(new Vec3(p.x, p.y, 0))).map((p) => new Vec2(p.x, p.y)) }));
  }

  picksInside(): boolean {
    return false;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }

  /** Maps the points; a mirror of a length dimension swaps a and b and the left and right label alignments. */
  protected override applyLocalTransform(local: Mat4): boolean {
    this.posA = local.applyToPoint(this.posA);
    this.posB = local.applyToPoint(this.posB);
    if (this.posM !== undefined) this.posM = local.applyToPoint(this.posM);
    const m = local.m;
    if (m[0]! * m[5]! - m[4]! * m[1]! < 0 && this.measureType() === "length") {
      [this.posA, this.posB] = [this.posB, this.posA];
      const a = this.linkRefs.get("a");
      const b = this.linkRefs.get("b");
      if (a !== undefined) a.id = "b";
      if (b !== undefined) b.id = "a";
      this.indexLinkChildren();
      const style = this.style();
      if (style.labelAlign !== "center") this.parameters.silentSet("labelAlign", "s", style.labelAlign === "left" ? "right" : "left");
      const world = this.worldTransform(true).multiply(this.lineFrame());
      const sheetAngle = (Math.atan2(world.m[1]!, world.m[0]!) * 180) / Math.PI;
      const reading = (((sheetAngle + (style.reverseLabelDirection ? 180 : 0)) % 360) + 360) % 360;
      if (style.labelOrient === "along" && reading > 90 && reading <= 270) this.parameters.silentSet("reverseLabelDirection", "b", !style.reverseLabelDirection);
    }
    return true;
  }

  /** The parameters the editor offers for the kind. */
  offeredParameters(): string[] {
    const all = ["measureType", "labelOffset", "indicator", "indicatorSize", "gap", "extensionLength", "arrowPlacement", "labelAlign", "labelOrient", "displayModelScale", "showRadius", "reverseLabelDirection", "textHeight", "lineStyle2d"];
    if (this.measureType() === "length") return all.filter((name) => name !== "showRadius");
    const hidden = new Set(["gap", "extensionLength", "arrowPlacement", "indicator", ...(this.style().showRadius ? [] : ["displayModelScale"])]);
    return all.filter((name) => !hidden.has(name));
  }
}
