// Benchmark of the software 3-D renderer: a scene of about 100,000 triangles (a
// terrain of 49,920 triangles and 4,174 boxes) drawn at 1280 x 860, then picking in
// it with screen rays (the first picks search every triangle, later ones the
// hierarchies). Runs in Node and in headless chromium (there onto a real canvas).
// Prints median times and memory.
// Usage: node bench/render_bench.mjs [frames]
import { bundleScript } from "../build/page_script.mjs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const frames = Number(process.argv[2] ?? 15);

const entry = `
import { Vec3 } from "./platform/core/vec3";
import { BuiltinMaterials } from "./render/materials/builtin_materials";
import { boxMesh } from "./render/mesh/box_builder";
import { mergeMeshes } from "./render/mesh/mesh_combine";
import { meshToRenderBuffers } from "./render/mesh/render_conversion";
import { TriMesh } from "./render/mesh/tri_mesh";
import { RenderGroup } from "./render/scene/render_object";
import { Scene } from "./render/scene/scene";
import { screenRay } from "./render/scene/camera";
import { SoftwareRenderer } from "./render/cpu/software_renderer";
import { smallSceneLights } from "./render/testing/small_scene";

export function makeScene() {
  const scene = new Scene();
  const terrain = new TriMesh(true);
  terrain.setMaterial(BuiltinMaterials.material("earth"));
  const nx = 160, ny = 156, step = 25;
  for (let j = 0; j <= ny; j++) for (let i = 0; i <= nx; i++) {
    terrain.addVertex(new Vec3(i * step - 2000, j * step - 1950, 40 * Math.sin(i / 9) * Math.cos(j / 7)));
  }
  for (let j = 0; j < ny; j++) for (let i = 0; i < nx; i++) {
    const a = j * (nx + 1) + i;
    terrain.addTriangle(a, a + 1, a + nx + 2);
    terrain.addTriangle(a, a + nx + 2, a + nx + 1);
  }
  scene.addStatic(new RenderGroup(meshToRenderBuffers(terrain)));
  const ids = ["brass", "brick_red", "glass_blue", "oak", "concrete"];
  const boxes = [];
  for (let k = 0; k < 4174; k++) {
    const x = ((k * 97) % 3800) - 1900, y = ((k * 61) % 3700) - 1850;
    boxes.push(boxMesh(new Vec3(x, y, 60), 20 + (k % 7) * 5, 20 + (k % 5) * 6, 40 + (k % 11) * 8, BuiltinMaterials.material(ids[k % ids.length])));
  }
  for (let g = 0; g < boxes.length; g += 500) scene.addStatic(new RenderGroup(meshToRenderBuffers(mergeMeshes(boxes.slice(g, g + 500)))));
  let triangles = 0;
  for (const layer of scene.layers.values()) for (const o of layer.objects) for (const m of o.meshes()) triangles += m.triangleCount;
  return { scene, triangles };
}

export async function makeRenderer(scene, canvas) {
  const renderer = new SoftwareRenderer();
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  await renderer.initialize(canvas);
  return renderer;
}

export const pose = { position: new Vec3(1600, -2600, 1400), direction: new Vec3(1600, -2600, 1400).normalize(), up: new Vec3(0, 0, 1) };
export { screenRay };
`;

const bundle = await bundleScript({ contents: entry, resolveDir: root }, { globalName: "RenderBench" });
const script = bundle;

/** Runs inside the page (and in Node). */
async function measure(frames) {
  const api = globalThis.RenderBench;
  const width = 1280, height = 860;
  const buildStart = performance.now();
  const { scene, triangles } = api.makeScene();
  const buildMs = performance.now() - buildStart;
  const canvas =
    typeof document !== "undefined"
      ? Object.assign(document.body.appendChild(document.createElement("canvas")), { width, height })
      : { width, height, getContext: () => null };
  const renderer = await api.makeRenderer(scene, canvas);
  const times = [];
  for (let i = 0; i < frames + 2; i++) {
    const start = performance.now();
    renderer.render(api.pose);
    if (i >= 2) times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  let covered = 0;
  for (const p of renderer.buffer.pixels) if (p !== 0xffffffff) covered++;
  const camera = renderer.camera;
  const picks = [];
  let hits = 0;
  for (let k = 0; k < 400; k++) {
    const ray = api.screenRay(camera, (k * 37) % width, (k * 53) % height);
    const start = performance.now();
    const hit = scene.pick(ray, true);
    picks.push(performance.now() - start);
    if (hit) hits++;
  }
  const sortedLate = picks.slice(16).sort((a, b) => a - b);
  return {
    triangles,
    buildMs,
    frameMedianMs: times[Math.floor(times.length / 2)],
    frameMinMs: times[0],
    covered: covered / (width * height),
    firstPickMs: picks[0],
    linearPickMs: picks.slice(1, 8).reduce((a, b) => a + b, 0) / 7,
    treeBuildPickMs: Math.max(...picks.slice(8, 10)),
    pickMedianMs: sortedLate[Math.floor(sortedLate.length / 2)],
    pickP95Ms: sortedLate[Math.floor(sortedLate.length * 0.95)],
    hits,
    heapUsed: globalThis.performance?.memory?.usedJSHeapSize,
  };
}

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
const ms = (value) => `${value.toFixed(2)} ms`;

function report(where, r) {
  console.log(`${where}: ${r.triangles} triangles at 1280 x 860 (scene built in ${ms(r.buildMs)}; ${(r.covered * 100).toFixed(0)} % of the pixels covered)`);
  console.log(`  frame, median of ${frames}       ${ms(r.frameMedianMs)} (fastest ${ms(r.frameMinMs)}, ${(1000 / r.frameMedianMs).toFixed(1)} frames/s)`);
  console.log(`  pick, first (linear)         ${ms(r.firstPickMs)}; picks 2-8 average ${ms(r.linearPickMs)}`);
  console.log(`  pick that builds the trees   ${ms(r.treeBuildPickMs)}`);
  console.log(`  pick with trees, median      ${ms(r.pickMedianMs)} (95th percentile ${ms(r.pickP95Ms)}; ${r.hits} of 400 rays hit)`);
}

new Function(`${script}\nglobalThis.RenderBench = RenderBench;`)();
const nodeResult = await measure(frames);
report("node", nodeResult);
console.log(`  peak resident set size       ${mib(process.resourceUsage().maxRSS * 1024)}`);
console.log(`  JS heap used at the end      ${mib(process.memoryUsage().heapUsed)}`);

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info"],
});
try {
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>render bench</title><body></body>");
  await page.addScriptTag({ content: script });
  const browserResult = await page.evaluate(measure, frames);
  report("chromium", browserResult);
  if (browserResult.heapUsed !== undefined) console.log(`  JS heap used at the end      ${mib(browserResult.heapUsed)}`);
} finally {
  await browser.close();
}
