import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import type { PlainMesh } from "../../render/mesh/plain_mesh";
import { readMeshBuffer } from "./mesh_buffer_reader";
import { writeMeshBuffer } from "./mesh_buffer_writer";
import { booleanHeader, classifyHeader, writeMeshRequest } from "./mesh_request";
import { reportFromLongKey, reportFromShortKey, reportToShortKey } from "./classification_report";
import { checkedOperand } from "./operand_check";
import { transferList } from "./transfer_list";

const corpus = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "tessel", "tests", "corpus");
const index = JSON.parse(readFileSync(join(corpus, "index.json"), "utf8")) as { name: string; expect: string }[];
const caseBytes = (name: string, suffix: string) => new Uint8Array(readFileSync(join(corpus, "cases", `${name}.${suffix}`)));

/** The header text and the mesh buffer of a well-formed request. */
function splitRequest(bytes: Uint8Array): { header: string; body: Uint8Array } | undefined {
  if (bytes.length < 12) return undefined;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(0, true) !== 0x52504f4d || view.getUint32(4, true) !== 1) return undefined;
  const length = view.getUint32(8, true);
  if (12 + length > bytes.length) return undefined;
  return { header: new TextDecoder().decode(bytes.subarray(12, 12 + length)), body: bytes.subarray(12 + length) };
}

function tryRead(body: Uint8Array): PlainMesh[] | undefined {
  try {
    return readMeshBuffer(body);
  } catch {
    return undefined;
  }
}

/** Requests whose operands our reader takes and whose material texts are JSON arrays as our writer spells them. */
const sameMeshCases = index.filter(({ name }) => {
  const parts = splitRequest(caseBytes(name, "request"));
  const meshes = parts && tryRead(parts.body);
  return meshes !== undefined && meshes.length > 0 && writeMeshBuffer(meshes).length === parts!.body.length;
});

describe("mesh wire against the request corpus", () => {
  it("covers the corpus cases with meshes", () => {
    expect(sameMeshCases.map((c) => c.name)).toEqual(expect.arrayContaining(["classify-tetrahedron", "classify-dressed-cube", "classify-crossing-512", "full-mesh-unknown-op", "classify-two-meshes"]));
  });

  it.each(sameMeshCases.map((c) => c.name))("%s: our mesh buffer of the same meshes is byte for byte the corpus's", (name) => {
    const parts = splitRequest(caseBytes(name, "request"))!;
    expect(Buffer.from(writeMeshBuffer(readMeshBuffer(parts.body))).equals(Buffer.from(parts.body))).toBe(true);
  });

  it.each([
    ["classify-tetrahedron", classifyHeader(false)],
    ["classify-open-tetrahedron", classifyHeader(false)],
    ["classify-two-meshes", classifyHeader(false)],
  ] as const)("%s: our whole request equals the corpus's", (name, header) => {
    const bytes = caseBytes(name, "request");
    expect(writeMeshRequest(header, readMeshBuffer(splitRequest(bytes)!.body))).toEqual(bytes);
  });

  it("writes a boolean header with ph \"auto\" unless given, and classify with dsi", () => {
    const text = (bytes: Uint8Array) => splitRequest(bytes)!.header;
    expect(text(writeMeshRequest(booleanHeader("union"), []))).toBe('{"op":"union","ph":"auto"}');
    expect(text(writeMeshRequest(booleanHeader("subtract", "implicit"), []))).toBe('{"op":"subtract","ph":"implicit"}');
    expect(text(writeMeshRequest(classifyHeader(), []))).toBe('{"op":"classify","dsi":true}');
  });
});

describe("mesh wire replies of the corpus", () => {
  const replies = index.filter((c) => c.expect === "reply").map((c) => c.name);

  it.each(replies)("%s decodes", (name) => {
    const bytes = caseBytes(name, "reply");
    if (name.startsWith("classify")) {
      const report = reportFromLongKey(new TextDecoder().decode(bytes));
      const long = JSON.parse(new TextDecoder().decode(bytes)) as { triangleCount: number; aabb: { isEmpty: boolean } };
      expect(report.triangleCount).toBe(long.triangleCount);
      expect(report.bounds.isEmpty()).toBe(long.aabb.isEmpty);
      const again = reportFromShortKey(JSON.parse(JSON.stringify(reportToShortKey(report))));
      expect(reportToShortKey(again)).toEqual(reportToShortKey(report));
    } else {
      const meshes = readMeshBuffer(bytes);
      expect(meshes.length).toBe(1);
      const mesh = meshes[0]!;
      // A boolean case answers its solid (every triangle naming positions it has), the cases without operands an empty mesh.
      if (name.startsWith("boolean-")) expect(mesh.triangles.length > 0 && mesh.triangles.every((v) => 3 * v < mesh.positions.length)).toBe(true);
      else expect([mesh.triangles.length, mesh.positions.length, mesh.mats]).toEqual([0, 0, []]);
    }
  });

  it("reads the long-key report of the open tetrahedron into the record", () => {
    const report = reportFromLongKey(new TextDecoder().decode(caseBytes("classify-open-tetrahedron", "reply")));
    expect(report.watertightClass).toBe("non-watertight");
    expect(report.holes).toHaveLength(1);
    expect(report.holes[0]!.edgeCount).toBe(3);
    expect(report.holes[0]!.center.x).toBeCloseTo(1 / 3);
    expect(report.selfIntersectionCount).toBe(-1);
    expect([report.bounds.lower.x, report.bounds.upper.z]).toEqual([0, 1]);
    expect(reportToShortKey(report).aabb).toEqual([0, 0, 0, 1, 1, 1]);
  });
});

const triangle = (): PlainMesh => ({ triangles: Uint32Array.of(0, 1, 2), positions: Float64Array.of(0, 0, 0, 1, 0, 0, 0, 1, 0), mats: [] });

describe("mesh buffer writer and reader", () => {
  it("writes a null operand as an empty record of 16 bytes", () => {
    const bytes = writeMeshBuffer([null]);
    expect(bytes.length).toBe(28);
    expect(Array.from(bytes.subarray(12))).toEqual(new Array(16).fill(0));
    expect(readMeshBuffer(bytes)[0]!.mats).toEqual([]);
  });

  it("round-trips every optional array", () => {
    const mesh: PlainMesh = { ...triangle(), mats: [{ name: "slate" }], materials: Uint32Array.of(0, 0, 0), normals: Float32Array.of(0, 0, 1, 0, 0, 1, 0, 0, 1), uvs: Float32Array.of(0, 0, 1, 0, 0, 1) };
    const [back] = readMeshBuffer(writeMeshBuffer([mesh]));
    expect(back).toEqual(mesh);
  });

  it.each([
    ["too short", new Uint8Array(8), "not a mesh binary buffer"],
    ["wrong magic", writeMeshRequest(booleanHeader("union"), []), "not a mesh binary buffer"],
    ["later version", (() => { const b = writeMeshBuffer([]); b[4] = 2; return b; })(), "unsupported mesh binary version 2"],
    ["huge mesh count", (() => { const b = writeMeshBuffer([]); new DataView(b.buffer).setUint32(8, 0xffffffff, true); return b; })(), "mesh binary buffer ends mid-array"],
    ["huge vertex count", (() => { const b = writeMeshBuffer([triangle()]); new DataView(b.buffer).setUint32(16, 0x7fffffff, true); return b; })(), "mesh binary buffer ends mid-array"],
    ["cut short", writeMeshBuffer([triangle()]).subarray(0, 60), "mesh binary buffer ends mid-array"],
    ["index past the vertices", (() => { const b = writeMeshBuffer([triangle()]); new DataView(b.buffer).setUint32(12 + 16 + 2 + 8, 3, true); return b; })(), "mesh 0: triangle 0 has the vertex index 3, not below the vertex count 3"],
  ])("refuses a buffer %s", (_name, bytes, text) => {
    expect(() => readMeshBuffer(bytes)).toThrow(text);
  });

  it("lists each buffer of the five arrays once, in order", () => {
    const mesh: PlainMesh = { ...triangle(), normals: new Float32Array(9) };
    expect(transferList([mesh, null, mesh])).toEqual([mesh.triangles.buffer, mesh.positions.buffer, mesh.normals!.buffer]);
  });

  it("drops out-of-range triangles with one line and clamps material indices", () => {
    const lines: string[] = [];
    const mesh: PlainMesh = { triangles: Uint32Array.of(0, 1, 2, 0, 1, 9, 2, 1), positions: triangle().positions, mats: [{ name: "a" }], materials: Uint32Array.of(0, 5, 0) };
    const checked = checkedOperand(mesh, (line) => lines.push(line));
    expect([Array.from(checked.triangles), Array.from(checked.materials!)]).toEqual([[0, 1, 2], [0, 0, 0]]);
    expect(lines).toEqual(["Mesh operand: dropped 1 triangles whose vertex index is not below the vertex count 3"]);
    expect(checkedOperand(triangle())).toEqual(triangle());
  });
});
