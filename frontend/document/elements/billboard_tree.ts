// `BillboardTree`: the legacy tree of crossed pictures: its texture, the
// number of segments (3), radius (50) and height (350), the last three always
// written.
import type { DocumentNode } from "../syntax/document_node";
import type { PlanElement, WriteOptions } from "./plan_element";
import { PositionedElement, type ScalingMode } from "./positioned_element";

const DEFAULTS = { seg: 3, r: 50, h: 350 } as const;
type Dimension = keyof typeof DEFAULTS;

export class BillboardTree extends PositionedElement {
  override type = "BillboardTree";

  /** Its radius and height are kept as they are: a scale would only move it. */
  override scalingMode(): ScalingMode {
    return "none";
  }
  declare texture: string;
  declare seg: number;
  declare r: number;
  declare h: number;

  protected override resetState(): void {
    super.resetState();
    this.texture = "";
    this.seg = DEFAULTS.seg;
    this.r = DEFAULTS.r;
    this.h = DEFAULTS.h;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "tex") {
      this.texture = text;
      return true;
    }
    if (name in DEFAULTS) {
      const value = Number(text);
      this[name as Dimension] = Number.isFinite(value) ? value : DEFAULTS[name as Dimension];
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.texture !== "") node["tex"] = this.texture;
    node["seg"] = String(this.seg);
    node["r"] = String(this.r);
    node["h"] = String(this.h);
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof BillboardTree)) throw new Error("assignFrom must be instance of BillboardTree");
    super.assignFrom(source);
    this.texture = source.texture;
    this.seg = source.seg;
    this.r = source.r;
    this.h = source.h;
  }
}
