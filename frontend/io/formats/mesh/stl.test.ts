// STL: golden files of both forms, round trips, three's STLLoader as an
// outside reader, and broken files that fail alone with their message.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { meshToStlTriangles, readStl, stlToMesh, stlTriangleCount, writeStlBinary, writeStlText, type StlColorMode, type StlReadResult } from "./stl";
import { coloredTetrahedron, geometryOf } from "./testing/fixtures";
import { geometrySummary } from "./testing/three_oracle";

const TESTDATA = join(import.meta.dirname, "testdata");

function golden(file: string, bytes: Uint8Array): Uint8Array {
  const path = join(TESTDATA, file);
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, bytes);
  expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
  return new Uint8Array(readFileSync(path));
}

/** The read corners as texts, three per triangle. */
function cornerTexts(result: StlReadResult): string[][] {
  const c = result.corners;
  const corner = (k: number) => new Vec3(c[k], c[k + 1], c[k + 2]).toString();
  return Array.from({ length: stlTriangleCount(result) }, (_, t) => [corner(t * 9), corner(t * 9 + 3), corner(t * 9 + 6)]);
}

const arrayBufferOf = (bytes: Uint8Array) => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;

describe("STL writing", () => {
  const triangles = meshToStlTriangles(coloredTetrahedron(), true);

  it.each<[string, () => Uint8Array]>([
    ["tetrahedron_text.stl", () => writeStlText(triangles)],
    ["tetrahedron_rgb15.stl", () => writeStlBinary(triangles, 2)],
    ["tetrahedron_bgr15.stl", () => writeStlBinary(triangles, 1)],
  ])("writes %s byte for byte", (file, write) => {
    const bytes = write();
    expect(Buffer.from(bytes).equals(Buffer.from(golden(file, bytes)))).toBe(true);
  });

  it("writes the text form as the blocks of lines of every faceted triangle", () => {
    const text = new TextDecoder().decode(writeStlText(triangles.slice(0, 1)));
    expect(text).toBe(
      "solid Quarn5 object\n  facet normal 0.000 0.000 -1.000\n    outer loop\n      vertex 0.000 0.000 0.000\n      vertex 0.000 10.000 0.000\n" +
        "      vertex 10.000 0.000 0.000\n    endloop\n  endfacet\n  endsolid Quarn5 object\n",
    );
  });

  it("writes 84 + 50 x n bytes with the header and the colour attribute of each mode", () => {
    const rgb = writeStlBinary(triangles, 2);
    expect(rgb.length).toBe(84 + 50 * 4);
    expect(new TextDecoder("latin1").decode(rgb.subarray(0, 23))).toBe("Created by Quarn5COLOR=");
    const view = new DataView(rgb.buffer);
    expect(view.getUint16(84 + 48, true)).toBe(31 << 10);
    expect(new DataView(writeStlBinary(triangles, 1).buffer).getUint16(84 + 48, true)).toBe(0x8000 | 31);
    expect(new DataView(writeStlBinary(triangles, 0).buffer).getUint16(84 + 48, true)).toBe(0);
    const plain = meshToStlTriangles(coloredTetrahedron(), false);
    expect(new DataView(writeStlBinary(plain, 2).buffer).getUint16(84 + 48, true)).toBe(0x8000);
  });
});

describe("STL reading", () => {
  const mesh = coloredTetrahedron();
  const triangles = meshToStlTriangles(mesh, true);

  it.each<[string, () => Uint8Array, boolean]>([
    ["text", () => writeStlText(triangles), false],
    ["binary RGB15", () => writeStlBinary(triangles, 2), true],
    ["binary BGR15", () => writeStlBinary(triangles, 1), true],
    ["binary without colour", () => writeStlBinary(triangles, 0), true],
  ])("reads back its own %s form", (_name, write, binary) => {
    const result = readStl(write());
    expect(result).toMatchObject({ ok: true, binary, message: "" });
    expect(cornerTexts(result)).toEqual(
      triangles.map((t) => [t.a.toString(), t.b.toString(), t.c.toString()]),
    );
    expect(geometryOf(stlToMesh(result))).toEqual(geometryOf(mesh));
  });

  it.each<[StlColorMode, string]>([
    [2, "Created by Quarn5"],
    [1, "Created by Quarn5"],
  ])("keeps the colours of mode %s and drops the colour part of the header", (mode, header) => {
    const result = readStl(writeStlBinary(triangles, mode));
    expect(result.colorMode).toBe(mode === 2 ? 2 : 1);
    expect(result.header).toBe(header);
    expect(result.colorsUsed).toBe(true);
    const read = stlToMesh(result);
    expect(read.isSingleMaterial()).toBe(false);
    expect(read.materials.entries.map((m) => m.color)).toEqual([
      { r: 0, g: 0, b: 1, a: 1 },
      { r: 1, g: 0, b: 0, a: 1 },
    ]);
  });

  it("reads a binary file whose header starts with \"solid\" as binary", () => {
    const bytes = writeStlBinary(triangles, 0);
    bytes.set([..."solid part"].map((c) => c.charCodeAt(0)));
    const result = readStl(bytes);
    expect(result).toMatchObject({ ok: true, binary: true });
    expect(stlTriangleCount(result)).toBe(4);
  });

  it.each<[string, Uint8Array]>([
    ["text", writeStlText(triangles)],
    ["binary", writeStlBinary(triangles, 2)],
  ])("agrees with three's STLLoader on our %s output", (_name, bytes) => {
    const loaded = geometrySummary(new STLLoader().parse(arrayBufferOf(bytes)));
    expect(loaded).toEqual(geometryOf(stlToMesh(readStl(bytes))));
  });
});

function binaryWithCount(announced: number, records: number): Uint8Array {
  const bytes = writeStlBinary(meshToStlTriangles(coloredTetrahedron(), false).slice(0, 1), 0);
  const out = new Uint8Array(84 + 50 * records);
  for (let i = 0; i < records; i++) out.set(bytes.subarray(84, 134), 84 + 50 * i);
  new DataView(out.buffer).setUint32(80, announced, true);
  return out;
}

describe("broken STL files", () => {
  const ascii = (text: string) => new TextEncoder().encode(text);
  it.each<[string, Uint8Array, { ok: boolean; triangles: number; message: string | RegExp }]>([
    ["a zero-length file", new Uint8Array(0), { ok: false, triangles: 0, message: /too short: 0 bytes/ }],
    ["a file shorter than its header", new Uint8Array(40), { ok: false, triangles: 0, message: /too short: 40 bytes/ }],
    ["a count of 0", binaryWithCount(0, 0), { ok: false, triangles: 0, message: "No triangles." }],
    ["100 announced, 60 there", binaryWithCount(100, 60), { ok: true, triangles: 60, message: "Less triangles found than announced. Announced 100 found 60." }],
    ["a huge count over one record", binaryWithCount(0xffffffff, 1), { ok: true, triangles: 1, message: /Announced 4294967295 found 1\./ }],
    ["a record cut short", binaryWithCount(1, 1).subarray(0, 120), { ok: false, triangles: 0, message: /Announced 1 found 0/ }],
    ["a text file without endsolid", ascii("solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"), { ok: false, triangles: 0, message: /too short|Announced/ }],
    ["a text facet without endloop", ascii("solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendfacet\nendsolid x\n"), { ok: false, triangles: 0, message: /too short|Announced/ }],
    ["a text vertex with a word for a number", ascii("solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 zero 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid x\n"), { ok: false, triangles: 0, message: /too short|Announced/ }],
    ["an empty text solid", ascii("solid x\nendsolid x\n"), { ok: false, triangles: 0, message: "No triangles." }],
  ])("%s fails alone with its message", (_name, bytes, expected) => {
    const result = readStl(bytes);
    expect(result.ok).toBe(expected.ok);
    expect(stlTriangleCount(result)).toBe(expected.triangles);
    if (typeof expected.message === "string") expect(result.message).toBe(expected.message);
    else expect(result.message).toMatch(expected.message);
  });
});
