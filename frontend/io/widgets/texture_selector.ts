// Texture selector: a dialog with a keyboard-navigable list of the available
// textures sorted by name, "No image" first; the legacy r16 textures are
// listed only with "Show legacy". "New generated…" and "Adjust…" (on a
// generated texture) open the generated texture dialog, whose answer is taken. Each entry shows its picture once loaded,
// or "Missing texture" when it cannot be loaded.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { isGeneratedId } from "../../render/textures/texture_id";
import { editGeneratedTexture } from "./generated_texture_dialog";

/** What the selector needs of the page's textures. */
export interface TextureCatalogue {
  textureIds(): string[];
  texturePicture(id: string, done: (url: string | undefined) => void): void;
}

const NS = "material-selector";

/** Legacy textures: names ending ".r16" or holding ".r16.". */
export function isLegacyTexture(id: string): boolean {
  return id.endsWith(".r16") || id.includes(".r16.");
}

/** The ids listed, by name; legacy ones only when asked for; the current one always. */
export function listedTextures(ids: readonly string[], showLegacy: boolean, current: string | undefined): string[] {
  const listed = new Set(ids.filter((id) => showLegacy || !isLegacyTexture(id)));
  if (current !== undefined && current !== "") listed.add(current);
  return [...listed].sort((a, b) => a.localeCompare(b));
}

/** A list with one highlighted entry: ArrowUp and ArrowDown move it, Enter takes it, a click takes it. */
class TextureList {
  readonly element = element("div", "texture-selector-list");
  private ids: (string | undefined)[] = [];
  private index = 0;

  constructor(
    private readonly catalogue: TextureCatalogue | undefined,
    /** Told when an entry is taken (clicked or Enter); it is the highlighted one then. */
    private readonly taken: () => void,
    private readonly highlightChanged: (id: string | undefined) => void,
  ) {
    this.element.tabIndex = 0;
    this.element.setAttribute("role", "listbox");
    this.element.addEventListener("keydown", (event) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        this.highlight(Math.max(0, Math.min(this.ids.length - 1, this.index + (event.key === "ArrowDown" ? 1 : -1))));
      } else if (event.key === "Enter") {
        event.preventDefault();
        event.stopPropagation();
        this.taken();
      }
    });
  }

  show(ids: readonly string[], current: string | undefined): void {
    this.ids = [undefined, ...ids];
    this.element.replaceChildren(...this.ids.map((id, i) => this.entry(id, i)));
    this.highlight(Math.max(0, this.ids.indexOf(current === "" ? undefined : current)));
  }

  highlighted(): string | undefined {
    return this.ids[this.index];
  }

  private highlight(index: number): void {
    this.index = index;
    this.highlightChanged(this.ids[index]);
    [...this.element.children].forEach((child, i) => child.setAttribute("aria-selected", String(i === index)));
    this.element.children[index]?.scrollIntoView?.({ block: "nearest" });
  }

  private entry(id: string | undefined, index: number): HTMLElement {
    const row = element("div", "texture-selector-entry");
    row.setAttribute("role", "option");
    row.dataset.texture = id ?? "";
    const swatch = element("span", "texture-selector-swatch");
    row.append(swatch, element("span", "texture-selector-name", id ?? tr("texture-selector/no-image", "No image", NS)));
    if (id === undefined) swatch.textContent = tr("texture-selector/no-texture", "No texture", NS);
    else if (this.catalogue === undefined) swatch.textContent = tr("texture-selector/missing", "Missing texture", NS);
    else
      this.catalogue.texturePicture(id, (url) => {
        if (url === undefined) {
          swatch.textContent = tr("texture-selector/missing", "Missing texture", NS);
          return;
        }
        const picture = element("img", "");
        picture.src = url;
        picture.alt = "";
        picture.decoding = "async";
        swatch.replaceChildren(picture);
      });
    row.addEventListener("click", () => {
      this.highlight(index);
      this.taken();
    });
    return row;
  }
}

/** Opens the texture selector; answers the chosen texture id ("" for no image), or undefined when cancelled. */
export async function chooseTexture(catalogue: TextureCatalogue | undefined, current: string | undefined): Promise<string | undefined> {
  let close: (() => void) | undefined;
  /** A texture made in the generated texture dialog, taken instead of the list's. */
  let generated: string | undefined;
  const adjust = element("button", "texture-selector-adjust", tr("texture-selector/adjust", "Adjust…", NS));
  const list = new TextureList(catalogue, () => close?.(), (id) => (adjust.disabled = id === undefined || !isGeneratedId(id)));
  const legacy = element("input", "texture-selector-legacy");
  legacy.type = "checkbox";
  const legacyRow = element("label", "texture-selector-legacy-row");
  legacyRow.title = tr("texture-selector/show-legacy-hint", "Also list the textures from Quarn 4", NS);
  legacyRow.append(legacy, tr("texture-selector/show-legacy", "Show legacy", NS));
  const ids = catalogue?.textureIds() ?? [];
  const show = () => list.show(listedTextures(ids, legacy.checked, current), list.highlighted() ?? current);
  legacy.addEventListener("change", show);
  list.show(listedTextures(ids, false, current), current);
  const generate = async (start: string | undefined) => {
    generated = await editGeneratedTexture(catalogue, start);
    if (generated !== undefined) close?.();
  };
  const create = element("button", "texture-selector-new", tr("texture-selector/new-generated", "New generated…", NS));
  create.type = "button";
  create.title = tr("texture-selector/new-generated-hint", "Build a texture from its description instead of a file", NS);
  create.addEventListener("click", () => void generate(undefined));
  adjust.type = "button";
  adjust.title = tr("texture-selector/adjust-hint", "Build a new texture starting from this one", NS);
  adjust.disabled = !isGeneratedId(list.highlighted() ?? "");
  adjust.addEventListener("click", () => void generate(list.highlighted()));
  const actions = element("div", "texture-selector-actions");
  actions.append(create, adjust);
  const content = element("div", "texture-selector");
  content.append(legacyRow, actions, list.element);
  const result = await openDialog(tr("texture-selector/title", "Texture", NS), content, ["CLOSE", "OK"], {
    onOpen: (ok) => {
      close = () => ok?.click();
      list.element.focus();
    },
  });
  if (result !== "OK") return undefined;
  return generated ?? list.highlighted() ?? "";
}
