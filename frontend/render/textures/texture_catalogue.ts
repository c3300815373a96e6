// The texture catalogue: "tex/catalogue.json" lists the files of the texture
// folder ({prefix, files}); each is registered with the store under its own name.
import { TEXTURE_FOLDER, type TextureStore } from "./texture_store";

export const CATALOGUE_URL = "tex/catalogue.json";

interface Catalogue {
  prefix: string;
  files: string[];
}

/** The catalogue's prefix (default "tex/") and file names, or none when the JSON is not a catalogue. */
export function readCatalogue(json: unknown): Catalogue | undefined {
  if (typeof json !== "object" || json === null) return undefined;
  const { prefix, files } = json as { prefix?: unknown; files?: unknown };
  if (!Array.isArray(files) || !files.every((f): f is string => typeof f === "string")) return undefined;
  return { prefix: typeof prefix === "string" ? prefix : TEXTURE_FOLDER, files };
}

/** Fetches the catalogue into the store; a failure warns "texture catalogue not loaded" and leaves "tex/" + id. */
export async function loadTextureCatalogue(
  store: TextureStore,
  fetchJson: (url: string) => Promise<unknown> = async (url) => (await fetch(url)).json(),
  warn: (...values: unknown[]) => void = (...v) => console.warn(...v),
): Promise<void> {
  try {
    const catalogue = readCatalogue(await fetchJson(CATALOGUE_URL));
    if (!catalogue) throw new Error("not a texture catalogue");
    store.setCatalogue(catalogue.files, catalogue.prefix);
  } catch (error) {
    warn("texture catalogue not loaded", error);
  }
}
