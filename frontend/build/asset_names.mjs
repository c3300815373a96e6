// Names of the built assets: bundles, workers, style sheets and the
// WebAssembly module are named after their content, so caches never serve
// a stale file.
import { createHash } from "node:crypto";

/** The prefix of every content-hashed asset name. */
export const HASHED_PREFIX = "final_";

/** HASHED_PREFIX + URL-safe base64 (with "=" padding) of the SHA-256 of the content + extension. */
export function hashedAssetName(content, extension) {
  const digest = createHash("sha256").update(content).digest("base64");
  const urlSafe = digest.replaceAll("+", "-").replaceAll("/", "_");
  return `${HASHED_PREFIX}${urlSafe}${extension}`;
}

export const BUILD_NUMBER = "6985";
export const BUILD_DATE = "2026-11-04 14:46";

/** The build manifest served as /quarn-host.vkb-output.json. */
export function buildManifest({ jsFile, sourceMapFile, workers }) {
  return {
    target: "quarn-host",
    jsFile,
    sourceMapFile,
    buildNumber: BUILD_NUMBER,
    buildDate: BUILD_DATE,
    workers: workers.map(({ name, devName, file, sourceMapFile: map }) => ({
      name,
      devName,
      file,
      sourceMapFile: map,
    })),
  };
}
