// A small database of named object stores with keys and values, the form in
// which the browser backups and the edit journal use IndexedDB. Every
// operation fails with a text naming it and the store.

export type DatabaseKey = string | number;

/** One write of a batch: a value to put, or undefined to delete the key. */
export interface DatabaseWrite {
  store: string;
  key: DatabaseKey;
  value: unknown;
}

export interface KeyValueDatabase {
  get(store: string, key: DatabaseKey): Promise<unknown>;
  /** Every key and value in key order. */
  entries(store: string): Promise<[DatabaseKey, unknown][]>;
  /** Every key in key order. */
  keys(store: string): Promise<DatabaseKey[]>;
  /** The greatest key, or undefined when the store is empty. */
  lastKey(store: string): Promise<DatabaseKey | undefined>;
  /** The writes of one transaction: all of them or none. */
  write(writes: DatabaseWrite[]): Promise<void>;
  clear(store: string): Promise<void>;
  close(): void;
}

export type OpenDatabase = (name: string, version: number, stores: readonly string[]) => Promise<KeyValueDatabase>;

function requestResult<T>(request: IDBRequest<T>, operation: string): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error(`${operation}: ${request.error?.message ?? "failed"}`));
  });
}

function transactionDone(transaction: IDBTransaction, operation: string): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(new Error(`${operation}: ${transaction.error?.message ?? "failed"}`));
    transaction.onabort = () => reject(new Error(`${operation}: ${transaction.error?.message ?? "aborted"}`));
  });
}

class IndexedDatabase implements KeyValueDatabase {
  constructor(private readonly db: IDBDatabase, private readonly name: string) {}

  private store(store: string, mode: IDBTransactionMode): IDBObjectStore {
    return this.db.transaction(store, mode).objectStore(store);
  }

  get(store: string, key: DatabaseKey): Promise<unknown> {
    return requestResult(this.store(store, "readonly").get(key), `${this.name} ${store} read`);
  }

  async entries(store: string): Promise<[DatabaseKey, unknown][]> {
    const objects = this.store(store, "readonly");
    const operation = `${this.name} ${store} read`;
    const [keys, values] = await Promise.all([requestResult(objects.getAllKeys(), operation), requestResult(objects.getAll(), operation)]);
    return keys.map((key, index) => [key as DatabaseKey, values[index]]);
  }

  async keys(store: string): Promise<DatabaseKey[]> {
    return (await requestResult(this.store(store, "readonly").getAllKeys(), `${this.name} ${store} read`)) as DatabaseKey[];
  }

  lastKey(store: string): Promise<DatabaseKey | undefined> {
    const request = this.store(store, "readonly").openKeyCursor(null, "prev");
    return requestResult(request, `${this.name} ${store} last key`).then((cursor) => (cursor?.key as DatabaseKey | undefined) ?? undefined);
  }

  write(writes: DatabaseWrite[]): Promise<void> {
    if (writes.length === 0) return Promise.resolve();
    const names = [...new Set(writes.map((w) => w.store))];
    const transaction = this.db.transaction(names, "readwrite");
    const done = transactionDone(transaction, `${this.name} ${names.join(", ")} write`);
    for (const { store, key, value } of writes) {
      const objects = transaction.objectStore(store);
      if (value === undefined) objects.delete(key);
      else objects.put(value, key);
    }
    return done;
  }

  clear(store: string): Promise<void> {
    const transaction = this.db.transaction(store, "readwrite");
    const done = transactionDone(transaction, `${this.name} ${store} clear`);
    transaction.objectStore(store).clear();
    return done;
  }

  close(): void {
    this.db.close();
  }
}

/** Opens (and creates or upgrades) an IndexedDB database with out-of-line keys in each store. */
export const openIndexedDatabase: OpenDatabase = (name, version, stores) => {
  if (typeof indexedDB === "undefined") return Promise.reject(new Error(`open ${name}: this browser offers no IndexedDB`));
  const request = indexedDB.open(name, version);
  request.onupgradeneeded = () => {
    for (const store of stores) if (!request.result.objectStoreNames.contains(store)) request.result.createObjectStore(store);
  };
  return requestResult(request, `open ${name}`).then((db) => new IndexedDatabase(db, name));
};
