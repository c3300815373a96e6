// The star catalogue asset "/stars.txt": "#" comment lines, then base64 lines
// joined and decoded to six-byte records (u16 right ascension and i16
// declination in hundredths of a degree, u8 magnitude code, u8 colour code;
// little-endian), brightest first. Loaded once, on first request; listeners
// are told when the list arrives.

/** A star of the catalogue: J2000 right ascension and declination (degrees), visual magnitude, B−V colour index. */
export interface StarRecord {
  rightAscension: number;
  declination: number;
  magnitude: number;
  colorIndex: number;
}

const RECORD_BYTES = 6;
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

/** The records of the asset's text; a trailing incomplete record is ignored. A text that does not decode fails with the source's first 40 characters. */
export function decodeStarCatalogue(text: string): StarRecord[] | string {
  const data = text
    .split(/\r?\n/)
    .filter((line) => !line.startsWith("#"))
    .join("")
    .replace(/\s+/g, "");
  const failure = `the star catalogue did not decode; the source answered with '${text.slice(0, 40)}'`;
  if (!BASE64.test(data) || data.length % 4 === 1) return failure;
  let binary: string;
  try {
    binary = atob(data);
  } catch {
    return failure;
  }
  const stars: StarRecord[] = [];
  for (let o = 0; o + RECORD_BYTES <= binary.length; o += RECORD_BYTES) {
    const byte = (i: number) => binary.charCodeAt(o + i);
    const ra = byte(0) | (byte(1) << 8);
    const dec = ((byte(2) | (byte(3) << 8)) << 16) >> 16;
    stars.push({ rightAscension: ra / 100, declination: dec / 100, magnitude: byte(4) * 0.04 - 1.5, colorIndex: byte(5) * 0.01 - 0.4 });
  }
  return stars;
}

export type StarSource = () => Promise<string>;

/** The asset through the page's fetch. */
export const pageStarSource: StarSource = async () => {
  const response = await fetch("/stars.txt");
  if (!response.ok) throw new Error(`/stars.txt: HTTP ${response.status}`);
  return response.text();
};

/** The catalogue of the page: empty until loaded; a failed load logs once and stays failed. */
export class StarCatalogue {
  private list: readonly StarRecord[] = [];
  private state: "idle" | "loading" | "loaded" | "failed" = "idle";
  private readonly listeners: Array<() => void> = [];

  constructor(
    private readonly source: StarSource = pageStarSource,
    private readonly log: (message: string, detail?: unknown) => void = (m, d) => console.warn(m, d ?? ""),
  ) {}

  /** The stars loaded so far (none before the asset arrived); the first call starts the load. */
  stars(): readonly StarRecord[] {
    if (this.state === "idle") void this.load();
    return this.list;
  }

  onChange(listener: () => void): void {
    this.listeners.push(listener);
  }

  /** Loads the asset (once); resolves when it arrived or failed. */
  async load(): Promise<void> {
    if (this.state !== "idle") return;
    this.state = "loading";
    try {
      const decoded = decodeStarCatalogue(await this.source());
      if (typeof decoded === "string") throw new Error(decoded);
      this.list = decoded;
      this.state = "loaded";
      for (const listener of this.listeners) listener();
    } catch (error) {
      this.state = "failed";
      this.log("Failed to load the star catalogue", error);
    }
  }
}
