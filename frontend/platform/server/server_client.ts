// `ServerClient`: the page's client of the web service. It holds the base
// address, the session state ("unknown", "logged_in", "logged_out",
// "unreachable") and the bearer token, and offers one function per endpoint
// with fixed status handling. Every request goes through the host's HTTP
// transport; no request throws past the client except the downloads, listings
// and JSON gets, which fail with `ServerError`.
import type { HostFetchInit, HostResponse } from "../host_interface";

export type SessionState = "unknown" | "logged_in" | "logged_out" | "unreachable";
export type ServerFetch = (url: string, init?: HostFetchInit) => Promise<HostResponse>;

export const TOKEN_LABEL = "Quarn Host login";
export const LIST_PATH = "fs/api/list/";
export const FILE_PATH = "fs/api/file/";
export const LOGIN_SERVICE = "login";
/** The product's last path part of the service base address. */
const PRODUCT_PATH = "quarn";
/** How long a request may take before it counts as not sent. */
export const REQUEST_TIMEOUT_MS = 20_000;
/** Uploads and downloads carry whole plans. */
export const TRANSFER_TIMEOUT_MS = 120_000;

export class ServerError extends Error {
  constructor(
    message: string,
    /** 0 = the service was not reached. */
    readonly status: number,
  ) {
    super(message);
    this.name = "ServerError";
  }
}

export interface QuotaDetails {
  reason: "bytes" | "files";
  usedBytes: number;
  usedFiles: number;
  quotaBytes?: number;
  quotaFiles?: number;
  trashBytes: number;
  trashFiles: number;
  currentPlan?: string;
  nextPlan?: string;
  upgradeUrl?: string;
  fileManagerUrl?: string;
}

export type UserFileReason = "failed" | "unauthorized" | "quota_exceeded";

export class UserFileError extends Error {
  constructor(
    message: string,
    readonly reason: UserFileReason,
    readonly details: QuotaDetails | null = null,
  ) {
    super(message);
    this.name = "UserFileError";
  }
}

export interface ServerEntry {
  name: string;
  size: number;
  isDirectory: boolean;
  kind: string;
  modified: Date | null;
}

export interface AccountAnswer {
  success: boolean;
  reason?: string;
  errorMessage?: string;
  [key: string]: unknown;
}

export interface TokenQuota {
  activeCount: number;
  maxCount: number;
  accountPageUrl?: string;
}

export interface TokenRecord {
  id: string;
  label: string;
  createdAt?: string;
  revoked?: boolean;
  expiresAt?: string;
}

export type TokenCreation =
  | { ok: true; token: string; record: TokenRecord | null }
  | { ok: false; status: number; errorMessage: string; quota: TokenQuota | null };

export interface TokenList {
  tokens: TokenRecord[];
  activeCount: number;
  maxCount: number;
  prefix: string;
}

export type UploadResult = { status: "ok" } | { status: "failed" | "unauthorized" | "quota_exceeded"; http: number; details: QuotaDetails | null };
export type RenameOutcome = "ok" | "target_exists" | "failed";

export interface OwnedShare {
  shareId: string;
  root: string;
  grants: { userId: string; name: string; mode: string }[];
  invites: { id: string; email: string; mode: string }[];
}

export interface AccessibleShare {
  ownerName: string;
  folder: string;
  mountPath: string;
  mode: string;
}

export interface FeedbackReport {
  title: string;
  description: string;
  replyEmail: string;
  attachments: { name: string; bytes: Uint8Array }[];
}

export type FeedbackResult =
  | { ok: true; id: string; attachmentWarning: string | null }
  | { ok: false; rateLimited: boolean; message: string };

/** A plan sent to the gallery: published (listed after review) or shared by a link. */
export interface GallerySubmission {
  kind: "publish" | "share";
  title: string;
  author: string;
  /** Plain text. */
  description: string;
  license: string;
  /** Email once published (publishing only). */
  notify: boolean;
  /** The saved plan's bytes. */
  plan: Uint8Array;
  /** The preview picture (PNG), when one could be made. */
  image: Uint8Array | null;
}

export type GallerySubmissionResult =
  /** `link`: the share link, built from the service's origin and the answer's page path (share only). */
  | { ok: true; id: string; link: string | null }
  | { ok: false; reason: "rate-limited" }
  | { ok: false; reason: "network" }
  /** A share answer without a page path that stays on the service's origin. */
  | { ok: false; reason: "no-link" }
  | { ok: false; reason: "http"; status: number; message: string };

/** The reason phrases of the statuses a submission may meet (the host's transport gives none). */
const STATUS_TEXTS: Readonly<Record<number, string>> = {
  400: "Bad Request",
  401: "Unauthorized",
  403: "Forbidden",
  404: "Not Found",
  405: "Method Not Allowed",
  408: "Request Timeout",
  409: "Conflict",
  413: "Payload Too Large",
  415: "Unsupported Media Type",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
  504: "Gateway Timeout",
};

/** Longest part of an error body shown to the user. */
const SHOWN_BODY_CHARS = 300;

/**
 * The share link of a gallery answer: the service's origin + the answer's
 * `pagePath`. The path must be a string that starts with one "/" and holds
 * no control characters or backslashes, and the link must stay on the
 * service's origin (https, or the loopback interface); anything else gives
 * null, so that no address the service's answer merely names is offered.
 */
export function shareLinkOf(baseAddress: string, pagePath: unknown): string | null {
  if (typeof pagePath !== "string" || pagePath.length > 2000) return null;
  if (!pagePath.startsWith("/") || pagePath.startsWith("//") || /[\\\u0000-\u001f\u007f\s]/.test(pagePath)) return null;
  if (!isHttpsOrLoopback(baseAddress)) return null;
  let origin: string;
  let link: URL;
  try {
    origin = new URL(baseAddress).origin;
    link = new URL(pagePath, origin);
  } catch {
    return null;
  }
  return link.origin === origin ? link.href : null;
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const optionalCount = (value: unknown): number | undefined => (typeof value === "number" && Number.isFinite(value) ? value : undefined);
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function parseJson(body: string): unknown {
  try {
    return JSON.parse(body);
  } catch {
    return null;
  }
}

/**
 * A server path as the segments of an endpoint address: leading and trailing
 * "/" dropped and each segment percent-encoded, so that names with "#", "?",
 * "%", "&" or blanks address that file; "." and ".." segments are refused
 * (an address parser would resolve them to another folder).
 */
export function encodeServerPath(path: string): string {
  const segments = path.split("/").filter((segment) => segment !== "");
  if (segments.some((segment) => segment === "." || segment === "..")) throw new ServerError(`invalid server path: ${path}`, 0);
  return segments.map((segment) => encodeURIComponent(segment)).join("/");
}

/** The address with "lang=" + the language code (lower case, "_" read as "-") when it is made of a-z, 0-9 and "-". */
export function withLanguage(address: string, language: string): string {
  const code = language.toLowerCase().replace(/_/g, "-");
  if (!/^[a-z0-9-]+$/.test(code)) return address;
  const hash = address.indexOf("#");
  const main = hash < 0 ? address : address.slice(0, hash);
  const rest = hash < 0 ? "" : address.slice(hash);
  return `${main}${main.includes("?") ? "&" : "?"}lang=${code}${rest}`;
}

/** The quota details of a 413 answer's body. */
export function quotaDetailsOf(body: unknown): QuotaDetails | null {
  const details = isObject(body) ? body.details : undefined;
  if (!isObject(details)) return null;
  const optional = <K extends string>(key: K, value: string | number | undefined) => (value === undefined ? {} : { [key]: value });
  return {
    reason: details.reason === "files" ? "files" : "bytes",
    usedBytes: count(details.usedBytes),
    usedFiles: count(details.usedFiles),
    trashBytes: count(details.trashBytes),
    trashFiles: count(details.trashFiles),
    ...optional("quotaBytes", optionalCount(details.quotaBytes)),
    ...optional("quotaFiles", optionalCount(details.quotaFiles)),
    ...optional("currentPlan", text(details.currentPlan)),
    ...optional("nextPlan", text(details.nextPlan)),
    ...optional("upgradeUrl", text(details.upgradeUrl)),
    ...optional("fileManagerUrl", text(details.fileManagerUrl)),
  };
}

/** The account message rule: the body's reason, else the reason in its details, else one that follows from the status. */
export function reasonOf(body: unknown, status: number): string {
  const own = isObject(body) ? text(body.reason) : undefined;
  const inDetails = isObject(body) && isObject(body.details) ? text(body.details.reason) : undefined;
  if (own) return own;
  if (inDetails) return inDetails;
  if (status === 0) return "network";
  if (status === 401) return "signed-out";
  if (status === 429) return "rate-limited";
  return status >= 500 ? "server-error" : "";
}

function bodyMessage(body: unknown): string | undefined {
  return isObject(body) ? (text(body.errorMessage) ?? text(body.error) ?? text(body.message)) : undefined;
}

/** The gallery base of a service base address (see `ServerClient.galleryBase`). */
export function galleryBaseOf(baseAddress: string): string {
  const base = baseAddress.endsWith("/") ? baseAddress : `${baseAddress}/`;
  return base.endsWith(`/${PRODUCT_PATH}/`) ? `${base.slice(0, -PRODUCT_PATH.length - 1)}gallery/` : "/gallery/";
}

/** Whether an address of the service may get the bearer token or be opened as a link: https, or plain http to the loopback interface only. */
export function isHttpsOrLoopback(baseAddress: string): boolean {
  let url: URL;
  try {
    url = new URL(baseAddress);
  } catch {
    return false;
  }
  if (url.protocol === "https:") return true;
  return url.protocol === "http:" && ["127.0.0.1", "[::1]", "localhost"].includes(url.hostname);
}

function entryOf(value: unknown): ServerEntry | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  const isDirectory = value.dir === true || value.isDir === true;
  const modifiedMs = typeof value.modifiedMs === "number" ? value.modifiedMs : typeof value.modified === "string" ? Date.parse(value.modified) : NaN;
  return {
    name: value.name,
    size: count(value.size),
    isDirectory,
    kind: value.kind === "kvstore" ? "kvstore" : isDirectory ? "folder" : "file",
    modified: Number.isFinite(modifiedMs) ? new Date(modifiedMs) : null,
  };
}

export interface ServerClientOptions {
  fetch: ServerFetch;
  /** The page's language code for the language parameter. */
  language?: () => string;
}

export class ServerClient {
  readonly baseAddress: string;
  state: SessionState = "unknown";
  accountInfo: Json | null = null;
  private token: string | null = null;
  /** The id of the held token's record, when known (needed to revoke it). */
  private tokenId: string | null = null;
  private statusRequests = 0;
  private readonly listeners = new Set<(state: SessionState) => void>();
  private readonly send: ServerFetch;
  private readonly language: () => string;
  /** The token goes only to an https service or to the loopback interface. */
  private readonly tokenAllowed: boolean;

  constructor(baseAddress: string, options: ServerClientOptions) {
    this.baseAddress = baseAddress.endsWith("/") ? baseAddress : `${baseAddress}/`;
    this.send = options.fetch;
    this.language = options.language ?? (() => "en");
    this.tokenAllowed = isHttpsOrLoopback(this.baseAddress);
    if (!this.tokenAllowed) console.warn("The web service address is neither https nor loopback; no bearer token is sent to it");
  }

  get isConnected(): boolean {
    return this.state !== "unreachable";
  }

  get isLoggedIn(): boolean {
    return this.state === "logged_in";
  }

  get hasToken(): boolean {
    return this.token !== null;
  }

  /** The held token and its record's id (never logged). */
  heldToken(): { token: string; id: string | null } | null {
    return this.token === null ? null : { token: this.token, id: this.tokenId };
  }

  /** Sets or clears the bearer token (trimmed; empty clears) with its record's id. */
  setToken(token: string | null, id: string | null = null): void {
    const trimmed = token?.trim() ?? "";
    this.token = trimmed === "" ? null : trimmed;
    this.tokenId = this.token === null ? null : id;
  }

  onStateChange(listener: (state: SessionState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private setState(next: SessionState): void {
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener(next);
  }

  /** The status check: a 401 answer marks the session logged out. */
  private check(status: number): void {
    if (status === 401) this.setState("logged_out");
  }

  private address(path: string, language = false): string {
    const address = this.baseAddress + path;
    return language ? withLanguage(address, this.language()) : address;
  }

  /** One request with the bearer (when allowed), the credentials and a timeout; rejects when it cannot be sent. */
  private async request(path: string, init: HostFetchInit = {}, timeoutMs = REQUEST_TIMEOUT_MS, language = false): Promise<HostResponse> {
    const headers: Record<string, string> = { ...init.headers };
    if (this.token !== null && this.tokenAllowed) headers.Authorization = `Bearer ${this.token}`;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    // The caller's signal (a dialog's Close) cancels as the timeout does.
    const cancel = () => controller.abort();
    init.signal?.addEventListener("abort", cancel);
    if (init.signal?.aborted) controller.abort();
    try {
      return await this.send(this.address(path, language), { credentials: "same-origin", ...init, headers, signal: controller.signal });
    } finally {
      clearTimeout(timer);
      init.signal?.removeEventListener("abort", cancel);
    }
  }

  /** A GET of a service path (with its query); rejects with a `ServerError` of status 0 when it could not be sent or was cancelled. */
  async get(path: string, signal?: AbortSignal): Promise<HostResponse> {
    try {
      return await this.request(path, signal === undefined ? {} : { signal });
    } catch (error) {
      throw new ServerError(`${path.split("?")[0]}: the service was not reached (${errorText(error)})`, 0);
    }
  }

  /** The simple call: true when ok; a request that cannot be sent marks the service unreachable. */
  private async simple(path: string, init: HostFetchInit): Promise<boolean> {
    try {
      const response = await this.request(path, init);
      if (response.ok) return true;
      this.check(response.status);
      return false;
    } catch {
      this.setState("unreachable");
      return false;
    }
  }

  private async readBody(response: HostResponse): Promise<unknown> {
    try {
      return parseJson(await response.text());
    } catch {
      return null;
    }
  }

  /** The JSON post of the sign-in service. */
  private async jsonPost(path: string, body: unknown, language = false): Promise<AccountAnswer> {
    let response: HostResponse;
    try {
      response = await this.request(path, { method: "POST", body: JSON.stringify(body), headers: { "Content-Type": "application/json" } }, REQUEST_TIMEOUT_MS, language);
    } catch {
      return { success: false, reason: "network" };
    }
    const answer = await this.readBody(response);
    if (response.ok && isObject(answer)) return { success: true, ...answer } as AccountAnswer;
    this.check(response.status);
    return { success: false, reason: reasonOf(answer, response.status), errorMessage: bodyMessage(answer) ?? `HTTP ${response.status}` };
  }

  /** The JSON get: an answer redirected to a login page counts as signed out. */
  private async jsonGet(path: string): Promise<Json> {
    const response = await this.request(path).catch((error: unknown) => {
      this.setState("unreachable");
      throw new ServerError(`could not get data from server (${errorText(error)})`, 0);
    });
    if (response.redirected && response.url !== undefined && new URL(response.url, this.baseAddress).pathname.includes("/login")) {
      this.setState("logged_out");
      throw new ServerError("Authentication required", 401);
    }
    const bodyText = await response.text().catch(() => "");
    const body = parseJson(bodyText);
    if (!response.ok) {
      this.check(response.status);
      throw new ServerError(bodyMessage(body) ?? (bodyText.trim() === "" ? `HTTP ${response.status}` : bodyText.slice(0, 200)), response.status);
    }
    if (!isObject(body)) throw new ServerError(`${path}: the answer is no JSON object`, response.status);
    return body;
  }

  /** GET account/api/info; only the answer of the newest request changes the state. */
  async refreshState(): Promise<SessionState> {
    const request = ++this.statusRequests;
    let info: Json | null = null;
    try {
      const response = await this.request("account/api/info");
      const body = response.ok ? parseJson(await response.text()) : null;
      info = isObject(body) ? body : null;
    } catch {
      info = null;
    }
    if (request !== this.statusRequests) return this.state;
    if (info === null) {
      this.setState("unreachable");
    } else {
      this.accountInfo = info;
      this.setState(info.public === true ? "logged_out" : "logged_in");
    }
    return this.state;
  }

  async signIn(user: string, password: string): Promise<AccountAnswer> {
    const answer = await this.jsonPost(`${LOGIN_SERVICE}/api/login`, { user, password });
    await this.refreshState();
    return answer;
  }

  createAccount(email: string, displayName: string, password: string): Promise<AccountAnswer> {
    return this.jsonPost(`${LOGIN_SERVICE}/api/signup`, { email, displayName, password }, true);
  }

  requestPasswordReset(email: string): Promise<AccountAnswer> {
    return this.jsonPost(`${LOGIN_SERVICE}/api/forgot-password`, { email }, true);
  }

  /**
   * Signs out. The token this client holds is revoked with itself first
   * (tokens never expire, so a token only cleared here would stay usable by
   * whoever copied it), then cleared, then the session is logged out.
   */
  async signOut(): Promise<void> {
    if (this.token !== null) await this.revokeOwnToken();
    this.setToken(null);
    await this.request(`${LOGIN_SERVICE}/api/logout`, { method: "POST", body: "{}", headers: { "Content-Type": "application/json" } }).catch(() => undefined);
    await this.refreshState();
  }

  private async revokeOwnToken(): Promise<void> {
    const id = this.tokenId;
    if (id === null) {
      console.warn("The login token's id is not known; it stays valid until revoked on the account page");
      return;
    }
    if (!(await this.revokeToken(id))) console.warn("Could not revoke the login token on signing out");
  }

  async createToken(): Promise<TokenCreation> {
    let response: HostResponse;
    try {
      response = await this.request("account/api/tokens", { method: "POST", body: JSON.stringify({ label: TOKEN_LABEL, ttlSeconds: 0 }), headers: { "Content-Type": "application/json" } });
    } catch {
      this.setState("unreachable");
      return { ok: false, status: 0, errorMessage: "Could not reach server.", quota: null };
    }
    const body = await this.readBody(response);
    if (response.ok && isObject(body) && typeof body.token === "string") {
      return { ok: true, token: body.token, record: tokenRecordOf(body.record) };
    }
    this.check(response.status);
    const details = isObject(body) && isObject(body.details) ? body.details : null;
    const quota =
      details === null
        ? null
        : { activeCount: count(details.activeCount), maxCount: count(details.maxCount), ...(typeof details.accountPageUrl === "string" ? { accountPageUrl: details.accountPageUrl } : {}) };
    return { ok: false, status: response.status, errorMessage: bodyMessage(body) ?? `HTTP ${response.status}`, quota };
  }

  async listTokens(): Promise<TokenList> {
    const body = await this.jsonGet("account/api/tokens");
    const tokens = Array.isArray(body.tokens) ? body.tokens.map(tokenRecordOf).filter((t): t is TokenRecord => t !== null) : [];
    return { tokens, activeCount: count(body.activeCount), maxCount: count(body.maxCount), prefix: text(body.prefix) ?? "" };
  }

  revokeToken(id: string): Promise<boolean> {
    return this.simple(`account/api/tokens/${encodeURIComponent(id)}`, { method: "DELETE" });
  }

  async listFolder(path: string): Promise<ServerEntry[]> {
    const encoded = encodeServerPath(path);
    let response: HostResponse;
    try {
      response = await this.request(encoded === "" ? "fs/api/list" : LIST_PATH + encoded);
    } catch {
      this.setState("unreachable");
      throw new ServerError("could not get data from server", 0);
    }
    if (!response.ok) {
      this.check(response.status);
      throw new ServerError(`could not list ${path} (http ${response.status})`, response.status);
    }
    const body = parseJson(await response.text().catch(() => ""));
    if (!Array.isArray(body)) throw new ServerError(`could not list ${path} (the answer is no list)`, response.status);
    return body.map(entryOf).filter((entry): entry is ServerEntry => entry !== null);
  }

  async downloadFile(path: string): Promise<Uint8Array> {
    const encoded = encodeServerPath(path);
    let response: HostResponse;
    try {
      response = await this.request(FILE_PATH + encoded, {}, TRANSFER_TIMEOUT_MS);
    } catch {
      throw new ServerError(`Download failed (server not reached): ${path}`, 0);
    }
    if (!response.ok) {
      this.check(response.status);
      throw new ServerError(`Download failed (http ${response.status}): ${path}`, response.status);
    }
    return new Uint8Array(await response.arrayBuffer());
  }

  async uploadFile(path: string, bytes: Uint8Array): Promise<UploadResult> {
    let response: HostResponse;
    try {
      response = await this.request(FILE_PATH + encodeServerPath(path), { method: "PUT", body: bytes, headers: { "Content-Type": "application/binary" } }, TRANSFER_TIMEOUT_MS);
    } catch (error) {
      console.warn("Upload failed", path, errorText(error));
      return { status: "failed", http: 0, details: null };
    }
    if (response.ok) return { status: "ok" };
    this.check(response.status);
    if (response.status === 401) return { status: "unauthorized", http: 401, details: null };
    if (response.status === 413) return { status: "quota_exceeded", http: 413, details: quotaDetailsOf(await this.readBody(response)) };
    return { status: "failed", http: response.status, details: null };
  }

  deleteFile(path: string): Promise<boolean> {
    return this.simple(FILE_PATH + encodeServerPath(path), { method: "DELETE" });
  }

  createFolder(path: string): Promise<boolean> {
    return this.simple(`fs/api/directory/${encodeServerPath(path)}`, { method: "POST" });
  }

  async rename(path: string, newPath: string): Promise<RenameOutcome> {
    let response: HostResponse;
    try {
      response = await this.request(`fs/api/rename/${encodeServerPath(path)}`, {
        method: "POST",
        body: JSON.stringify({ newPath, overwrite: false }),
        headers: { "Content-Type": "application/json" },
      });
    } catch {
      this.setState("unreachable");
      return "failed";
    }
    if (response.ok) return "ok";
    this.check(response.status);
    return response.status === 409 ? "target_exists" : "failed";
  }

  async emptyTrash(): Promise<{ freedBytes: number; freedFiles: number }> {
    try {
      const response = await this.request("fs/api/empty-trash", { method: "POST", body: "{}", headers: { "Content-Type": "application/json" } });
      if (!response.ok) {
        this.check(response.status);
        return { freedBytes: 0, freedFiles: 0 };
      }
      const body = await this.readBody(response);
      return isObject(body) ? { freedBytes: count(body.freedBytes), freedFiles: count(body.freedFiles) } : { freedBytes: 0, freedFiles: 0 };
    } catch {
      return { freedBytes: 0, freedFiles: 0 };
    }
  }

  shareFolder(folder: string, email: string, name: string, mode: "rw" | "ro"): Promise<boolean> {
    return this.simple("fs/api/shares/share", { method: "POST", body: JSON.stringify({ folder, email, name, mode }), headers: { "Content-Type": "application/json" } });
  }

  async ownedShares(): Promise<OwnedShare[]> {
    const body = await this.jsonGet("fs/api/shares/owned");
    return (Array.isArray(body.shares) ? body.shares : []).filter(isObject).map((share) => ({
      shareId: text(share.shareId) ?? "",
      root: text(share.root) ?? "",
      grants: (Array.isArray(share.grants) ? share.grants : []).filter(isObject).map((g) => ({ userId: text(g.userId) ?? "", name: text(g.name) ?? "", mode: text(g.mode) ?? "" })),
      invites: (Array.isArray(share.invites) ? share.invites : []).filter(isObject).map((i) => ({ id: text(i.id) ?? "", email: text(i.email) ?? "", mode: text(i.mode) ?? "" })),
    }));
  }

  withdrawInvitation(id: string): Promise<boolean> {
    return this.simple(`fs/api/shares/invite/${encodeURIComponent(id)}`, { method: "DELETE" });
  }

  revokeAccess(shareId: string, granteeId: string): Promise<boolean> {
    return this.simple("fs/api/shares/grant/revoke", { method: "POST", body: JSON.stringify({ shareId, granteeId }), headers: { "Content-Type": "application/json" } });
  }

  async accessibleShares(): Promise<AccessibleShare[]> {
    const body = await this.jsonGet("fs/api/shares/accessible");
    return (Array.isArray(body.shares) ? body.shares : []).filter(isObject).map((share) => ({
      ownerName: text(share.ownerName) ?? "",
      folder: text(share.folder) ?? "",
      mountPath: text(share.mountPath) ?? "",
      mode: text(share.mode) ?? "",
    }));
  }

  /** Sends a feedback report as a multipart form. */
  async sendFeedback(report: FeedbackReport): Promise<FeedbackResult> {
    const title = report.title.trim();
    const description = report.description.trim();
    if (title === "") return { ok: false, rateLimited: false, message: "title is required" };
    if (description === "") return { ok: false, rateLimited: false, message: "description is required" };
    if (report.attachments.length > 5) return { ok: false, rateLimited: false, message: "At most 5 attachments are allowed" };
    const fields: [string, string][] = [["title", title], ["description", description]];
    if (report.replyEmail.trim() !== "") fields.push(["replyEmail", report.replyEmail.trim()]);
    const form = multipartBody(fields, report.attachments);
    let response: HostResponse;
    try {
      response = await this.request("account/api/feedback", { method: "POST", body: form.bytes, headers: { "Content-Type": form.contentType } }, TRANSFER_TIMEOUT_MS);
    } catch (error) {
      this.setState("unreachable");
      const total = report.attachments.reduce((sum, a) => sum + a.bytes.length, 0);
      const what = report.attachments.length === 0 ? "no attachments" : `${report.attachments.length} attachment(s), ${total} bytes`;
      return { ok: false, rateLimited: false, message: `Network error (${what}): ${errorText(error)}` };
    }
    const body = await this.readBody(response);
    if (response.ok && isObject(body) && body.success === true) {
      return { ok: true, id: text(body.id) ?? "", attachmentWarning: text(body.attachmentWarning) ?? null };
    }
    this.check(response.status);
    if (response.status === 429) return { ok: false, rateLimited: true, message: "Daily feedback limit reached - the report was not sent, try again tomorrow" };
    return { ok: false, rateLimited: false, message: bodyMessage(body) ?? `HTTP ${response.status}` };
  }

  /**
   * Publishes a plan to the gallery ("gallery/api/publish") or makes a share
   * link for it ("gallery/api/share"): a multipart form of the texts, the
   * plan ("plan.qzf") and the preview ("preview.png").
   */
  async submitPlan(submission: GallerySubmission): Promise<GallerySubmissionResult> {
    const fields: [string, string][] = [
      ["title", submission.title],
      ["author", submission.author],
      ["description", submission.description],
      ["license", submission.license],
    ];
    if (submission.kind === "publish") fields.push(["notify", submission.notify ? "true" : "false"]);
    const files = [{ field: "plan", name: "plan.qzf", type: "application/x-quarn-qzf", bytes: submission.plan }];
    if (submission.image !== null) files.push({ field: "image", name: "preview.png", type: "image/png", bytes: submission.image });
    const form = multipartBody(fields, files);
    let response: HostResponse;
    try {
      response = await this.request(`gallery/api/${submission.kind}`, { method: "POST", body: form.bytes, headers: { "Content-Type": form.contentType } }, TRANSFER_TIMEOUT_MS);
    } catch (error) {
      console.warn("The gallery submission was not sent:", errorText(error));
      return { ok: false, reason: "network" };
    }
    const bodyText = await response.text().catch(() => "");
    const body = parseJson(bodyText);
    if (response.ok) {
      const id = isObject(body) ? (text(body.id) ?? "") : "";
      if (submission.kind === "publish") return { ok: true, id, link: null };
      const link = shareLinkOf(this.baseAddress, isObject(body) ? body.pagePath : undefined);
      return link === null ? { ok: false, reason: "no-link" } : { ok: true, id, link };
    }
    this.check(response.status);
    if (response.status === 429) return { ok: false, reason: "rate-limited" };
    const shown = (bodyMessage(body) ?? bodyText).trim();
    const message = shown === "" ? (STATUS_TEXTS[response.status] ?? "") : shown.length > SHOWN_BODY_CHARS ? `${shown.slice(0, SHOWN_BODY_CHARS)}…` : shown;
    return { ok: false, reason: "http", status: response.status, message };
  }

  /** The plan gallery's base: the base address with its last path part ("quarn/") replaced by "gallery/", else "/gallery/". */
  get galleryBase(): string {
    return galleryBaseOf(this.baseAddress);
  }

  /** A file of the plan gallery (a list, a plan, a picture): a path below the gallery base, or one beginning "/gallery/". */
  async galleryFile(path: string): Promise<Uint8Array> {
    // "/gallery/…" keeps the base's origin; other paths are below the base.
    const address = new URL(path, new URL(this.galleryBase, globalThis.location?.href)).href;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), TRANSFER_TIMEOUT_MS);
    let response: HostResponse;
    try {
      response = await this.send(address, { credentials: "same-origin", signal: controller.signal });
    } catch {
      throw new ServerError(`gallery: ${path} not reached`, 0);
    } finally {
      clearTimeout(timer);
    }
    if (!response.ok) throw new ServerError(`gallery: ${path} (http ${response.status})`, response.status);
    return new Uint8Array(await response.arrayBuffer());
  }

  /** The account page: the base's origin + "/account/#" + section, with the language parameter. */
  accountPageAddress(section: "account" | "data-privacy"): string {
    let origin = "";
    try {
      origin = new URL(this.baseAddress).origin;
    } catch {
      origin = "";
    }
    return withLanguage(`${origin}/account/#${section}`, this.language());
  }
}

function tokenRecordOf(value: unknown): TokenRecord | null {
  if (!isObject(value) || typeof value.id !== "string") return null;
  return {
    id: value.id,
    label: text(value.label) ?? "",
    ...(typeof value.createdAt === "string" ? { createdAt: value.createdAt } : {}),
    ...(typeof value.revoked === "boolean" ? { revoked: value.revoked } : {}),
    ...(typeof value.expiresAt === "string" ? { expiresAt: value.expiresAt } : {}),
  };
}

/** A file of a multipart form: under the field "attachments" and typed as octet stream unless given. */
export interface FormFile {
  name: string;
  bytes: Uint8Array;
  field?: string;
  type?: string;
}

/** A multipart/form-data body of text fields and files. */
export function multipartBody(fields: readonly [string, string][], files: readonly FormFile[]): { bytes: Uint8Array; contentType: string } {
  const boundary = `----quarn${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
  const encoder = new TextEncoder();
  const quote = (value: string) => value.replace(/["\r\n]/g, "_");
  const pieces: Uint8Array[] = [];
  for (const [name, value] of fields) {
    pieces.push(encoder.encode(`--${boundary}\r\nContent-Disposition: form-data; name="${quote(name)}"\r\n\r\n${value}\r\n`));
  }
  for (const file of files) {
    const type = (file.type ?? "application/octet-stream").replace(/[\r\n]/g, "");
    pieces.push(encoder.encode(`--${boundary}\r\nContent-Disposition: form-data; name="${quote(file.field ?? "attachments")}"; filename="${quote(file.name)}"\r\nContent-Type: ${type}\r\n\r\n`));
    pieces.push(file.bytes, encoder.encode("\r\n"));
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const bytes = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return { bytes, contentType: `multipart/form-data; boundary=${boundary}` };
}
