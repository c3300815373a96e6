// `MaterialList`: an ordered material table without two equal entries.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { colorMaterial, Material, materialsEqual } from "./material";

export class MaterialList {
  readonly entries: Material[] = [];

  get length(): number {
    return this.entries.length;
  }

  get(index: number): Material | undefined {
    return this.entries[index];
  }

  /** The index of an equal entry, else of an appended copy. */
  add(material: Material): number {
    const index = this.indexOf(material);
    if (index >= 0) return index;
    this.entries.push(material.clone());
    return this.entries.length - 1;
  }

  /** Adds a default material of that colour. */
  addColor(color: Rgba): number {
    return this.add(colorMaterial(color));
  }

  indexOf(material: Material): number {
    return this.entries.findIndex((entry) => materialsEqual(entry, material));
  }

  copy(): MaterialList {
    const list = new MaterialList();
    for (const entry of this.entries) list.entries.push(entry.clone());
    return list;
  }

  /** Texture ids of the entries that have one, in order. */
  textures(): string[] {
    return this.entries.flatMap((entry) => (entry.texture === undefined ? [] : [entry.texture]));
  }

  hasTexture(): boolean {
    return this.entries.some((entry) => entry.texture !== undefined);
  }
}
