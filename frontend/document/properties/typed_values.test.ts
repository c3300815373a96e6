import { afterEach, describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import { ElementRegistry } from "../elements/element_registry";
import { dashStyleName, LineStyleValue } from "./line_style";
import { MaterialValue, newMaterialData, setBuiltinMaterialLookup, type MaterialData } from "./material_value";
import { defaultCharacterStyle, defaultParagraphStyle, RichTextValue, type StyledRun } from "./rich_text_runs";

function read<T extends { read: MaterialValue["read"] }>(value: T, text: string): T {
  value.read(readDocumentText(text)!, false, new ElementRegistry());
  return value;
}

const written = (value: { toNode(): import("../syntax/document_node").DocumentNode }) => writeDocument(value.toNode(), true);

const BRICK: MaterialData = {
  ...newMaterialData(),
  id: "brick_red",
  color: { r: 0x9f / 255, g: 0x61 / 255, b: 0x4f / 255, a: 1 },
  texture: "gen:brick",
  metalness: 0,
  roughness: 0.85,
  texScale: new Vec2(1.008, 0.996),
  repeat: true,
};

describe("material values", () => {
  afterEach(() => setBuiltinMaterialLookup(() => undefined));

  it("a built-in material with its own colour writes only m; fields not given come from the built-in", () => {
    setBuiltinMaterialLookup((id) => (id === "brick_red" ? BRICK : undefined));
    const value = read(new MaterialValue(), '<material id="wall" m="brick_red"/>');
    expect(value.material).toMatchObject({ id: "brick_red", roughness: 0.85, texture: "gen:brick", repeat: true });
    expect(written(value)).toBe('<material id="wall" m="brick_red"/>');
  });

  it("writes what differs from the built-in by more than 1e-6, the texture scale as a pair", () => {
    setBuiltinMaterialLookup(() => BRICK);
    const value = read(new MaterialValue(), '<material m="brick_red" roughness="0.8500001" metalness="0.5" texScaleY="2"/>');
    expect(written(value)).toBe('<material m="brick_red" metalness="0.5" texScaleX="1.008" texScaleY="2"/>');
  });

  it("a free material starts from grey 808080 and writes all its fields", () => {
    const value = read(new MaterialValue(), '<material repeat="1"/>');
    expect(written(value)).toBe(
      '<material color="808080ff" metalness="0.2" roughness="0.8" emission="0" texScaleX="1" texScaleY="1" repeat="true"/>',
    );
  });

  it("a material element without fields holds no material", () => {
    expect(read(new MaterialValue(), '<material id="m"/>').material).toBeUndefined();
  });

  it("program parameters come from params, else from typed child values, which are then dropped", () => {
    const fromJson = read(
      new MaterialValue(),
      '<material program="water" params="{&quot;waveAmp&quot;:{&quot;type&quot;:&quot;float&quot;,&quot;value&quot;:0.5}}"><f id="ignored" value="1"/></material>',
    );
    expect([...fromJson.material!.program!.parameters]).toEqual([["waveAmp", { type: "float", value: 0.5 }]]);
    const fromChildren = read(
      new MaterialValue(),
      '<material program="wood" params="not json"><b id="axisLocked" value="true"/><v3 id="grainAxis" value="0,0,1"/></material>',
    );
    const parameters = fromChildren.material!.program!.parameters;
    expect(parameters.get("axisLocked")).toEqual({ type: "bool", value: true });
    expect(parameters.get("grainAxis")?.type).toBe("vec3");
    expect(fromChildren.children).toBeUndefined();
    expect(written(fromChildren)).toContain(
      'program="wood" params="{&quot;axisLocked&quot;:{&quot;type&quot;:&quot;bool&quot;,&quot;value&quot;:true},&quot;grainAxis&quot;:{&quot;type&quot;:&quot;vec3&quot;,&quot;value&quot;:{&quot;x&quot;:0,&quot;y&quot;:0,&quot;z&quot;:1}}}"/>',
    );
  });

  it("a material with a program is compared with no built-in", () => {
    setBuiltinMaterialLookup(() => BRICK);
    const value = read(new MaterialValue(), '<material m="brick_red" program="wood"/>');
    expect(written(value)).toContain('color="9f614fff"');
  });
});

describe("line style values", () => {
  it.each([
    ['<linestyle width="2" dash="4,3"/>', '<linestyle width="2" miter-limit="4" dash="4 3"/>'],
    ['<linestyle width="-1" miter-limit="x" cap="round" join="weird"/>', '<linestyle miter-limit="4" cap="round"/>'],
    ['<linestyle width="1" miter-limit="0" hatch-angle="45" hatch-spacing="3" hatch-color="#ff000080" hatch-cross="true"/>',
      '<linestyle width="1" hatch-angle="45" hatch-spacing="3" hatch-color="ff000080" hatch-cross="true"/>'],
    ['<linestyle dash-offset="2" styleLineColor="00ff00"/>', '<linestyle width="0" miter-limit="4" dash-offset="2" styleLineColor="00ff00ff"/>'],
  ])("%s is written back as %s", (input, output) => {
    expect(written(read(new LineStyleValue(), input))).toBe(output);
  });

  it("keeps the hatch angle in radians and finds dash numbers among other characters", () => {
    const value = read(new LineStyleValue(), '<linestyle hatch-angle="90" dash="a-1.5e1;;+2"/>');
    expect(value.style.hatch?.angle).toBeCloseTo(Math.PI / 2);
    expect(value.style.dash).toEqual([-15, 2]);
  });

  it.each([
    [2, [8, 6], "dashed"],
    [0, [6, 4], "dashed"],
    [2, [2, 4], "dotted"],
    [0, [1.5, 3], "dotted"],
    [2, [6, 4], "custom"],
    [2, undefined, "solid"],
  ])("at width %s the pattern %j is %s", (width, dash, name) => {
    const value = new LineStyleValue();
    value.style.width = width;
    value.style.dash = dash;
    expect(dashStyleName(value.style)).toBe(name);
  });
});

describe("rich text values", () => {
  const run = (text: string, bold = false): StyledRun => ({
    text,
    character: { ...defaultCharacterStyle(), bold },
    paragraph: defaultParagraphStyle(),
  });

  it("a, then bold b, then plain c write three runs stating only what changed", () => {
    const value = new RichTextValue();
    value.runs = [run("a"), run("b", true), run("c")];
    expect(written(value)).toBe('<text >\n\t<ds str="a"/>\n\t<ds str="b" bold="true"/>\n\t<ds str="c" bold="false"/>\n</text>');
  });

  it("line breaks and paragraph ends end their runs and are not part of str", () => {
    const value = new RichTextValue();
    value.runs = [run("ab\ncd\r\re")];
    expect(written(value)).toBe(
      '<text >\n\t<ds str="ab" br="true"/>\n\t<ds str="cd" p="true"/>\n\t<ds str="" p="true"/>\n\t<ds str="e"/>\n</text>',
    );
  });

  it("reads runs onto the current styles and keeps other children before the runs", () => {
    const text =
      '<text id="t"><Keep/><ds str="A" size="x" alignment="middle" listType="bullet" listLevel="2"/><ds str="B" bold="true" br="true"/><ds str="C" p="true"/></text>';
    const value = read(new RichTextValue(), text);
    expect(value.runs.map((r) => r.text)).toEqual(["A", "B\n", "C\r"]);
    expect(value.runs[0]!.character.size).toBe(12);
    expect(value.runs[0]!.paragraph).toMatchObject({ alignment: "left", listType: "bullet", listLevel: 2 });
    expect(value.runs[2]!.character.bold).toBe(true);
    expect(written(value)).toBe(
      '<text id="t">\n\t<Keep />\n\t<ds str="A" listType="bullet" listLevel="2"/>\n\t<ds str="B" bold="true" br="true"/>\n\t<ds str="C" p="true"/>\n</text>',
    );
  });
});
