// The solids in the application window (WebKitGTK under Xvfb), where booleans
// run natively through the shell's `mesh_op`: two half-overlapping unit cubes
// unite with the statistics line "Mesh ops [native]: 1 ops, …" and a
// classification equal to the mesh worker's (volume 1.5); a box minus a
// sphere is drawn as its draft and then as its final mesh, each against its
// software 3-D golden picture; a chimney installed into a box, its body
// united and the box cut at once on the main thread (its operands are below
// the small-job limit), against the chimney's golden picture
// (the one its unit test draws through the WebAssembly module), and its
// height handle dragged 500 mm up: a draft, then the new final mesh, that much higher.
// QUARN_UPDATE_GOLDEN=1 rewrites the pictures.
// Usage: node objects/solids/testing/solids_window_check.mjs (QUARN_TEST_BINARY
// names the shell's test build). Ends "N passed, N failed".
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { importEntry } from "../../../bench/bench_support.mjs";
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "../../../render/webgl/testing/app_window.mjs";

const png = await importEntry(
  `export { encodePng, decodePng, compareImages } from "./render/testing/png";
export { GOLDEN_TOLERANCE, GOLDEN_OUTLIERS, GOLDEN_WIDTH, GOLDEN_HEIGHT } from "./render/testing/golden_images";
export { CHIMNEY_GOLDEN } from "./objects/types/testing/chimney_scene";`,
  "solids-window-png",
);

const entry = `export * from "./objects/solids/testing/solids_window";
export * from "./objects/types/testing/chimney_window";`;
const call = `(async () => {
  const manifest = await (await fetch("/quarn-host.vkb-output.json")).json();
  const worker = "/" + manifest.workers.find((w) => w.name === "tesseloperations_worker").file;
  return { union: await Checks.unionOverNative(worker), csg: await Checks.boxMinusSphere(), chimney: await Checks.chimneyOverNative() };
})()`;

const { check, abort, finish } = checkReport();
const { union, csg, chimney } = await runInWindow(entry, call).catch((error) => abort("the solids in the application window", error));
/** JSON with the keys of every object sorted: the window's answer does not keep key order. */
const canonical = (value) => JSON.stringify(value, (_, v) => (v && typeof v === "object" && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).sort(([a], [b]) => (a < b ? -1 : 1))) : v));

check("the union runs natively and logs its statistics line", /^Mesh ops \[native\]: 1 ops, /.test(union.line ?? ""), union.line);
check(
  "the native classification of the union equals the worker's, volume 1.5",
  canonical(union.native) === canonical(union.worker) && Math.abs(union.native.volume - 1.5) < 1e-9,
  `volume ${union.native.volume}, ${union.native.watertightClass}` +
    (canonical(union.native) === canonical(union.worker) ? "" : `; native ${JSON.stringify(union.native)}, worker ${JSON.stringify(union.worker)}`),
);
check("box minus sphere: draft first, then final through the native library", JSON.stringify(csg.statuses) === '["preview","complete"]' && /^Mesh ops \[native\]: 1 ops/.test(csg.line ?? ""), `${csg.statuses.join(" → ")}; ${csg.line}`);

check(
  "a chimney installed into a box: its body united and the box cut at once on the main thread, its operands being small",
  chimney.statuses.at(-1) === "complete" && chimney.carved && /^Mesh ops \[main-small\]: \d+ ops/.test(chimney.lines[0] ?? ""),
  `${chimney.statuses.join(" → ")}, box cut: ${chimney.carved}; ${chimney.lines[0]}`,
);

const drag = chimney.drag;
check(
  "the chimney's height handle dragged 500 mm up: a draft, then the final mesh 500 mm higher through the native library",
  drag !== undefined && drag.statuses[0] !== "complete" && drag.statuses.at(-1) === "complete" && Math.abs(drag.raisedBy - 500) < 1e-6,
  drag === undefined ? "no drag" : `${drag.statuses.join(" → ")}, raised by ${drag.raisedBy} mm`,
);

const pictures = [
  ["box minus sphere, draft", csg.draft, join("objects", "solids", "testdata", "box_minus_sphere_draft.png")],
  ["box minus sphere, final", csg.final, join("objects", "solids", "testdata", "box_minus_sphere_final.png")],
  ["the chimney in its box", chimney.picture, png.CHIMNEY_GOLDEN],
];
for (const [name, base64, path] of pictures) {
  const image = { width: png.GOLDEN_WIDTH, height: png.GOLDEN_HEIGHT, data: new Uint8Array(Buffer.from(base64, "base64")) };
  const file = join(frontend, path);
  if (process.env.QUARN_UPDATE_GOLDEN === "1") writeFileSync(file, png.encodePng(image));
  if (!existsSync(file)) {
    check(`${name}, like its golden picture`, false, `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`);
    continue;
  }
  const difference = png.compareImages(image, png.decodePng(new Uint8Array(readFileSync(file))), png.GOLDEN_TOLERANCE);
  const limit = png.GOLDEN_WIDTH * png.GOLDEN_HEIGHT * png.GOLDEN_OUTLIERS;
  check(`${name}, like its golden picture`, difference.differing <= limit, `${difference.differing} pixels beyond ${png.GOLDEN_TOLERANCE} (at most ${limit}), largest ${difference.largest}`);
}
finish();
