// The descriptive record of a track-system library, read from a catalogue
// entry or from a `Module` document's attributes (both hold texts).
import { parseCatalogStatus, parseTrackMaterial, type CatalogStatus, type TrackMaterial } from "../model/rail_kinds";

export interface ModuleInfo {
  /** File name relative to /modules/ (shipped modules). */
  file?: string;
  system?: string;
  scale?: number;
  manufacturer?: string;
  author?: string;
  manufacturerUrl?: string;
  aliases?: string;
  producedFrom?: number;
  producedTill?: number;
  remarks?: string;
  /** Gauge in model mm (`tracksize`). */
  gauge?: number;
  bedding?: number;
  roadbed?: boolean;
  trackMaterial?: TrackMaterial;
  catalogStatus?: CatalogStatus;
  created?: number;
  modified?: number;
  basedOn?: string;
}

function number(text: string | undefined): number | undefined {
  if (text === undefined || text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

function integer(text: string | undefined): number | undefined {
  const value = number(text);
  return value === undefined ? undefined : Math.trunc(value);
}

/** The info of the texts present; absent keys stay unset. */
export function moduleInfoOf(texts: ReadonlyMap<string, string>): ModuleInfo {
  const info: ModuleInfo = {};
  const text = (key: string) => texts.get(key);
  const set = <K extends keyof ModuleInfo>(key: K, value: ModuleInfo[K] | undefined) => {
    if (value !== undefined) info[key] = value;
  };
  set("file", text("file"));
  set("system", text("system"));
  set("scale", number(text("scale")));
  set("manufacturer", text("manufacturer"));
  set("author", text("author"));
  set("manufacturerUrl", text("manufacturerUrl"));
  set("aliases", text("aliases"));
  set("producedFrom", integer(text("producedFrom")));
  set("producedTill", integer(text("producedTill")));
  set("remarks", text("remarks"));
  set("gauge", number(text("tracksize")));
  set("bedding", number(text("bedding")));
  if (texts.has("roadbed")) info.roadbed = text("roadbed") === "true";
  const material = text("trackMaterial");
  if (material !== undefined) info.trackMaterial = parseTrackMaterial(material);
  const status = text("catalogStatus");
  if (status !== undefined) info.catalogStatus = parseCatalogStatus(status);
  set("created", number(text("created")));
  set("modified", number(text("modified")));
  set("basedOn", text("basedOn"));
  return info;
}

export interface Catalogue {
  /** Module name → info with the file name. */
  entries: Map<string, ModuleInfo>;
}

/** Reads the catalogue JSON: each value a bare file name or a record of texts. */
export function parseCatalogue(json: unknown): Catalogue {
  const entries = new Map<string, ModuleInfo>();
  if (typeof json !== "object" || json === null || Array.isArray(json)) throw new Error("the catalogue is not a JSON object");
  for (const [name, value] of Object.entries(json as Record<string, unknown>)) {
    if (typeof value === "string") {
      entries.set(name, { file: value });
    } else if (typeof value === "object" && value !== null) {
      const texts = new Map<string, string>();
      for (const [key, field] of Object.entries(value as Record<string, unknown>)) {
        if (typeof field === "string" || typeof field === "number" || typeof field === "boolean") texts.set(key, String(field));
      }
      const info = moduleInfoOf(texts);
      if (info.file !== undefined) entries.set(name, info);
    }
  }
  return { entries };
}

/** The catalogue file named by config.json. */
export function catalogueFileOf(config: unknown): string {
  const file = (config as { moduleConfig?: unknown } | null)?.moduleConfig;
  if (typeof file !== "string" || file === "") throw new Error("config.json names no catalogue");
  return file;
}
