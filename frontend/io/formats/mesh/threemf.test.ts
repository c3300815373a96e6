// @vitest-environment happy-dom
// 3MF: the model XML byte for byte, filament numbers of painted triangles,
// packages read back by our reader and by three's 3MFLoader with equal
// triangles and bounds, and hostile packages refused with their message.
import { ThreeMFLoader } from "three/examples/jsm/loaders/3MFLoader.js";
import { describe, expect, it } from "vitest";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Mat4 } from "../../../platform/core/mat4";
import { Vec3 } from "../../../platform/core/vec3";
import { ZipArchive } from "../../../platform/archive/zip_archive";
import { Material } from "../../../render/materials/material";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import { readThreeMf, type ThreeMfGroup } from "./threemf_read";
import type { DocumentNode } from "../../../document/syntax/document_node";
import { writeMeshAttributes } from "../../../render/mesh/mesh_text";
import { DEFAULT_3MF_OPTIONS, paintColor, writeThreeMf, writeThreeMfModel, type ThreeMfWriteOptions } from "./threemf_write";
import { coloredTetrahedron, geometryOf, type LoadedGeometry } from "./testing/fixtures";
import { sceneSummary } from "./testing/three_oracle";

const GOLDEN = join(import.meta.dirname, "testdata", "tetrahedron_paint.model");

function allMeshes(groups: readonly ThreeMfGroup[]): TriMesh[] {
  return groups.flatMap((group) => [...group.meshes.map((m) => m.transformed(group.pose)), ...allMeshes(group.children)]);
}

function summary(meshes: readonly TriMesh[]): LoadedGeometry {
  const parts = meshes.map(geometryOf);
  return {
    triangles: parts.reduce((sum, p) => sum + p.triangles, 0),
    min: [0, 1, 2].map((k) => Math.min(...parts.map((p) => p.min[k]!))) as [number, number, number],
    max: [0, 1, 2].map((k) => Math.max(...parts.map((p) => p.max[k]!))) as [number, number, number],
  };
}

/** A tetrahedron whose four faces carry three colours (red twice). */
function threeColorTetrahedron(): TriMesh {
  const mesh = new TriMesh(false);
  const colors = [
    { r: 1, g: 0, b: 0, a: 1 },
    { r: 0, g: 1, b: 0, a: 1 },
    { r: 0, g: 0, b: 1, a: 1 },
    { r: 1, g: 0, b: 0, a: 1 },
  ].map((c) => mesh.materials.add(new Material(c)));
  const p = [new Vec3(0, 0, 0), new Vec3(10, 0, 0), new Vec3(0, 10, 0), new Vec3(0, 0, 10)];
  const faces = [[0, 2, 1], [0, 1, 3], [1, 2, 3], [2, 0, 3]] as const;
  faces.forEach((face, f) => {
    const i = mesh.addVertex(p[face[0]]!, colors[f]);
    mesh.addVertex(p[face[1]]!, colors[f]);
    mesh.addVertex(p[face[2]]!, colors[f]);
    mesh.addTriangle(i, i + 1, i + 2);
  });
  return mesh;
}

const paintOptions: ThreeMfWriteOptions = { ...DEFAULT_3MF_OPTIONS, title: "Tetra", colorMode: "paint" };

async function zip(entries: Record<string, string | Uint8Array>): Promise<Uint8Array> {
  const archive = ZipArchive.create();
  for (const [name, data] of Object.entries(entries)) await archive.add(name, typeof data === "string" ? new TextEncoder().encode(data) : data);
  const written = archive.write();
  if (!written.ok) throw new Error(written.error);
  return written.value;
}

const model = (body: string) =>
  `<?xml version="1.0"?><model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>${body}</resources></model>`;
const triangleObject = (id: number, triangles: string) =>
  `<object id="${id}" type="model"><mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="1" y="0" z="0"/><vertex x="0" y="1" z="0"/></vertices><triangles>${triangles}</triangles></mesh></object>`;

describe("3MF writing", () => {
  it("writes the golden model XML, painting three colours as 4, 8 and 0C", () => {
    const xml = writeThreeMfModel([{ name: "tetra", mesh: threeColorTetrahedron() }], paintOptions);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(GOLDEN, xml);
    expect(xml).toBe(readFileSync(GOLDEN, "utf8"));
    const paints = [...xml.matchAll(/paint_color="([^"]*)"/g)].map((m) => m[1]);
    expect(paints).toEqual(["4", "8", "0C", "4"]);
  });

  it.each([
    [1, "4"],
    [2, "8"],
    [3, "0C"],
    [4, "1C"],
    [19, "10C"],
  ])("filament %i paints as %s", (filament, text) => {
    expect(paintColor(filament)).toBe(text);
  });

  it("shares vertices by their written coordinates, drops collapsed triangles and never writes -0", () => {
    const mesh = new TriMesh(true);
    const a = mesh.addVertex({ x: -0.0000001, y: 0, z: 0 });
    const b = mesh.addVertex({ x: 1, y: 0, z: 0 });
    const c = mesh.addVertex({ x: 0, y: 1, z: 0 });
    const a2 = mesh.addVertex({ x: 0, y: 0, z: 0 });
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(a2, b, a);
    const xml = writeThreeMfModel([{ name: "flat", mesh }]);
    expect(xml.match(/<vertex /g)).toHaveLength(3);
    expect(xml.match(/<triangle /g)).toHaveLength(1);
    expect(xml).not.toContain("-0");
  });

  it("packages parts mode with its settings and content types", async () => {
    const bytes = await writeThreeMf([{ name: "tetra", mesh: coloredTetrahedron() }], { ...DEFAULT_3MF_OPTIONS, colorMode: "parts" });
    const archive = ZipArchive.open(bytes);
    if (!archive.ok) throw new Error(archive.error);
    expect(archive.value.names().sort()).toEqual(["3D/3dmodel.model", "Metadata/model_settings.config", "[Content_Types].xml", "_rels/.rels"]);
    const settings = await archive.value.read("Metadata/model_settings.config");
    // Three red faces against one blue: red is filament 2 by first use (the floor comes first) and the most used.
    expect(settings.ok && new TextDecoder().decode(settings.value)).toContain('<metadata key="extruder" value="2"/>');
  });
});

describe("3MF reading", () => {
  it.each<[string, ThreeMfWriteOptions]>([
    ["materials", DEFAULT_3MF_OPTIONS],
    ["paint", paintOptions],
    ["colour groups off", { ...DEFAULT_3MF_OPTIONS, colorGroups: false }],
  ])("reads back what it wrote (%s), as three's 3MFLoader does", async (_, options) => {
    const source = threeColorTetrahedron().transformed(Mat4.translation(5, -3, 2));
    const bytes = await writeThreeMf([{ name: "tetra", mesh: source }], options);
    const read = await readThreeMf(bytes, { fileName: "tetra.3mf" });
    const ours = summary(allMeshes(read.roots));
    expect(ours).toEqual(geometryOf(source));
    const colors = new Set(allMeshes(read.roots)[0]!.materials.entries.map((m) => `${m.color.r},${m.color.g},${m.color.b}`));
    expect(colors).toEqual(new Set(["1,0,0", "0,1,0", "0,0,1"]));
    const three = sceneSummary(new ThreeMFLoader().parse(bytes.slice().buffer));
    expect(three).toEqual(ours);
  });

  it("takes per-corner colours, components with transforms, and the placement transform", async () => {
    const body =
      `<m:colorgroup xmlns:m="x" id="1"><m:color color="#FF0000"/><m:color color="#00FF00FF"/></m:colorgroup>` +
      triangleObject(2, `<triangle v1="0" v2="1" v3="2" pid="1" p1="0" p2="1" p3="1"/>`) +
      `<object id="3" type="model"><components><component objectid="2" transform="2 0 0 0 2 0 0 0 2 10 0 0"/></components></object>`;
    const bytes = await zip({ "3D/3dmodel.model": model(body) });
    const read = await readThreeMf(bytes, { transform: Mat4.translation(0, 0, 1) });
    expect(read.roots.map((g) => g.name)).toEqual(["Object 3"]);
    const mesh = read.roots[0]!.meshes[0]!;
    expect(mesh.typedVertices()?.materials).toBeInstanceOf(Uint32Array);
    expect(mesh.readTriangles()).toBeInstanceOf(Uint32Array);
    expect(geometryOf(mesh)).toEqual({ triangles: 1, min: [10, 0, 1], max: [12, 2, 1] });
    expect(mesh.materials.length).toBe(2);
  });

  it("holds the positions in 32 bits near the origin and in 64 far from it, where rounding would move them", async () => {
    const body = `<object id="1" type="model"><mesh><vertices><vertex x="0.1" y="0" z="0"/><vertex x="1.3" y="0" z="0"/><vertex x="0.1" y="1.7" z="0"/></vertices><triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh></object>`;
    const bytes = await zip({ "3D/3dmodel.model": model(body) });
    const near = (await readThreeMf(bytes)).roots[0]!.meshes[0]!;
    expect(near.typedVertices()!.positions).toBeInstanceOf(Float32Array);
    const node: DocumentNode = { _type: "Mesh" };
    writeMeshAttributes(near, node);
    expect(node["positions"]).toBe("0.1,0,0,1.3,0,0,0.1,1.7,0");
    const far = (await readThreeMf(bytes, { transform: Mat4.translation(250_000, 0, 0) })).roots[0]!.meshes[0]!;
    expect(far.typedVertices()!.positions).toBeInstanceOf(Float64Array);
    expect(far.position(0).x).toBe(250_000.1);
  });

  it("skips fully transparent triangles and registers textures by their digest", async () => {
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
    const body =
      `<basematerials id="1"><base name="clear" displaycolor="#00000000"/><base name="red" displaycolor="#FF0000"/></basematerials>` +
      `<texture2d id="2" path="/3D/Textures/Wood.png" contenttype="image/png"/>` +
      `<texture2dgroup id="3" texid="2"><tex2coord u="0" v="0"/><tex2coord u="1" v="0.25"/></texture2dgroup>` +
      triangleObject(4, `<triangle v1="0" v2="1" v3="2" pid="1" p1="0"/><triangle v1="0" v2="1" v3="2" pid="3" p1="0" p2="1" p3="1"/>`);
    const bytes = await zip({ "3D/3dmodel.model": model(body), "3d/textures/wood.PNG": png });
    const registered: string[] = [];
    const read = await readThreeMf(bytes, { fileName: "crate.3mf", registerTexture: (id) => (registered.push(id), id) });
    expect(registered).toHaveLength(1);
    expect(registered[0]).toMatch(/^crate-[0-9a-f]{16}$/);
    const mesh = read.roots[0]!.meshes[0]!;
    expect(mesh.triangleCount).toBe(1);
    expect(mesh.textures()).toEqual(registered);
    expect(mesh.vertices!.map((v) => v.uv?.y)).toEqual([1, 0.75, 0.75].slice(0, mesh.vertexCount));
  });

  it.each<[string, () => Promise<Uint8Array>, RegExp]>([
    ["not a zip", async () => new Uint8Array([1, 2, 3, 4]), /^3MF: /],
    ["no model part", () => zip({ "readme.txt": "x" }), /3MF: no \.model file found/],
    ["broken XML", () => zip({ "3D/3dmodel.model": "<model><resources><object id=\"1" }), /3MF: XML parse failed/],
    ["index past the vertices", () => zip({ "3D/3dmodel.model": model(triangleObject(1, `<triangle v1="0" v2="1" v3="3"/>`)) }), /triangle index past its 3 vertices/],
    [
      "a component cycle",
      () =>
        zip({
          "3D/3dmodel.model": model(
            `<object id="1" type="model"><components><component objectid="2"/></components></object><object id="2" type="model"><components><component objectid="1"/></components></object>`,
          ),
        }),
      /holds no triangles/,
    ],
    ["a zip bomb", () => zip({ "3D/3dmodel.model": " ".repeat(4_000_000) }), /larger than the limit/],
  ])("refuses %s", async (_, make, message) => {
    const bytes = await make();
    const before = process.memoryUsage().heapUsed;
    const started = performance.now();
    await expect(readThreeMf(bytes, { maxEntryBytes: 1_000_000 })).rejects.toThrow(message);
    expect(performance.now() - started).toBeLessThan(5000);
    expect(process.memoryUsage().heapUsed - before).toBeLessThan(64 * 1024 * 1024);
  });
});
