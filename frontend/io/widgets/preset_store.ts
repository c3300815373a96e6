// `PresetStore`: the user's own presets of one kind, kept as one stored text
// "user-presets-" + kind holding {version: 1, presets: [{id, name, value}],
// reserved: {key: value}}. An unreadable text is copied to the name +
// "-unreadable" before the store starts empty, so nothing the user had is lost.
import type { FileStore } from "../../platform/settings/user_file_collection";

export interface Preset<T> {
  readonly id: string;
  readonly name: string;
  readonly value: T;
}

/** Where the store's text lives: an entry of the settings or a file of a user-file collection. */
export interface PresetStorage {
  /** The text, or undefined when there is none. */
  read(name: string): Promise<string | undefined>;
  write(name: string, text: string): Promise<void>;
}

/** The files of a user-file collection as preset storage. */
export function fileStorePresetStorage(store: FileStore): PresetStorage {
  return {
    read: async (name) => {
      const bytes = await store.read(name);
      return bytes === null ? undefined : new TextDecoder().decode(bytes);
    },
    write: (name, text) => store.write(name, new TextEncoder().encode(text)),
  };
}

export interface PresetStoreOptions<T> {
  /** The value from its stored JSON; throws when it is unreadable. */
  readValue: (json: unknown) => T;
  writeValue: (value: T) => unknown;
  log?: (message: string, detail?: unknown) => void;
  now?: () => number;
  random?: () => number;
}

interface StoredPresets {
  version: 1;
  presets: { id: string; name: string; value: unknown }[];
  reserved: Record<string, unknown>;
}

const VERSION = 1;

export function presetEntryName(kind: string): string {
  return `user-presets-${kind}`;
}

export class PresetStore<T> {
  private list: Preset<T>[];
  private counter = 0;

  private constructor(
    private readonly storage: PresetStorage,
    private readonly name: string,
    private readonly options: PresetStoreOptions<T>,
    presets: Preset<T>[],
    /** Kept as read, so that values other versions reserved survive the writes. */
    private readonly reservedValues: Record<string, unknown>,
  ) {
    this.list = presets;
  }

  /** Reads the stored presets of the kind; a missing entry starts empty, an unreadable one is kept aside first. */
  static async open<T>(storage: PresetStorage, kind: string, options: PresetStoreOptions<T>): Promise<PresetStore<T>> {
    const name = presetEntryName(kind);
    const text = await storage.read(name);
    if (text === undefined) return new PresetStore(storage, name, options, [], {});
    try {
      const stored = parseStored(text);
      const presets = stored.presets.map((p) => ({ id: p.id, name: p.name, value: options.readValue(p.value) }));
      return new PresetStore(storage, name, options, presets, stored.reserved);
    } catch (error) {
      (options.log ?? ((m, d) => console.warn(m, d)))("Unreadable preset store, starting empty (data kept in storage)", error);
      await storage.write(`${name}-unreadable`, text);
      return new PresetStore(storage, name, options, [], {});
    }
  }

  presets(): readonly Preset<T>[] {
    return this.list;
  }

  find(id: string): Preset<T> | undefined {
    return this.list.find((p) => p.id === id);
  }

  /** "p" + the time in base 36 + "-" + a running count in base 36 + a random number below 1296 in base 36. */
  private newId(): string {
    const now = (this.options.now ?? Date.now)();
    const random = Math.floor((this.options.random ?? Math.random)() * 1296);
    let id: string;
    do id = `p${now.toString(36)}-${(this.counter++).toString(36)}${random.toString(36)}`;
    while (this.find(id) !== undefined);
    return id;
  }

  async add(name: string, value: T): Promise<Preset<T>> {
    const preset = { id: this.newId(), name, value };
    await this.save([...this.list, preset]);
    return preset;
  }

  async update(id: string, value: T): Promise<void> {
    await this.save(this.list.map((p) => (p.id === id ? { ...p, value } : p)));
  }

  async rename(id: string, name: string): Promise<void> {
    await this.save(this.list.map((p) => (p.id === id ? { ...p, name } : p)));
  }

  async remove(id: string): Promise<void> {
    await this.save(this.list.filter((p) => p.id !== id));
  }

  /** Writes the new list; the store keeps the old one when the write fails. */
  private async save(next: Preset<T>[]): Promise<void> {
    const stored: StoredPresets = {
      version: VERSION,
      presets: next.map((p) => ({ id: p.id, name: p.name, value: this.options.writeValue(p.value) })),
      reserved: this.reservedValues,
    };
    await this.storage.write(this.name, JSON.stringify(stored));
    this.list = next;
  }
}

function parseStored(text: string): StoredPresets {
  const json: unknown = JSON.parse(text);
  if (typeof json !== "object" || json === null) throw new Error("preset store: not an object");
  const record = json as Record<string, unknown>;
  if (record.version !== VERSION) throw new Error(`preset store: unknown version ${String(record.version)}`);
  if (!Array.isArray(record.presets)) throw new Error("preset store: no preset list");
  const presets = record.presets.map((p: unknown) => {
    const entry = (typeof p === "object" && p !== null ? p : {}) as Record<string, unknown>;
    if (typeof entry.id !== "string" || typeof entry.name !== "string") throw new Error("preset store: a preset without id or name");
    return { id: entry.id, name: entry.name, value: entry.value };
  });
  const reserved = typeof record.reserved === "object" && record.reserved !== null ? (record.reserved as Record<string, unknown>) : {};
  return { version: VERSION, presets, reserved };
}

/** The name, or the name with " 2", " 3", … while another preset has it. */
export function uniquePresetName(name: string, taken: readonly string[]): string {
  const names = new Set(taken);
  if (!names.has(name)) return name;
  let n = 2;
  while (names.has(`${name} ${n}`)) n++;
  return `${name} ${n}`;
}
