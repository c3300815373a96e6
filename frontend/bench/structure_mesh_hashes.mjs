// Mesh fingerprints of the structure types: SHA-256 of the positions,
// normals, uvs, vertex materials, triangles and material tables of every part,
// subtrahend, moving part and draft of each bridge kind (default, 30 and 3
// spans, wall and no parapet; movable ones 0.3 open), viaduct (both styles),
// tunnel, cutting and board (a curve, a straight path, two paths) and loft
// kind (default and 24 twisted stations), at 1:87. A speed change that must
// keep every mesh byte-identical prints the same lines before and after.
// Usage: node bench/structure_mesh_hashes.mjs > hashes.txt
import { createHash } from "node:crypto";
import { importEntry } from "./bench_support.mjs";

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { BRIDGE } from "./objects/bridges/bridge";
export { BRIDGE_KINDS } from "./objects/bridges/bridge_declarations";
export { VIADUCT } from "./objects/paths/viaduct";
export { TUNNEL } from "./objects/paths/tunnel";
export { VCUT } from "./objects/paths/vcut";
export { BOARD } from "./objects/paths/board";
export { LOFT } from "./objects/loft/loft";
export { LOFT_KINDS } from "./objects/loft/loft_kinds";
export { encodePaths } from "./objects/paths/paths_codec";
export { createElementContext } from "./document/elements/element_context";
export { Polyline3d } from "./track/geometry/polyline3d";
export { Vec3 } from "./platform/core/vec3";
`,
  "structure-mesh-hashes",
);
const h = createHash("sha256");
const lines = [];
function meshHash(mesh) {
  const m = createHash("sha256");
  const n = mesh.vertexCount;
  const f = new Float64Array(n * 8);
  for (let i = 0; i < n; i++) {
    const p = mesh.position(i); const q = mesh.normal(i); const u = mesh.uv(i);
    f.set([p.x, p.y, p.z, q?.x ?? NaN, q?.y ?? NaN, q?.z ?? NaN, u?.x ?? NaN, u?.y ?? NaN], i * 8);
  }
  m.update(new Uint8Array(f.buffer));
  m.update(new Uint8Array(Uint32Array.from(Array.from({ length: n }, (_, i) => mesh.vertexMaterial(i))).buffer));
  m.update(new Uint8Array(Uint32Array.from(mesh.readTriangles()).buffer));
  m.update(JSON.stringify(mesh.materials.entries) + String(mesh.isSingleMaterial()) + String(mesh.materialIndex));
  return m.digest("hex").slice(0, 16);
}
function record(name, meshes) {
  const text = meshes.map(meshHash).join(",");
  h.update(name + text);
  lines.push(`${name}: ${meshes.length} meshes ${createHash("sha256").update(text).digest("hex").slice(0, 16)}`);
}
function element(type, kind, values, scale = 87) {
  const e = new api.ParametricObject(type);
  e.id = "h"; e.context = api.createElementContext({ scale });
  if (kind) e.setKind(kind);
  for (const [k, [t, v]] of Object.entries(values)) e.parameters.set(k, t, v);
  return e;
}
function all(name, e, type) {
  const view = e.view();
  const scale = e.planScale();
  record(name + " parts", type.buildParts(view, scale));
  if (type.bodySubtrahends) record(name + " subtrahends", type.bodySubtrahends(view, scale));
  if (type.buildMoving) { const s = type.buildMoving(view); record(name + " fixed", s.fixed); s.moving.forEach((p, i) => record(name + " moving" + i, p.meshes)); }
  record(name + " own", [e.ownMesh()]);
  record(name + " mesh", [e.mesh()]);
}
for (const kind of api.BRIDGE_KINDS) {
  for (const spans of [undefined, 30, 3]) {
    const values = {};
    if (spans) values.spanCount = ["i", spans];
    if (["bascule", "swing", "lift"].includes(kind.id)) values.openPercent = ["f", 30];
    const e = element(api.BRIDGE, kind.id, values);
    all(`bridge ${kind.id} ${spans ?? "default"}`, e, api.BRIDGE);
  }
  for (const parapet of ["wall", "none"]) all(`bridge ${kind.id} parapet ${parapet}`, element(api.BRIDGE, kind.id, { parapet: ["s", parapet] }), api.BRIDGE);
}
const radius = 6000, sweep = 20000 / radius;
const curve = api.Polyline3d.of(Array.from({ length: 201 }, (_, i) => new api.Vec3(radius * Math.cos((sweep * i) / 200), radius * Math.sin((sweep * i) / 200), 150)));
const straight = api.Polyline3d.of([new api.Vec3(0, 0, 100), new api.Vec3(600, 0, 100)]);
const straight2 = api.Polyline3d.of([new api.Vec3(0, 300, 100), new api.Vec3(600, 300, 100)]);
for (const [name, type] of [["viaduct", api.VIADUCT], ["tunnel", api.TUNNEL], ["vcut", api.VCUT], ["board", api.BOARD]]) {
  for (const [pname, paths] of [["curve", [curve]], ["straight", [straight]], ["two", [straight, straight2]]]) {
    const kinds = type.kinds.map((k) => k.id);
    for (const kind of kinds) {
      const extra = type === api.VIADUCT ? [{}, { style: ["s", "pillars"] }, { style: ["s", "arches"] }] : [{}];
      for (const ex of extra) {
        const e = element(type, kind, { paths: ["s", api.encodePaths(paths)], ...ex });
        all(`${name} ${kind} ${pname} ${JSON.stringify(ex)}`, e, type);
      }
    }
  }
}
for (const kind of api.LOFT_KINDS) {
  all(`loft ${kind.id}`, element(api.LOFT, kind.id, {}), api.LOFT);
  const e = element(api.LOFT, kind.id, {});
  for (let i = 0; i < 24; i++) {
    e.parameters.insertMap("stations");
    e.parameters.setMapField("stations", i, "x", "f", i * 1000);
    e.parameters.setMapField("stations", i, "halfWidth", "f", 1400 + 200 * Math.sin(i / 3));
    e.parameters.setMapField("stations", i, "z0", "f", 0);
    e.parameters.setMapField("stations", i, "z1", "f", 3000);
    e.parameters.setMapField("stations", i, "twist", "f", i * 4);
  }
  all(`loft ${kind.id} twisted`, e, api.LOFT);
}
console.log(lines.join("\n"));
console.log("TOTAL " + h.digest("hex"));
