// Each drawing type read from a plan and written back, byte for byte, and the
// document rules of the types.
import { describe, expect, it, vi } from "vitest";
import { createElementContext } from "../elements/element_context";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import type { PlanElement } from "../elements/plan_element";
import { readLayoutDocument } from "../syntax/document_form";
import { encodeUtf8 } from "../syntax/encodings";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import { Compass } from "./compass";
import { DimensionLine } from "./dimension_line";
import { fixedDevice } from "../richtext/text_metrics";
import { Guideline } from "./guideline";
import { textFromTextRect, textRectFromText } from "./legacy_text";
import { Image2d } from "./image2d";
import { ConnectorLine, PathElement } from "./path_element";
import { PolygonElement } from "./polygon_element";
import { ShapeElement } from "./shape_element";
import { TextElement } from "./text_element";
import { TextRect } from "./text_rect";

function registry(): ElementRegistry {
  const r = new ElementRegistry();
  registerElementTypes(r);
  return r;
}

function throughElements(text: string): { written: string; root: PlanElement } {
  const outcome = readLayoutDocument(encodeUtf8(text));
  if (!outcome.ok || outcome.root === undefined) throw new Error("unreadable");
  const root = registry().build(outcome.root, outcome.legacy, createElementContext());
  return { written: writeDocument(root.toNode(outcome.legacy)), root };
}

function plan(...lines: string[]): string {
  return ['<?xml version="1.0" encoding="UTF-8"?>', '<Plan version="5">', ...lines.map((l) => `\t${l}`), "</Plan>"].join("\n");
}

const CASES: [string, new () => PlanElement, string[]][] = [
  [
    "Path",
    PathElement,
    [
      '<Path id="1" pos="10,20,0" fillcolor="ff000080" color="0000ff" kind="path" path="M0 0 L10 0 C20 0 20 10 10 10 Z" thickness="3" width="0.5" cap="round" dash="2 1" marker-end="7">',
      "\t<parameters >",
      '\t\t<s id="pathShape" value=""/>',
      "\t</parameters>",
      "</Path>",
    ],
  ],
  ["ConnectorLine", ConnectorLine, ['<ConnectorLine id="2" kind="connector_line" path="M0 0 L50 0 L50 20">', '\t<LinkRef id="a" toElementId="1" toLinkId="s" linkType="soft"/>', "</ConnectorLine>"]],
  [
    "Shape",
    ShapeElement,
    [
      '<Shape id="3" pos="5,5,0" kind="shape" ref="flowchart/document" width="80" height="40" lineWidth="2" flip="xy">',
      "\t<parameters >",
      '\t\t<text id="text">',
      '\t\t\t<ds str="Start <here> &amp; &quot;now&quot;" bold="true"/>',
      "\t\t</text>",
      '\t\t<s id="vAlign" value="bottom"/>',
      "\t</parameters>",
      "</Shape>",
    ],
  ],
  ["TextRect", TextRect, ['<TextRect id="4" fillcolor="ffffcc" color="000000" kind="text_rect" width="120" height="30" line-width="0.25" size-mode="fixedSize"/>']],
  ["Text", TextElement, ['<Text id="5" pos="1,2,0" color="ff0000" text="a &amp;lt; b" fontName="Times" size="-12.00" bold="true" strikeout="true"/>']],
  ["Image2d", Image2d, ['<Image2d id="6" texture-id="photo.png" width="200" height="150" line-width="1"/>']],
  ["Polygon", PolygonElement, ['<Polygon id="7" closed="true" filled="true" table="true" height="20">', '\t<P pos="0,0,0"/>', '\t<P pos="100,0,0"/>', '\t<P pos="100,50,0"/>', "</Polygon>"]],
  [
    "DimensionLine",
    DimensionLine,
    [
      '<DimensionLine id="8" kind="length" posA="0,0,0.5" posB="100,0,0.5">',
      "\t<parameters >",
      '\t\t<s id="indicator" value="bars"/>',
      '\t\t<f id="textHeight" value="3.5"/>',
      "\t</parameters>",
      "</DimensionLine>",
    ],
  ],
  ["DimensionLine (angle)", DimensionLine, ['<DimensionLine id="9" kind="angle" posA="10,0,0" posB="0,10,0" posM="0,0,0"/>']],
  ["Compass", Compass, ['<Compass id="10" kind="compass">', "\t<parameters >", '\t\t<s id="needle" value="lollipop"/>', '\t\t<b id="showFrame" value="false"/>', "\t</parameters>", "</Compass>"]],
  ["Guideline", Guideline, ['<Guideline id="11" color="00ff00ff" offset="250" horizontal="true"/>']],
];

describe("drawing elements through the plan reader and writer", () => {
  it.each(CASES)("%s is read into its class and written back byte for byte", (_, type, lines) => {
    const text = plan(...lines);
    const { written, root } = throughElements(text);
    expect(written).toBe(text);
    expect(root.children![0]).toBeInstanceOf(type);
  });

  it("a plan with every type together round-trips", () => {
    const text = plan(...CASES.flatMap(([, , lines]) => lines));
    expect(throughElements(text).written).toBe(text);
  });
});

function built(text: string, legacy = false): PlanElement {
  return registry().build(readDocumentText(text)!, legacy, createElementContext());
}

describe("document rules", () => {
  it("a Text with size -12.00 reads as 12 points; in the legacy form the stored position is its top", () => {
    const current = built('<Text size="-12.00" text="x"/>') as TextElement;
    expect(current.size).toBe(12);
    const legacy = built('<Text name="1" pos="0,0,50" size="-17" text="x &lt;y&gt;" color="00ff00"/>', true) as TextElement;
    const height = (17 / ((1.117 * 25.4) / 72)) * ((1.117 * 25.4) / 72);
    expect(legacy.size).toBeCloseTo(17 / ((1.117 * 25.4) / 72));
    expect(legacy.position.y).toBeCloseTo(50 - height);
    expect(legacy.fillColor).toEqual({ r: 0, g: 1, b: 0, a: 1 });
    expect(legacy.toNode(true)).toMatchObject({ pos: "0,0,50", size: "-17", color: "00ff00" });
    expect(built('<Text text="a &amp;lt; b"/>').getAttribute("text")).toBe("a < b");
  });

  // The size is written negative in both forms (points with two decimals; rounded legacy units): the minus sign is the
  // writing convention, not a mirror or a size in other units, so every written form reads back to the same size.
  it.each([
    ["-12.00", false, 12, "-12.00"],
    ["-9.5", false, 9.5, "-9.50"],
    ["12", false, 12, "-12.00"],
    ["-17", true, 17 / ((1.117 * 25.4) / 72), "-17"],
  ] as const)("a Text of size %s (legacy %s) reads as %f points and is written as %s, which reads back the same", (size, legacy, points, written) => {
    const text = built(`<Text name="1" id="1" size="${size}" text="x"/>`, legacy) as TextElement;
    expect(text.size).toBeCloseTo(points, 9);
    expect(text.toNode(legacy)["size"]).toBe(written);
    const again = built(`<Text name="1" id="1" size="${written}" text="x"/>`, legacy) as TextElement;
    expect(again.size).toBeCloseTo(points, 9);
    expect(again.toNode(legacy)["size"]).toBe(written);
  });

  it("a legacy Text without size takes 30 legacy units", () => {
    const legacy = built('<Text name="1" text="x"/>', true) as TextElement;
    expect(legacy.legacyHeight()).toBeCloseTo(30);
  });

  it("a legacy Text becomes a text box of its measured size, and a text box becomes a Text where it shows its text", () => {
    const text = built('<Text id="4" layer="notes" pos="10,20,0" text="abc" fontName="Times" size="-20.00" bold="true" fillcolor="ff0000"/>') as TextElement;
    const box = textRectFromText(text, fixedDevice(0.5, 0.8, 0.2));
    const height = (20 * 25.4) / 72;
    expect([box.id, box.layer, box.sizeMode, box.position.x]).toEqual(["4", "notes", "unlimited", 10]);
    expect(box.width).toBeCloseTo(3 * 0.5 * Number(height.toFixed(2)));
    expect(box.height).toBeCloseTo(height);
    expect(box.parameters.get("text", "text")![0]).toMatchObject({ text: "abc", character: { font: "Times", size: 20, bold: true, color: { r: 1, g: 0, b: 0, a: 1 } } });
    box.parameters.silentSet("paddingLeft", "f", 2);
    box.parameters.silentSet("paddingBottom", "f", 1);
    box.parameters.silentSet("vAlign", "s", "bottom");
    box.parameters.silentSet("text", "text", [{ ...box.parameters.get("text", "text")![0]!, text: "two\rlines\r" }]);
    const back = textFromTextRect(box);
    expect([back.text, back.fontName, back.size, back.flags.bold]).toEqual(["two lines", "Times", 20, true]);
    expect([back.position.x, back.position.y]).toEqual([12, 21]);
  });

  it("a Shape read with a reference and a size keeps the stored size; choosing the reference sizes it to 100", () => {
    const shape = built('<Shape ref="ch/traffic-signs/forbidden" width="30" height="12"/>') as ShapeElement;
    expect([shape.width, shape.height]).toEqual([30, 12]);
    shape.chooseReference("flowchart/manual-input");
    expect([shape.width, shape.height]).toEqual([100, 70]);
    expect(shape.lineWidth).toBe(1);
  });

  it("unknown enumerations read as their defaults", () => {
    expect((built('<Shape flip="z"/>') as ShapeElement).flip).toBe("none");
    expect((built('<TextRect size-mode="huge"/>') as TextRect).sizeMode).toBe("unlimited");
  });

  it("older dimension lines with linked poses a and b become points", () => {
    const dimension = built(
      '<DimensionLine kind="length"><parameters><linkedPose id="a" value="1,2,0;1,0,0;0,0,1"/><linkedPose id="b" value="5,2,0;1,0,0;0,0,1"/></parameters></DimensionLine>',
    ) as DimensionLine;
    expect([dimension.posA.x, dimension.posB.x]).toEqual([1, 5]);
    expect(dimension.parameters.has("a")).toBe(false);
  });

  it("a path without outline logs and draws nothing", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const path = built('<Path id="3"/>') as PathElement;
    expect(path.subPaths()).toEqual([]);
    warn.mockRestore();
  });

  it("a polygon with table, filled and height 20 and three points is a solid; with two points it is not", () => {
    const three = built('<Polygon filled="true" table="true" height="20"><P pos="0,0,0"/><P pos="1,0,0"/><P pos="1,1,0"/></Polygon>') as PolygonElement;
    const two = built('<Polygon filled="true" table="true" height="20"><P pos="0,0,0"/><P pos="1,0,0"/></Polygon>') as PolygonElement;
    expect([three.isSolid(), two.isSolid()]).toEqual([true, false]);
  });
});
