// Shared steps of the parametric-type benchmarks: an element of a type and
// kind at 1:87, timed handle drags (one step per frame, each writing the
// parameter through the handle editor and rebuilding parts and draft) as
// shares of a 60 Hz frame, the mesh client on the WebAssembly build, and
// manifold-3d's union of the same part meshes. `api` is the benchmark's
// bundle; it exports ParametricObject, HandleEditor, createElementContext,
// Mat4, MeshOpClient, MeshOpCounters, NativeMeshTransport, TesselModule and
// toPlainMesh.
import { readFileSync } from "node:fs";
import Manifold3d from "manifold-3d";

const FRAME_MS = 1000 / 60;

export function parametricElement(api, type, kind, values = {}) {
  const made = new api.ParametricObject(type);
  made.id = "bench";
  made.context = api.createElementContext({ scale: 87 });
  made.setKind(kind);
  for (const [name, [tag, value]] of Object.entries(values)) made.parameters.set(name, tag, value);
  return made;
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const share = (ms) => `${ms.toFixed(2)} ms (${(ms / FRAME_MS).toFixed(2)} frame)`;

/**
 * Drags the element's handle through `steps` points (`point(i)`) and prints
 * p50 and p95 against one frame: of the whole step (the handle's write, the
 * parts and the draft the view draws) and of the type's `buildParts` alone
 * (`buildMoving` for a type with moving parts) at each step's parameters
 * (timed apart, after the step).
 */
export function printHandleDrag(api, name, made, type, handleIndex, point, steps) {
  const view = made.view();
  const editor = new api.HandleEditor(api.Mat4.identity(), type.handles(view), view);
  const handle = editor.handles[handleIndex];
  const times = [];
  const builds = [];
  for (let i = 0; i < steps; i++) {
    let started = performance.now();
    editor.drag(handle, point(i));
    made.ownMesh();
    times.push(performance.now() - started);
    started = performance.now();
    if (type.buildMoving !== undefined) type.buildMoving(made.view());
    else type.buildParts(made.view());
    builds.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  builds.sort((a, b) => a - b);
  console.log(
    `${name}: step p50 ${share(percentile(times, 0.5))}, p95 ${share(percentile(times, 0.95))}; buildParts p50 ${share(percentile(builds, 0.5))}, p95 ${share(percentile(builds, 0.95))}; ${made.ownMesh().triangleCount} triangles (goal: under one frame)`,
  );
}

/** The mesh operations client on the WebAssembly module at the path, run in this thread. */
export async function wasmMeshClient(api, wasmPath) {
  const { module, instance } = await WebAssembly.instantiate(readFileSync(wasmPath), {});
  const tessel = api.TesselModule.from(module, instance);
  const invoke = async (request) => {
    const reply = tessel.run(request);
    return reply.buffer.slice(reply.byteOffset, reply.byteOffset + reply.byteLength);
  };
  return new api.MeshOpClient({ transport: () => new api.NativeMeshTransport(invoke), counters: new api.MeshOpCounters() });
}

/** Unites the parts through the mesh client and through manifold-3d and prints both times side by side. */
export async function printUnionComparison(api, client, name, parts) {
  let started = performance.now();
  const ours = await client.boolean("union", parts);
  const oursMs = performance.now() - started;
  const manifold = await Manifold3d();
  manifold.setup();
  let refused = 0;
  started = performance.now();
  const solids = parts
    .map((mesh) => {
      const plain = api.toPlainMesh(mesh);
      const input = new manifold.Mesh({ numProp: 3, vertProperties: Float32Array.from(plain.positions), triVerts: Uint32Array.from(plain.triangles) });
      input.merge();
      try {
        return new manifold.Manifold(input);
      } catch {
        refused++;
        return undefined;
      }
    })
    .filter(Boolean);
  const theirs = manifold.Manifold.union(solids);
  const theirsMs = performance.now() - started;
  console.log(
    `${name} union of ${parts.length} parts: mesh client (WebAssembly) ${oursMs.toFixed(0)} ms, ${ours?.triangleCount ?? 0} triangles; manifold-3d ${theirsMs.toFixed(0)} ms, ${theirs.numTri()} triangles (${refused} parts it refuses as input left out), volume ${theirs.volume().toExponential(4)}`,
  );
}
