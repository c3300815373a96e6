// A loopback stand-in of the web service for tests and window checks: the
// account (sign-in by session cookie, sign-up, password reset, scheduled
// deletion), login tokens with a quota, the per-user file space with byte and
// file quotas and a trash, folder shares, key-value stores, feedback reports
// (multipart, daily limit), the plan gallery's files with publishing and
// share links (multipart, daily limit), the version files
// of the update check and the terrain endpoints (terrain_stand_in.mjs). Node only, no dependencies; all state lives in memory
// and can be changed by the test that started it (`standIn.state`).
//
//   node testing/service_stand_in.mjs [--port 9090]   (127.0.0.1 and ::1)
import { randomBytes } from "node:crypto";
import { createServer } from "node:http";
import { pathToFileURL } from "node:url";
import { terrainFixture, terrainRoute } from "./terrain_stand_in.mjs";

export const BASE_PATH = "/quarn/";
export const GALLERY_PATH = "/gallery/";
export const TOKEN_LABEL = "Quarn Host login";
const MiB = 1024 * 1024;

/** Users and plans the stand-in starts with. */
export function fixtureState() {
  return {
    users: [
      { id: "u1", email: "ann@example.com", displayName: "Ann", password: "correct-horse", verified: true, deleteAfter: null },
      { id: "u2", email: "ben@example.com", displayName: "Ben", password: "battery-staple", verified: true, deleteAfter: null },
      { id: "u3", email: "new@example.com", displayName: "New", password: "not-yet-verified", verified: false, deleteAfter: null },
    ],
    /** Per user id: path -> {bytes, modified} for files, and the set of folders. */
    files: new Map(),
    folders: new Map(),
    quota: { bytes: 50 * MiB, files: 500 },
    tokens: [],
    maxTokens: 5,
    sessions: new Map(),
    shares: [],
    invites: [],
    feedback: [],
    feedbackPerDay: 3,
    signups: [],
    resets: [],
    /** Version files by channel folder ("latest", "latest-beta", "latest-alpha") and file name. */
    versions: new Map(),
    /** The plan gallery's files by path below "/gallery/" ("lists/index.json", list files, plans, pictures). */
    gallery: new Map(),
    /** Plans published or shared ("gallery/api/publish", "gallery/api/share"), with a daily limit per user. */
    submissions: [],
    submissionsPerDay: 5,
    /** A test's own answer to the next submissions: {status, body (text), pagePath}; null answers as the service does. */
    submissionAnswer: null,
    /** The terrain service's switches and covered box. */
    terrain: terrainFixture(),
    /** Requests seen, as "METHOD path" (for request counts). */
    log: [],
  };
}

/** Puts the fixture plans into Ann's space. */
function seedPlans(state) {
  const plan = (count) =>
    Buffer.from(`<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">${Array.from({ length: count }, (_, i) => `<Polygon id="${i + 1}" pos="${10 * i},0,0"/>`).join("")}</Plan>`);
  writeFile(state, "u1", "plans/yard.qzf", plan(2));
  writeFile(state, "u1", "plans/harbour.qzf", plan(1));
  ensureFolder(state, "u1", "projects");
}

const spaceOf = (state, userId) => {
  if (!state.files.has(userId)) state.files.set(userId, new Map());
  if (!state.folders.has(userId)) state.folders.set(userId, new Set());
  return { files: state.files.get(userId), folders: state.folders.get(userId) };
};

function ensureFolder(state, userId, path) {
  const { folders } = spaceOf(state, userId);
  const parts = path.split("/").filter((p) => p !== "");
  for (let i = 1; i <= parts.length; i += 1) folders.add(parts.slice(0, i).join("/"));
}

function writeFile(state, userId, path, bytes) {
  const { files } = spaceOf(state, userId);
  const folder = path.split("/").slice(0, -1).join("/");
  if (folder !== "") ensureFolder(state, userId, folder);
  files.set(path, { bytes, modified: Date.now() });
}

function usage(state, userId) {
  const { files } = spaceOf(state, userId);
  let bytes = 0, trashBytes = 0, trashFiles = 0;
  for (const [path, file] of files) {
    bytes += file.bytes.length;
    if (path.startsWith(".trash/")) {
      trashBytes += file.bytes.length;
      trashFiles += 1;
    }
  }
  return { usedBytes: bytes, usedFiles: files.size, trashBytes, trashFiles };
}

/** A path segment list read from the address: each segment decoded; ".." and empty ones refused. */
function segments(rest) {
  const parts = rest.split("/").filter((p) => p !== "").map((p) => decodeURIComponent(p));
  if (parts.some((p) => p === ".." || p === "." || p.includes("/"))) return null;
  return parts;
}

function cookieOf(request, name) {
  for (const part of (request.headers.cookie ?? "").split(";")) {
    const [key, ...value] = part.trim().split("=");
    if (key === name) return value.join("=");
  }
  return null;
}

function userOf(state, request) {
  const auth = request.headers.authorization ?? "";
  if (auth.startsWith("Bearer ")) {
    const token = state.tokens.find((t) => t.token === auth.slice(7) && !t.revoked && (t.expiresAt === null || t.expiresAt > Date.now()));
    return token ? state.users.find((u) => u.id === token.userId) ?? null : null;
  }
  const sid = cookieOf(request, "sid");
  const userId = sid === null ? undefined : state.sessions.get(sid);
  return userId === undefined ? null : state.users.find((u) => u.id === userId) ?? null;
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    request.on("data", (c) => chunks.push(c));
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

function jsonOf(body) {
  try {
    const value = JSON.parse(body.toString("utf8"));
    return value !== null && typeof value === "object" ? value : {};
  } catch {
    return {};
  }
}

/** The parts of a multipart/form-data body: {name, filename, bytes}. */
export function multipartParts(body, contentType) {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/.exec(contentType ?? "");
  if (!boundary) return [];
  const marker = Buffer.from(`--${boundary[1] ?? boundary[2]}`);
  const parts = [];
  let start = body.indexOf(marker);
  while (start >= 0) {
    const next = body.indexOf(marker, start + marker.length);
    if (next < 0) break;
    const part = body.subarray(start + marker.length + 2, next - 2);
    const split = part.indexOf("\r\n\r\n");
    if (split >= 0) {
      const head = part.subarray(0, split).toString("utf8");
      const name = /name="([^"]*)"/.exec(head)?.[1] ?? "";
      const filename = /filename="([^"]*)"/.exec(head)?.[1];
      const type = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1]?.trim();
      parts.push({ name, filename, type, bytes: part.subarray(split + 4) });
    }
    start = next;
  }
  return parts;
}

const isEmail = (text) => typeof text === "string" && /^[^@\s]+@[^@\s]+\.[a-z]{2,}$/i.test(text);

/** The owner's folder a path under "shared/" of `user` points into, with the share's mode; null when none. */
function sharedTarget(state, user, parts) {
  if (parts[0] !== "shared" || parts.length < 2) return null;
  for (const share of state.shares) {
    const grant = share.grants.find((g) => g.userId === user.id);
    if (!grant) continue;
    const mount = mountNameOf(state, share);
    if (parts[1] !== mount) continue;
    return { userId: share.ownerId, path: [share.root, ...parts.slice(2)].filter((p) => p !== "").join("/"), mode: grant.mode };
  }
  return null;
}

function mountNameOf(state, share) {
  const owner = state.users.find((u) => u.id === share.ownerId);
  return `${owner?.displayName ?? share.ownerId}-${share.root.split("/").pop()}`;
}

/** Answers one request; `send(status, body, headers)`. */
async function handle(state, request, origin) {
  const url = new URL(request.url, origin);
  const method = request.method ?? "GET";
  state.log.push(`${method} ${url.pathname}`);
  const body = method === "GET" || method === "HEAD" ? Buffer.alloc(0) : await readBody(request);
  const json = (status, value, headers = {}) => ({ status, body: Buffer.from(JSON.stringify(value)), headers: { "content-type": "application/json", ...headers } });
  const fail = (status, errorMessage, extra = {}) => json(status, { success: false, errorMessage, ...extra });

  if (url.pathname.startsWith("/static/quarn5/")) {
    const [folder, file] = url.pathname.slice("/static/quarn5/".length).split("/");
    const value = state.versions.get(`${folder}/${file}`);
    return value === undefined ? { status: 404, body: Buffer.from("not found"), headers: { "content-type": "text/plain" } } : json(200, value);
  }
  // The plan gallery: its lists, plans and pictures, as files.
  if (url.pathname.startsWith(GALLERY_PATH) && method === "GET") {
    const file = state.gallery.get(decodeURIComponent(url.pathname.slice(GALLERY_PATH.length)));
    if (file === undefined) return { status: 404, body: Buffer.from("not found"), headers: { "content-type": "text/plain" } };
    return typeof file === "string" ? { status: 200, body: Buffer.from(file), headers: { "content-type": "application/json" } } : { status: 200, body: file, headers: { "content-type": "application/octet-stream" } };
  }
  if (!url.pathname.startsWith(BASE_PATH)) return { status: 404, body: Buffer.from("not found"), headers: { "content-type": "text/plain" } };
  const route = url.pathname.slice(BASE_PATH.length);
  const terrain = await terrainRoute(state.terrain, route, url, json);
  if (terrain !== null) return terrain;
  const user = userOf(state, request);
  const needUser = () => (user ? null : fail(401, "Not signed in", { reason: "signed-out" }));

  // The account and the sign-in service.
  if (route === "account/api/info" && method === "GET") {
    if (!user) return json(200, { public: true });
    return json(200, { public: false, email: user.email, displayName: user.displayName, ...(user.deleteAfter ? { deleteAfter: user.deleteAfter } : {}) });
  }
  if (route === "login/api/login" && method === "POST") {
    const { user: email, password } = jsonOf(body);
    const found = state.users.find((u) => u.email === email);
    if (!found || found.password !== password) return fail(401, "Wrong email or password", { reason: "bad-credentials" });
    if (!found.verified) return fail(403, "Not verified", { reason: "email-not-verified" });
    const sid = randomBytes(16).toString("hex");
    state.sessions.set(sid, found.id);
    return json(200, { success: true }, { "set-cookie": `sid=${sid}; Path=/; HttpOnly; SameSite=Lax` });
  }
  if (route === "login/api/logout" && method === "POST") {
    const sid = cookieOf(request, "sid");
    if (sid !== null) state.sessions.delete(sid);
    return json(200, { success: true }, { "set-cookie": "sid=; Path=/; Max-Age=0; SameSite=Lax" });
  }
  if (route === "login/api/signup" && method === "POST") {
    const { email, displayName, password } = jsonOf(body);
    if (!isEmail(email)) return fail(400, "Invalid email", { reason: "invalid-email" });
    if (typeof password !== "string" || password.length < 8) return fail(400, "Weak password", { details: { reason: "weak-password" } });
    state.signups.push({ email, displayName, lang: url.searchParams.get("lang") });
    if (!state.users.some((u) => u.email === email)) {
      state.users.push({ id: `u${state.users.length + 1}`, email, displayName: String(displayName ?? ""), password, verified: false, deleteAfter: null });
    }
    return json(200, { success: true });
  }
  if (route === "login/api/forgot-password" && method === "POST") {
    const { email } = jsonOf(body);
    if (!isEmail(email)) return fail(400, "Invalid email", { reason: "invalid-email" });
    state.resets.push({ email, lang: url.searchParams.get("lang") });
    return json(200, { success: true });
  }

  // Login tokens.
  if (route === "account/api/tokens") {
    const denied = needUser();
    if (denied) return denied;
    const own = state.tokens.filter((t) => t.userId === user.id);
    const live = own.filter((t) => !t.revoked && (t.expiresAt === null || t.expiresAt > Date.now()));
    const record = (t) => ({ id: t.id, label: t.label, createdAt: t.createdAt, revoked: t.revoked, ...(t.expiresAt === null ? {} : { expiresAt: new Date(t.expiresAt).toISOString() }) });
    if (method === "GET") return json(200, { tokens: own.map(record), activeCount: live.length, maxCount: state.maxTokens, prefix: "qh_" });
    if (method === "POST") {
      if (live.length >= state.maxTokens) {
        return fail(409, "Token quota reached", { details: { activeCount: live.length, maxCount: state.maxTokens, accountPageUrl: `${origin}/account/#account` } });
      }
      const { label, ttlSeconds } = jsonOf(body);
      const token = {
        id: `t${state.tokens.length + 1}`,
        userId: user.id,
        label: String(label ?? ""),
        token: `qh_${randomBytes(20).toString("hex")}`,
        createdAt: new Date().toISOString(),
        revoked: false,
        expiresAt: typeof ttlSeconds === "number" && ttlSeconds > 0 ? Date.now() + ttlSeconds * 1000 : null,
      };
      state.tokens.push(token);
      return json(200, { token: token.token, record: record(token) });
    }
  }
  if (route.startsWith("account/api/tokens/") && method === "DELETE") {
    const denied = needUser();
    if (denied) return denied;
    const token = state.tokens.find((t) => t.userId === user.id && t.id === decodeURIComponent(route.slice("account/api/tokens/".length)));
    if (!token) return fail(404, "No such token");
    token.revoked = true;
    return json(200, { success: true });
  }

  // Feedback.
  if (route === "account/api/feedback" && method === "POST") {
    const today = new Date().toISOString().slice(0, 10);
    if (state.feedback.filter((f) => f.day === today).length >= state.feedbackPerDay) return fail(429, "Daily feedback limit reached", { reason: "rate-limited" });
    const parts = multipartParts(body, request.headers["content-type"]);
    const field = (name) => parts.find((p) => p.name === name && p.filename === undefined)?.bytes.toString("utf8") ?? "";
    const report = {
      id: `f${state.feedback.length + 1}`,
      day: today,
      userId: user?.id ?? null,
      title: field("title"),
      description: field("description"),
      replyEmail: field("replyEmail"),
      attachments: parts.filter((p) => p.filename !== undefined).map((p) => ({ name: p.filename, bytes: p.bytes })),
    };
    if (report.title.trim() === "") return fail(400, "title is required");
    state.feedback.push(report);
    return json(200, { success: true, id: report.id });
  }

  // The plan gallery's submissions: published plans wait for review, shared ones get their page at once.
  const submitRoute = /^gallery\/api\/(publish|share)$/.exec(route);
  if (submitRoute && method === "POST") {
    const denied = needUser();
    if (denied) return denied;
    const kind = submitRoute[1];
    const today = new Date().toISOString().slice(0, 10);
    if (state.submissions.filter((s) => s.userId === user.id && s.day === today).length >= state.submissionsPerDay) {
      return fail(429, "Submission limit reached", { reason: "rate-limited" });
    }
    const parts = multipartParts(body, request.headers["content-type"]);
    const field = (name) => parts.find((p) => p.name === name && p.filename === undefined)?.bytes.toString("utf8");
    const file = (name) => parts.find((p) => p.name === name && p.filename !== undefined);
    const plan = file("plan");
    const image = file("image");
    const submission = {
      id: `g${state.submissions.length + 1}`,
      kind,
      day: today,
      userId: user.id,
      title: field("title") ?? "",
      author: field("author") ?? "",
      description: field("description") ?? "",
      license: field("license") ?? "",
      notify: field("notify"),
      plan: plan ? { name: plan.filename, type: plan.type, bytes: plan.bytes } : null,
      image: image ? { name: image.filename, type: image.type, bytes: image.bytes } : null,
    };
    const answer = state.submissionAnswer;
    if (answer !== null && answer.status !== undefined && answer.status !== 200) {
      return { status: answer.status, body: Buffer.from(answer.body ?? ""), headers: { "content-type": "text/plain" } };
    }
    if (submission.title.trim() === "" || submission.author.trim() === "") return fail(400, "title and author are required");
    if (!["cc0", "cc-by", "cc-by-sa"].includes(submission.license)) return fail(400, `unknown license: ${submission.license}`);
    if (!submission.plan || submission.plan.bytes.length === 0) return fail(400, "the plan is missing");
    state.submissions.push(submission);
    if (kind === "publish") return json(200, { success: true, id: submission.id, status: "pending-review" });
    return json(200, { success: true, id: submission.id, pagePath: answer?.pagePath ?? `/gallery/shared/${submission.id}` });
  }

  // The file space.
  const fsRoute = /^fs\/api\/(list|file|directory|rename)(?:\/(.*))?$/.exec(route);
  if (fsRoute || route.startsWith("fs/api/")) {
    const denied = needUser();
    if (denied) return denied;
  }
  if (route === "fs/api/empty-trash" && method === "POST") {
    const { files, folders } = spaceOf(state, user.id);
    let freedBytes = 0, freedFiles = 0;
    for (const [path, file] of [...files]) {
      if (!path.startsWith(".trash/")) continue;
      freedBytes += file.bytes.length;
      freedFiles += 1;
      files.delete(path);
    }
    for (const folder of [...folders]) if (folder.startsWith(".trash/")) folders.delete(folder);
    return json(200, { freedBytes, freedFiles });
  }
  if (route.startsWith("fs/api/shares/")) return shareRoute(state, user, route.slice("fs/api/shares/".length), method, jsonOf(body), json, fail);
  if (!fsRoute) return fail(404, `No such endpoint: ${route}`);
  const parts = segments(fsRoute[2] ?? "");
  if (parts === null) return fail(400, "Bad path");
  const shared = sharedTarget(state, user, parts);
  const ownerId = shared?.userId ?? user.id;
  const path = shared?.path ?? parts.join("/");
  const readOnly = shared?.mode === "ro";
  const { files, folders } = spaceOf(state, ownerId);
  const kind = fsRoute[1];

  if (kind === "list" && method === "GET") {
    if (path === "shared" && !shared) {
      const mounts = state.shares.filter((s) => s.grants.some((g) => g.userId === user.id));
      return json(200, mounts.map((s) => ({ name: mountNameOf(state, s), size: 0, dir: true, modifiedMs: Date.now() })));
    }
    if (path !== "" && !folders.has(path)) return fail(404, `No such folder: ${path}`);
    const prefix = path === "" ? "" : `${path}/`;
    const entries = [];
    for (const folder of folders) {
      const rest = folder.slice(prefix.length);
      if (folder.startsWith(prefix) && rest !== "" && !rest.includes("/")) {
        entries.push({ name: rest, size: 0, isDir: true, ...(/^quarn_(modules|data)$/.test(rest) && path === "" ? { kind: "kvstore" } : {}), modified: new Date().toISOString() });
      }
    }
    for (const [file, value] of files) {
      const rest = file.slice(prefix.length);
      if (file.startsWith(prefix) && !rest.includes("/")) entries.push({ name: rest, size: value.bytes.length, dir: false, modifiedMs: value.modified });
    }
    if (path === "" && state.shares.some((s) => s.grants.some((g) => g.userId === user.id)) && !folders.has("shared")) {
      entries.push({ name: "shared", size: 0, isDir: true, modifiedMs: Date.now() });
    }
    return json(200, entries);
  }
  if (kind === "file" && method === "GET") {
    const file = files.get(path);
    return file ? { status: 200, body: file.bytes, headers: { "content-type": "application/octet-stream" } } : fail(404, `No such file: ${path}`);
  }
  if (kind === "file" && method === "PUT") {
    if (readOnly) return fail(403, "Read-only share");
    if (path === "" || folders.has(path)) return fail(409, "A folder of that name exists");
    const used = usage(state, ownerId);
    const old = files.get(path)?.bytes.length ?? 0;
    const details = { ...used, quotaBytes: state.quota.bytes, quotaFiles: state.quota.files, currentPlan: "Free", nextPlan: "Plus", upgradeUrl: `${origin}/account/#plans`, fileManagerUrl: `${origin}/files/` };
    if (old === 0 && used.usedFiles + 1 > state.quota.files) return fail(413, "File quota exceeded", { details: { reason: "files", ...details } });
    if (used.usedBytes - old + body.length > state.quota.bytes) return fail(413, "Storage quota exceeded", { details: { reason: "bytes", ...details } });
    writeFile(state, ownerId, path, body);
    return json(200, { success: true });
  }
  if (kind === "file" && method === "DELETE") {
    if (readOnly) return fail(403, "Read-only share");
    const file = files.get(path);
    if (!file) return fail(404, `No such file: ${path}`);
    files.delete(path);
    if (!path.startsWith(".trash/")) writeFile(state, ownerId, `.trash/${path}`, file.bytes);
    return json(200, { success: true });
  }
  if (kind === "directory" && method === "POST") {
    if (readOnly) return fail(403, "Read-only share");
    if (path === "" || files.has(path)) return fail(409, "A file of that name exists");
    ensureFolder(state, ownerId, path);
    return json(200, { success: true });
  }
  if (kind === "rename" && method === "POST") {
    if (readOnly) return fail(403, "Read-only share");
    const { newPath, overwrite } = jsonOf(body);
    const target = typeof newPath === "string" ? segments(newPath) : null;
    if (target === null || target.length === 0 || !files.has(path)) return fail(400, "Bad rename");
    const to = target.join("/");
    if ((files.has(to) || folders.has(to)) && overwrite !== true) return fail(409, "Target exists");
    const file = files.get(path);
    files.delete(path);
    writeFile(state, ownerId, to, file.bytes);
    return json(200, { success: true });
  }
  return fail(405, `Method ${method} not allowed on ${route}`);
}

function shareRoute(state, user, route, method, body, json, fail) {
  if (route === "share" && method === "POST") {
    const { folder, email, name, mode } = body;
    if (typeof folder !== "string" || !isEmail(email)) return fail(400, "Bad share");
    let share = state.shares.find((s) => s.ownerId === user.id && s.root === folder.replace(/^\/+|\/+$/g, ""));
    if (!share) {
      share = { shareId: `s${state.shares.length + 1}`, ownerId: user.id, root: folder.replace(/^\/+|\/+$/g, ""), name: String(name ?? ""), grants: [] };
      state.shares.push(share);
    }
    const invitee = state.users.find((u) => u.email === email);
    const shareMode = mode === "ro" ? "ro" : "rw";
    if (invitee) share.grants.push({ userId: invitee.id, name: invitee.displayName, mode: shareMode });
    else state.invites.push({ id: `i${state.invites.length + 1}`, shareId: share.shareId, email, mode: shareMode });
    return json(200, { success: true });
  }
  if (route === "owned" && method === "GET") {
    const shares = state.shares
      .filter((s) => s.ownerId === user.id)
      .map((s) => ({ shareId: s.shareId, root: s.root, grants: s.grants, invites: state.invites.filter((i) => i.shareId === s.shareId).map(({ id, email, mode }) => ({ id, email, mode })) }));
    return json(200, { shares });
  }
  if (route === "accessible" && method === "GET") {
    const shares = state.shares.flatMap((s) => {
      const grant = s.grants.find((g) => g.userId === user.id);
      const owner = state.users.find((u) => u.id === s.ownerId);
      return grant ? [{ ownerName: owner?.displayName ?? "", folder: s.root, mountPath: `/shared/${mountNameOf(state, s)}`, mode: grant.mode }] : [];
    });
    return json(200, { shares });
  }
  if (route.startsWith("invite/") && method === "DELETE") {
    const index = state.invites.findIndex((i) => i.id === decodeURIComponent(route.slice("invite/".length)));
    if (index < 0) return fail(404, "No such invitation");
    state.invites.splice(index, 1);
    return json(200, { success: true });
  }
  if (route === "grant/revoke" && method === "POST") {
    const share = state.shares.find((s) => s.shareId === body.shareId && s.ownerId === user.id);
    if (!share) return fail(404, "No such share");
    share.grants = share.grants.filter((g) => g.userId !== body.granteeId);
    return json(200, { success: true });
  }
  return fail(404, `No such endpoint: fs/api/shares/${route}`);
}

/** CORS headers for a page served from another loopback port (the browser tests' forwarding fetch). */
function corsHeaders(request) {
  const origin = request.headers.origin;
  if (origin === undefined) return {};
  return {
    "access-control-allow-origin": origin,
    "access-control-allow-credentials": "true",
    "access-control-allow-headers": "authorization, content-type, cache-control",
    "access-control-allow-methods": "GET, POST, PUT, DELETE",
    "access-control-expose-headers": "x-terrain-min-meters, x-terrain-max-meters, x-terrain-voids, x-terrain-bounds, x-terrain-attribution, x-terrain-attribution-encoded, x-terrain-width, x-terrain-height",
    vary: "Origin",
  };
}

/**
 * Starts the stand-in on `host` (127.0.0.1 unless given; several hosts listen on
 * the same port) and `port` (0: a free one). Answers {url (the base address,
 * ending in "/quarn/"), origin, state, close()}.
 */
export async function startStandIn({ port = 0, hosts = ["127.0.0.1"], seed = true } = {}) {
  const state = fixtureState();
  if (seed) seedPlans(state);
  const servers = [];
  let boundPort = port;
  for (const host of hosts) {
    const server = createServer((request, response) => {
      const cors = corsHeaders(request);
      if (request.method === "OPTIONS") {
        response.writeHead(204, cors);
        response.end();
        return;
      }
      handle(state, request, `http://${request.headers.host ?? `127.0.0.1:${boundPort}`}`).then(
        ({ status, body, headers }) => {
          response.writeHead(status, { ...headers, ...cors, "cache-control": "no-store" });
          response.end(body);
        },
        (error) => {
          response.writeHead(500, { "content-type": "text/plain", ...cors });
          response.end(`stand-in failure: ${error?.message ?? error}`);
        },
      );
    });
    await new Promise((resolve, reject) => {
      server.once("error", reject);
      server.listen(boundPort, host, resolve);
    });
    boundPort = server.address().port;
    servers.push(server);
  }
  const origin = `http://127.0.0.1:${boundPort}`;
  return {
    url: `${origin}${BASE_PATH}`,
    origin,
    port: boundPort,
    state,
    // Browsers keep connections open for reuse; they are cut so that closing never waits on them.
    close: () =>
      Promise.all(
        servers.map((s) => {
          const closed = new Promise((resolve) => s.close(resolve));
          s.closeAllConnections();
          return closed;
        }),
      ),
  };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const at = process.argv.indexOf("--port");
  const port = at > 0 ? Number(process.argv[at + 1]) : 9090;
  const standIn = await startStandIn({ port, hosts: ["127.0.0.1", "::1"] });
  console.log(`service stand-in at ${standIn.url} (also [::1]:${standIn.port})`);
}
