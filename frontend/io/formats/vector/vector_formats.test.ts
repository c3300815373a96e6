// DXF and HPGL: the cases of lines, inserts, colours and broken files, the
// written files byte for byte, and written files read back.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { nodeItems, type DocumentNode } from "../../../document/syntax/document_node";
import { ARRAY_INSERT_CAP, dxfToGroup } from "./dxf_convert";
import { readDxf } from "./dxf_read";
import { DxfWriter, DEFAULT_DXF_OPTIONS, dxfLayerName } from "./dxf_write";
import { HpglWriter, readHpgl } from "./hpgl";
import { drawElements, LineCollector, type ExportTarget } from "./export_target";
import { GroupElement } from "../../../document/elements/group_element";
import type { PositionedElement } from "../../../document/elements/positioned_element";
import { joinedStraights } from "../../../editor/testing/track_fixture";

const TESTDATA = join(import.meta.dirname, "testdata");

function golden(file: string, bytes: Uint8Array): string {
  const path = join(TESTDATA, file);
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, bytes);
  expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
  return readFileSync(path, "latin1");
}

const dxf = (...groups: (string | number)[]) => groups.map(String).join("\n") + "\n";
const entities = (...groups: (string | number)[]) => dxf(0, "SECTION", 2, "ENTITIES", ...groups, 0, "ENDSEC", 0, "EOF");
const points = (node: DocumentNode) => nodeItems(node).map((p) => p["pos"]);
const walk = (node: DocumentNode): DocumentNode[] => [node, ...nodeItems(node).flatMap(walk)];

describe("DXF reading", () => {
  it("draws a LINE without code 11 to 0, 0, 0", () => {
    const { group } = dxfToGroup(readDxf(entities(0, "LINE", 8, "0", 10, 5, 20, 6, 30, 7)), "t");
    expect(points(nodeItems(group)[0]!)).toEqual(["5,6,7", "0,0,0"]);
  });

  it("places 10,000 copies of a 200 x 100 INSERT and logs the cap", () => {
    const text = dxf(
      0, "SECTION", 2, "BLOCKS", 0, "BLOCK", 2, "B", 10, 0, 20, 0, 30, 0, 0, "LINE", 10, 0, 20, 0, 11, 1, 21, 0, 0, "ENDBLK", 0, "ENDSEC",
      0, "SECTION", 2, "ENTITIES", 0, "INSERT", 2, "B", 10, 0, 20, 0, 70, 200, 71, 100, 44, 2, 45, 2, 0, "ENDSEC", 0, "EOF",
    );
    const { group, log } = dxfToGroup(readDxf(text), "t");
    expect(nodeItems(group)).toHaveLength(ARRAY_INSERT_CAP);
    expect(log).toEqual(["MINSERT B 20000 instances, capped at 10000"]);
  });

  it("draws colour 7 black and 256 in its layer's colour", () => {
    const text = dxf(
      0, "SECTION", 2, "TABLES", 0, "TABLE", 2, "LAYER", 70, 1, 0, "LAYER", 2, "walls", 70, 0, 62, 1, 0, "ENDTAB", 0, "ENDSEC",
      0, "SECTION", 2, "ENTITIES", 0, "LINE", 8, "walls", 62, 7, 11, 1, 0, "LINE", 8, "walls", 62, 256, 11, 1, 0, "LINE", 8, "walls", 420, 0x00ff00, 11, 1, 0, "ENDSEC", 0, "EOF",
    );
    expect(nodeItems(dxfToGroup(readDxf(text), "t").group).map((n) => n["color"])).toEqual(["000000ff", "ff0000ff", "00ff00ff"]);
  });

  it("turns LWPOLYLINE bulges into arcs and 3DFACEs into one mesh after the other elements", () => {
    const text = entities(0, "3DFACE", 10, 0, 20, 0, 11, 1, 21, 0, 12, 1, 22, 1, 13, 0, 23, 1, 0, "LWPOLYLINE", 90, 2, 70, 0, 10, 0, 20, 0, 42, 1, 10, 2, 20, 0);
    const items = nodeItems(dxfToGroup(readDxf(text), "t").group);
    expect(items.map((n) => n._type)).toEqual(["Polygon", "TriangleMesh"]);
    expect(points(items[0]!).length).toBeGreaterThan(10);
    expect(items[1]!["triangles"]).toBe("0,1,2,3,4,5");
  });

  it.each<[string, string, string | RegExp]>([
    ["an odd line count", "0\nSECTION\n2\n", /without its value/],
    ["a code that is no number", "zero\nSECTION\n", /is not a group code/],
    ["a SECTION without a name", dxf(0, "SECTION", 9, "x"), "Unexpected code after SECTION: 9 x"],
  ])("fails on %s", (_name, text, message) => {
    expect(() => readDxf(text)).toThrow(message);
  });

  it.each<[string, string]>([
    ["itself", dxf(0, "SECTION", 2, "BLOCKS", 0, "BLOCK", 2, "A", 0, "INSERT", 2, "A", 0, "ENDBLK", 0, "ENDSEC", 0, "SECTION", 2, "ENTITIES", 0, "INSERT", 2, "A", 0, "ENDSEC", 0, "EOF")],
    ["through another", dxf(0, "SECTION", 2, "BLOCKS", 0, "BLOCK", 2, "A", 0, "INSERT", 2, "B", 0, "ENDBLK", 0, "BLOCK", 2, "B", 0, "INSERT", 2, "A", 0, "ENDBLK", 0, "ENDSEC", 0, "SECTION", 2, "ENTITIES", 0, "INSERT", 2, "A", 0, "ENDSEC", 0, "EOF")],
  ])("stops a block that inserts %s", (_name, text) => {
    expect(() => dxfToGroup(readDxf(text), "t")).toThrow(/inserts itself/);
  });

  it("stops nested array inserts that multiply past the cap per file", () => {
    const text = dxf(
      0, "SECTION", 2, "BLOCKS", 0, "BLOCK", 2, "L", 0, "LINE", 11, 1, 0, "ENDBLK", 0, "BLOCK", 2, "M", 0, "INSERT", 2, "L", 70, 100, 71, 100, 0, "ENDBLK", 0, "ENDSEC",
      0, "SECTION", 2, "ENTITIES", 0, "INSERT", 2, "M", 70, 100, 71, 100, 0, "ENDSEC", 0, "EOF",
    );
    expect(() => dxfToGroup(readDxf(text), "t")).toThrow(/DXF expands to more than 200000 elements/);
  });

  it("logs a missing block and skips unknown sections and entities", () => {
    const drawing = readDxf(dxf(0, "SECTION", 2, "OBJECTS", 0, "X", 0, "ENDSEC", 0, "SECTION", 2, "ENTITIES", 0, "SPLINE", 8, "0", 0, "INSERT", 2, "nope", 0, "ENDSEC", 0, "EOF"));
    expect(drawing.warnings).toEqual(["Skipping section OBJECTS", "unsupported entity SPLINE"]);
    expect(dxfToGroup(drawing, "t").log).toEqual(["Block not found nope"]);
  });
});

/** A small drawing on any target: a closed red square on layer "Walls 1", an open line with a width, a filled triangle. */
function drawSample(target: ExportTarget): void {
  target.beginElement("Walls 1");
  target.polygon([new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10), new Vec2(0, 10)], false, undefined, { color: { r: 1, g: 0, b: 0, a: 1 } });
  target.endElement();
  target.beginElement("");
  target.polyline([new Vec2(0, 0), new Vec2(20, 5)], { color: { r: 0, g: 0, b: 1, a: 1 }, width: 0.35 });
  target.polygon([new Vec2(0, 0), new Vec2(5, 0), new Vec2(0, 5)], true, { r: 0, g: 1, b: 0, a: 1 }, { color: { r: 0, g: 0, b: 0, a: 0 } });
  target.endElement();
}

describe("DXF writing", () => {
  it.each<[string, Partial<typeof DEFAULT_DXF_OPTIONS>]>([
    ["sample.dxf", {}],
    ["sample_polyline.dxf", { preferLwPolyline: false, trueColor: false, lineWeight: false }],
    ["sample_entities.dxf", { headerAndTables: false, triangles: false }],
  ])("writes %s byte for byte", (file, options) => {
    const writer = new DxfWriter({ ...DEFAULT_DXF_OPTIONS, ...options });
    drawSample(writer);
    const bytes = writer.result();
    expect(new TextDecoder("latin1").decode(bytes)).toBe(golden(file, bytes));
  });

  it("reads its own file back with the same entities, layers and colours", () => {
    const writer = new DxfWriter();
    drawSample(writer);
    const drawing = readDxf(new TextDecoder().decode(writer.result()));
    expect(drawing.entities.map((e) => e.type)).toEqual(["LWPOLYLINE", "LWPOLYLINE", "3DFACE"]);
    expect([...drawing.layers.keys()]).toEqual(["0", "Walls_1"]);
    const group = dxfToGroup(drawing, "t").group;
    expect(nodeItems(group)[0]!["color"]).toBe("ff0000ff");
    expect(points(nodeItems(group)[0]!)).toEqual(["0,0,0", "10,0,0", "10,10,0", "0,10,0"]);
  });

  it.each([
    ["Walls 1", "Walls_1"],
    ["", "0"],
    ["Gleis/Ebene:2", "Gleis_Ebene_2"],
    ["x".repeat(300), "x".repeat(255)],
  ])("names the layer of %j %j", (name, expected) => {
    expect(dxfLayerName(name)).toBe(expected);
  });
});

describe("HPGL", () => {
  it("writes the sample byte for byte", () => {
    const writer = new HpglWriter();
    drawSample(writer);
    const bytes = writer.result();
    expect(new TextDecoder("latin1").decode(bytes)).toBe(golden("sample.plt", bytes));
  });

  it("scales a drawing larger than 819.175 mm down to fit", () => {
    const writer = new HpglWriter();
    writer.polyline([new Vec2(0, 0), new Vec2(1638.35, 0)]);
    expect(new TextDecoder().decode(writer.result())).toBe("IN;SP1;PU0,0;PD32767,0;\nPU;");
  });

  it("reads its own file back as polygons in the writer's units", () => {
    const writer = new HpglWriter();
    drawSample(writer);
    const { group } = readHpgl(writer.result(), "t");
    // The filled triangle has no stroke, so the plotter draws nothing of it.
    expect(nodeItems(group).map((n) => points(n).length)).toEqual([5, 2]);
    expect(points(nodeItems(group)[0]!)[2]).toBe("400,400,0");
  });

  it("reads pens, relative moves, arcs, circles and labels", () => {
    const { group, log } = readHpgl(new TextEncoder().encode("IN;SP2;PU0,0;PD;PR100,0,0,100;PU;SP3;PA0,0;CI50;LBhello\u0003;XX1,2;AA0,0,90;"), "t");
    const items = nodeItems(group);
    expect(items[0]).toMatchObject({ color: "ff0000ff" });
    expect(points(items[0]!)).toEqual(["0,0,0", "100,0,0", "100,100,0"]);
    expect(items[1]).toMatchObject({ closed: "true", color: "00ff00ff" });
    expect(log).toEqual(["Label hello", "Unhandled XX"]);
    expect(walk(group).length).toBeGreaterThan(3);
  });
});

describe("the exporters' traversal", () => {
  it("frames a group as one element of its layer: its members draw under it, whatever their own layers", async () => {
    const driver = await joinedStraights();
    const [first, second, third] = driver.model.elements as PositionedElement[];
    first!.layer = undefined;
    second!.layer = "Other";
    const group = new GroupElement();
    group.id = "g";
    group.layer = "Walls";
    driver.model.inChangeGroup(() => {
      driver.model.add([group]);
      driver.model.move([first!, second!], driver.model.find("g"));
    });
    expect(driver.model.elements).toHaveLength(2);
    const layers: string[] = [];
    const collector = new (class extends LineCollector {
      result(): Uint8Array {
        return new Uint8Array();
      }
    })();
    drawElements(driver.model.elements, driver.editor.kinds, collector);
    for (const line of collector.lines) layers.push(line.layer);
    expect(new Set(layers)).toEqual(new Set(["Walls", third!.layer ?? "0"]));
    expect(layers.filter((layer) => layer === "Walls").length).toBeGreaterThan(layers.filter((layer) => layer !== "Walls").length);
  });
});
