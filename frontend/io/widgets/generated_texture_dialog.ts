// Generated texture dialog: edits a "gen:" texture id: the generator, a field
// per parameter (the generator's keys in id order, then "seed"), and a preview
// drawn by the page's texture store, optionally tiled so that a seam at the
// edges shows.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { GENERATOR_NAMES, generatorParameters } from "../../render/textures/generators/generators";
import { buildGeneratedId, parseGeneratedId } from "../../render/textures/texture_id";
import type { TextureCatalogue } from "./texture_selector";

const NS = "material-selector";
const SEED = "seed";

/** The id of the generator with the values given, the others at its first preset's; "seed" only when given. */
export function generatedId(generator: string, values: ReadonlyMap<string, string>): string {
  const parameters = generatorParameters(generator);
  const pairs: [string, string][] = (parameters?.keys ?? []).map((key, i) => [key, values.get(key)?.trim() || String(parameters!.defaults[i])]);
  const seed = values.get(SEED)?.trim() ?? "";
  if (seed !== "") pairs.push([SEED, seed]);
  return buildGeneratedId(generator, pairs);
}

/** The form over one id. */
export class GeneratedTextureForm {
  readonly element = element("div", "generated-texture-dialog");
  private readonly generator = element("select", "generated-texture-generator");
  private readonly fields = element("div", "generated-texture-fields");
  private readonly preview = element("div", "generated-texture-preview");
  private readonly tiled = element("input", "generated-texture-tiled");
  private values = new Map<string, string>();
  private shownId = "";

  constructor(start: string | undefined, private readonly catalogue: TextureCatalogue | undefined) {
    const parsed = start === undefined ? undefined : parseGeneratedId(start);
    const generator = parsed !== undefined && GENERATOR_NAMES.includes(parsed.generator) ? parsed.generator : GENERATOR_NAMES[0]!;
    if (parsed !== undefined && parsed.generator === generator) this.values = new Map(parsed.params);
    for (const name of GENERATOR_NAMES) {
      const option = element("option", "", tr(`generated-texture/generator.${name}`, name, NS));
      option.value = name;
      this.generator.append(option);
    }
    this.generator.value = generator;
    this.generator.addEventListener("change", () => {
      this.values = new Map();
      this.build();
    });
    this.tiled.type = "checkbox";
    this.tiled.addEventListener("change", () => this.preview.classList.toggle("tiled", this.tiled.checked));
    const tiledRow = element("label", "generated-texture-tiled-row");
    tiledRow.title = tr("generated-texture/show-tiled-hint", "Repeat the texture, so any seam at its edges shows", NS);
    tiledRow.append(this.tiled, tr("generated-texture/show-tiled", "Show tiled", NS));
    const generatorRow = element("label", "material-dialog-row");
    generatorRow.append(element("span", "material-dialog-label", tr("generated-texture/generator", "Generator", NS)), this.generator);
    this.element.append(generatorRow, this.fields, this.preview, tiledRow);
    this.build();
  }

  id(): string {
    return generatedId(this.generator.value, this.values);
  }

  private build(): void {
    const parameters = generatorParameters(this.generator.value);
    const keys = [...(parameters?.keys ?? []), SEED];
    this.fields.replaceChildren(
      ...keys.map((key, i) => {
        const field = element("input", "generated-texture-field");
        field.type = "text";
        field.spellcheck = false;
        field.dataset.key = key;
        field.value = this.values.get(key) ?? (key === SEED ? "" : String(parameters!.defaults[i]));
        field.addEventListener("change", () => {
          this.values.set(key, field.value);
          this.showPreview();
        });
        const row = element("label", "material-dialog-row");
        row.append(element("span", "material-dialog-label", tr(`generated-texture/param.${key}`, key, NS)), field);
        return row;
      }),
    );
    this.showPreview();
  }

  private showPreview(): void {
    const id = this.id();
    this.shownId = id;
    this.preview.dataset.texture = id;
    this.preview.style.backgroundImage = "";
    this.catalogue?.texturePicture(id, (url) => {
      if (this.shownId !== id) return;
      if (url === undefined) this.preview.textContent = tr("texture-selector/missing", "Missing texture", NS);
      else {
        this.preview.textContent = "";
        this.preview.style.backgroundImage = `url("${url}")`;
      }
    });
  }
}

/** Opens the dialog on an id (or the first generator's defaults); answers the new id on OK. */
export async function editGeneratedTexture(catalogue: TextureCatalogue | undefined, start: string | undefined): Promise<string | undefined> {
  const form = new GeneratedTextureForm(start, catalogue);
  const result = await openDialog(tr("generated-texture/title", "Generated texture", NS), form.element, ["CLOSE", "OK"]);
  return result === "OK" ? form.id() : undefined;
}
