// The built-in places under "/locations/": the country index countries.txt
// (one two-letter code a line; other lines are ignored) and one file per
// country ("ch.txt"): name, latitude, longitude and height in metres
// separated by tabs. The index is loaded once (a failure allows a later
// retry); each country's places are loaded once and cached, a failure as an
// empty list.

export interface Place {
  name: string;
  latitude: number;
  longitude: number;
  /** Metres above sea level (0 where the list gives none). */
  height: number;
}

export function parseCountryIndex(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => /^[A-Z]{2}$/.test(line));
}

/** The places of a country file; lines without a name or with non-numeric coordinates are skipped. */
export function parsePlaces(text: string): Place[] {
  const places: Place[] = [];
  for (const line of text.split(/\r?\n/)) {
    const [name, lat, lon, height] = line.split("\t");
    const latitude = Number(lat);
    const longitude = Number(lon);
    if (!name?.trim() || lat === undefined || lon === undefined || lat.trim() === "" || lon.trim() === "" || !Number.isFinite(latitude) || !Number.isFinite(longitude)) continue;
    const metres = Number(height);
    places.push({ name: name.trim(), latitude, longitude, height: height !== undefined && height.trim() !== "" && Number.isFinite(metres) ? metres : 0 });
  }
  return places;
}

export type AssetText = (path: string) => Promise<string>;

export const pageAssetText: AssetText = async (path) => {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  return response.text();
};

export class LocationAssets {
  private index: Promise<string[]> | undefined;
  private readonly places = new Map<string, Promise<Place[]>>();

  constructor(
    private readonly text: AssetText = pageAssetText,
    private readonly log: (message: string, detail?: unknown) => void = (m, d) => console.warn(m, d ?? ""),
  ) {}

  /** The country codes; [] after a failure, which a later call tries again. */
  countries(): Promise<string[]> {
    this.index ??= this.text("/locations/countries.txt")
      .then(parseCountryIndex)
      .catch((error: unknown) => {
        this.log("Failed to load the location country index", error);
        this.index = undefined;
        return [];
      });
    return this.index;
  }

  /** The places of a country (by its code), loaded once. */
  placesOf(code: string): Promise<Place[]> {
    const key = code.toUpperCase();
    let places = this.places.get(key);
    if (!places) {
      places = /^[A-Z]{2}$/.test(key)
        ? this.text(`/locations/${key.toLowerCase()}.txt`)
            .then(parsePlaces)
            .catch((error: unknown) => {
              this.log(`Failed to load built-in locations for ${key}: ${String(error)}`);
              return [];
            })
        : Promise.resolve([]);
      this.places.set(key, places);
    }
    return places;
  }
}

/** The country's name in the language, else its code. */
export function countryName(code: string, language: string): string {
  try {
    return new Intl.DisplayNames([language], { type: "region" }).of(code) ?? code;
  } catch {
    return code;
  }
}
