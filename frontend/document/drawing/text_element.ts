// `Text`: the single-line text of older plans — text, font name, size in
// points, bold, italic, underline and strike-out, in the fill colour. The
// legacy form writes the size as minus the rounded height in legacy units and
// stores the position at the text's top.
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { defaultCharacterStyle, defaultParagraphStyle, type CharacterStyle } from "../properties/rich_text_runs";
import type { DocumentNode } from "../syntax/document_node";
import { parseColor } from "../syntax/attribute_texts";
import { RichText } from "../richtext/rich_text";
import type { Drawing } from "./drawing_data";
import { BLACK, boxOutline, nearestToRay, unmirroredBox, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";

/** Legacy units of height per point. */
const LEGACY_PER_POINT = (1.117 * 25.4) / 72;
const DEFAULT_LEGACY_SIZE = 30;
const DEFAULT_FONT = "Arial";
/** Width of a character relative to the text height, for the box of an unmeasured text. */
const CHARACTER_WIDTH = 0.6;
const FLAGS = ["bold", "italic", "underline", "strikeout"] as const;
type Flag = (typeof FLAGS)[number];

export class TextElement extends PositionedElement implements DrawingElement {
  override type = "Text";
  declare text: string;
  declare fontName: string;
  /** Font size in points; undefined when the document gave none. */
  declare size: number | undefined;
  declare flags: Record<Flag, boolean>;
  private declare legacyRead: boolean;

  protected override resetState(): void {
    super.resetState();
    this.text = "";
    this.fontName = DEFAULT_FONT;
    this.size = undefined;
    this.flags = { bold: false, italic: false, underline: false, strikeout: false };
    this.legacyRead = false;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "text":
        this.text = legacy ? text : text.replace(/&lt;/g, "<").replace(/&gt;/g, ">");
        return true;
      case "fontName":
        this.fontName = text;
        return true;
      case "size": {
        const value = Math.abs(Number(text));
        if (Number.isFinite(value) && text.trim() !== "") this.size = legacy ? value / LEGACY_PER_POINT : value;
        return true;
      }
      case "color":
        if (!legacy) return super.applyAttribute(name, text, legacy);
        this.fillColor = parseColor(text);
        return true;
      default:
        if ((FLAGS as readonly string[]).includes(name)) {
          this.flags[name as Flag] = text === "true";
          return true;
        }
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "text") return this.text;
    if (name === "fontName") return this.fontName;
    if (name === "size") return this.size === undefined ? undefined : `-${formatFixed(this.size)}`;
    if ((FLAGS as readonly string[]).includes(name)) return String(this.flags[name as Flag]);
    return super.ownAttribute(name);
  }

  /** The legacy form stores the top edge; the element keeps its bottom. */
  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    this.legacyRead = legacy;
    if (legacy) {
      this.size ??= DEFAULT_LEGACY_SIZE / LEGACY_PER_POINT;
      this.position = this.position.sub(new Vec3(0, this.legacyHeight(), 0));
    }
  }

  /** The height in legacy units (points x 1.117 x 25.4/72). */
  legacyHeight(): number {
    return (this.size ?? DEFAULT_LEGACY_SIZE / LEGACY_PER_POINT) * LEGACY_PER_POINT;
  }

  /** The text height in millimetres (points x 25.4/72). */
  heightMm(): number {
    return ((this.size ?? defaultCharacterStyle().size) * 25.4) / 72;
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    if (!legacy) return super.toNode(legacy, options);
    const bottom = this.position;
    this.position = bottom.add(new Vec3(0, this.legacyHeight(), 0));
    try {
      return super.toNode(legacy, options);
    } finally {
      this.position = bottom;
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (legacy) {
      delete node["fillcolor"];
      if (this.fillColor !== undefined) node["color"] = super.ownAttribute("fillcolor")!;
    }
    if (this.text !== "") node["text"] = legacy ? this.text : this.text.replace(/</g, "&lt;").replace(/>/g, "&gt;");
    if (this.fontName !== DEFAULT_FONT) node["fontName"] = this.fontName;
    if (this.size !== undefined) node["size"] = legacy ? `-${Math.round(this.size * LEGACY_PER_POINT)}` : `-${formatFixed(this.size)}`;
    for (const flag of FLAGS) if (this.flags[flag]) node[flag] = "true";
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const text = source as TextElement;
    this.text = text.text;
    this.fontName = text.fontName;
    this.size = text.size;
    this.flags = { ...text.flags };
    this.legacyRead = text.legacyRead;
  }

  /** Whether the element was read from the legacy form (plans of version 5 then turn it into a `TextRect`). */
  readInLegacyForm(): boolean {
    return this.legacyRead;
  }

  private boxWidth(): number {
    return Math.max(1, [...this.text].length) * CHARACTER_WIDTH * this.heightMm();
  }

  /** Scales go into the font size; a mirror keeps the text readable where the mirror puts it. */
  protected override applyLocalTransform(local: Mat4): boolean {
    const l = local.m;
    const determinant = l[0]! * l[5]! - l[4]! * l[1]!;
    const scale = Math.sqrt(Math.abs(determinant));
    if (Math.abs(scale - 1) > 1e-9) this.size = (this.size ?? defaultCharacterStyle().size) * scale;
    if (determinant < 0) this.setPoseParts(unmirroredBox(this.pose, local, this.boxWidth(), this.heightMm()).pose);
    return true;
  }

  drawLocal(_drawing: Drawing, _view: DrawingView): void {}

  /** The style the text is shown in: its font, size, flags and colour. */
  characterStyle(): CharacterStyle {
    return {
      ...defaultCharacterStyle(),
      font: this.fontName,
      size: this.size ?? defaultCharacterStyle().size,
      bold: this.flags.bold,
      italic: this.flags.italic,
      underline: this.flags.underline,
      strikeThrough: this.flags.strikeout,
      color: { ...(this.fillColor ?? BLACK) },
    };
  }

  /** The words on one line as a rich text in the text's style. */
  richText(): RichText {
    return RichText.plain(this.text.replace(/[\r\n]/g, " "), this.characterStyle(), defaultParagraphStyle());
  }

  textBox(): TextBox | undefined {
    if (this.text === "") return undefined;
    return { text: this.richText(), width: this.boxWidth(), height: this.heightMm(), anchor: "bottom", padding: { left: 0, top: 0, right: 0, bottom: 0 }, transform: this.worldTransform(true) };
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    return boxOutline(this.boxWidth(), this.heightMm());
  }

  picksInside(): boolean {
    return true;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }
}

function formatFixed(value: number): string {
  return value.toFixed(2);
}
