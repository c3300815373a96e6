// `Guideline`: a guide line of the editor (not positioned): colour, offset and
// whether it runs horizontally.
import { PlanElement, type WriteOptions } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import { formatColor, formatNumber, parseColor, type Rgba } from "../syntax/attribute_texts";
import { RED, numberOrUndefined } from "./drawing_element";

export class Guideline extends PlanElement {
  override type = "Guideline";
  declare color: Rgba;
  declare offset: number;
  declare horizontal: boolean;

  protected override resetState(): void {
    super.resetState();
    this.color = { ...RED };
    this.offset = 0;
    this.horizontal = false;
  }

  protected override applyAttribute(name: string, text: string): boolean {
    switch (name) {
      case "color":
        this.color = parseColor(text) ?? { ...RED };
        return true;
      case "offset":
        this.offset = numberOrUndefined(text) ?? 0;
        return true;
      case "horizontal":
        this.horizontal = text === "true";
        return true;
      default:
        return false;
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "color":
        return formatColor(this.color);
      case "offset":
        return formatNumber(this.offset);
      case "horizontal":
        return String(this.horizontal);
      default:
        return undefined;
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["color"] = formatColor(this.color);
    node["offset"] = formatNumber(this.offset);
    if (this.horizontal) node["horizontal"] = "true";
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const guideline = source as Guideline;
    this.color = { ...guideline.color };
    this.offset = guideline.offset;
    this.horizontal = guideline.horizontal;
  }
}
