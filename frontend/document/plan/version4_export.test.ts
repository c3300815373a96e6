// The version-4 export and the legacy conversions: the element tables both
// ways, the trains merged into `PlanProperties`, a plan of every convertible
// type read back equal, and the bytes as windows-1252 without declaration.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TextElement } from "../drawing/text_element";
import { TextRect } from "../drawing/text_rect";
import type { PlanElement } from "../elements/plan_element";
import { decodeWindows1252 } from "../syntax/encodings";
import { readDocument, readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import type { DocumentNode } from "../syntax/document_node";
import { fixedDevice } from "../richtext/text_metrics";
import { fromLegacyElement, toLegacyElement } from "./legacy_elements";
import { PlanDocument, readPlanDocument, writePlanDocument } from "./plan_document";
import { PlanModel } from "./plan_model";
import { Properties } from "./properties";
import { elementBuilder, planRegistry } from "./testing/plan_fixtures";
import { encodeVersion4Document, writeVersion4Document } from "./version4_export";

const registry = planRegistry();
const build = elementBuilder(registry);

beforeEach(() => vi.spyOn(console, "log").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

function open(text: string, fromLegacyElement?: (element: PlanElement, scale: number) => PlanElement): PlanDocument {
  const plan = new PlanDocument(new PlanModel(), { registry, ...(fromLegacyElement ? { fromLegacyElement } : {}) });
  readPlanDocument(readDocumentText(text)!, plan);
  return plan;
}

const current = (plan: PlanDocument) => writeDocument(writePlanDocument(plan)).replace(/<Layers id="\d+"/, '<Layers id="?"');
const child = (node: DocumentNode, type: string) => (node._items as DocumentNode[] | undefined)?.find((item) => item._type === type);

/** The `PlanProperties` node the export writes for properties given as current-form children. */
function exportedProperties(...children: string[]): DocumentNode {
  const plan = open(`<Plan version="5"><Properties id="1">${children.join("")}</Properties></Plan>`);
  return child(writeVersion4Document(plan), "PlanProperties")!;
}

describe("toLegacyElement", () => {
  it.each([
    ["no scale", [], "1:87"],
    ["scale 160", ['<f id="scale" value="160"/>'], "1:160"],
    ["scale 0", ['<f id="scale" value="0"/>'], "1:1"],
  ])("Properties with %s become PlanProperties with Scale %s", (_, children, scale) => {
    expect(child(exportedProperties(...children), "Scale")).toEqual({ _type: "Scale", defaultScale: scale });
  });

  it("writes Raster from the grid, EditorDeltas from the smallest radius, and nothing for what is unset", () => {
    const node = exportedProperties('<map id="gridCfg"><f id="dx" value="50"/><b id="locked" value="true"/></map>', '<f id="minTrackRadius" value="300"/>');
    expect(child(node, "Raster")).toEqual({ _type: "Raster", dx: "50", dz: "100", xeqz: "true" });
    expect(child(node, "EditorDeltas")).toEqual({ _type: "EditorDeltas", minflexrad: "300" });
    expect((node._items as DocumentNode[]).map((item) => item._type)).toEqual(["Scale", "Raster", "EditorDeltas"]);
    expect((exportedProperties()._items as DocumentNode[]).map((item) => item._type)).toEqual(["Scale"]);
  });

  it.each([
    ["2d", "0"],
    ["3d_quarn", "1"],
    ["3d_trackball", "1"],
    ["3d_camera", "2"],
    ["3d_follow", undefined],
  ])("the view %s writes visualMode %s", (mode, visualMode) => {
    const viewMode = child(exportedProperties(`<map id="viewCfg"><s id="mode" value="${mode}"/></map>`), "ViewMode")!;
    expect(viewMode["visualMode"]).toBe(visualMode);
  });

  it("a view writes its camera in x,z,y and its orbit with the angle in degrees and the height absolute", () => {
    const viewMode = child(
      exportedProperties(
        '<map id="viewCfg"><s id="mode" value="3d_quarn"/><pose id="camera" value="1,2,3;0,1,0;0,0,1"/>' +
          '<map id="lookAt"><v3 id="target" value="10,20,5"/><f id="radius" value="800"/><f id="angle" value="3.14159265358979"/><f id="height" value="400"/></map></map>',
      ),
      "ViewMode",
    )!;
    expect(viewMode._items).toEqual([
      { _type: "Camera", pos: "1,3,2", dir: "0,0,1", up: "0,1,0" },
      { _type: "RotationInfo", lookat: "10,5,20", radius: "800", yAngle: "180", height: "405" },
    ]);
  });

  it("a text box becomes a Text on one line and a group converts its children; other elements are unchanged copies", () => {
    const group = build({
      _type: "Group",
      id: "5",
      _items: [{ _type: "TextRect", id: "6", kind: "text_rect", _items: [{ _type: "parameters", _items: [{ _type: "text", id: "text", value: "" }] }] }, { _type: "Polygon", id: "7" }],
    });
    const converted = toLegacyElement(group, 87, fixedDevice(0.6, 0.8, 0.2));
    expect(converted).not.toBe(group);
    expect(converted.children!.map((element) => [element.type, element.id, element.parent === converted])).toEqual([
      ["Text", "6", true],
      ["Polygon", "7", true],
    ]);
    expect(group.children![0]).toBeInstanceOf(TextRect);
    const polygon = build({ _type: "Polygon", id: "8", label: "board" });
    const copy = toLegacyElement(polygon, 87, fixedDevice(0.6, 0.8, 0.2));
    expect([copy === polygon, copy.toNode(true)]).toEqual([false, polygon.toNode(true)]);
  });
});

describe("fromLegacyElement", () => {
  it("converts texts at every depth and hands every other element to the object layer's conversion", () => {
    const seen: string[] = [];
    const group = build({ _type: "Group", id: "1", _items: [{ _type: "Group", id: "2", _items: [{ _type: "Text", id: "3", text: "Shed" }, { _type: "BillboardTree", id: "4" }] }] });
    const converted = fromLegacyElement(group, 160, {
      device: fixedDevice(0.6, 0.8, 0.2),
      convertType: (element, scale) => {
        seen.push(`${element.type}@${scale}`);
        return element;
      },
    });
    const inner = converted.children![0]!;
    expect(inner.children!.map((element) => element.constructor.name)).toEqual(["TextRect", "BillboardTree"]);
    expect(inner.children![0]!.parent).toBe(inner);
    expect(seen).toEqual(["Group@160", "Group@160", "BillboardTree@160"]);
  });
});

describe("the version-4 export", () => {
  it("writes two Trains elements as one inside PlanProperties, each train with only the attributes version 4 knows", () => {
    const plan = open(
      '<Plan version="5"><Properties id="1"/>' +
        '<Trains id="2" cameraCar="-1"><Train id="3" instance="9" from="a" to="b" into="12" pos="1,2,3" speed="0.1" trainName="Goods" driveMode="free" headlight="1"><Wagon key="w1" bodyRef="box"/></Train></Trains>' +
        '<Trains id="4" cameraCar="-1"><Train id="5" trainName="Local" speed="0"/></Trains></Plan>',
    );
    const root = writeVersion4Document(plan);
    expect((root._items as DocumentNode[]).map((item) => item._type)).toEqual(["PlanProperties", "Layers"]);
    const trains = child(root._items![0 as never] as DocumentNode, "Trains")!;
    expect(trains._items).toEqual([
      { _type: "Train", name: "3", instance: "9", from: "a", to: "b", pos: "1,2,3", speed: "0.1", trainName: "Goods", _items: [{ _type: "Wagon", name: "6", key: "w1", bodyRef: "box" }] },
      { _type: "Train", name: "5", trainName: "Local", speed: "0" },
    ]);
    expect(plan.model.elements.map((element) => element.type)).toEqual(["Properties", "Trains", "Trains"]);
  });

  it("keeps a lone Trains element at the top level when the plan has no properties", () => {
    const root = writeVersion4Document(open('<Plan version="5"><Trains id="2" cameraCar="-1"/></Plan>'));
    expect((root._items as DocumentNode[]).map((item) => item._type)).toEqual(["Trains", "Layers"]);
  });

  it("is windows-1252 without declaration, byte for byte, with the characters it cannot hold as ? and counted", () => {
    const plan = open(
      '<Plan version="5"><Properties id="1"><s id="author" value="Zoë"/></Properties>' +
        '<Polygon id="2" label="10 € – Łódź 😀" pos="1,2,3"/></Plan>',
    );
    const { bytes, replaced } = encodeVersion4Document(plan);
    const layersId = /<Layers name="(\d+)"/.exec(decodeWindows1252(bytes))![1];
    const expected = [
      '<Plan version="4" author="Zoë">',
      "\t<PlanProperties name=\"1\">",
      '\t\t<Scale defaultScale="1:87"/>',
      "\t</PlanProperties>",
      '\t<Polygon name="2" label="10 € – ?ód? ?" pos="1,3,2"/>',
      `\t<Layers name="${layersId}">`,
      '\t\t<Layer name="0" alias="layer 0" mode="3"/>',
      "\t</Layers>",
      "</Plan>",
    ].join("\n");
    expect(replaced).toBe(3);
    expect(Array.from(bytes.subarray(0, 5))).toEqual([0x3c, 0x50, 0x6c, 0x61, 0x6e]);
    expect(bytes.includes(0x80) && bytes.includes(0x96) && bytes.includes(0xeb)).toBe(true);
    expect(decodeWindows1252(bytes)).toBe(expected);
    expect(bytes.length).toBe(expected.length);
  });

  it("a plan of every convertible type exported and read back equals the original", () => {
    const legacy = [
      '<Plan author="Ann" remark="Harbour line">',
      "\t<PlanProperties name=\"1\">",
      '\t\t<Scale defaultScale="1:160"/>',
      '\t\t<Raster dx="50" dz="25" xeqz="true"/>',
      '\t\t<EditorDeltas minflexrad="300"/>',
      '\t\t<ViewMode visualMode="1">',
      '\t\t\t<Camera pos="1,2,3" dir="0,0,1" up="0,1,0"/>',
      '\t\t\t<RotationInfo lookat="10,5,20" radius="800" yAngle="90" height="405"/>',
      "\t\t</ViewMode>",
      '\t\t<Trains name="20" cameraCar="-1">',
      '\t\t\t<Train name="21" instance="30" from="a" to="b" pos="5,0,7" speed="0.1" trainName="Goods"/>',
      "\t\t</Trains>",
      "\t</PlanProperties>",
      '\t<Text name="2" layer="2" text="North yard" fontName="Serif" size="-14" bold="true" pos="100,0,50"/>',
      '\t<Group name="3" label="Depot" pos="10,0,10">',
      '\t\t<Text name="4" text="Shed" pos="5,0,5"/>',
      '\t\t<Polygon name="5" pos="1,0,1"/>',
      "\t</Group>",
      '\t<RefExt name="30" layer="2" mod="Quillmore H0" refname="QH 2230" pos="0,0,40"/>',
      "</Plan>",
    ].join("\n");
    const original = open(legacy);
    const before = current(original);
    const exported = encodeVersion4Document(original);
    expect(exported.replaced).toBe(0);
    expect(current(original)).toBe(before);
    const reread = new PlanDocument(new PlanModel(), { registry });
    readPlanDocument(readDocument(exported.bytes)!, reread);
    expect(current(reread)).toBe(before);
    const properties = reread.model.properties() as Properties;
    expect([properties.scale(), properties.author(), properties.description()[0]!.text]).toEqual([160, "Ann", "Harbour line"]);
    expect(reread.model.find("2")).toBeInstanceOf(TextRect);
    expect(original.model.find("4")).not.toBeInstanceOf(TextElement);
  });
});
