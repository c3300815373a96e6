// Serves a built front end (frontend/dist) on the loopback interface for the
// browser tests and the benches: files by path, the application page for
// every other address. Files under content-hashed names may be kept by the
// browser for good, so a page started again reuses the bundle it compiled.
import { createServer } from "node:http";
import { existsSync, readFileSync } from "node:fs";
import { basename, extname, join, normalize } from "node:path";
import { HASHED_PREFIX } from "./asset_names.mjs";

const CONTENT_TYPES = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".json": "application/json", ".wasm": "application/wasm", ".map": "application/json",
  ".png": "image/png", ".svg": "image/svg+xml", ".txt": "text/plain", ".xml": "application/xml",
};

/** Starts the server on a free port; answers it once it listens. */
export function serveDist(dist) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://localhost").pathname));
    let file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || path.endsWith("/")) file = join(dist, "index.html");
    const headers = { "content-type": CONTENT_TYPES[extname(file)] ?? "application/octet-stream" };
    if (basename(file).startsWith(HASHED_PREFIX)) headers["cache-control"] = "public, max-age=31536000, immutable";
    response.writeHead(200, headers);
    response.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}
