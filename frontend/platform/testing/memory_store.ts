// A user-file store held in memory, and a synchronised collection's side of
// three of them, for tests of the collections that live on several sides.
import type { SyncSide } from "../settings/synced_collection";
import type { FileStore } from "../settings/user_file_collection";

export class MemoryStore implements FileStore {
  readonly files = new Map<string, Uint8Array>();
  constructor(readonly name: string) {}
  async list(): Promise<string[]> {
    return [...this.files.keys()];
  }
  async read(name: string): Promise<Uint8Array | null> {
    return this.files.get(name) ?? null;
  }
  async write(name: string, bytes: Uint8Array): Promise<void> {
    this.files.set(name, bytes);
  }
  async delete(name: string): Promise<void> {
    this.files.delete(name);
  }
}

/** The files, "-trash" and "-deleted" stores of a kind, in memory. */
export const memorySide = (kind: string): SyncSide & { files: MemoryStore } => ({ files: new MemoryStore(kind), trash: new MemoryStore(`${kind}-trash`), meta: new MemoryStore(`${kind}-deleted`) });
