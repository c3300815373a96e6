// Getting a login token after signing in: create one; when the account has no
// free slot (409), revoke the oldest live token of this application's label
// and create again once; when that cannot be done, the token-quota dialog.
import { TOKEN_LABEL, type ServerClient, type TokenQuota, type TokenRecord } from "./server_client";

export type LoginToken = { token: string; id: string | null };

/** Live: not revoked, and with no expiry, an unreadable expiry or one in the future. */
function isLive(record: TokenRecord, now: number): boolean {
  if (record.revoked === true) return false;
  if (record.expiresAt === undefined) return true;
  const expiry = Date.parse(record.expiresAt);
  return Number.isNaN(expiry) || expiry > now;
}

/** The oldest live token of this application's label (missing or unreadable dates count as newest). */
export function oldestOwnToken(records: readonly TokenRecord[], now = Date.now()): TokenRecord | null {
  const created = (record: TokenRecord) => {
    const time = record.createdAt === undefined ? NaN : Date.parse(record.createdAt);
    return Number.isNaN(time) ? Infinity : time;
  };
  const candidates = records.filter((record) => record.label === TOKEN_LABEL && isLive(record, now));
  candidates.sort((a, b) => created(a) - created(b));
  return candidates[0] ?? null;
}

/** Answers the new token, or null (after the token-quota dialog when no slot could be freed). */
export async function acquireLoginToken(client: ServerClient, showQuotaDialog: (quota: TokenQuota | null) => Promise<void>): Promise<LoginToken | null> {
  const first = await client.createToken();
  if (first.ok) return { token: first.token, id: first.record?.id ?? null };
  if (first.status !== 409 || first.quota === null) {
    console.warn("Could not create a bearer token after signing in:", first.errorMessage);
    return null;
  }
  try {
    const list = await client.listTokens();
    const oldest = oldestOwnToken(list.tokens);
    if (oldest !== null && (await client.revokeToken(oldest.id))) {
      const second = await client.createToken();
      if (second.ok) return { token: second.token, id: second.record?.id ?? null };
    }
  } catch (error) {
    console.warn("Could not list the login tokens:", error instanceof Error ? error.message : String(error));
  }
  await showQuotaDialog(first.quota);
  return null;
}
