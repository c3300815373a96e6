// An in-memory `KeyValueDatabase` for tests: one map per store, keys in
// order, values cloned as IndexedDB does; `failWrites` makes writes fail.
import type { DatabaseKey, DatabaseWrite, KeyValueDatabase, OpenDatabase } from "../key_value_database";

function compareKeys(a: DatabaseKey, b: DatabaseKey): number {
  if (typeof a !== typeof b) return typeof a === "number" ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

export class MemoryDatabase implements KeyValueDatabase {
  readonly stores = new Map<string, Map<DatabaseKey, unknown>>();
  failWrites: string | null = null;

  constructor(names: readonly string[]) {
    for (const name of names) this.stores.set(name, new Map());
  }

  private of(store: string): Map<DatabaseKey, unknown> {
    const found = this.stores.get(store);
    if (found === undefined) throw new Error(`no object store ${store}`);
    return found;
  }

  async get(store: string, key: DatabaseKey): Promise<unknown> {
    return structuredClone(this.of(store).get(key));
  }

  async entries(store: string): Promise<[DatabaseKey, unknown][]> {
    return [...this.of(store)].sort((a, b) => compareKeys(a[0], b[0])).map(([k, v]) => [k, structuredClone(v)]);
  }

  async keys(store: string): Promise<DatabaseKey[]> {
    return [...this.of(store).keys()].sort(compareKeys);
  }

  async lastKey(store: string): Promise<DatabaseKey | undefined> {
    return [...this.of(store).keys()].sort(compareKeys).pop();
  }

  async write(writes: DatabaseWrite[]): Promise<void> {
    if (this.failWrites !== null) throw new Error(this.failWrites);
    for (const { store, key, value } of writes) {
      if (value === undefined) this.of(store).delete(key);
      else this.of(store).set(key, structuredClone(value));
    }
  }

  async clear(store: string): Promise<void> {
    if (this.failWrites !== null) throw new Error(this.failWrites);
    this.of(store).clear();
  }

  close(): void {}
}

/** An opener that answers one memory database per name (kept across openings). */
export function memoryDatabases(): { open: OpenDatabase; databases: Map<string, MemoryDatabase> } {
  const databases = new Map<string, MemoryDatabase>();
  const open: OpenDatabase = async (name, _version, stores) => {
    let db = databases.get(name);
    if (db === undefined) databases.set(name, (db = new MemoryDatabase(stores)));
    return db;
  };
  return { open, databases };
}
