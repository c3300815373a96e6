// Where the bearer token of the web service is kept between runs: the
// desktop's secret store through the shell commands `secret_get`,
// `secret_set` and `secret_delete` under the name "server-bearer-token".
// Without them (a plain browser, or a shell without a Secret Service) the
// token lives in this page's memory only: it is never written to a plain file
// or the browser's storage. A plain JSON store of that name left by an earlier
// run is read once, moved into the secret store and deleted.
import { hostInterface } from "../host_interface";
import { invokeCommand } from "../invoke";
import type { JsonStore } from "../settings/json_store";

export const TOKEN_SECRET_NAME = "server-bearer-token";

export interface StoredToken {
  token: string;
  /** The id of the token's record, to revoke it on signing out. */
  id: string | null;
}

/** A stored value: {token, id} as JSON (a bare {token} of the old store reads with no id). */
export function parseStoredToken(text: string | null): StoredToken | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) return null;
    const { token, id } = value as { token?: unknown; id?: unknown };
    const trimmed = typeof token === "string" ? token.trim() : "";
    return trimmed === "" ? null : { token: trimmed, id: typeof id === "string" ? id : null };
  } catch {
    return null;
  }
}

export class TokenStore {
  /** The session-only copy when the desktop has no secret store. */
  private memory: StoredToken | null = null;
  private warned = false;

  constructor(private readonly legacy: JsonStore | null) {}

  private get hasSecretCommands(): boolean {
    return typeof hostInterface()?.core?.invoke === "function";
  }

  /** The stored token; the plain store of an earlier run is moved into the secret store first. */
  async read(): Promise<StoredToken | null> {
    const old = await this.takeLegacy();
    if (old !== null) {
      await this.write(old);
      return old;
    }
    if (!this.hasSecretCommands) return this.memory;
    try {
      return parseStoredToken(await invokeCommand<string | null>("secret_get", { name: TOKEN_SECRET_NAME }));
    } catch (error) {
      this.noSecretStore(error);
      return this.memory;
    }
  }

  async write(token: StoredToken): Promise<void> {
    this.memory = token;
    if (!this.hasSecretCommands) return;
    try {
      const answer = await invokeCommand<{ stored?: string } | null>("secret_set", { name: TOKEN_SECRET_NAME, value: JSON.stringify(token) });
      if (answer?.stored === "memory") this.noSecretStore("the desktop has no running Secret Service");
    } catch (error) {
      this.noSecretStore(error);
    }
  }

  async clear(): Promise<void> {
    this.memory = null;
    if (!this.hasSecretCommands) return;
    await invokeCommand("secret_delete", { name: TOKEN_SECRET_NAME }).catch((error: unknown) => this.noSecretStore(error));
  }

  /** One notice per page that the token lasts for this session only (the error text never holds the token). */
  private noSecretStore(error: unknown): void {
    if (this.warned) return;
    this.warned = true;
    console.warn("The sign-in is kept for this session only: no secret store is available:", error instanceof Error ? error.message : String(error));
  }

  /** The token of the old plain store, which is deleted once read. */
  private async takeLegacy(): Promise<StoredToken | null> {
    if (this.legacy === null) return null;
    let text: string | null;
    try {
      text = await this.legacy.read(TOKEN_SECRET_NAME);
    } catch {
      return null;
    }
    if (text === null) return null;
    await this.legacy.remove(TOKEN_SECRET_NAME).catch(() => console.warn("Could not delete the old plain token store"));
    return parseStoredToken(text);
  }
}
