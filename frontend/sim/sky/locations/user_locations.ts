// The user's own locations: the user-file collection "locations", one file
// per entry {id, name, value} with the stored location {name, lat, lon,
// mASL, country} (older forms with "e" and "cc" are read too). The same
// collection keeps two reserved entries: the last chosen location and the
// last chosen country. On first use it takes over the older JSON stores
// "user-locations" and "last-selected-location".
import type { FileStore } from "../../../platform/settings/user_file_collection";

export interface SkyLocation {
  name: string;
  latitude: number;
  longitude: number;
  /** Metres above sea level. */
  height?: number;
  country?: string;
}

export interface OwnLocation {
  id: string;
  location: SkyLocation;
}

const LAST_LOCATION = "last-location";
const LAST_COUNTRY = "last-country";
const RESERVED = new Set([LAST_LOCATION, LAST_COUNTRY]);
const IMPORTED_MARK = "legacy-imported";

/** A stored location {name, lat, lon, mASL, country} (or the older e and cc), or nothing when unreadable. */
export function readStoredLocation(value: unknown): SkyLocation | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const v = value as Record<string, unknown>;
  const lat = Number(v.lat);
  const lon = Number(v.lon);
  if (typeof v.name !== "string" || v.lat === null || v.lon === null || !Number.isFinite(lat) || !Number.isFinite(lon) || Math.abs(lat) > 90 || Math.abs(lon) > 180) return undefined;
  const height = Number(v.mASL ?? v.e);
  const country = v.country ?? v.cc;
  return { name: v.name, latitude: lat, longitude: lon, ...((v.mASL ?? v.e) !== undefined && Number.isFinite(height) ? { height } : {}), ...(typeof country === "string" ? { country } : {}) };
}

export function storedLocation(location: SkyLocation): Record<string, unknown> {
  return { name: location.name, lat: location.latitude, lon: location.longitude, ...(location.height === undefined ? {} : { mASL: location.height }), ...(location.country === undefined ? {} : { country: location.country }) };
}

/** The older JSON stores (read as text; null when absent). */
export interface LegacyStores {
  read(name: string): Promise<string | null>;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class UserLocations {
  private imported: Promise<void> | undefined;

  constructor(
    private readonly files: FileStore,
    private readonly legacy: LegacyStores,
    private readonly warn: (message: string, detail?: unknown) => void = (m, d) => console.warn(m, d ?? ""),
    private readonly newId: () => string = () => `loc-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`,
  ) {}

  private async readEntry(file: string): Promise<{ id: string; name: string; value: unknown } | undefined> {
    try {
      const bytes = await this.files.read(file);
      if (bytes === null) return undefined;
      const entry = JSON.parse(decoder.decode(bytes)) as { id?: unknown; name?: unknown; value?: unknown };
      if (typeof entry.id !== "string") throw new Error("no id");
      return { id: entry.id, name: typeof entry.name === "string" ? entry.name : "", value: entry.value };
    } catch (error) {
      this.warn(`Skipping unreadable user location ${file}`, error);
      return undefined;
    }
  }

  private async writeEntry(id: string, name: string, value: unknown): Promise<void> {
    await this.files.write(`${id}.json`, encoder.encode(JSON.stringify({ id, name, value })));
  }

  /** Takes over the older stores once (marked by a reserved file so that it happens only once). */
  private importLegacy(): Promise<void> {
    this.imported ??= (async () => {
      if ((await this.files.read(`${IMPORTED_MARK}.json`)) !== null) return;
      const list = await this.legacy.read("user-locations");
      if (list !== null) {
        try {
          const parsed: unknown = JSON.parse(list);
          if (!Array.isArray(parsed)) throw new Error("not an array");
          for (const item of parsed) {
            const location = readStoredLocation(item);
            if (location) await this.writeEntry(this.newId(), location.name, storedLocation(location));
          }
        } catch (error) {
          this.warn("Skipping unreadable legacy user locations", error);
        }
      }
      const last = await this.legacy.read("last-selected-location");
      if (last !== null) {
        try {
          const location = readStoredLocation(JSON.parse(last));
          if (!location) throw new Error("not a location");
          await this.writeEntry(LAST_LOCATION, location.name, storedLocation(location));
        } catch (error) {
          this.warn("Skipping unreadable legacy last location", error);
        }
      }
      await this.files.write(`${IMPORTED_MARK}.json`, encoder.encode("{}"));
    })().catch((error: unknown) => {
      this.warn("Could not take over the older user locations", error);
    });
    return this.imported;
  }

  /** The user's own locations, sorted by name; unreadable entries are skipped with a warning. */
  async list(): Promise<OwnLocation[]> {
    await this.importLegacy();
    const out: OwnLocation[] = [];
    for (const file of await this.files.list()) {
      const id = file.replace(/\.json$/, "");
      if (RESERVED.has(id) || id === IMPORTED_MARK || !file.endsWith(".json")) continue;
      const entry = await this.readEntry(file);
      if (!entry) continue;
      const location = readStoredLocation(entry.value);
      if (location) out.push({ id: entry.id, location });
      else this.warn(`Skipping unreadable user location ${file}`);
    }
    return out.sort((a, b) => a.location.name.localeCompare(b.location.name));
  }

  /** Stores an own location (replacing the one of the id); answers its id. */
  async save(location: SkyLocation, id: string = this.newId()): Promise<string> {
    await this.writeEntry(id, location.name, storedLocation(location));
    return id;
  }

  async remove(id: string): Promise<void> {
    await this.files.delete(`${id}.json`);
  }

  async lastLocation(): Promise<SkyLocation | undefined> {
    await this.importLegacy();
    const entry = await this.readEntry(`${LAST_LOCATION}.json`);
    return entry ? readStoredLocation(entry.value) : undefined;
  }

  async setLastLocation(location: SkyLocation): Promise<void> {
    await this.writeEntry(LAST_LOCATION, location.name, storedLocation(location));
  }

  async lastCountry(): Promise<string | undefined> {
    const entry = await this.readEntry(`${LAST_COUNTRY}.json`);
    return typeof entry?.value === "string" ? entry.value : undefined;
  }

  async setLastCountry(code: string): Promise<void> {
    await this.writeEntry(LAST_COUNTRY, code, code);
  }
}
