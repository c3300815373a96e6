// Writes the union requests the mesh client sends for engine shed bodies, as
// files the mesh library's own tools read (tessel-run, the native bench):
//   straight.request  a 3-stand straight shed body (its floor slab stands on
//                     z = 0, its underside level with the wall feet and the
//                     gate sills)
//   ring24.request    the 24-stand roundhouse body
// Usage: node bench/engine_shed_parts_dump.mjs <folder>
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { importEntry } from "./bench_support.mjs";

const folder = process.argv[2];
if (folder === undefined) throw new Error("usage: node bench/engine_shed_parts_dump.mjs <folder>");

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { ENGINE_SHED } from "./objects/types/engine_shed";
export { createElementContext } from "./document/elements/element_context";
export { toPlainMesh } from "./render/mesh/plain_mesh";
export { booleanHeader, writeMeshRequest } from "./mesh/wire/mesh_request";
`,
  "engine-shed-parts-dump",
);

function bodyParts(kind, values = {}) {
  const made = new api.ParametricObject(api.ENGINE_SHED);
  made.id = "dump";
  made.context = api.createElementContext({ scale: 87 });
  made.setKind(kind);
  for (const [name, [tag, value]] of Object.entries(values)) made.parameters.set(name, tag, value);
  return api.ENGINE_SHED.buildMoving(made.view()).fixed;
}

function write(name, parts) {
  const request = api.writeMeshRequest(api.booleanHeader("union"), parts.map((mesh) => api.toPlainMesh(mesh)));
  writeFileSync(join(folder, name), request);
  const triangles = parts.reduce((sum, mesh) => sum + mesh.triangleCount, 0);
  console.log(`${name}: ${parts.length} parts, ${triangles} triangles, ${request.length} bytes`);
}

mkdirSync(folder, { recursive: true });
write("straight.request", bodyParts("straight"));
write("ring24.request", bodyParts("ring", { bayCount: ["i", 24] }));
