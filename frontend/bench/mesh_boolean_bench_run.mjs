// The script booleans' measurements (bench/mesh_boolean_bench.mjs bundles
// this file): sphere minus a moved sphere against the WebAssembly build and
// manifold-3d on the same arrays, a wall minus 40 window boxes with and
// without coplanar handling, the main thread's small union of 2 x 240
// triangles, and the plan outline of a 100 k-triangle sphere.
import { meshBoolean } from "../mesh/engine/boolean/mesh_boolean";
import { planOutline } from "../mesh/engine/outline/plan_outline";
import { analyse } from "../mesh/engine/analysis";
import { WeldedMesh } from "../mesh/engine/welded_mesh";
import { CUBE_POSITIONS, CUBE_TRIANGLES, joined, meshOf, sphere } from "../mesh/testing/engine_meshes";
import { toPlainMesh } from "../render/mesh/plain_mesh";
import { booleanHeader, writeMeshRequest } from "../mesh/wire/mesh_request";
import { readMeshBuffer } from "../mesh/wire/mesh_buffer_reader";
import { TesselModule } from "../mesh/wasm/tessel_module";

/** The fastest of `repeats` timed runs after one untimed run. */
function measure(run, repeats) {
  let result = run();
  let ms = Infinity;
  for (let r = 0; r < repeats; r++) {
    const start = performance.now();
    result = run();
    ms = Math.min(ms, performance.now() - start);
  }
  return { ms, result };
}

const volumeOf = (mesh) => analyse(WeldedMesh.fromMesh(mesh), false).volume;

/** A sphere of about `triangles` triangles of radius r around the point. */
function sphereOf(triangles, [x, y, z]) {
  const segments = Math.max(8, Math.round(Math.sqrt(triangles)));
  const rings = Math.max(3, Math.round(triangles / (2 * segments)) + 1);
  const mesh = sphere(rings, segments);
  mesh.translate(x, y, z);
  return mesh;
}

export async function runMeshBooleanBench({ sizes, parts, tesselBytes, manifold, log, memory }) {
  const { module, instance } = await WebAssembly.instantiate(tesselBytes, {});
  const tessel = TesselModule.from(module, instance);
  const moduleRun = (op, meshes, ph = "auto") => readMeshBuffer(tessel.run(writeMeshRequest(booleanHeader(op, ph), meshes.map(toPlainMesh))))[0];
  const manifoldRun = (meshes) => {
    const solids = meshes.map((m) => {
      const plain = toPlainMesh(m);
      const input = new manifold.Mesh({ numProp: 3, vertProperties: Float32Array.from(plain.positions), triVerts: Uint32Array.from(plain.triangles) });
      input.merge();
      return new manifold.Manifold(input);
    });
    const difference = solids[0].subtract(solids[1]);
    const volume = difference.volume();
    for (const s of [...solids, difference]) s.delete();
    return volume;
  };

  if (parts.includes("spheres")) {
    for (const size of sizes) {
      const a = sphereOf(size, [0, 0, 0]), b = sphereOf(size, [0.5, 0.1, 0.05]);
      const repeats = size <= 5000 ? 3 : 1;
      const ours = measure(() => meshBoolean("subtract", [a, b]), repeats);
      const wasm = measure(() => moduleRun("subtract", [a, b]), repeats);
      const theirs = measure(() => manifoldRun([a, b]), repeats);
      log(
        `sphere minus sphere, 2 x ${a.triangleCount}: script ${ours.ms.toFixed(1)} ms (volume ${volumeOf(ours.result).toFixed(9)}), WebAssembly ${wasm.ms.toFixed(1)} ms, manifold-3d ${theirs.ms.toFixed(1)} ms (volume ${theirs.result.toFixed(9)}); script / WebAssembly ${(ours.ms / wasm.ms).toFixed(2)} (goal <= 4) (${memory()})`,
      );
    }
  }

  if (parts.includes("wall")) {
    // A wall 80 x 1 x 10 minus 40 window boxes through it that share its front and back planes.
    const boxOf = (lo, hi) => meshOf(CUBE_POSITIONS.map((p) => p.map((v, axis) => lo[axis] + v * (hi[axis] - lo[axis]))), CUBE_TRIANGLES);
    const body = boxOf([0, 0, 0], [80, 1, 10]);
    const windows = joined(...Array.from({ length: 40 }, (_, k) => boxOf([2 * k + 0.5, 0, 3], [2 * k + 1.5, 1, 7])));
    for (const ph of ["auto", "implicit"]) {
      const ours = measure(() => meshBoolean("subtract", [body, windows], { planeHandling: ph }), 3);
      const wasm = measure(() => moduleRun("subtract", [body, windows], ph), 3);
      log(`wall minus 40 windows sharing its faces, plane handling "${ph}": script ${ours.ms.toFixed(1)} ms (volume ${volumeOf(ours.result).toFixed(6)}), WebAssembly ${wasm.ms.toFixed(1)} ms; ratio ${(ours.ms / wasm.ms).toFixed(2)} (${memory()})`);
    }
  }

  if (parts.includes("small")) {
    const a = sphere(11, 12), b = sphere(11, 12);
    b.translate(0.5, 0.1, 0.05);
    const ours = measure(() => meshBoolean("union", [a, b]), 20);
    log(`small union on one thread, 2 x ${a.triangleCount}: script ${ours.ms.toFixed(2)} ms (goal < 4 ms) (${memory()})`);
  }

  if (parts.includes("outline")) {
    const mesh = sphereOf(100_000, [0, 0, 0]);
    const ours = measure(() => planOutline(mesh), 3);
    log(`plan outline of ${mesh.triangleCount} triangles: ${ours.ms.toFixed(1)} ms, ${ours.result.length} polylines (goal < 50 ms) (${memory()})`);
  }
}
