// "Edit Module Metadata": author, manufacturer and system (with the values
// of all known modules to choose from), the manufacturer's address, other
// names, the years of production, scale, remarks, bedding, gauge, track
// material and catalogue status. Saving writes the module's attributes and
// gives its rails the new gauge, bedding and material; a number field that
// holds no number is refused with the field named, and nothing changes.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { showError } from "../../platform/ui/message_dialogs";
import type { ModuleInfo } from "../../track/library/module_info";
import { moduleInfoOf } from "../../track/library/module_info";
import type { ModuleRecord } from "../../track/library/module_record";
import { DEFAULT_BEDDING, DEFAULT_GAUGE } from "../../track/model/rail";
import { CATALOG_STATES, TRACK_MATERIALS } from "../../track/model/rail_kinds";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

interface MetadataField {
  attribute: string;
  key: string;
  label: string;
  kind: "text" | "number" | "choice";
  /** For "choice": the values offered. */
  values?: readonly string[];
  /** Shown when the module has no value. */
  fallback?: string;
}

const MATERIAL_TEXTS: Record<string, string> = { nickel_silver: "nickel silver", brass: "brass", steel: "steel", zinc: "zinc", aluminum: "aluminium", unknown: "unknown" };
const STATUS_TEXTS: Record<string, string> = { active: "Active", discontinued: "Discontinued", deprecated: "Deprecated" };

const FIELDS: readonly MetadataField[] = [
  { attribute: "author", key: "author", label: "Author", kind: "text" },
  { attribute: "manufacturer", key: "manufacturer", label: "Manufacturer", kind: "text" },
  { attribute: "system", key: "system", label: "System", kind: "text" },
  { attribute: "manufacturerUrl", key: "manufacturer-url", label: "Manufacturer URL", kind: "text" },
  { attribute: "aliases", key: "aliases", label: "Also known as", kind: "text" },
  { attribute: "producedFrom", key: "produced-from", label: "Produced From", kind: "number" },
  { attribute: "producedTill", key: "produced-till", label: "Produced Till", kind: "number" },
  { attribute: "scale", key: "scale", label: "Scale (1:N)", kind: "number", fallback: "87" },
  { attribute: "remarks", key: "remarks", label: "Remarks", kind: "text" },
  { attribute: "bedding", key: "bedding", label: "Bedding", kind: "number", fallback: String(DEFAULT_BEDDING) },
  { attribute: "tracksize", key: "gauge", label: "Gauge", kind: "number", fallback: String(DEFAULT_GAUGE) },
  { attribute: "trackMaterial", key: "track-material", label: "Track Material", kind: "choice", values: [...TRACK_MATERIALS, "unknown"] },
  { attribute: "catalogStatus", key: "catalog-status", label: "Catalog Status", kind: "choice", values: CATALOG_STATES },
];

/** Attribute → text; an empty text removes the attribute. */
export type MetadataValues = Record<string, string>;

/** The first field whose text is not a number although it must be one, or none. */
export function badMetadataField(values: MetadataValues): string | undefined {
  return FIELDS.find((field) => field.kind === "number" && (values[field.attribute] ?? "").trim() !== "" && !Number.isFinite(Number(values[field.attribute])))?.attribute;
}

/** Writes the values into the module's attributes and gives it and its rails the new gauge, bedding and material. */
export function applyMetadata(module: ModuleRecord, values: MetadataValues): void {
  for (const [attribute, text] of Object.entries(values)) {
    if (text.trim() === "") module.attributes.delete(attribute);
    else module.attributes.set(attribute, text.trim());
  }
  module.info = { ...moduleInfoOf(module.attributes), ...(module.info.file === undefined ? {} : { file: module.info.file }) };
  module.gauge = module.info.gauge ?? DEFAULT_GAUGE;
  module.bedding = module.info.bedding ?? DEFAULT_BEDDING;
  module.trackMaterial = module.info.trackMaterial ?? "nickel_silver";
  module.catalogStatus = module.info.catalogStatus ?? "active";
  for (const rail of module.rails.values()) rail.takeModuleDefaults(module.gauge, module.bedding, module.roadbed, module.trackMaterial);
  if (module.profile !== undefined) module.profile.setBasis({ scale: module.info.scale, gauge: module.gauge, bedding: module.bedding, roadbed: module.roadbed });
}

/** The values other modules use for a text field, to choose from. */
function knownValues(infos: Iterable<ModuleInfo>, attribute: string): string[] {
  const key = ({ author: "author", manufacturer: "manufacturer", system: "system" } as Record<string, keyof ModuleInfo>)[attribute];
  if (key === undefined) return [];
  return [...new Set([...infos].map((info) => info[key]).filter((value): value is string => typeof value === "string" && value !== ""))].sort();
}

/** Opens the dialog; true when the module was changed. */
export async function editModuleMetadata(module: ModuleRecord, infos: Iterable<ModuleInfo>): Promise<boolean> {
  const form = document.createElement("div");
  form.className = "module-editor-number-dialog module-metadata-dialog";
  const known = [...infos];
  const controls = new Map<string, HTMLInputElement | HTMLSelectElement>();
  for (const field of FIELDS) {
    const caption = document.createElement("label");
    caption.className = `module-metadata-${field.key}`;
    caption.append(t(field.key, field.label));
    const value = module.attributes.get(field.attribute) ?? field.fallback ?? "";
    let control: HTMLInputElement | HTMLSelectElement;
    if (field.kind === "choice") {
      control = document.createElement("select");
      const texts = field.attribute === "trackMaterial" ? MATERIAL_TEXTS : STATUS_TEXTS;
      for (const option of field.values ?? []) control.add(new Option(t(`${field.attribute === "trackMaterial" ? "material" : "status"}-${option}`, texts[option] ?? option), option));
      control.value = value === "" ? field.values![0]! : value;
    } else {
      control = document.createElement("input");
      control.type = field.kind === "number" ? "number" : "text";
      if (field.kind === "number") control.step = "any";
      control.value = value;
      const choices = knownValues(known, field.attribute);
      if (choices.length > 0) {
        const list = document.createElement("datalist");
        list.id = `module-metadata-${field.key}-values`;
        for (const choice of choices) list.append(new Option(choice));
        control.setAttribute("list", list.id);
        caption.append(list);
      }
    }
    caption.append(control);
    form.append(caption);
    controls.set(field.attribute, control);
  }
  for (;;) {
    if ((await openDialog(t("edit-metadata", "Edit Module Metadata"), form, ["CLOSE", "OK"], { texts: { OK: t("save", "Save") } })) !== "OK") return false;
    const values: MetadataValues = Object.fromEntries([...controls].map(([attribute, control]) => [attribute, control.value]));
    const bad = badMetadataField(values);
    if (bad === undefined) {
      applyMetadata(module, values);
      return true;
    }
    const field = FIELDS.find((f) => f.attribute === bad)!;
    await showError(t("bad-number", "{0} needs a number").replace("{0}", () => t(field.key, field.label)));
  }
}
