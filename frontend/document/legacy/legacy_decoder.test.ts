import { beforeAll, describe, expect, it, vi } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { KeptPositionedElement } from "../elements/element_types";
import type { PlanElement } from "../elements/plan_element";
import type { PositionedElement } from "../elements/positioned_element";
import { PolygonElement } from "../drawing/polygon_element";
import { TextRect } from "../drawing/text_rect";
import { readReal48 } from "./real48";
import { decodeLegacyPlan } from "./legacy_decoder";
import type { LegacyDecodeOptions, LegacyPiece, LegacyTrackFactory } from "./legacy_plan";
import { MAX_GROUP_DEPTH } from "./version3_reader";
import {
  ByteWriter,
  elementList,
  encodeReal48,
  groupRecord,
  pieceRecord,
  poleRecord,
  polygonRecord,
  textRecord,
  version1Plan,
  version2Plan,
  version3Plan,
  type V3Piece,
  type V3Record,
} from "./testing/legacy_writer";

/** A track layer that knows one rail ("lib", "straight") with connectors c1 and c2, and keeps what it was asked. */
function tracks(rails = new Map([["lib/straight", new Map([["c1", new Pose(new Vec3(0, 0, 0), new Vec3(-1, 0, 0))], ["c2", new Pose(new Vec3(100, 0, 0))]])]])) {
  const pieces: LegacyPiece[] = [];
  const loaded: string[][] = [];
  const factory: LegacyTrackFactory = {
    railConnectors: (library, rail) => rails.get(`${library}/${rail}`),
    loadLibraries: async (names) => void loaded.push([...names]),
    makePiece: (piece) => {
      pieces.push(piece);
      const element = new KeptPositionedElement();
      element.type = "RefExt";
      element.id = piece.id;
      element.setPoseParts(piece.pose);
      return element;
    },
  };
  return { factory, pieces, loaded };
}

function decode(bytes: Uint8Array, extra: Partial<LegacyDecodeOptions> = {}) {
  const t = tracks();
  return { t, plan: decodeLegacyPlan(bytes, { tracks: t.factory, ...extra }) };
}

const close = (v: Vec3, x: number, y: number, z: number) => {
  expect(v.x).toBeCloseTo(x, 9);
  expect(v.y).toBeCloseTo(y, 9);
  expect(v.z).toBeCloseTo(z, 9);
};

const piece3 = (over: Partial<V3Piece> = {}): V3Record =>
  pieceRecord({ layer: 1, position: [10, 20, 0], tilt: 0, rotation: 0, color: 0x0000ff, library: "lib", rail: "straight", id: 4, reference: 0, connections: [], ...over });

beforeAll(() => void vi.spyOn(console, "log").mockImplementation(() => undefined));

describe("real48", () => {
  it.each([
    ["81 00 00 00 00 00", 1],
    ["82 00 00 00 00 80", -2],
    ["00 00 00 00 00 00", 0],
    ["80 00 00 00 00 00", 0.5],
    ["81 00 00 00 00 40", 1.5],
  ])("%s reads as %d", (hex, value) => {
    expect(readReal48(Uint8Array.from(hex.split(" ").map((b) => parseInt(b, 16))))).toBe(value);
  });

  it.each([123.25, -0.001, 1e6, 3.14159])("the test writer's bytes of %d read back", (value) => {
    expect(readReal48(Uint8Array.from(encodeReal48(value)))).toBeCloseTo(value, 9);
  });
});

describe("version 1", () => {
  const bytes = version1Plan(
    [
      { id: 1, x: 100, y: 50, angle: Math.PI / 2, layer: 3, joined: [0, 2], library: "lib", rail: "straight" },
      { id: 2, x: 0, y: 0, angle: 0, layer: 9, joined: [1], library: "lib", rail: "curve" },
    ],
    [{ x: 5, y: 6, text: "Station" }],
  );

  it("reads pieces with their layer colours, turned y and joins, and texts as text boxes", async () => {
    const { t, plan } = decode(bytes);
    const result = await plan;
    expect(result.version).toBe(1);
    const [first, second] = t.pieces;
    expect(first).toMatchObject({ id: "1", library: "lib", rail: "straight", layer: "3", color: { r: 0, g: 1, b: 0, a: 1 } });
    expect([...first!.connections]).toEqual([["c1", "2"]]);
    close(first!.pose.position, 100, -50, 0);
    close(first!.pose.direction, 0, -1, 0);
    expect(second!.color).toEqual({ r: 0, g: 0, b: 0, a: 1 });
    const text = result.elements[2];
    expect(text).toBeInstanceOf(TextRect);
    expect((text as TextRect).richText()?.plainString().trim()).toBe("Station");
    close((text as PositionedElement).pose.position, 5, -6, 0);
    expect(result.layers.map((l) => [l.name, l.alias])).toEqual([["3", "layer 3"], ["9", "layer 9"]]);
  });

  it("names a wrong marker value", async () => {
    await expect(decode(version1Plan([], [], { file: 1006 })).plan).rejects.toThrow("incorrect file format 1006 instead of 1005");
  });
});

describe("version 2", () => {
  const piece = { x: 0, y: 0, angle: 0, id: 7, color: 0x00ff00, library: "lib", rail: "straight", layer: 2, connections: [8, 0x80000009] };

  it("takes a connection with bit 31 set as no connection", async () => {
    const { t, plan } = decode(version2Plan([piece], [], []));
    await plan;
    expect([...t.pieces[0]!.connections]).toEqual([["c0", "8"]]);
    expect(t.pieces[0]!.color).toEqual({ r: 0, g: 1, b: 0, a: 1 });
  });

  it("opens a plan ending right after the baseboard outline, without texts", async () => {
    const result = await decode(version2Plan([piece], [[0, 0], [100, 0], [100, 50]])).plan;
    expect(result.elements.map((e) => e.type)).toEqual(["RefExt", "Polygon"]);
    const board = result.elements[1] as PolygonElement;
    expect([board.closed, board.table, board.lineColor]).toEqual([true, true, { r: 0, g: 0, b: 0, a: 1 }]);
    close(board.points[2]!, 100, -50, 0);
  });

  it("gives a flexible piece its points in its frame and the stored end angles as connector directions", async () => {
    const flexible = { points: [[10, 0], [20, 0], [30, -10]] as [number, number][], startAngle: 0, endAngle: Math.PI / 2 };
    const { t, plan } = decode(version2Plan([{ ...piece, x: 10, y: 0, angle: 0, flexible }], [], []));
    await plan;
    const rail = t.pieces[0]!.flexible!;
    close(rail.points[0]!, 0, 0, 0);
    close(rail.points[2]!, 20, 10, 0);
    close(rail.startDirection, -1, 0, 0);
    close(rail.endDirection, 0, -1, 0);
  });

  it("reads texts after the outline", async () => {
    const result = await decode(version2Plan([], [], [{ x: 1, y: 2, text: "Yard" }])).plan;
    expect((result.elements[0] as TextRect).richText()?.plainString().trim()).toBe("Yard");
  });
});

describe("version 3", () => {
  it("reads author, remark, texts with the size's absolute value, layer 7, groups, polygons and poles", async () => {
    const converted = vi.fn((element: PlanElement, scale: number) => {
      expect(scale).toBe(87);
      return element;
    });
    const records = [
      textRecord(7, "Hello", "Arial", -14 >>> 0, 3, 4, 0x0000ff),
      groupRecord([polygonRecord(2, [[0, 0, 0], [10, 0, 0], [10, 10, 5]], true, true, 0xff0000, 0x00ff00), polygonRecord(2, [[0, 0, 0], [1, 1, 1]], false, false, 0, 0)]),
      poleRecord(1, [5, 5, 0], 0, { height: 80, boom: 30, socketWidth: 4, double: true }),
      { type: 99, body: Uint8Array.of(1, 2, 3) },
    ];
    const result = await decode(version3Plan(records, { author: "Ann", remark: "Loop" }), { fromLegacyElement: converted }).plan;
    expect([result.author, result.remark]).toEqual(["Ann", "Loop"]);
    expect(result.elements.map((e) => e.type)).toEqual(["TextRect", "Group", "Pole"]);
    const text = result.elements[0] as TextRect;
    expect(text.richText()?.runs[0]?.character).toMatchObject({ size: 14, font: "Arial", color: { r: 1, g: 0, b: 0, a: 1 } });
    expect(text.layer).toBe("7");
    expect(result.layers.find((l) => l.name === "7")?.alias).toBe("layer 7");
    const group = result.elements[1]!;
    expect(group.children?.map((c) => c.type)).toEqual(["Polygon"]);
    close((group.children![0] as PolygonElement).points[2]!, 10, -10, 5);
    const pole = result.elements[2]!;
    expect(["height", "boom", "socketwidth", "double"].map((n) => pole.getAttribute(n))).toEqual(["80", "30", "4", "true"]);
    expect(converted).toHaveBeenCalledOnce();
  });

  it("loads the named libraries before reading, and reads on when they never finish loading", async () => {
    const t = tracks();
    const bytes = version3Plan([piece3(), groupRecord([piece3({ library: "other", id: 5 })])]);
    await decodeLegacyPlan(bytes, { tracks: t.factory });
    expect(t.loaded).toEqual([["lib", "other"]]);
    const stuck = { ...t.factory, loadLibraries: () => new Promise<void>(() => undefined) };
    const result = await decodeLegacyPlan(bytes, { tracks: stuck, libraryWait: 5 });
    expect(result.elements.length).toBe(2);
  });

  it.each([
    ["index 0 on a rail without c0 is c1", "straight", [3, -1, 6], [["c1", "3"], ["c2", "6"]]],
    ["an unknown rail keeps c0", "unknown", [3], [["c0", "3"]]],
  ])("connector names: %s", async (_name, rail, connections, expected) => {
    const { t, plan } = decode(version3Plan([piece3({ rail: rail as string, connections: connections as number[] })]));
    await plan;
    expect([...t.pieces[0]!.connections]).toEqual(expected);
  });

  it("turns a tilted piece about its reference connector", async () => {
    // The reference connector c1 sits at the rail origin pointing along -x: the tilt turns about the y axis through it.
    const { t, plan } = decode(version3Plan([piece3({ reference: 0, tilt: Math.PI / 2, position: [0, 0, 0] })]));
    await plan;
    const pose = t.pieces[0]!.pose;
    close(pose.position, 0, 0, 0);
    expect(Math.abs(pose.direction.z)).toBeCloseTo(1, 9);
  });

  it("places a flexible piece at its first point with the start heading", async () => {
    const points: [number, number][] = [[10, 10], [20, 10], [30, 10]];
    const { t, plan } = decode(version3Plan([piece3({ flexible: true, points, position: [0, 0, 3], startHeading: 0 })]));
    await plan;
    const piece = t.pieces[0]!;
    close(piece.pose.position, 10, -10, 3);
    close(piece.pose.direction, 1, 0, 0);
    close(piece.flexible!.points[2]!, 20, 0, 0);
    close(piece.flexible!.startDirection, -1, 0, 0);
    close(piece.flexible!.endDirection, 1, 0, 0);
  });
});

describe("bad input", () => {
  const v3Header = () => new ByteWriter().header("This is a QUARN 3", 129).fixed("QNW3.0PLN", 10).zeros(33 + 129);
  /** `depth` groups, each holding the next. */
  const nested = (depth: number): Uint8Array => {
    let list = elementList([]);
    for (let i = 0; i < depth; i++) list = elementList([{ type: 4, body: list }]);
    return v3Header().bytes(list).finish();
  };
  const nanText = textRecord(1, "x", "", 10, 0, 0, 0);
  new DataView(nanText.body.buffer).setFloat64(nanText.body.length - 20, NaN, true);

  it.each([
    ["unknown first bytes", new ByteWriter().header("Something else", 40).finish(), "unsupported format"],
    ["an empty file", new Uint8Array(0), "unsupported format"],
    ["a version-2 magic that differs", version2Plan([], [], [], "QNW9.0PLN"), "not a valid quarn2 plan"],
    ["a version-3 magic that differs", version3Plan([], { magic: "QNW2.0PLN" }), "not a valid quarn3 plan"],
    ["a v3 file ending before its list", v3Header().finish(), "malformed plan"],
    ["an element count past the end", v3Header().u32(1_000_000).finish(), "malformed plan"],
    ["a v2 piece count past the end", new ByteWriter().header("This is a QUARN 2", 129).fixed("QNW2.0PLN", 10).zeros(162).u32(0xffffffff).finish(), "malformed plan"],
    ["a v1 text count past the end", version1Plan([], []).subarray(0, 131 + 2 + 24 + 2 + 2 + 4 + 2).slice(), "malformed plan"],
    ["a record claiming more than remains", v3Header().u32(1).u32(1000).u32(3).zeros(20).finish(), "Longer than the stream"],
    ["a record shorter than its fields", version3Plan([{ type: 3, body: Uint8Array.of(1, 0, 0, 0) }]), "Read past the end of the stream"],
    ["a point count past the record", version3Plan([{ type: 2, body: new ByteWriter().u32(1).u32(0).u32(50).zeros(30).finish() }]), "malformed plan"],
    ["a NaN coordinate", version3Plan([nanText]), "malformed plan"],
    ["a huge coordinate", version3Plan([polygonRecord(1, [[1e300, 0, 0], [0, 0, 0], [1, 1, 1]], true, false, 0, 0)]), "malformed plan"],
    ["groups nested past the cap", nested(10_000), "malformed plan"],
  ])("%s", async (_name, bytes, message) => {
    await expect(decode(bytes).plan).rejects.toThrow(message);
  });

  it("reads groups nested up to the cap", async () => {
    const result = await decode(nested(MAX_GROUP_DEPTH)).plan;
    expect(result.elements[0]?.type).toBe("Group");
  });
});
