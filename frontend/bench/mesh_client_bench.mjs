// Mesh operations client benchmark, in one node process:
// 1. the wire writer and reader on 1 M triangles with normals and texture
//    coordinates, in MB/s against one TypedArray.set pass over the same bytes
//    (goal: at least 0.3 of it);
// 2. a union of two 20 k-triangle spheres through the client on each transport
//    that runs in node (the native transport answered by the library's
//    WebAssembly build in this thread, and the worker protocol over a node
//    worker thread) against the bare module and the native `tessel-run`
//    (goal: client overhead under 25 %; client and bare runs alternate, so
//    that a shared machine's load falls on both alike), and over the worker
//    the time spent outside the worker thread (the hop and the conversions);
// 3. 60 submits per second on one key for 5 s through the job service: jobs
//    run and cancelled, and the latency from the last submit to its result.
// Inflate, deflate and SHA-256 against fflate are in bench/archive_bench.mjs.
// Usage: node bench/mesh_client_bench.mjs [tessel.wasm] [tessel-run]
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";
import { meshWorkerThreads } from "./mesh_worker_thread.mjs";

const wasmPath = process.argv[2] ?? join(root, "..", "build", "wasm", "tessel", "tessel.wasm");
const runnerPath = process.argv[3] ?? join(root, "..", "build", "native", "tessel", "tessel-run");

const api = await importEntry(
  `
export { writeMeshBuffer } from "./mesh/wire/mesh_buffer_writer";
export { readMeshBuffer } from "./mesh/wire/mesh_buffer_reader";
export { booleanHeader, writeMeshRequest } from "./mesh/wire/mesh_request";
export { fromPlainMesh, toPlainMesh } from "./render/mesh/plain_mesh";
export { MeshOpClient } from "./mesh/client/mesh_op_client";
export { MeshOpCounters } from "./mesh/client/mesh_op_counters";
export { NativeMeshTransport } from "./mesh/client/native_transport";
export { MeshWorkerHost } from "./mesh/worker/mesh_worker_host";
export { scriptMeshEngine } from "./mesh/client/script_mesh_engine";
export { MeshJobService } from "./mesh/jobs/mesh_job_service";
export { TesselModule } from "./mesh/wasm/tessel_module";
`,
  "mesh-client-bench",
);

/** Best of `runs` (the first ones warm the compiler up), milliseconds. */
async function best(run, runs = 5) {
  let ms = Infinity;
  let result;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    result = await run();
    ms = Math.min(ms, performance.now() - start);
  }
  return { ms, result };
}

/** The time the worker thread spent on its last answered message. */
let lastWorkerMs = 0;
const workerThreads = await meshWorkerThreads(wasmPath, (ms) => (lastWorkerMs = ms));
const workerTransport = workerThreads.transport;

const mbps = (bytes, ms) => (bytes / 1e6 / (ms / 1000)).toFixed(0);

// ---- 1. wire ----

/** A grid of quads as a plain mesh with per-vertex materials, normals and uvs. */
function gridMesh(triangles) {
  const side = Math.ceil(Math.sqrt(triangles / 2));
  const count = (side + 1) * (side + 1);
  const positions = new Float64Array(count * 3);
  const normals = new Float32Array(count * 3);
  const uvs = new Float32Array(count * 2);
  for (let i = 0; i < count; i++) {
    const [x, y] = [i % (side + 1), Math.floor(i / (side + 1))];
    positions.set([x, y, Math.sin(x * 0.1) * Math.cos(y * 0.1)], i * 3);
    normals.set([0, 0, 1], i * 3);
    uvs.set([x / side, y / side], i * 2);
  }
  const indices = new Uint32Array(side * side * 6);
  for (let y = 0, k = 0; y < side; y++) {
    for (let x = 0; x < side; x++, k += 6) {
      const a = y * (side + 1) + x;
      indices.set([a, a + 1, a + side + 2, a, a + side + 2, a + side + 1], k);
    }
  }
  return { triangles: indices, positions, materials: new Uint32Array(count), normals, uvs, mats: [{ color: "#808080", texture: "grid" }] };
}

const grid = gridMesh(1_000_000);
const encoded = await best(() => api.writeMeshBuffer([grid]));
const bytes = encoded.result;
const copy = await best(() => {
  const target = new Uint8Array(bytes.length);
  target.set(bytes);
  return target;
});
const decoded = await best(() => api.readMeshBuffer(bytes));
console.log(`wire, ${grid.triangles.length / 3} triangles with normals and uvs, ${(bytes.length / 1e6).toFixed(1)} MB:`);
console.log(`  TypedArray.set ${mbps(bytes.length, copy.ms)} MB/s`);
console.log(`  encode ${mbps(bytes.length, encoded.ms)} MB/s (${(copy.ms / encoded.ms).toFixed(2)} of set; goal 0.3)`);
console.log(`  decode ${mbps(bytes.length, decoded.ms)} MB/s (${(copy.ms / decoded.ms).toFixed(2)} of set; goal 0.3)`);

// ---- 2. a union through each transport ----

/** A UV sphere of about 20 k triangles, positions only. */
function sphere(cx, segments = 100, rings = 101) {
  const positions = [];
  for (let r = 1; r < rings; r++) {
    const theta = (Math.PI * r) / rings;
    for (let s = 0; s < segments; s++) {
      const phi = (2 * Math.PI * s) / segments;
      positions.push(cx + Math.sin(theta) * Math.cos(phi), Math.sin(theta) * Math.sin(phi), Math.cos(theta));
    }
  }
  const north = positions.length / 3;
  positions.push(cx, 0, 1);
  const south = north + 1;
  positions.push(cx, 0, -1);
  const triangles = [];
  const at = (r, s) => (r - 1) * segments + (s % segments);
  for (let s = 0; s < segments; s++) {
    triangles.push(north, at(1, s), at(1, s + 1));
    triangles.push(south, at(rings - 1, s + 1), at(rings - 1, s));
    for (let r = 1; r < rings - 1; r++) triangles.push(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1));
  }
  return { triangles: new Uint32Array(triangles), positions: new Float64Array(positions), mats: [] };
}

if (!existsSync(wasmPath)) {
  console.log(`union: ${wasmPath} is missing; build first`);
} else {
  const { module, instance } = await WebAssembly.instantiate(readFileSync(wasmPath), {});
  const tessel = api.TesselModule.from(module, instance);
  const operands = [sphere(0), sphere(1)];
  const meshes = operands.map((plain) => api.fromPlainMesh(plain));
  console.log(`union of two spheres of ${operands[0].triangles.length / 3} triangles each:`);
  const request = api.writeMeshRequest(api.booleanHeader("union"), operands);
  const bare = await best(() => tessel.run(request.slice()));
  console.log(`  bare module (request written beforehand) ${bare.ms.toFixed(1)} ms`);
  if (existsSync(runnerPath)) {
    const folder = mkdtempSync(join(tmpdir(), "mesh-client-bench-"));
    writeFileSync(join(folder, "request.bin"), request);
    const native = await best(() => execFileSync(runnerPath, [join(folder, "request.bin"), join(folder, "reply.bin")]));
    rmSync(folder, { recursive: true, force: true });
    console.log(`  tessel-run (a native process, file in and out) ${native.ms.toFixed(1)} ms`);
  }
  const reply = api.readMeshBuffer(tessel.run(request.slice()))[0];
  const conversion = await best(() => {
    meshes.forEach((mesh) => api.toPlainMesh(mesh));
    return api.fromPlainMesh(reply);
  });
  console.log(`  of the client's work, converting the operands and the result between the page's meshes and plain arrays takes ${conversion.ms.toFixed(1)} ms`);
  const invoke = async (bytes) => {
    const reply = tessel.run(bytes);
    return reply.buffer.slice(reply.byteOffset, reply.byteOffset + reply.byteLength);
  };
  for (const [name, transport] of [
    ["native transport", () => new api.NativeMeshTransport(invoke)],
    ["worker transport (a node worker thread)", workerTransport],
  ]) {
    const client = new api.MeshOpClient({ transport, counters: new api.MeshOpCounters() });
    // Client and bare runs alternate, so that both see the same machine load.
    let [clientMs, bareMs, result] = [Infinity, Infinity, undefined];
    // Over the worker: the least time outside the worker thread (the hop both ways and the page's conversions).
    let outsideMs = Infinity;
    for (let i = 0; i < 7; i++) {
      let start = performance.now();
      result = await client.union(meshes);
      const ms = performance.now() - start;
      clientMs = Math.min(clientMs, ms);
      outsideMs = Math.min(outsideMs, ms - lastWorkerMs);
      start = performance.now();
      tessel.run(request.slice());
      bareMs = Math.min(bareMs, performance.now() - start);
    }
    client.terminate();
    console.log(
      `  client over the ${name} ${clientMs.toFixed(1)} ms, bare module in between ${bareMs.toFixed(1)} ms: overhead ${((clientMs / bareMs - 1) * 100).toFixed(1)} % (goal under 25 %), ${result.triangleCount} triangles out`,
    );
    if (name.startsWith("worker")) {
      console.log(`    outside the worker thread (the hop both ways, the page's conversions) at least ${outsideMs.toFixed(1)} ms, ${((outsideMs / bareMs) * 100).toFixed(1)} % of the bare run; the rest is the module's run in the other thread`);
    }
  }

  // ---- 3. one key, 60 submits per second ----
  const counters = new api.MeshOpCounters();
  const service = new api.MeshJobService({ poolSize: 2, counters, makeClient: () => new api.MeshOpClient({ transport: workerTransport, counters }), logAfterIdleMs: 1e9 });
  let cancelled = 0;
  let delivered = 0;
  let lastSubmit = 0;
  let last;
  const submits = 300;
  await new Promise((done) => {
    let sent = 0;
    const timer = setInterval(() => {
      lastSubmit = performance.now();
      const index = sent;
      service.submit("drag", ":csg", "union", meshes, { onCancel: () => cancelled++ }).then((mesh) => {
        if (mesh !== null) delivered++;
        if (index === submits - 1) {
          last = performance.now() - lastSubmit;
          done();
        }
      });
      if (++sent === submits) clearInterval(timer);
    }, 1000 / 60);
  });
  service.terminate();
  const ops = [...counters.transports.values()].reduce((sum, c) => sum + c.ops, 0);
  console.log(`one key, ${submits} submits at 60/s: ${ops} jobs ran, ${cancelled} cancelled, ${delivered} delivered; last submit to result ${last.toFixed(1)} ms`);
}
workerThreads.dispose();
printPeakMemory();
