// `ServerClient` against the loopback stand-in of the service (and against
// hand-made answers where the stand-in would not misbehave): the state machine,
// the token handling with the 409 recovery, quota answers, path encoding and
// the bearer rule.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { HostFetchInit, HostResponse } from "../host_interface";
import { fakeResponse } from "../testing/fake_host";
import { acquireLoginToken, oldestOwnToken } from "./login_tokens";
import { encodeServerPath, galleryBaseOf, isHttpsOrLoopback, ServerClient, TOKEN_LABEL, withLanguage, type ServerFetch } from "./server_client";
import { ServerKeyValueStore } from "./server_stores";
import { startStandIn } from "../../testing/service_stand_in.mjs";
import { cookieFetch } from "../testing/stand_in_fetch";

interface StandIn {
  url: string;
  state: { tokens: { userId: string; label: string; createdAt: string; revoked: boolean; expiresAt: number | null; id: string; token: string }[]; maxTokens: number; quota: { bytes: number; files: number }; log: string[] };
  close(): Promise<unknown>;
}

let standIn: StandIn;
beforeAll(async () => {
  standIn = (await startStandIn()) as unknown as StandIn;
});
afterAll(() => standIn.close());

const client = (fetcher: ServerFetch = cookieFetch()) => new ServerClient(standIn.url, { fetch: fetcher });

async function signedIn(): Promise<ServerClient> {
  const c = client();
  expect((await c.signIn("ann@example.com", "correct-horse")).success).toBe(true);
  expect(c.state).toBe("logged_in");
  return c;
}

describe("the session state", () => {
  it("an answer of an older status request does not change the state", async () => {
    const answers: ((response: HostResponse) => void)[] = [];
    const c = client(() => new Promise((resolve) => answers.push(resolve)));
    const first = c.refreshState();
    const second = c.refreshState();
    answers[1]!(fakeResponse(200, '{"public": false}'));
    await second;
    answers[0]!(fakeResponse(200, '{"public": true}'));
    await first;
    expect(c.state).toBe("logged_in");
  });

  it.each([
    ["an HTML page", fakeResponse(200, "<html><body>Welcome</body></html>", { "content-type": "text/html" }), "unreachable"],
    ["an empty body", fakeResponse(200, ""), "unreachable"],
    ["a JSON list", fakeResponse(200, "[]"), "unreachable"],
    ["a server error", fakeResponse(502, '{"public": false}'), "unreachable"],
    ["public", fakeResponse(200, '{"public": true}'), "logged_out"],
  ] as const)("an info answer of %s gives %s", async (_name, response, state) => {
    const c = client(async () => response);
    expect(await c.refreshState()).toBe(state);
  });

  it("a request that is not answered within the timeout counts as unreachable", async () => {
    const c = client((_url: string, init?: HostFetchInit) => new Promise((_resolve, reject) => init?.signal?.addEventListener("abort", () => reject(new Error("aborted")))));
    const timers = await import("vitest").then(({ vi }) => vi);
    timers.useFakeTimers();
    const state = c.refreshState();
    await timers.advanceTimersByTimeAsync(20_000);
    timers.useRealTimers();
    expect(await state).toBe("unreachable");
  });

  it("listeners hear each change once", async () => {
    const c = client(async () => fakeResponse(200, '{"public": true}'));
    const heard: string[] = [];
    c.onStateChange((state) => heard.push(state));
    await c.refreshState();
    await c.refreshState();
    expect(heard).toEqual(["logged_out"]);
  });
});

describe("signing in and tokens", () => {
  it("a wrong password gives the reason bad-credentials", async () => {
    const answer = await client().signIn("ann@example.com", "wrong");
    expect([answer.success, answer.reason]).toEqual([false, "bad-credentials"]);
  });

  it("on 409 the oldest live token of the app's label (last month's) is revoked and creation is retried once", async () => {
    const c = await signedIn();
    standIn.state.tokens.length = 0;
    standIn.state.maxTokens = 2;
    const month = new Date(Date.now() - 30 * 86_400_000).toISOString();
    const push = (id: string, createdAt: string) =>
      standIn.state.tokens.push({ id, userId: "u1", label: TOKEN_LABEL, token: `qh_${id}`, createdAt, revoked: false, expiresAt: null });
    push("today", new Date().toISOString());
    push("last-month", month);
    let dialogs = 0;
    const token = await acquireLoginToken(c, async () => void (dialogs += 1));
    expect(token?.token).toMatch(/^qh_/);
    expect(dialogs).toBe(0);
    expect(standIn.state.tokens.filter((t) => t.revoked).map((t) => t.id)).toEqual(["last-month"]);
    standIn.state.maxTokens = 5;
  });

  it("without a token to free, the token-quota dialog is shown and no token is used", async () => {
    const c = await signedIn();
    standIn.state.tokens.length = 0;
    standIn.state.maxTokens = 0;
    let quota: unknown = null;
    expect(await acquireLoginToken(c, async (q) => void (quota = q))).toBeNull();
    expect(quota).toMatchObject({ activeCount: 0, maxCount: 0 });
    standIn.state.maxTokens = 5;
  });

  it.each([
    ["no expiry", undefined, true],
    ["an expiry in the future", new Date(Date.now() + 86_400_000).toISOString(), true],
    ["an unreadable expiry", "soon", true],
    ["an expiry in the past", new Date(Date.now() - 1000).toISOString(), false],
  ])("a token with %s is a candidate: %s", (_name, expiresAt, candidate) => {
    const record = { id: "a", label: TOKEN_LABEL, createdAt: "2026-01-01T00:00:00Z", ...(expiresAt === undefined ? {} : { expiresAt }) };
    expect(oldestOwnToken([record, { id: "b", label: TOKEN_LABEL }])?.id).toBe(candidate ? "a" : "b");
  });

  it("signing out revokes the own token with itself first, then the token no longer works", async () => {
    const c = await signedIn();
    standIn.state.tokens.length = 0;
    const created = await c.createToken();
    if (!created.ok) throw new Error(created.errorMessage);
    const bearerOnly = client(async (url, init) => (await fetch(url, { method: init?.method ?? "GET", headers: init?.headers ?? {} })) as unknown as HostResponse);
    bearerOnly.setToken(created.token, created.record?.id ?? null);
    expect(await bearerOnly.refreshState()).toBe("logged_in");
    await bearerOnly.signOut();
    expect(bearerOnly.hasToken).toBe(false);
    expect(standIn.state.tokens[0]!.revoked).toBe(true);
    const again = client(async (url, init) => (await fetch(url, { headers: init?.headers ?? {} })) as unknown as HostResponse);
    again.setToken(created.token);
    expect(await again.refreshState()).toBe("logged_out");
  });
});

describe("files", () => {
  it("names with #, ?, %, &, blanks and unicode go through encoded and read back", async () => {
    const c = await signedIn();
    const path = "plans/odd names/a#b?c%d&e f ü.qzf";
    expect(await c.uploadFile(path, new TextEncoder().encode("odd"))).toEqual({ status: "ok" });
    expect(new TextDecoder().decode(await c.downloadFile(path))).toBe("odd");
    expect((await c.listFolder("plans/odd names")).map((e) => e.name)).toEqual(["a#b?c%d&e f ü.qzf"]);
  });

  it.each(["..", "a/../b", "./x"])("the path %s is refused before any request", (path) => {
    expect(() => encodeServerPath(path)).toThrow(/invalid server path/);
  });

  it.each([
    ["files", { bytes: 1e9, files: 1 }, "files"],
    ["bytes", { bytes: 10, files: 1000 }, "bytes"],
  ] as const)("an upload over the %s quota answers quota_exceeded with reason %s", async (_name, quota, reason) => {
    const c = await signedIn();
    const saved = { ...standIn.state.quota };
    Object.assign(standIn.state.quota, quota);
    const result = await c.uploadFile("plans/over.qzf", new Uint8Array(100));
    Object.assign(standIn.state.quota, saved);
    expect(result.status).toBe("quota_exceeded");
    expect(result.status === "quota_exceeded" && result.details?.reason).toBe(reason);
  });

  it("a 401 marks the session logged out", async () => {
    const c = client();
    c.state = "logged_in";
    await expect(c.listFolder("plans")).rejects.toMatchObject({ status: 401 });
    expect(c.state).toBe("logged_out");
  });

  it("a rename onto a taken name answers target_exists", async () => {
    const c = await signedIn();
    expect(await c.rename("plans/yard.qzf", "plans/harbour.qzf")).toBe("target_exists");
  });
});

describe("the key-value stores", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);

  it("write, list, read and delete map onto store/collection/file; a missing folder lists [] and a missing file reads null", async () => {
    const c = await signedIn();
    const store = new ServerKeyValueStore(() => c, "quarn_data");
    const files = store.collection("kv-test");
    expect(await files.list()).toEqual([]);
    expect(await files.read("a b#1.json")).toBeNull();
    await files.write("a b#1.json", bytes("one"));
    await files.write("two.json", bytes("two"));
    await c.uploadFile("quarn_data/kv-test/.tmp-partial", bytes("x"));
    expect((await files.list()).sort()).toEqual(["a b#1.json", "two.json"]);
    expect(new TextDecoder().decode((await files.read("a b#1.json"))!)).toBe("one");
    await files.delete("a b#1.json");
    await files.delete("never-there.json");
    expect(await files.list()).toEqual(["two.json"]);
    expect(standIn.state.log.filter((line) => line === "POST /quarn/fs/api/directory/quarn_data/kv-test")).toHaveLength(1);
  });

  it.each([
    ["files", { bytes: 1e9, files: 1 }],
    ["bytes", { bytes: 10, files: 1000 }],
  ] as const)("a write over the %s quota fails as quota_exceeded with the details", async (reason, quota) => {
    const c = await signedIn();
    const saved = { ...standIn.state.quota };
    Object.assign(standIn.state.quota, quota);
    const failure = await new ServerKeyValueStore(() => c, "quarn_modules").collection("modules").write("big.xml", new Uint8Array(100)).catch((error: unknown) => error);
    Object.assign(standIn.state.quota, saved);
    expect(failure).toMatchObject({ name: "UserFileError", message: "Upload failed (quota_exceeded, http 413): big.xml", reason: "quota_exceeded", details: { reason } });
  });

  it("signed out, a listing fails as a user-file failure naming the collection", async () => {
    const failure = await new ServerKeyValueStore(() => client(), "quarn_modules").collection("modules").list().catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: "UserFileError", reason: "failed", message: "Server user files unavailable (list modules): could not list quarn_modules/modules (http 401)" });
  });
});

describe("addresses", () => {
  it.each([
    ["https://quarn.app/quarn/", true],
    ["http://127.0.0.1:9090/quarn/", true],
    ["http://localhost:9090/quarn/", true],
    ["http://[::1]:9090/quarn/", true],
    ["http://quarn.app/quarn/", false],
    ["http://127.0.0.1.evil.example/quarn/", false],
    ["file:///etc/", false],
  ])("%s may get the bearer: %s", (address, allowed) => {
    expect(isHttpsOrLoopback(address)).toBe(allowed);
  });

  it("the bearer is not sent to a plain-http service that is not loopback", async () => {
    const seen: (Record<string, string> | undefined)[] = [];
    const c = new ServerClient("http://quarn.example/quarn/", { fetch: async (_url, init) => (seen.push(init?.headers), fakeResponse(200, "{}")) });
    c.setToken("secret-token");
    await c.refreshState();
    expect(JSON.stringify(seen)).not.toContain("secret-token");
  });

  it.each([
    ["https://quarn.app/quarn/", "https://quarn.app/gallery/"],
    ["http://127.0.0.1:9090/quarn", "http://127.0.0.1:9090/gallery/"],
    ["https://example.org/service/", "/gallery/"],
  ])("the gallery base of %s is %s", (address, expected) => {
    expect(galleryBaseOf(address)).toBe(expected);
  });

  it.each([
    ["https://x/a", "de", "https://x/a?lang=de"],
    ["https://x/a?b=1#s", "pt_BR", "https://x/a?b=1&lang=pt-br#s"],
    ["https://x/a#s", "x y", "https://x/a#s"],
  ])("%s with %s gives %s", (address, code, expected) => {
    expect(withLanguage(address, code)).toBe(expected);
  });
});
