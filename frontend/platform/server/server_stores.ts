// The web service's key-value stores as one side of a synchronised
// collection: the store "quarn_modules" or "quarn_data" keeps each collection
// in the folder store + "/" + collection, one file per item.
import type { SyncSide } from "../settings/synced_collection";
import type { FileStore } from "../settings/user_file_collection";
import { ServerError, UserFileError, type ServerClient } from "./server_client";

export type ServerStoreName = "quarn_modules" | "quarn_data";

const TEMPORARY_PREFIX = ".tmp-";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** A failure of the service as a user-file failure (403 reads "unauthorized"). */
function unavailable(what: string, error: unknown): UserFileError {
  const status = error instanceof ServerError ? error.status : 0;
  return new UserFileError(`Server user files unavailable (${what}): ${messageOf(error)}`, status === 403 ? "unauthorized" : "failed");
}

export class ServerKeyValueStore {
  /** The folder creation of each collection, asked for once per store object. */
  private readonly created = new Map<string, Promise<boolean>>();

  constructor(
    private readonly client: () => ServerClient,
    readonly store: ServerStoreName,
  ) {}

  /** The three collections of a kind: its files, "-trash" and "-deleted". */
  side(kind: string): SyncSide {
    return { files: this.collection(kind), trash: this.collection(`${kind}-trash`), meta: this.collection(`${kind}-deleted`) };
  }

  collection(collection: string): FileStore {
    const folder = `${this.store}/${collection}`;
    const read = async (name: string): Promise<Uint8Array | null> => {
      try {
        return await this.client().downloadFile(`${folder}/${name}`);
      } catch (error) {
        if (error instanceof ServerError && error.status === 404) return null;
        throw unavailable(name, error);
      }
    };
    // Size and time of each file as the latest listing gave them.
    const stamps = new Map<string, string>();
    return {
      name: `${this.store}:${collection}`,
      list: async () => {
        try {
          const entries = (await this.client().listFolder(folder)).filter((entry) => !entry.isDirectory && !entry.name.startsWith(TEMPORARY_PREFIX));
          stamps.clear();
          for (const entry of entries) if (entry.modified !== null) stamps.set(entry.name, `${entry.size}:${entry.modified.getTime()}`);
          return entries.map((entry) => entry.name);
        } catch (error) {
          if (error instanceof ServerError && error.status === 404) return [];
          throw unavailable(`list ${collection}`, error);
        }
      },
      read,
      stampOf: (name) => stamps.get(name),
      write: async (name, bytes) => {
        const client = this.client();
        // The folder may exist already: a refusal here shows in the upload's answer.
        if (!this.created.has(collection)) this.created.set(collection, client.createFolder(folder));
        await this.created.get(collection);
        const result = await client.uploadFile(`${folder}/${name}`, bytes);
        if (result.status !== "ok") throw new UserFileError(`Upload failed (${result.status}, http ${result.http}): ${name}`, result.status, result.details);
      },
      delete: async (name) => {
        if (await this.client().deleteFile(`${folder}/${name}`)) return;
        if ((await read(name)) !== null) throw new UserFileError(`Delete failed: ${name}`, "failed");
      },
    };
  }
}
