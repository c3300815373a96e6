// Builds the served tree frontend/dist: the main bundle, the two workers,
// the style sheets (with the font faces) and the mesh library's WebAssembly
// module under hashed names, the input overlay's script "input-overlay.js", the shipped fonts, the two pages, the content
// folders, the translation files, the manual and the build manifest.
// Usage: node build/build.mjs [path/to/tessel.wasm]
import { build } from "esbuild";
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { BUILD_DATE, BUILD_NUMBER, buildManifest, hashedAssetName } from "./asset_names.mjs";
import { copyFonts } from "./fonts.mjs";
import { buildManual } from "./manual.mjs";
import { buildTranslations } from "./translations.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const dist = join(root, "dist");
const wasmPath = process.argv[2] ?? process.env.TESSEL_WASM;

function fail(message) {
  console.error(`frontend build: ${message}`);
  process.exit(1);
}

async function bundle(entry, define = {}) {
  const result = await build({
    entryPoints: [join(root, entry)],
    bundle: true,
    format: "esm",
    target: "es2022",
    minify: true,
    sourcemap: "external",
    write: false,
    outfile: "out.js",
    define,
    logLevel: "error",
  }).catch((error) => fail(`${entry}: ${error.message}`));
  const js = result.outputFiles.find((f) => f.path.endsWith(".js"));
  const map = result.outputFiles.find((f) => f.path.endsWith(".map"));
  const file = hashedAssetName(js.contents, ".js");
  const sourceMapFile = `${file}.map`;
  const text = `${js.text.replace(/\/\/# sourceMappingURL=.*\n?$/, "")}//# sourceMappingURL=${sourceMapFile}\n`;
  writeFileSync(join(dist, file), text);
  writeFileSync(join(dist, sourceMapFile), map.contents);
  return { file, sourceMapFile };
}

function emitHashed(content, extension) {
  const file = hashedAssetName(content, extension);
  writeFileSync(join(dist, file), content);
  return file;
}

function page(template, replacements) {
  let html = readFileSync(join(root, "pages", template), "utf8");
  for (const [key, value] of Object.entries(replacements)) html = html.replaceAll(`{{${key}}}`, value);
  writeFileSync(join(dist, template), html);
}

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });

if (!wasmPath || !existsSync(wasmPath)) fail(`the WebAssembly module of the mesh library is missing (${wasmPath ?? "no path given"})`);
const wasmFile = emitHashed(readFileSync(wasmPath), ".wasm");

const workerSources = [
  { name: "tesseloperations_worker", devName: "mesh/tesseloperations_worker.ts" },
  { name: "textures_worker", devName: "render/textures_worker.ts" },
];
const define = (workers) => ({
  __QUARN_BUILD__: JSON.stringify({ buildNumber: BUILD_NUMBER, buildDate: BUILD_DATE, wasmFile: `/${wasmFile}`, workers }),
});
const workers = [];
for (const worker of workerSources) {
  const out = await bundle(worker.devName, define({}));
  workers.push({ ...worker, ...out });
}
const workerFiles = Object.fromEntries(workers.map((w) => [w.name, `/${w.file}`]));
const main = await bundle("main.ts", define(workerFiles));
// The print-preview window loads a small bundle of its own: it must ask for its document within 1.5 s.
const printWindow = await bundle("print_window_main.ts");
// The input overlay: a script of its own under a fixed name, loaded by the page on demand.
await build({ entryPoints: [join(root, "input_overlay", "input_overlay.ts")], bundle: true, format: "esm", target: "es2022", minify: true, sourcemap: "external", outfile: join(dist, "input-overlay.js"), logLevel: "error" }).catch(
  (error) => fail(`input overlay: ${error.message}`),
);
const fontError = copyFonts(dist);
if (fontError !== undefined) fail(fontError);
const styleSheets = ["main.css", "fonts.css", "frame.css"].map((name) => readFileSync(join(root, "styles", name)).toString("utf8"));
const cssFile = emitHashed(Buffer.from(styleSheets.join("\n")), ".css");
const baseCssFile = emitHashed(readFileSync(join(root, "styles", "base.css")), ".css");

page("index.html", { MAIN_JS: main.file, MAIN_CSS: cssFile, BASE_CSS: baseCssFile });
page("print-window.html", { MAIN_JS: printWindow.file, MAIN_CSS: cssFile, BASE_CSS: baseCssFile });

const assets = join(root, "assets");
const generated = new Set([join(assets, "i18n"), join(assets, "doc")]);
if (existsSync(assets)) cpSync(assets, dist, { recursive: true, filter: (path) => !generated.has(path) });
try {
  if (existsSync(join(assets, "i18n"))) buildTranslations(join(assets, "i18n"), dist);
  if (existsSync(join(assets, "doc", "manual.json"))) {
    const version = JSON.parse(readFileSync(join(root, "package.json"), "utf8")).version;
    await buildManual({ root, sourceFolder: join(assets, "doc"), distFolder: dist, buildDate: BUILD_DATE, version });
  }
} catch (error) {
  fail(error.message);
}
writeFileSync(
  join(dist, "quarn-host.vkb-output.json"),
  `${JSON.stringify(buildManifest({ jsFile: main.file, sourceMapFile: main.sourceMapFile, workers }), null, 2)}\n`,
);
console.log(`frontend build: ${main.file}, ${workers.length} workers, ${wasmFile}`);
