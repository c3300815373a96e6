// The mesh engine benchmark's measurements, the same code in node, on a
// chromium page and in a chromium worker (bench/mesh_engine_bench.mjs bundles
// this file for each place): the script engine's weld and analysis of spheres
// against the WebAssembly build's classify of the same request,
// `simplifyLossy` against meshoptimizer's simplifier on the same arrays (with
// both results' largest distance from the unit sphere the input approximates,
// at the triangles' centroids), `fillHoles` on a sphere with 100 holes,
// `repairAll` on 200 k triangles and `simplifyMinimal` on a grid of flat fans,
// all through an engine object that keeps its working arrays, as the worker's.
import { MeshoptSimplifier } from "meshoptimizer";
import { WeldedMesh } from "../mesh/engine/welded_mesh";
import { analyse } from "../mesh/engine/analysis";
import { createScriptMeshEngine, WORKER_SCRATCH_BYTES } from "../mesh/client/script_mesh_engine";
import { sphere } from "../mesh/testing/engine_meshes";
import { toPlainMesh } from "../render/mesh/plain_mesh";
import { classifyHeader, writeMeshRequest } from "../mesh/wire/mesh_request";
import { TesselModule } from "../mesh/wasm/tessel_module";
import { TriMesh } from "../render/mesh/tri_mesh";
import { Vec3 } from "../platform/core/vec3";

export const BENCH_PARTS = ["analysis", "lossy", "fill", "repair", "minimal"];

/**
 * Runs the chosen parts at the scale (1 = 100 k and 1 M triangles) and calls
 * `log` with each result line; `memory()` answers the place's memory figure
 * as a text (peak RSS in node, the JS heap in chromium); `cpu()`, where the
 * place has it (node), the process's processor time so far in milliseconds:
 * on a loaded machine the ratio of processor times moves less than that of
 * the wall times.
 */
export async function runMeshEngineBench({ scale, parts, tesselBytes, log, memory, cpu }) {
  const { module, instance } = await WebAssembly.instantiate(tesselBytes, {});
  const tessel = TesselModule.from(module, instance);
  // The engine as the mesh worker owns it: its working arrays kept from call to call.
  const engine = createScriptMeshEngine(WORKER_SCRATCH_BYTES);

  /**
   * A warm-up run (the compiler), then the fastest of `repeats` timed runs
   * (a shared machine's load spikes fall on single runs), with the memory
   * figure after them.
   */
  const measure = (run, repeats = 1) => {
    let result = run();
    let ms = Infinity, cpuMs = Infinity;
    for (let r = 0; r < repeats; r++) {
      const start = performance.now(), cpuStart = cpu?.();
      result = run();
      ms = Math.min(ms, performance.now() - start);
      if (cpu) cpuMs = Math.min(cpuMs, cpu() - cpuStart);
    }
    return { ms, cpuMs, memory: memory(), result };
  };
  /** Three timed runs below half a million triangles, one above. */
  const repeatsFor = (triangles) => (triangles < 500_000 ? 3 : 1);
  const fmt = (m) => `${m.ms.toFixed(0)} ms${cpu ? `, processor ${m.cpuMs.toFixed(0)} ms` : ""} (${m.memory})`;
  const ratio = (ours, reference, goal) =>
    `ratio ${(ours.ms / reference.ms).toFixed(2)}${cpu ? `, processor ratio ${(ours.cpuMs / reference.cpuMs).toFixed(2)}` : ""} (goal <= ${goal})`;

  /** A sphere with about `triangles` triangles. */
  const sphereOf = (triangles) => {
    const segments = Math.max(8, Math.round(Math.sqrt(triangles)));
    const rings = Math.max(3, Math.round(triangles / (2 * segments)) + 1);
    return sphere(rings, segments);
  };

  if (parts.includes("analysis")) {
    for (const size of [100_000, 1_000_000].map((n) => Math.round(n * scale))) {
      const mesh = sphereOf(size);
      for (const search of [false, true]) {
        const request = writeMeshRequest(classifyHeader(search), [toPlainMesh(mesh)]);
        const repeats = repeatsFor(mesh.triangleCount);
        const reference = measure(() => JSON.parse(new TextDecoder().decode(tessel.run(request))), repeats);
        const ours = measure(() => engine.classify(mesh, search), repeats);
        const same = ours.result.watertightClass === reference.result.watertightClass && ours.result.selfIntersectionCount === reference.result.selfIntersectionCount;
        log(
          `weld + analysis, ${mesh.triangleCount} triangles, search ${search ? "on" : "off"}: script ${fmt(ours)}; module ${fmt(reference)}; ${ratio(ours, reference, 3)}${same ? "" : " — REPORTS DIFFER"}`,
        );
      }
    }
  }

  /** The largest distance of a triangle's centroid from the unit sphere (the result's corners lie on it). */
  const sphereError = (triangles, positions) => {
    let worst = 0;
    for (let t = 0; t < triangles.length; t += 3) {
      const c = [0, 1, 2].map((a) => (positions[3 * triangles[t] + a] + positions[3 * triangles[t + 1] + a] + positions[3 * triangles[t + 2] + a]) / 3);
      worst = Math.max(worst, Math.abs(Math.hypot(c[0], c[1], c[2]) - 1));
    }
    return worst;
  };

  if (parts.includes("lossy")) {
    const mesh = sphereOf(Math.round(1_000_000 * scale));
    const target = Math.round(10_000 * scale);
    const plain = toPlainMesh(mesh);
    await MeshoptSimplifier.ready;
    const positions32 = Float32Array.from(plain.positions);
    const reference = measure(() => MeshoptSimplifier.simplify(plain.triangles, positions32, 3, target * 3, 1, ["LockBorder"]));
    const [indices] = reference.result;
    const referenceError = sphereError(indices, plain.positions);
    const ours = measure(() => engine.structure(mesh, "simplifyLossy", { target }));
    const ourPlain = toPlainMesh(ours.result);
    log(
      `simplifyLossy ${mesh.triangleCount} -> ${ours.result.triangleCount} triangles: script ${fmt(ours)}, largest distance ${sphereError(ourPlain.triangles, ourPlain.positions).toExponential(2)}; meshoptimizer -> ${indices.length / 3}: ${fmt(reference)}, largest distance ${referenceError.toExponential(2)}; ${ratio(ours, reference, 8)}`,
    );
  }

  if (parts.includes("fill")) {
    const mesh = sphereOf(Math.round(500_000 * scale));
    // 100 holes: the two triangles of one quad each, spread over the sphere.
    const quads = mesh.triangleCount / 2;
    const dropped = new Set();
    for (let h = 0; h < 100; h++) {
      const quad = Math.floor(((h + 0.5) / 100) * quads);
      dropped.add(2 * quad).add(2 * quad + 1);
    }
    const open = new TriMesh(true);
    open.positions = mesh.positions.slice();
    for (let t = 0; t < mesh.triangleCount; t++) if (!dropped.has(t)) open.addTriangle(mesh.triangles[3 * t], mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]);
    const filled = measure(() => engine.structure(open, "fillHoles", {}));
    const report = analyse(WeldedMesh.fromMesh(filled.result), false);
    log(`fillHoles on ${open.triangleCount} triangles with 100 holes: ${fmt(filled)}; result ${report.watertightClass}, ${report.triangleCount} triangles`);
  }

  if (parts.includes("repair")) {
    // Without a worker structure operations run on the page's main thread: the time "repairAll" would block it.
    const mesh = sphereOf(Math.round(200_000 * scale));
    const open = new TriMesh(true);
    open.positions = mesh.positions.slice();
    for (let t = 2; t < mesh.triangleCount; t++) open.addTriangle(mesh.triangles[3 * t], mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]);
    const repaired = measure(() => engine.structure(open, "repairAll", {}), repeatsFor(open.triangleCount));
    log(`repairAll on ${open.triangleCount} triangles (main-thread blocking time where no worker can be made): ${fmt(repaired)}`);
  }

  if (parts.includes("minimal")) {
    // A CAD-like flat grid of 8-triangle fans (cell centre, corners and edge midpoints).
    const cells = Math.max(2, Math.round(Math.sqrt((100_000 * scale) / 8)));
    const mesh = new TriMesh(true);
    const ids = new Map();
    const vertex = (x, y) => {
      const key = `${x},${y}`;
      if (!ids.has(key)) ids.set(key, mesh.addVertex(new Vec3(x / 2, y / 2, 0)));
      return ids.get(key);
    };
    for (let j = 0; j < cells; j++)
      for (let i = 0; i < cells; i++) {
        const x = 2 * i, y = 2 * j;
        const ring = [[x, y], [x + 1, y], [x + 2, y], [x + 2, y + 1], [x + 2, y + 2], [x + 1, y + 2], [x, y + 2], [x, y + 1]].map(([a, b]) => vertex(a, b));
        const centre = vertex(x + 1, y + 1);
        for (let k = 0; k < 8; k++) mesh.addTriangle(centre, ring[k], ring[(k + 1) % 8]);
      }
    const minimal = measure(() => engine.structure(mesh, "simplifyMinimal", {}), repeatsFor(mesh.triangleCount));
    log(`simplifyMinimal on ${mesh.triangleCount} triangles of flat fans: ${fmt(minimal)}; ${minimal.result.triangleCount} triangles left`);
  }
}
