// OBJ and MTL: parts, corner indices (negative ones, missing ones), faces of
// more than three corners, materials and textures, and three's OBJLoader as
// an outside reader of the same text.
import { OBJLoader } from "three/examples/jsm/loaders/OBJLoader.js";
import { describe, expect, it } from "vitest";
import { readMtl, readObj } from "./obj";
import { sceneSummary } from "./testing/three_oracle";
import type { LoadedGeometry } from "./testing/fixtures";
import type { TriMesh } from "../../../render/mesh/tri_mesh";

const CUBE_OBJ = `# a unit cube in two groups, a pentagon and a material part
mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -2
o cube
g bottom
usemtl painted
f 1/1/1 4/4/1 3/3/1 2/2/1
g sides
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
usemtl plain
f 5 6 7 8
o roof
v 0 0 2
v 2 0 2
v 2 2 2
v 1 1 2
v 0 2 2
f -5 -4 -3 -2 -1
`;

const CUBE_MTL = `newmtl painted
Ka 0.1 0.1 0.1
Kd 0.5 0.25 1
Ks 0 0 0
map_Kd textures\\brick.png
`;

function summary(meshes: readonly TriMesh[]): LoadedGeometry {
  let triangles = 0;
  const min: [number, number, number] = [Infinity, Infinity, Infinity];
  const max: [number, number, number] = [-Infinity, -Infinity, -Infinity];
  for (const mesh of meshes) {
    triangles += mesh.triangleCount;
    const box = mesh.bounds();
    const lower = [box.lower.x, box.lower.y, box.lower.z];
    const upper = [box.upper.x, box.upper.y, box.upper.z];
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k]!, lower[k]!);
      max[k] = Math.max(max[k]!, upper[k]!);
    }
  }
  return { triangles, min, max };
}

describe("OBJ reading", () => {
  const materials = readMtl(CUBE_MTL);
  const result = readObj(CUBE_OBJ, materials, (file) => (file === "brick.png" ? "brick-0123456789abcdef" : undefined));

  it("makes one mesh per object, group and material part with faces", () => {
    expect(result.parts.map((p) => [p.name, p.mesh.triangleCount])).toEqual([
      ["cube/bottom/painted", 2],
      ["cube/sides/painted", 8],
      ["cube/sides/plain", 2],
      ["roof/plain", 3],
    ]);
    expect(result.materialLibraries).toEqual(["cube.mtl"]);
    expect(result.warnings).toEqual([]);
  });

  it("applies the MTL colour and its texture with v flipped", () => {
    const bottom = result.parts[0]!.mesh;
    const material = bottom.materials.get(0)!;
    expect(material.texture).toBe("brick-0123456789abcdef");
    expect(bottom.vertices!.map((v) => [v.uv?.x, v.uv?.y])).toEqual([
      [0, 1],
      [0, 0],
      [1, 0],
      [1, 1],
    ]);
    expect(bottom.vertices![0]!.normal).toMatchObject({ x: 0, y: 0, z: -1 });
    const sides = result.parts[1]!.mesh.materials.get(0)!;
    expect(sides.texture).toBeUndefined();
    expect(sides.color).toEqual({ r: 0.5, g: 0.25, b: 1, a: 1 });
  });

  it("refers with -5 .. -1 to the last five vertices and clips the concave pentagon", () => {
    const roof = result.parts[3]!.mesh;
    expect(roof.vertexCount).toBe(5);
    expect(roof.bounds().lower.z).toBe(2);
    const area = (t: number) => roof.triangleGeometry(roof.triangles[t * 3]!, roof.triangles[t * 3 + 1]!, roof.triangles[t * 3 + 2]!).area();
    expect(area(0) + area(1) + area(2)).toBeCloseTo(3, 9);
  });

  it("refers with -3, -2, -1 to the last three vertices", () => {
    const read = readObj("v 0 0 0\nv 5 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n");
    expect(read.parts[0]!.mesh.vertices!.map((v) => [v.position.x, v.position.y, v.position.z])).toEqual([
      [5, 0, 0],
      [1, 0, 0],
      [0, 1, 0],
    ]);
  });

  it.each<[string, string]>([
    ["index 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\nf 1 2 3\n"],
    ["an index past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\nf 1 2 3\n"],
    ["a negative index past the start", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 -2 -1\nf 1 2 3\n"],
    ["a word for an index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf a 2 3\nf 1 2 3\n"],
    ["a vertex defined after the face", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\nf 1 2 3\n"],
  ])("skips a face with %s and warns once", (_name, text) => {
    const read = readObj(text);
    expect(read.warnings).toEqual(["face references a vertex the file never defined"]);
    expect(read.parts).toHaveLength(1);
    expect(read.parts[0]!.mesh.triangleCount).toBe(1);
  });

  it("keeps the read vertices and triangles in typed form", () => {
    const mesh = readObj(CUBE_OBJ).parts[1]!.mesh;
    expect(mesh.typedVertices()?.positions).toBeInstanceOf(Float64Array);
    expect(mesh.readTriangles()).toBeInstanceOf(Uint32Array);
  });

  it.each<[string, string, number, boolean]>([
    ["CR line ends", "v 0 0 0\rv 1 0 0\rv 0 1 0\rvn 0 0 1\rf 1//1 2//1 3//1\r", 1, true],
    ["CR LF line ends, tabs and a comment", "v\t0 0 0\r\nv 1 0 0 # x\r\n# f 1 1 1\r\nv 0 1 0\r\nf 1 2 3\r\n", 1, false],
    ["normals on some corners only", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n", 1, false],
    ["corners differing only by an unused uv", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nf 1/1 2/1 3/1\nf 1/2 3/2 2/2\n", 2, false],
  ])("reads %s", (_, text, triangles, withNormals) => {
    const read = readObj(text);
    expect(read.warnings).toEqual([]);
    const mesh = read.parts[0]!.mesh;
    expect([mesh.triangleCount, mesh.vertexCount, mesh.hasNormals()]).toEqual([triangles, 3, withNormals]);
  });

  it("reads empty and comment-only files as no parts", () => {
    expect(readObj("").parts).toEqual([]);
    expect(readObj("# nothing\n\n   \n").parts).toEqual([]);
  });

  it("agrees with three's OBJLoader on triangle count and bounds", () => {
    const loaded = sceneSummary(new OBJLoader().parse(CUBE_OBJ));
    expect(loaded).toEqual(summary(result.parts.map((p) => p.mesh)));
  });
});
