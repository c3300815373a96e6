// glTF: written documents pass gltf-validator and read back in three's
// GLTFLoader and in our reader with equal triangles and bounds; node scales
// go to the meshes; broken documents fail with their message.
import validator from "gltf-validator";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";
import type { Group } from "three";
import { describe, expect, it } from "vitest";
import { Mat4 } from "../../../platform/core/mat4";
import { encodeBase64 } from "../../../platform/core/base64";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { readGlb, readGltf, type GltfGroup } from "./gltf_read";
import { Vec3 } from "../../../platform/core/vec3";
import { AMBIENT, DIRECTIONAL, makeSpotLight, POINT, type Light } from "../../../render/scene/lights";
import { glbBytes, gltfText, writeGltf } from "./gltf_write";
import { coloredTetrahedron, geometryOf, type LoadedGeometry } from "./testing/fixtures";
import { sceneSummary } from "./testing/three_oracle";

function worldMeshes(groups: readonly GltfGroup[], parent = Mat4.identity()): TriMesh[] {
  return groups.flatMap((group) => {
    const world = parent.multiply(group.pose);
    return [...group.meshes.map((mesh) => mesh.transformed(world)), ...worldMeshes(group.children, world)];
  });
}

function merged(meshes: readonly TriMesh[]): LoadedGeometry {
  const parts = meshes.map(geometryOf);
  return {
    triangles: parts.reduce((sum, p) => sum + p.triangles, 0),
    min: [0, 1, 2].map((k) => Math.min(...parts.map((p) => p.min[k]!))) as [number, number, number],
    max: [0, 1, 2].map((k) => Math.max(...parts.map((p) => p.max[k]!))) as [number, number, number],
  };
}

const rounded = (g: LoadedGeometry) => ({ triangles: g.triangles, min: g.min.map((v) => Number(v.toFixed(4))), max: g.max.map((v) => Number(v.toFixed(4))) });

function loadWithThree(text: string | ArrayBuffer): Promise<Group> {
  // three's file loader reports progress with the browser's ProgressEvent, which Node lacks.
  const global = globalThis as { ProgressEvent?: unknown };
  global.ProgressEvent ??= class extends Event {};
  return new Promise((resolve, reject) => new GLTFLoader().parse(text, "", (gltf) => resolve(gltf.scene), reject));
}

describe("glTF writing", () => {
  const tree = [
    { name: "pair", matrix: Mat4.translation(100, 0, 0), children: [{ name: "tetra", mesh: coloredTetrahedron() }, { name: "moved", matrix: Mat4.translation(0, 50, 0), mesh: coloredTetrahedron() }] },
    { name: "empty" },
  ];
  const text = gltfText(writeGltf(tree, { yUp: true }));

  it("writes a document that gltf-validator reports without errors", async () => {
    const report = await validator.validateString(text);
    expect(report.issues.numErrors, JSON.stringify(report.issues.messages)).toBe(0);
  });

  it("writes the asset, leaves empty nodes out and puts the roots under Y-up", () => {
    const json = JSON.parse(text);
    expect(json.asset).toEqual({ version: "2.0", generator: "vector-editor-gltf-exporter" });
    expect(json.nodes.map((n: { name: string }) => n.name)).toEqual(["tetra", "moved", "pair", "Y-up"]);
    expect(json.materials).toHaveLength(2);
    expect(json.buffers[0].uri).toMatch(/^data:application\/octet-stream;base64,/);
    expect(json.bufferViews.every((v: { byteOffset: number }) => v.byteOffset % 4 === 0)).toBe(true);
  });

  it("reads back in three's GLTFLoader and in our reader with equal triangles and bounds", async () => {
    const ours = rounded(merged(worldMeshes(readGltf(JSON.parse(text)).roots)));
    expect(ours).toEqual({ triangles: 8, min: [100, 0, -60], max: [110, 10, 0] });
    expect(rounded(sceneSummary(await loadWithThree(text)))).toEqual(ours);
  });

  it("keeps the colours through a round trip", () => {
    const read = readGltf(JSON.parse(gltfText(writeGltf([{ name: "t", mesh: coloredTetrahedron() }]))));
    const colors = read.roots[0]!.meshes.map((m) => m.materials.get(0)!.color).map((c) => [c.r, c.g, c.b].map((v) => Number(v.toFixed(6))));
    expect(colors).toEqual([
      [0, 0, 1],
      [1, 0, 0],
    ]);
  });
});

describe("glTF export with camera and lights", () => {
  const white = { r: 1, g: 1, b: 1, a: 1 };
  const lights: Light[] = [
    { type: AMBIENT, intensity: 0.5, color: white },
    { type: DIRECTIONAL, intensity: 2, color: white, direction: new Vec3(0, 0, -1) },
    { type: POINT, intensity: 1, color: { r: 1, g: 0.5, b: 0, a: 1 }, position: new Vec3(0, 0, 500), range: 1000 },
    makeSpotLight(new Vec3(0, 0, 300), new Vec3(1, 0, -1), 2000, 0.5),
  ];
  const camera = { position: new Vec3(0, -1000, 500), direction: new Vec3(0, -2, 1), up: new Vec3(0, 0, 1) };
  const tree = [{ name: "tetra", matrix: Mat4.translation(5, 0, 0), mesh: coloredTetrahedron() }];
  const output = writeGltf(tree, { yUp: true, camera, lights, sunInLux: true });
  const glb = glbBytes(output);

  it("writes a GLB that gltf-validator reports without errors and three's GLTFLoader reads with the same triangles and bounds", async () => {
    const report = await validator.validateBytes(glb);
    expect(report.issues.numErrors, JSON.stringify(report.issues.messages)).toBe(0);
    const parts = readGlb(glb);
    const ours = rounded(merged(worldMeshes(readGltf(parts.json, { binaryChunk: parts.binary }).roots)));
    expect(ours.triangles).toBe(4);
    const buffer = glb.buffer.slice(glb.byteOffset, glb.byteOffset + glb.byteLength) as ArrayBuffer;
    expect(rounded(sceneSummary(await loadWithThree(buffer)))).toEqual(ours);
  });

  it("lays out the container: header, JSON chunk padded with blanks, BIN chunk, one buffer of the binary length", () => {
    const view = new DataView(glb.buffer, glb.byteOffset, glb.byteLength);
    expect([view.getUint32(0, true), view.getUint32(4, true), view.getUint32(8, true)]).toEqual([0x46546c67, 2, glb.length]);
    const jsonLength = view.getUint32(12, true);
    expect([jsonLength % 4, view.getUint32(16, true)]).toEqual([0, 0x4e4f534a]);
    const text = new TextDecoder().decode(glb.subarray(20, 20 + jsonLength));
    expect(text).toMatch(/\}\s*$/);
    expect(text.slice(text.lastIndexOf("}") + 1)).toMatch(/^ *$/);
    expect(view.getUint32(24 + jsonLength, true)).toBe(0x004e4942);
    expect(view.getUint32(20 + jsonLength, true)).toBe(output.binary.length);
    expect(JSON.parse(text).buffers).toEqual([{ byteLength: output.binary.length }]);
  });

  it("places the camera and the lights (ambient left out) under Y-up with the extension's intensities", () => {
    const json = JSON.parse(gltfText(output));
    expect(gltfText(output).split("\n")[1]).toMatch(/^  "/);
    expect(json.cameras).toEqual([{ type: "perspective", perspective: { yfov: (50 * Math.PI) / 180, znear: 10, zfar: 10_000_000 } }]);
    expect(json.extensionsUsed).toEqual(["KHR_lights_punctual"]);
    const entries = json.extensions.KHR_lights_punctual.lights;
    expect(entries.map((l: { type: string; intensity: number }) => [l.type, l.intensity])).toEqual([
      ["directional", 2 * 683],
      ["point", 500 ** 2],
      ["spot", 0.5 * 1000 ** 2],
    ]);
    expect(entries[1].range).toBe(1000);
    expect(entries[2].spot.innerConeAngle).toBeCloseTo((12 * Math.PI) / 180, 12);
    expect(entries[2].spot.outerConeAngle).toBeCloseTo((25 * Math.PI) / 180, 12);
    const names = json.nodes.map((n: { name: string }) => n.name);
    expect(names).toEqual(["tetra", "ExportCamera", "directional-light", "point-light", "spot-light", "Y-up"]);
    expect(json.nodes[5].children).toEqual([0, 1, 2, 3, 4]);
    // The camera's local -Z looks from the eye against its back direction; the spot's local -Z is its direction.
    const cameraMatrix = new Mat4(json.nodes[1].matrix);
    const look = cameraMatrix.applyToDirection(new Vec3(0, 0, -1)).normalize();
    expect([look.x, look.y, look.z].map((v) => Number(v.toFixed(6)))).toEqual([0, Number((2 / Math.sqrt(5)).toFixed(6)), Number((-1 / Math.sqrt(5)).toFixed(6))]);
    expect(cameraMatrix.applyToPoint(new Vec3()).y).toBe(-1000);
    const spot = new Mat4(json.nodes[4].matrix).applyToDirection(new Vec3(0, 0, -1));
    expect([spot.x, spot.y, spot.z].map((v) => Number(v.toFixed(6)))).toEqual([0.707107, 0, -0.707107]);
  });

  it("writes colours only when textures are left out", () => {
    const mesh = coloredTetrahedron();
    mesh.materials.get(0)!.texture = "brick";
    expect(JSON.parse(gltfText(writeGltf([{ name: "t", mesh }]))).images).toEqual([{ uri: "brick" }]);
    expect(JSON.parse(gltfText(writeGltf([{ name: "t", mesh }], { withoutTextures: true }))).images).toBeUndefined();
  });
});

/** A one-triangle document around the given buffer bytes and views. */
function triangleDocument(change: (doc: Record<string, any>) => void = () => {}): Record<string, any> {
  const bytes = new Uint8Array(new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]).buffer);
  const indices = new Uint8Array(new Uint16Array([0, 1, 2, 0]).buffer);
  const all = new Uint8Array(44);
  all.set(bytes);
  all.set(indices, 36);
  const doc: Record<string, any> = {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ name: "n", mesh: 0, scale: [2, 1, 1], translation: [5, 0, 0] }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1 }] }],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 3, type: "VEC3" },
      { bufferView: 1, componentType: 5123, count: 3, type: "SCALAR" },
    ],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: 36 },
      { buffer: 0, byteOffset: 36, byteLength: 6 },
    ],
    buffers: [{ byteLength: 44, uri: `data:application/octet-stream;base64,${encodeBase64(all)}` }],
  };
  change(doc);
  return doc;
}

describe("glTF reading", () => {
  it("turns a node with a non-uniform scale into a group with a rigid pose and a scaled mesh", () => {
    const group = readGltf(triangleDocument()).roots[0]!;
    expect([...group.pose.m]).toEqual([...Mat4.translation(5, 0, 0).m]);
    expect(group.meshes[0]!.bounds().upper.x).toBe(2);
  });

  it("turns a node by its rotation quaternion, normalised first, between its scale and its translation", () => {
    const half = Math.SQRT1_2;
    const doc = triangleDocument((d) => (d["nodes"][0] = { mesh: 0, rotation: [0, 0, 2 * half, 2 * half], translation: [5, 0, 0] }));
    const group = readGltf(doc).roots[0]!;
    const expected = Mat4.translation(5, 0, 0).multiply(Mat4.rotationZ(Math.PI / 2));
    group.pose.m.forEach((v, k) => expect(v).toBeCloseTo(expected.m[k]!, 12));
  });

  it("reads a GLB container with its binary chunk", () => {
    const doc = triangleDocument();
    const data = Uint8Array.from(atob(doc["buffers"][0].uri.split(",")[1]), (c) => c.charCodeAt(0));
    delete doc["buffers"][0].uri;
    const json = new TextEncoder().encode(JSON.stringify(doc).padEnd(Math.ceil(JSON.stringify(doc).length / 4) * 4, " "));
    const glb = new Uint8Array(12 + 8 + json.length + 8 + data.length);
    const view = new DataView(glb.buffer);
    view.setUint32(0, 0x46546c67, true);
    view.setUint32(4, 2, true);
    view.setUint32(8, glb.length, true);
    view.setUint32(12, json.length, true);
    view.setUint32(16, 0x4e4f534a, true);
    glb.set(json, 20);
    view.setUint32(20 + json.length, data.length, true);
    view.setUint32(24 + json.length, 0x004e4942, true);
    glb.set(data, 28 + json.length);
    const parts = readGlb(glb);
    expect(readGltf(parts.json, { binaryChunk: parts.binary }).meshCount).toBe(1);
    view.setUint32(20 + json.length, data.length + 100, true);
    expect(() => readGlb(glb)).toThrow(/longer than the file/);
  });

  it("finds an external buffer among the batch's files and names a missing one", () => {
    const doc = triangleDocument((d) => (d["buffers"][0].uri = "mesh.bin"));
    const bytes = Uint8Array.from(atob(triangleDocument()["buffers"][0].uri.split(",")[1]), (c) => c.charCodeAt(0));
    expect(readGltf(doc, { externalFile: (uri) => (uri === "mesh.bin" ? bytes : undefined) }).meshCount).toBe(1);
    expect(() => readGltf(doc)).toThrow("External buffer URI provided but no external buffer data passed: mesh.bin");
  });

  it.each<[string, (doc: Record<string, any>) => void, string | RegExp]>([
    ["an accessor past its view", (d) => (d["accessors"][0].count = 4), "Accessor 0 lies past its buffer view"],
    ["a view past its buffer", (d) => (d["bufferViews"][0].byteLength = 400), "Buffer view of accessor 0 lies past its buffer"],
    ["a stride below the element size", (d) => (d["bufferViews"][0].byteStride = 4), "Buffer view of accessor 0 has a stride below its element size"],
    ["an index past the vertices", (d) => (d["accessors"][1].count = 4), "Mesh 0: index 0 is past the 3 vertices"],
    ["an unknown accessor type", (d) => (d["accessors"][0].type = "MAT4"), "Unsupported accessor type: MAT4"],
    ["an unknown component type", (d) => (d["accessors"][1].componentType = 5130), "Unsupported component type: 5130"],
    ["a web buffer address", (d) => (d["buffers"][0].uri = "https://example.org/a.bin"), "Unsupported buffer URI (expected base64 data URI): https://example.org/a.bin"],
    ["a buffer without URI", (d) => delete d["buffers"][0].uri, "Buffer without uri and no external buffer supplied."],
    ["a huge announced count", (d) => (d["accessors"][0].count = 2 ** 31), "Accessor 0 lies past its buffer view"],
  ])("fails on %s with its message", (_name, change, message) => {
    const doc = triangleDocument(change);
    if (_name === "an index past the vertices") {
      doc["bufferViews"][1].byteLength = 8;
      const raw = Uint8Array.from(atob(doc["buffers"][0].uri.split(",")[1]), (c) => c.charCodeAt(0));
      new DataView(raw.buffer).setUint16(42, 7, true);
      doc["buffers"][0].uri = `data:application/octet-stream;base64,${encodeBase64(raw)}`;
      message = "Mesh 0: index 7 is past the 3 vertices";
    }
    expect(() => readGltf(doc)).toThrow(message);
  });

  it.each<[string, Uint8Array, string]>([
    ["a short file", new Uint8Array(4), "Not a GLB file (invalid magic)"],
    ["a wrong magic", new Uint8Array(12), "Not a GLB file (invalid magic)"],
    ["version 1", new Uint8Array([0x67, 0x6c, 0x54, 0x46, 1, 0, 0, 0, 12, 0, 0, 0]), "Unsupported GLB version: 1"],
    ["no JSON chunk", new Uint8Array([0x67, 0x6c, 0x54, 0x46, 2, 0, 0, 0, 12, 0, 0, 0]), "GLB missing JSON chunk"],
  ])("fails on a GLB with %s", (_name, bytes, message) => {
    expect(() => readGlb(bytes)).toThrow(message);
  });

  it("cuts node cycles", () => {
    const doc = triangleDocument((d) => (d["nodes"][0].children = [0]));
    expect(readGltf(doc).roots[0]!.children).toEqual([]);
  });
});
