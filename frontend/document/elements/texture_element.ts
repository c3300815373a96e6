// `Texture`: a picture stored in the plan under a name, with its size and the
// picture as a data URL. Only PNG, JPEG, GIF and WebP data URLs are loaded;
// any other value is kept and written back, never fetched.
import type { DocumentNode } from "../syntax/document_node";
import { PlanElement, type WriteOptions } from "./plan_element";

const LOADABLE = /^data:image\/(png|jpeg|gif|webp)[;,]/i;

export class TextureElement extends PlanElement {
  override type = "Texture";
  declare name: string;
  declare width: number;
  declare height: number;
  declare dataUrl: string;

  protected override resetState(): void {
    super.resetState();
    this.name = "";
    this.width = 0;
    this.height = 0;
    this.dataUrl = "";
  }

  protected override applyAttribute(name: string, text: string): boolean {
    switch (name) {
      case "name":
        this.name = text;
        return true;
      case "width":
      case "height": {
        const value = Number(text);
        this[name] = Number.isFinite(value) ? value : 0;
        return true;
      }
      case "dataUrl":
        this.dataUrl = text;
        return true;
      default:
        return false;
    }
  }

  protected override writeAttributes(node: DocumentNode, _legacy: boolean, _options: WriteOptions): void {
    if (this.name !== "") node["name"] = this.name;
    if (this.width !== 0) node["width"] = String(this.width);
    if (this.height !== 0) node["height"] = String(this.height);
    if (this.dataUrl !== "") node["dataUrl"] = this.dataUrl;
  }

  /** The data URL when it is a picture the page may load; none otherwise. */
  loadableUrl(): string | undefined {
    return LOADABLE.test(this.dataUrl) ? this.dataUrl : undefined;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof TextureElement)) throw new Error("assignFrom must be instance of TextureElement");
    super.assignFrom(source);
    this.name = source.name;
    this.width = source.width;
    this.height = source.height;
    this.dataUrl = source.dataUrl;
  }
}
