// `AssetPackLoader`: the catalogue of shipped example plans. The config file
// names the catalogue; the catalogue maps entry ids to their plan file and
// description. Plan bytes are fetched once per id and kept while the page
// runs; a second request during a download shares it.

/** One catalogue entry as the catalogue holds it (every field optional but `file`). */
export interface AssetEntry {
  id: string;
  file: string;
  hash?: string;
  size?: number;
  title?: string;
  category?: string;
  fileName?: string;
  author?: string;
  description?: string;
  scale?: string;
  version?: string;
  image?: string;
  titles?: Record<string, string>;
  descriptions?: Record<string, string>;
}

export type AssetFetch = (address: string) => Promise<Response>;

/** A GET of a page address that sends the page's credentials to its own origin only. */
export const sameOriginFetch: AssetFetch = (address) => fetch(address, { credentials: "same-origin" });

const text = (value: unknown) => (typeof value === "string" ? value : undefined);

function languageTexts(value: unknown): Record<string, string> | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const texts = Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string");
  return texts.length === 0 ? undefined : Object.fromEntries(texts);
}

/** An entry of the catalogue's JSON, or none without a file name. */
function entryOf(id: string, value: unknown): AssetEntry | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const raw = value as Record<string, unknown>;
  const file = text(raw.file);
  if (file === undefined || file === "") return undefined;
  const entry: AssetEntry = { id, file };
  for (const key of ["hash", "title", "category", "fileName", "author", "description", "scale", "version", "image"] as const) {
    const value_ = text(raw[key]);
    if (value_ !== undefined) entry[key] = value_;
  }
  if (typeof raw.size === "number" && Number.isFinite(raw.size)) entry.size = raw.size;
  const titles = languageTexts(raw.titles);
  if (titles !== undefined) entry.titles = titles;
  const descriptions = languageTexts(raw.descriptions);
  if (descriptions !== undefined) entry.descriptions = descriptions;
  return entry;
}

/** `relative` against `base` as an address; where that fails, joined to the base's folder. */
export function resolveAgainst(relative: string, base: string): string {
  try {
    return new URL(relative, new URL(base, globalThis.location?.href)).href;
  } catch {
    return base.slice(0, base.lastIndexOf("/") + 1) + relative;
  }
}

export class AssetPackLoader {
  private entries: Map<string, AssetEntry> | null = null;
  private catalogueAddress = "";
  private readonly bytes = new Map<string, Uint8Array>();
  private readonly downloads = new Map<string, Promise<Uint8Array>>();

  constructor(
    private readonly configAddress = "examples/config.json",
    private readonly fetchAsset: AssetFetch = sameOriginFetch,
  ) {}

  /** Reads the config and the catalogue; answers false (and stays uninitialised) when either fails. */
  async initialize(): Promise<boolean> {
    try {
      const configResponse = await this.fetchAsset(this.configAddress);
      if (!configResponse.ok) return false;
      const config: unknown = JSON.parse(await configResponse.text());
      const raw = typeof config === "object" && config !== null ? (config as Record<string, unknown>) : {};
      const name = [raw.moduleConfig, raw.finalConfig, raw.config].find((value) => value !== undefined);
      if (typeof name !== "string" || name === "") return false;
      const address = resolveAgainst(name, this.configAddress);
      const catalogueResponse = await this.fetchAsset(address);
      if (!catalogueResponse.ok) return false;
      const catalogue: unknown = JSON.parse(await catalogueResponse.text());
      if (typeof catalogue !== "object" || catalogue === null || Array.isArray(catalogue)) return false;
      const entries = new Map<string, AssetEntry>();
      for (const [id, value] of Object.entries(catalogue)) {
        const entry = entryOf(id, value);
        if (entry !== undefined) entries.set(id, entry);
      }
      this.catalogueAddress = address;
      this.entries = entries;
      return true;
    } catch (error) {
      console.warn("The example catalogue could not be read:", error instanceof Error ? error.message : String(error));
      return false;
    }
  }

  /** The entry ids (none before initialisation). */
  list(): string[] {
    return this.entries === null ? [] : [...this.entries.keys()];
  }

  entry(id: string): AssetEntry | undefined {
    return this.entries?.get(id);
  }

  /** An address of the catalogue (a thumbnail, a plan), resolved against the catalogue's. */
  address(relative: string): string {
    return resolveAgainst(relative, this.catalogueAddress);
  }

  /** The entry's plan bytes. */
  async get(id: string): Promise<Uint8Array> {
    if (this.entries === null) throw new Error("AssetPackLoader not initialized");
    const entry = this.entries.get(id);
    if (entry === undefined) throw new Error(`Unknown asset id: ${id}`);
    const kept = this.bytes.get(id);
    if (kept !== undefined) return kept;
    const running = this.downloads.get(id);
    if (running !== undefined) return running;
    const download = (async () => {
      const response = await this.fetchAsset(this.address(entry.file));
      if (!response.ok) throw new Error(`Failed to fetch asset ${id}: ${response.status}`);
      const bytes = new Uint8Array(await response.arrayBuffer());
      this.bytes.set(id, bytes);
      return bytes;
    })();
    this.downloads.set(id, download);
    try {
      return await download;
    } finally {
      this.downloads.delete(id);
    }
  }
}
