// Publishing to the plan gallery and share links through `ServerClient`,
// against the loopback stand-in and against hand-made answers: the multipart
// form, the share link built on the service's origin (never a page path that
// leaves it), the daily limit, error pages and dropped connections.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startStandIn, multipartParts } from "../../testing/service_stand_in.mjs";
import { fakeResponse } from "../testing/fake_host";
import { cookieFetch } from "../testing/stand_in_fetch";
import { multipartBody, ServerClient, shareLinkOf, type GallerySubmission, type ServerFetch } from "./server_client";

interface Submission {
  kind: string;
  title: string;
  author: string;
  description: string;
  license: string;
  notify: string | undefined;
  plan: { name: string; type: string; bytes: Uint8Array } | null;
  image: { name: string; type: string; bytes: Uint8Array } | null;
}

interface StandIn {
  url: string;
  origin: string;
  state: { submissions: Submission[]; submissionsPerDay: number; submissionAnswer: unknown; log: string[] };
  close(): Promise<unknown>;
}

let standIn: StandIn;
beforeAll(async () => {
  standIn = (await startStandIn()) as unknown as StandIn;
});
afterAll(() => standIn.close());
beforeEach(() => {
  standIn.state.submissions.length = 0;
  standIn.state.submissionsPerDay = 5;
  standIn.state.submissionAnswer = null;
});

const PLAN = new TextEncoder().encode('<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5"/>');
const PNG = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);

const submission = (kind: "publish" | "share", extra: Partial<GallerySubmission> = {}): GallerySubmission => ({
  kind,
  title: "Yard & <b>Co</b>",
  author: "Ann",
  description: "Line one\nLine two",
  license: "cc-by",
  notify: true,
  plan: PLAN,
  image: PNG,
  ...extra,
});

async function signedIn(): Promise<ServerClient> {
  const client = new ServerClient(standIn.url, { fetch: cookieFetch() });
  expect((await client.signIn("ann@example.com", "correct-horse")).success).toBe(true);
  return client;
}

describe("publishing and share links against the stand-in", () => {
  it("publish posts the texts, notify, the plan and the preview to gallery/api/publish", async () => {
    const client = await signedIn();
    expect(await client.submitPlan(submission("publish", { notify: false }))).toEqual({ ok: true, id: "g1", link: null });
    expect(standIn.state.log).toContain("POST /quarn/gallery/api/publish");
    const [sent] = standIn.state.submissions;
    expect(sent).toMatchObject({ kind: "publish", title: "Yard & <b>Co</b>", author: "Ann", description: "Line one\nLine two", license: "cc-by", notify: "false" });
    expect([sent!.plan!.name, sent!.plan!.type, new TextDecoder().decode(sent!.plan!.bytes)]).toEqual(["plan.qzf", "application/x-quarn-qzf", new TextDecoder().decode(PLAN)]);
    expect([sent!.image!.name, sent!.image!.type, [...sent!.image!.bytes]]).toEqual(["preview.png", "image/png", [...PNG]]);
  });

  it("a share link is the service's origin + the answer's page path; share sends no notify field", async () => {
    const client = await signedIn();
    const result = await client.submitPlan(submission("share", { image: null }));
    expect(result).toEqual({ ok: true, id: "g1", link: `${standIn.origin}/gallery/shared/g1` });
    expect(standIn.state.submissions[0]).toMatchObject({ kind: "share", notify: undefined, image: null });
  });

  it("over the daily limit the answer is rate-limited; signed out it is HTTP 401 and the session logs out", async () => {
    const client = await signedIn();
    standIn.state.submissionsPerDay = 1;
    expect((await client.submitPlan(submission("publish"))).ok).toBe(true);
    expect(await client.submitPlan(submission("share"))).toEqual({ ok: false, reason: "rate-limited" });
    const stranger = new ServerClient(standIn.url, { fetch: cookieFetch() });
    stranger.state = "logged_in";
    expect(await stranger.submitPlan(submission("publish"))).toEqual({ ok: false, reason: "http", status: 401, message: "Not signed in" });
    expect(stranger.state).toBe("logged_out");
  });

  it("an error page is answered with its status and body text; a page path off the service gives no link", async () => {
    const client = await signedIn();
    standIn.state.submissionAnswer = { status: 502, body: "<html><body>Bad gateway</body></html>" };
    expect(await client.submitPlan(submission("share"))).toEqual({ ok: false, reason: "http", status: 502, message: "<html><body>Bad gateway</body></html>" });
    standIn.state.submissionAnswer = { pagePath: "https://evil.example/x" };
    expect(await client.submitPlan(submission("share"))).toEqual({ ok: false, reason: "no-link" });
  });
});

describe("answers the stand-in would not give", () => {
  const client = (answer: ServerFetch) => new ServerClient("https://service.example/quarn/", { fetch: answer });

  it.each([
    ["an empty 500", fakeResponse(500, ""), { ok: false, reason: "http", status: 500, message: "Internal Server Error" }],
    ["a JSON error", fakeResponse(400, '{"errorMessage": "title too long"}'), { ok: false, reason: "http", status: 400, message: "title too long" }],
    ["10,000 characters of text", fakeResponse(413, "x".repeat(10_000)), { ok: false, reason: "http", status: 413, message: `${"x".repeat(300)}…` }],
    ["a share answer that is no JSON", fakeResponse(200, "<html>ok</html>"), { ok: false, reason: "no-link" }],
    ["a share answer whose page path is a number", fakeResponse(200, '{"pagePath": 7}'), { ok: false, reason: "no-link" }],
  ] as const)("%s", async (_name, response, expected) => {
    expect(await client(async () => response).submitPlan(submission("share"))).toEqual(expected);
  });

  it("a dropped connection is a network failure; the bearer goes along to an https service", async () => {
    const seen: (string | undefined)[] = [];
    const c = client(async (_url, init) => {
      seen.push(init?.headers?.Authorization);
      throw new TypeError("connection reset");
    });
    c.setToken("qh_secret", "t1");
    expect(await c.submitPlan(submission("publish"))).toEqual({ ok: false, reason: "network" });
    expect(seen).toEqual(["Bearer qh_secret"]);
  });
});

describe("the share link", () => {
  const base = "https://service.example/quarn/";
  it.each([
    ["/gallery/shared/abc", "https://service.example/gallery/shared/abc"],
    ["/gallery/shared/a%20b?x=1#top", "https://service.example/gallery/shared/a%20b?x=1#top"],
    ["//evil.example/x", null],
    ["https://evil.example/x", null],
    ["javascript:alert(1)", null],
    ["gallery/relative", null],
    ["/a\\b", null],
    ["/a b", null],
    ["/a\nb", null],
    ["", null],
    [42, null],
    [undefined, null],
  ])("the page path %j gives %j", (path, link) => {
    expect(shareLinkOf(base, path)).toBe(link);
  });

  it("a plain-http service that is not loopback gets no link; the loopback stand-in does", () => {
    expect(shareLinkOf("http://service.example/quarn/", "/gallery/shared/1")).toBeNull();
    expect(shareLinkOf("http://127.0.0.1:9090/quarn/", "/gallery/shared/1")).toBe("http://127.0.0.1:9090/gallery/shared/1");
  });
});

describe("the multipart form", () => {
  it("files carry their field and type; the others stay attachments of octet stream", () => {
    const form = multipartBody([["title", "T"]], [
      { field: "plan", name: "plan.qzf", type: "application/x-quarn-qzf", bytes: PLAN },
      { name: "log.txt", bytes: new Uint8Array([65]) },
    ]);
    const parts = multipartParts(Buffer.from(form.bytes), form.contentType) as { name: string; filename?: string; type?: string }[];
    expect(parts.map((p) => [p.name, p.filename, p.type])).toEqual([
      ["title", undefined, undefined],
      ["plan", "plan.qzf", "application/x-quarn-qzf"],
      ["attachments", "log.txt", "application/octet-stream"],
    ]);
  });
});
