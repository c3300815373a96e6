// Bundles front-end TypeScript into one script text for the browser tests,
// window checks, benchmarks and asset makers: from a module file, or from an
// entry text whose imports resolve from a folder.
import { build } from "esbuild";

/**
 * `source` is a module path or `{ contents, resolveDir }`. By default the script
 * is an IIFE that sets `options.globalName` (when given) for a current browser;
 * `options` may set any other esbuild option too (format, platform, external).
 */
export async function bundleScript(source, options = {}) {
  const input = typeof source === "string" ? { entryPoints: [source] } : { stdin: { ...source, loader: "ts" } };
  const result = await build({ ...input, bundle: true, format: "iife", target: "es2022", write: false, logLevel: "error", ...options });
  return result.outputFiles[0].text;
}
