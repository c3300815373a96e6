// @vitest-environment happy-dom
// 3DS: a file built chunk by chunk read by us and by three's TDSLoader with
// equal triangles and bounds, material groups and maps, and broken chunk
// trees stopped with their message; r16: pixels, transparency and sizes
// checked against the data; the PNG made of a picture decodes again.
import { TDSLoader } from "three/examples/jsm/loaders/TDSLoader.js";
import { describe, expect, it } from "vitest";
import { zlibDecode } from "../../../platform/archive/zlib";
import { readR16 } from "./r16";
import { encodePng } from "../../../platform/archive/png_write";
import { readTds } from "./tds_read";
import { geometryOf } from "./testing/fixtures";
import { sceneSummary } from "./testing/three_oracle";

function chunk(id: number, ...parts: Uint8Array[]): Uint8Array {
  const size = 6 + parts.reduce((sum, p) => sum + p.length, 0);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  view.setUint16(0, id, true);
  view.setUint32(2, size, true);
  let at = 6;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

const text = (value: string) => new Uint8Array([...new TextEncoder().encode(value), 0]);
function values(kind: "u16" | "f32" | "u8", ...list: number[]): Uint8Array {
  const size = kind === "u16" ? 2 : kind === "f32" ? 4 : 1;
  const out = new Uint8Array(list.length * size);
  const view = new DataView(out.buffer);
  list.forEach((v, i) => (kind === "u16" ? view.setUint16(i * 2, v, true) : kind === "f32" ? view.setFloat32(i * 4, v, true) : view.setUint8(i, v)));
  return out;
}

const VERTICES = chunk(0x4110, values("u16", 4), values("f32", 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 5));
const TRANSLATED_AXES = chunk(0x4160, values("f32", 1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9));

function tetrahedron(extraFace = false): Uint8Array {
  const faces = extraFace ? [0, 2, 1, 0, 0, 1, 3, 0, 1, 2, 3, 0, 2, 0, 3, 0, 0, 1, 9, 0] : [0, 2, 1, 0, 0, 1, 3, 0, 1, 2, 3, 0, 2, 0, 3, 0];
  const faceList = chunk(0x4120, values("u16", faces.length / 4, ...faces), chunk(0x4130, text("Red"), values("u16", 2, 1, 2)));
  const uvs = chunk(0x4140, values("u16", 4), values("f32", 0, 0, 1, 0, 0, 1, 0.5, 0.25));
  const red = chunk(0xafff, chunk(0xa000, text("Red")), chunk(0xa020, chunk(0x0011, values("u8", 255, 0, 0))));
  const wood = chunk(0xafff, chunk(0xa000, text("Wood")), chunk(0xa200, chunk(0xa300, text("maps\\wood.png"))));
  const object = chunk(0x4000, text("Tetra"), chunk(0x4100, VERTICES, uvs, faceList, TRANSLATED_AXES));
  return chunk(0x4d4d, chunk(0x0002, values("u16", 3, 0)), chunk(0x3d3d, object, red, wood));
}

describe("3DS reading", () => {
  it("reads a named object with its material group as three's TDSLoader does", () => {
    const bytes = tetrahedron();
    const [only, ...rest] = readTds(bytes);
    expect(rest).toEqual([]);
    expect(only!.name).toBe("Tetra");
    expect(geometryOf(only!.mesh)).toEqual({ triangles: 4, min: [0, 0, 0], max: [10, 10, 5] });
    const colors = only!.mesh.materials.entries.map((m) => m.color.r);
    expect(colors.filter((r) => r === 1)).toHaveLength(1);
    const three = sceneSummary(new TDSLoader().parse(bytes.slice().buffer, ""));
    expect(three.triangles).toBe(4);
    expect(three.min.map((v) => Math.round(v * 1e4) / 1e4)).toEqual([0, 0, 0]);
    expect(three.max.map((v) => Math.round(v * 1e4) / 1e4)).toEqual([10, 10, 5]);
  });

  it("textures faces of a mapped material with v flipped and skips faces past the vertices", () => {
    const faceList = chunk(0x4120, values("u16", 1, 0, 1, 2, 0), chunk(0x4130, text("Wood"), values("u16", 1, 0)));
    const uvs = chunk(0x4140, values("u16", 4), values("f32", 0, 0, 1, 0, 0, 1, 0.5, 0.25));
    const wood = chunk(0xafff, chunk(0xa000, text("Wood")), chunk(0xa200, chunk(0xa300, text("maps\\wood.png"))));
    const file = chunk(0x4d4d, chunk(0x3d3d, wood, chunk(0x4000, text("Board"), chunk(0x4100, VERTICES, uvs, faceList))));
    const [board] = readTds(file, (map) => (map === "wood.png" ? "wood-id" : undefined));
    expect(board!.mesh.textures()).toEqual(["wood-id"]);
    expect(board!.mesh.vertices!.map((v) => v.uv?.y)).toEqual([1, 1, 0]);
    expect(readTds(tetrahedron(true))[0]!.mesh.triangleCount).toBe(4);
  });

  it.each<[string, Uint8Array, RegExp]>([
    ["no main chunk", chunk(0x1234), /Not a 3DS file/],
    ["a chunk shorter than its header", chunk(0x4d4d, new Uint8Array([0x3d, 0x3d, 3, 0, 0, 0, 0, 0])), /0x3D3D at byte 6 is shorter than its 6-byte header \(3\)/],
    ["a chunk past its parent", chunk(0x4d4d, new Uint8Array([0x3d, 0x3d, 0xff, 0xff, 0, 0, 0, 0])), /0x3D3D at byte 6 runs past its parent/],
    ["a vertex count past its chunk", chunk(0x4d4d, chunk(0x3d3d, chunk(0x4000, text("a"), chunk(0x4100, chunk(0x4110, values("u16", 60000)))))), /vertex list of 60000 .* is longer than its chunk/],
    ["a truncated name", chunk(0x4d4d, chunk(0x3d3d, chunk(0x4000, new Uint8Array([65, 66])))), /Read past the end of the stream/],
  ])("stops at %s", (_, bytes, message) => {
    expect(() => readTds(bytes)).toThrow(message);
  });
});

function r16(width: number, height: number, rowBytes: number, pixels: number[]): Uint8Array {
  return new Uint8Array([...values("f32"), ...new Uint8Array(new Uint32Array([0xcafebeef, width, height, rowBytes]).buffer), ...values("u16", ...pixels)]);
}

describe("r16 pictures", () => {
  it("reads rows bottom up, shifts 5-bit channels by 3, makes black transparent and skips row padding", () => {
    // 2 x 2 with rows of 3 values: bottom row red, black, (pad); top row green, blue, (pad).
    const picture = readR16(r16(2, 2, 6, [31 << 10, 0, 0x7fff, 31 << 5, 31, 0x7fff]));
    expect([picture.width, picture.height]).toEqual([2, 2]);
    expect([...picture.rgba]).toEqual([0, 248, 0, 255, 0, 0, 248, 255, 248, 0, 0, 255, 0, 0, 0, 0]);
  });

  it.each<[string, Uint8Array, string]>([
    ["a wrong magic", new Uint8Array(new Uint32Array([1, 1, 1, 2]).buffer), "Not a r16 file"],
    ["a zero size", r16(0, 1, 2, []), "Not a r16 file"],
    ["a short header", new Uint8Array(8), "Not a r16 file"],
    ["rows past the data", r16(2, 1000000, 4, [1, 2]), "Not enough data"],
    ["rows shorter than the width", r16(4, 1, 2, [1]), "Not enough data"],
  ])("refuses %s", (_, bytes, message) => {
    expect(() => readR16(bytes)).toThrow(message);
  });

  it("encodes pictures as PNG whose pixel data inflates back", () => {
    const rgba = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
    const png = encodePng(2, 1, rgba);
    const idat = png.subarray(8 + 25 + 8);
    const length = new DataView(png.buffer).getUint32(33);
    const inflated = zlibDecode(idat.subarray(0, length));
    expect(inflated.ok && [...inflated.value]).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
  });
});
