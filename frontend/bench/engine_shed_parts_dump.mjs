// Writes the union requests the mesh client sends for engine shed bodies, as
// files the mesh library's own tools read (tessel-run, the native bench):
//   straight-floor-on-z0.request  a 3-stand straight shed whose floor slab
//                                 stands on z = 0 (its underside level with
//                                 the wall feet and the gate sills)
//   ring24.request                the 24-stand roundhouse body as built
//   ring24-floor-on-z0.request    the same with its floor on z = 0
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
export { Mat4 } from "./platform/core/mat4";
export { toPlainMesh } from "./render/mesh/plain_mesh";
export { booleanHeader, writeMeshRequest } from "./mesh/wire/mesh_request";
`,
  "engine-shed-parts-dump",
);

/** The floor slab's thickness: the built floors span z -100..0. */
const FLOOR_THICKNESS = 100;

function bodyParts(kind, values = {}) {
  const made = new api.ParametricObject(api.ENGINE_SHED);
  made.id = "dump";
  made.context = api.createElementContext({ scale: 87 });
  made.setKind(kind);
  for (const [name, [tag, value]] of Object.entries(values)) made.parameters.set(name, tag, value);
  return api.ENGINE_SHED.buildMoving(made.view()).fixed;
}

/** The parts with every floor slab (a part spanning z -100..0) raised to stand on z = 0. */
function floorsOnZ0(parts) {
  let raised = 0;
  const out = parts.map((mesh) => {
    const box = mesh.bounds();
    if (box.lower.z !== -FLOOR_THICKNESS || box.upper.z !== 0) return mesh;
    raised++;
    return mesh.transformed(api.Mat4.translation(0, 0, FLOOR_THICKNESS));
  });
  if (raised === 0) throw new Error("no floor slab found among the parts");
  return out;
}

function write(name, parts) {
  const request = api.writeMeshRequest(api.booleanHeader("union"), parts.map((mesh) => api.toPlainMesh(mesh)));
  writeFileSync(join(folder, name), request);
  const triangles = parts.reduce((sum, mesh) => sum + mesh.triangleCount, 0);
  console.log(`${name}: ${parts.length} parts, ${triangles} triangles, ${request.length} bytes`);
}

mkdirSync(folder, { recursive: true });
write("straight-floor-on-z0.request", floorsOnZ0(bodyParts("straight")));
const ring = bodyParts("ring", { bayCount: ["i", 24] });
write("ring24.request", ring);
write("ring24-floor-on-z0.request", floorsOnZ0(ring));
