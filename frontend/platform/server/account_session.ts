// The web-service session of a page: the `ServerClient` on the base address,
// the token kept in the token store, signing in (dialog, then a login token)
// and signing out (the own token revoked first, then the store cleared).
import { currentLanguage, tr } from "../i18n/page_translator";
import type { JsonStore } from "../settings/json_store";
import { showToast } from "../ui/toasts";
import { showSignInDialog } from "./account_dialogs";
import { acquireLoginToken } from "./login_tokens";
import { openServiceLink, showTokenQuotaDialog } from "./quota_dialogs";
import { ServerClient, type ServerFetch, type SessionState } from "./server_client";
import { TokenStore } from "./token_store";

export interface AccountSessionOptions {
  fetch: ServerFetch;
  language: () => string;
  /** The plain store an earlier run may have left the token in. */
  legacyStore: JsonStore | null;
}

export class AccountSession {
  private current: ServerClient | null = null;
  private readonly tokens: TokenStore;
  private readonly listeners = new Set<(state: SessionState) => void>();
  /** The scheduled deletion date last announced (each distinct date once). */
  private deletionShown: string | null = null;

  constructor(private readonly options: AccountSessionOptions) {
    this.tokens = new TokenStore(options.legacyStore);
  }

  /** Start-up: the client on the base address; `restore` asks for the state once the stored token is in. */
  connect(baseAddress: string): ServerClient {
    const client = new ServerClient(baseAddress, { fetch: this.options.fetch, language: this.options.language });
    client.onStateChange((state) => {
      for (const listener of [...this.listeners]) listener(state);
      this.announceDeletion();
    });
    this.current = client;
    return client;
  }

  get client(): ServerClient {
    if (this.current === null) throw new Error("web service: the client is not connected yet");
    return this.current;
  }

  /** The client once the base address is known. */
  connectedClient(): ServerClient | undefined {
    return this.current ?? undefined;
  }

  /** The session state; "unknown" before the client exists. */
  get state(): SessionState {
    return this.current?.state ?? "unknown";
  }

  get isLoggedIn(): boolean {
    return this.current?.isLoggedIn ?? false;
  }

  onStateChange(listener: (state: SessionState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Start-up: the stored token into the client, then the state. */
  async restore(): Promise<void> {
    const stored = await this.tokens.read().catch(() => null);
    this.client.setToken(stored?.token ?? null, stored?.id ?? null);
    await this.client.refreshState();
    this.announceDeletion();
  }

  /** While logged in, a toast that stays for an account scheduled for deletion (once per distinct date). */
  private announceDeletion(): void {
    const client = this.current;
    const deleteAfter = client?.accountInfo?.deleteAfter;
    if (!client?.isLoggedIn || typeof deleteAfter !== "string") return;
    const date = new Date(deleteAfter);
    if (Number.isNaN(date.getTime()) || this.deletionShown === deleteAfter) return;
    this.deletionShown = deleteAfter;
    let shown = date.toLocaleDateString();
    try {
      shown = date.toLocaleDateString(currentLanguage());
    } catch {
      // An unknown language code keeps the default format.
    }
    const text = tr("deletion/notice", "Your account is scheduled for deletion on {date}. Until then you can download your data or cancel the deletion in your account.", "account-message");
    showToast("warning", text.replace("{date}", shown), {
      sticky: true,
      action: { text: tr("deletion/open-account", "Open account", "account-message"), run: () => openServiceLink(client.accountPageAddress("data-privacy")) },
    });
  }

  /** The sign-in dialog, then a login token kept in the store; answers whether the user is signed in. */
  async signIn(): Promise<boolean> {
    const client = this.client;
    await showSignInDialog(client);
    await client.refreshState();
    if (!client.isLoggedIn) return false;
    const token = await acquireLoginToken(client, (quota) => showTokenQuotaDialog(client, quota));
    if (token !== null) {
      client.setToken(token.token, token.id);
      await this.tokens.write(token);
    }
    return true;
  }

  /** Signs out: the client revokes its token and logs out; the store is cleared. */
  async signOut(): Promise<void> {
    await this.client.signOut();
    await this.tokens.clear();
    this.deletionShown = null;
  }
}
