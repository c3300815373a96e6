import { afterEach, describe, expect, it, vi } from "vitest";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import { ElementRegistry } from "./element_registry";
import { registerElementTypes } from "./element_types";
import { ParametricElement, type ParameterDeclarationInfo } from "./parametric_element";
import { PositionedElement } from "./positioned_element";

afterEach(() => vi.restoreAllMocks());

class Lamp extends ParametricElement {
  override type = "Lamp";
  override declarations(): ParameterDeclarationInfo[] {
    return [
      { name: "glass", type: "material", role: "fillcolor" },
      { name: "pole", type: "color", role: "linecolor" },
      { name: "height", type: "f" },
      { name: "on", type: "b" },
    ];
  }
  override staticParameters(): readonly string[] {
    return ["on"];
  }
}

function registry(): ElementRegistry {
  const r = new ElementRegistry();
  registerElementTypes(r);
  r.register("Lamp", () => new Lamp());
  return r;
}

const build = (text: string) => registry().build(readDocumentText(text)!, false, undefined) as ParametricElement;

describe("parametric elements in documents", () => {
  it("writes kind, polarity add only, the parameters first and the stored mesh last", () => {
    const text =
      '<Lamp id="1" kind="lamp" polarity="add">\n\t<parameters >\n\t\t<f id="height" value="3"/>\n\t</parameters>\n\t<Text id="2"/>\n\t<MeshCache triangles="0,1,2"/>\n</Lamp>';
    const element = build(text.replace("<parameters", '<cache triangles="0,1,2"/><material m="x"/><parameters').replace('\n\t<MeshCache triangles="0,1,2"/>', ""));
    expect(element.parameters.get("height", "f")).toBe(3);
    expect(writeDocument(element.toNode(), true)).toBe(text);
    element.polarity = "both";
    expect(writeDocument(element.toNode(), true)).not.toContain("polarity");
  });

  it("reads any polarity other than add as both, and fv quietly", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const element = build('<Lamp polarity="subtract" fv="3" odd="1"/>');
    expect(element.polarity).toBe("both");
    expect(warn.mock.calls.map((c) => c[0])).toEqual(["Stored unknown attribute odd=1 for Lamp"]);
    expect(writeDocument(element.toNode(), true)).toBe('<Lamp odd="1"/>');
  });

  it("copies color and fillcolor into the parameters of those roles", () => {
    const element = build('<Lamp color="ff0000" fillcolor="0000ff80"/>');
    expect(element.parameters.get("pole", "color")).toEqual({ r: 1, g: 0, b: 0, a: 1 });
    expect(element.parameters.get("glass", "material")?.color).toEqual({ r: 0, g: 0, b: 1, a: 128 / 255 });
    expect(element.parameters.changeVersion).toBe(1);
    element.setAttribute("color", "00ff00");
    expect(element.parameters.get("pole", "color")?.g).toBe(1);
    expect(element.parameters.changeVersion).toBe(2);
  });

  it("a parameter change counts a revision unless the parameter is static, and invalidates the element", () => {
    const element = build("<Lamp/>");
    element.parameters.set("height", "f", 4);
    element.parameters.set("on", "b", true);
    expect([element.parameterRevision, element.geometryRevision]).toEqual([2, 3]);
  });

  it("the stored mesh is written only while current and as the store policy allows", () => {
    const element = build('<Lamp><MeshCache t="1"/></Lamp>');
    const hasMesh = (policy?: "time" | "none" | "top" | "all") =>
      ((element.toNode(false, { meshCachePolicy: policy })._items ?? []) as { _type: string }[]).some((n) => n._type === "MeshCache");
    expect([hasMesh(), hasMesh("none"), hasMesh("all"), hasMesh("top")]).toEqual([true, false, true, true]);
    expect(element.meshState).toBe("final");
    element.lastComputeMs = 100;
    expect(hasMesh("time")).toBe(false);
    element.lastComputeMs = 300;
    expect(hasMesh("time")).toBe(true);
    element.parameters.set("height", "f", 9);
    expect([hasMesh("all"), element.meshState]).toEqual([false, "draft"]);
  });

  it("under a solid parent the policy top keeps no mesh", () => {
    class Host extends ParametricElement {
      override isSolid(): boolean {
        return true;
      }
    }
    const child = build('<Lamp><MeshCache t="1"/></Lamp>');
    new Host().addChildren([child]);
    expect(child.storesMeshCache("top")).toBe(false);
    expect(new PositionedElement().carriesOwnSolidState()).toBe(false);
  });

  it("a clone has its own parameters that report to the clone", () => {
    const element = build('<Lamp><parameters><f id="height" value="3"/></parameters></Lamp>');
    const copy = element.clone() as ParametricElement;
    copy.parameters.set("height", "f", 5);
    expect([element.parameters.get("height", "f"), copy.parameterRevision, element.parameterRevision]).toEqual([3, 2, 1]);
  });
});
