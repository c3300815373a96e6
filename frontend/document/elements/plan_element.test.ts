import { afterEach, describe, expect, it, vi } from "vitest";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import type { DocumentNode } from "../syntax/document_node";
import { createElementContext } from "./element_context";
import { ElementRegistry } from "./element_registry";
import { registerElementTypes, elementTypeTable } from "./element_types";
import { PlanElement } from "./plan_element";
import { PositionedElement } from "./positioned_element";
import { ParametricElement } from "./parametric_element";

function registry(): ElementRegistry {
  const r = new ElementRegistry();
  registerElementTypes(r);
  return r;
}

function roundTrip(text: string, legacy = false): string {
  const r = registry();
  const element = r.build(readDocumentText(text)!, legacy, undefined);
  return writeDocument(element.toNode(legacy), true);
}

afterEach(() => vi.restoreAllMocks());

describe("element registry", () => {
  it("registers 87 types in their families", () => {
    const table = elementTypeTable();
    expect(new Set(table.map((row) => row.type)).size).toBe(87);
    const r = registry();
    expect(r.create("Group", undefined)).toBeInstanceOf(PositionedElement);
    expect(r.create("ParamChimney", undefined)).toBeInstanceOf(ParametricElement);
    expect(r.create("Layers", undefined).constructor).toBe(PlanElement);
    expect(r.factory("SolidMesh")).toBe(r.factory("TriangleMesh"));
  });

  it("looks in the parent's child factories first, else in the registry, then in the fallback factories", () => {
    class Special extends PlanElement {}
    class Fallback extends PlanElement {}
    const r = registry();
    const specials = new Map([["Group", () => new Special()]]);
    const fallbacks = new Map([["Group", () => new Fallback()], ["Odd", () => new Fallback()]]);
    expect(r.create("Group", undefined, specials)).toBeInstanceOf(Special);
    expect(r.create("Group", undefined, undefined, fallbacks)).toBeInstanceOf(PositionedElement);
    expect(r.create("Odd", undefined, undefined, fallbacks)).toBeInstanceOf(Fallback);
    expect(r.create("Odd", undefined, specials, fallbacks).constructor).toBe(PlanElement);
  });

  it("gives a new element the context and the tag as type", () => {
    const context = createElementContext({ scale: 87 });
    const element = registry().create("Whatever", context);
    expect([element.type, element.context?.scale]).toEqual(["Whatever", 87]);
  });
});

describe("reading and writing elements", () => {
  it("keeps an unknown element type with its attributes and children unchanged", () => {
    const text = '<Mystery id="4" b="2" a="1">\n\t<Inner q="&quot;x&quot;"/>\n\t<Inner />\n</Mystery>';
    expect(roundTrip(text)).toBe(text);
  });

  it("writes a group's unknown attribute after its own attributes, with a warning", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    class Group extends PositionedElement {}
    const r = new ElementRegistry();
    r.register("Group", () => new Group());
    const element = r.build(readDocumentText('<Group extra="7" id="1" label="Hall"/>')!, false, undefined);
    expect(writeDocument(element.toNode(), true)).toBe('<Group id="1" label="Hall" extra="7"/>');
    expect(warn).toHaveBeenCalledWith("Stored unknown attribute extra=7 for Group");
  });

  it.each([
    ["the default pose writes nothing", '<Group id="1"/>', '<Group id="1"/>', false],
    ["a position writes pos", '<Group id="1" pos="1,2,3"/>', '<Group id="1" pos="1,2,3"/>', false],
    ["the legacy form writes x,z,y", '<Group name="1" pos="1,3,2"/>', '<Group name="1" pos="1,3,2"/>', true],
    ["direction and up differing from the defaults", '<Group dir="0,1,0" up="1,0,0"/>', '<Group dir="0,1,0" up="1,0,0"/>', false],
    ["colours: six digits when opaque", '<Group color="#FF0000" fillcolor="00ff0080"/>', '<Group fillcolor="00ff0080" color="ff0000"/>', false],
  ])("%s", (_, input, output, legacy) => {
    expect(roundTrip(input, legacy)).toBe(output);
  });

  it("in the legacy form, name is the id and is written back as name", () => {
    const r = registry();
    const element = r.build({ _type: "Group", name: "5" }, true, undefined);
    expect(element.id).toBe("5");
    expect(element.toNode(true)).toEqual({ _type: "Group", name: "5" });
    expect(element.toNode(false)).toEqual({ _type: "Group", id: "5" });
  });

  it("a positioned element in the legacy form reads its position as x,z,y", () => {
    const element = registry().build({ _type: "Group", pos: "1,3,2" }, true, undefined) as PositionedElement;
    expect([element.position.x, element.position.y, element.position.z]).toEqual([1, 2, 3]);
  });

  it("reads children in order with their parent, and writes no _items without a children list", () => {
    const element = registry().build(readDocumentText('<Group id="1"><Text id="2"/><Odd/></Group>')!, false, undefined);
    expect(element.children?.map((c) => [c.type, c.parent === element])).toEqual([
      ["Text", true],
      ["Odd", true],
    ]);
    expect("_items" in registry().build({ _type: "Text" }, false, undefined).toNode()).toBe(false);
  });

  it("setting an attribute with propagation reaches every descendant", () => {
    const element = registry().build(readDocumentText("<Group><Group><Text/></Group></Group>")!, false, undefined);
    element.setAttribute("layer", "L1", false, true);
    expect([...element.walk()].map((e) => e.getAttribute("layer"))).toEqual(["L1", "L1", "L1"]);
  });
});

describe("element operations", () => {
  it("a clone is a deep copy independent of its source", () => {
    const element = registry().build(readDocumentText('<Group id="1" x="1"><Text id="2" pos="1,2,3"/></Group>')!, false, undefined);
    const copy = element.clone();
    copy.setAttribute("x", "2");
    (copy.children![0] as PositionedElement).position = (copy.children![0] as PositionedElement).position.scale(2);
    expect(element.toNode()).toEqual({ _type: "Group", id: "1", x: "1", _items: [{ _type: "Text", id: "2", pos: "1,2,3" }] });
    expect(copy.children![0]!.parent).toBe(copy);
  });

  it("copying from another type fails", () => {
    expect(() => new PositionedElement().assignFrom(new PlanElement())).toThrow("assignFrom must be instance of");
  });

  it.each([
    [-3, ["n", "a", "b"]],
    [1, ["a", "n", "b"]],
    [9, ["a", "b", "n"]],
    [undefined, ["a", "b", "n"]],
  ])("adds children at index %s (clamped)", (index, order) => {
    const parent = new PlanElement();
    const named = (id: string) => Object.assign(new PlanElement(), { id });
    parent.addChildren([named("a"), named("b")]);
    parent.addChildren([named("n")], index);
    expect(parent.children!.map((c) => c.id)).toEqual(order);
  });

  it("finds elements through the context, and logs without one", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const target = new PlanElement();
    const element = new PlanElement();
    expect(element.findElement("7")).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("no context to find element");
    element.context = createElementContext({ findElement: (id) => (id === "7" ? target : undefined) });
    expect(element.findElement("7")).toBe(target);
  });

  it("the display name is the label when set, else the type", () => {
    const element = registry().create("Group", undefined) as PositionedElement;
    expect(element.displayName()).toBe("Group");
    element.label = "Shed";
    expect(element.displayName()).toBe("Shed");
  });

  it("a node with a keyed map of children reads them in key order", () => {
    const node: DocumentNode = { _type: "Group", _items: { a: { _type: "Text", id: "1" }, b: { _type: "Text", id: "2" } } };
    expect(registry().build(node, false, undefined).children?.map((c) => c.id)).toEqual(["1", "2"]);
  });
});
