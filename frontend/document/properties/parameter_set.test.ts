import { afterEach, describe, expect, it, vi } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import type { DocumentNode } from "../syntax/document_node";
import { ElementRegistry } from "../elements/element_registry";
import { ArrayValue, ParameterSet } from "./parameter_set";
import { StringValue } from "./parameter_value";

function readSet(text: string, legacy = false): ParameterSet {
  const set = new ParameterSet();
  set.read(readDocumentText(text)!, legacy, new ElementRegistry());
  return set;
}

function written(set: ParameterSet): string {
  return writeDocument(set.toNode(), true);
}

afterEach(() => vi.restoreAllMocks());

describe("value tags", () => {
  it.each([
    ["b", "true", "b", true],
    ["b", "TRUE", "b", false],
    ["b", "1", "b", false],
    ["i", "42", "i", 42],
    ["i", "2.6", "i", 2],
    ["i", "many", "i", 0],
    ["f", "1.25", "f", 1.25],
    ["f", "x", "f", 0],
    ["s", "a b", "s", "a b"],
    ["s", "one", "enum", "one"],
    ["ref", "17", "ref", "17"],
    ["texture", "gen:wood", "texture", "gen:wood"],
  ])("<%s value=%j> reads as %s %j", (tag, text, type, value) => {
    const set = readSet(`<parameters><${tag} id="p" value="${text}"/></parameters>`);
    expect(set.get("p", type as "b")).toEqual(value);
  });

  it.each([
    ["v2", "3", [3, 0]],
    ["v3", "1,,2", [1, 0, 2]],
  ])("%s components that are missing read as 0", (tag, text, components) => {
    const value = readSet(`<parameters><${tag} id="p" value="${text}"/></parameters>`).get("p", tag as "v3")!;
    expect(Object.values({ ...value })).toEqual(components);
  });

  it("reads a pose with defaults for missing parts, and colours with alpha always written", () => {
    const set = readSet('<parameters><pose id="p" value="1,2,3"/><color id="c" value="#f00"/></parameters>');
    const pose = set.get("p", "pose")!;
    expect([pose.position.x, pose.direction.x, pose.up.y]).toEqual([1, 1, 1]);
    expect(written(set)).toBe('<parameters >\n\t<pose id="p" value="1,2,3;1,0,0;0,1,0"/>\n\t<color id="c" value="ff0000ff"/>\n</parameters>');
  });

  it("reads a linked pose; empty texts are none and are not written", () => {
    const set = readSet('<parameters><linkedPose id="a" value="" elementId="7" linkId=""/></parameters>');
    expect(set.get("a", "linkedPose")).toEqual({ pose: undefined, elementId: "7", linkId: undefined });
    expect(written(set)).toBe('<parameters >\n\t<linkedPose id="a" elementId="7"/>\n</parameters>');
  });

  it("writes an f of 0.1+0.2 as 0.3 and an i of 2.6 as 3", () => {
    const set = new ParameterSet();
    set.set("f", "f", 0.1 + 0.2);
    set.set("i", "i", 2.6);
    expect(written(set)).toBe('<parameters >\n\t<f id="f" value="0.3"/>\n\t<i id="i" value="3"/>\n</parameters>');
  });

  it("answers none for a value of another type", () => {
    const set = new ParameterSet();
    set.set("x", "f", 2);
    expect(set.get("x", "i")).toBeUndefined();
    expect(set.get("missing", "f")).toBeUndefined();
  });

  it("uses name for the parameter id in the legacy form, and x,z,y for 3-D vectors", () => {
    const set = readSet('<parameters><v3 name="p" value="1,3,2"/></parameters>', true);
    expect({ ...set.get("p", "v3")! }).toEqual({ x: 1, y: 2, z: 3 });
    expect(writeDocument(set.toNode(true), true)).toBe('<parameters >\n\t<v3 name="p" value="1,3,2"/>\n</parameters>');
  });
});

describe("ParameterSet", () => {
  it("keeps document order, lets later duplicates win and keeps unknown tags as children written first", () => {
    const set = readSet('<parameters><f id="a" value="1"/><Odd q="1"/><f id="b" value="2"/><f id="a" value="3"/></parameters>');
    expect([...set.values.keys()]).toEqual(["b", "a"]);
    expect(set.get("a", "f")).toBe(3);
    expect(written(set)).toBe('<parameters >\n\t<Odd q="1"/>\n\t<f id="b" value="2"/>\n\t<f id="a" value="3"/>\n</parameters>');
  });

  it("reading counts no change; every store or delete counts one and reports its path", () => {
    const set = readSet('<parameters><f id="a" value="1"/></parameters>');
    const paths: string[] = [];
    set.changeHook = (path) => paths.push(path);
    expect(set.changeVersion).toBe(1);
    set.set("a", "f", 2);
    set.silentSet("b", "f", 3);
    set.delete("a");
    expect([set.changeVersion, paths]).toEqual([3, ["a", "a"]]);
    expect(set.get("b", "f")).toBe(3);
  });

  it("an unknown type name logs and stores nothing", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const set = new ParameterSet();
    set.set("x", "quaternion", 1);
    expect([set.values.size, set.changeVersion]).toEqual([0, 1]);
    expect(warn).toHaveBeenCalledWith("Unknown parameter type: quaternion");
  });

  it("a set without values or children writes no _items", () => {
    expect(new ParameterSet().toNode()).toEqual({ _type: "parameters" });
  });

  it("a copy copies every value and keeps the change version", () => {
    const set = new ParameterSet();
    set.set("p", "v3", new Vec3(1, 2, 3));
    set.set("q", "pose", new Pose(new Vec3(1, 0, 0)));
    const copy = set.clone() as ParameterSet;
    copy.set("p", "v3", new Vec3());
    expect(set.get("p", "v3")?.x).toBe(1);
    expect(copy.changeVersion).toBe(4);
    expect(set.changeVersion).toBe(3);
  });

  it("set takes arrays of values, texts and numbers, and maps from records", () => {
    const set = new ParameterSet();
    const tagged = new StringValue();
    tagged.value = "v";
    set.set("list", "array", [tagged, "t", 2, Number.NaN]);
    set.set("nested", "map", { width: 5, name: "n", on: true });
    const list = set.get("list", "array")!;
    expect(list.entries.map((e) => [e.type, (e as unknown as { value: unknown }).value])).toEqual([
      ["s", "v"],
      ["s", "t"],
      ["f", 2],
      ["f", 0],
    ]);
    const nested = set.get("nested", "map")!;
    expect([nested.get("width", "f"), nested.get("name", "s"), nested.get("on", "b")]).toEqual([5, "n", true]);
    const again = readSet(written(set));
    expect(written(again)).toBe(written(set));
  });

  it("set of a material with none deletes the parameter", () => {
    const set = readSet('<parameters><material id="m" m="brick_red"/></parameters>');
    set.set("m", "material", undefined);
    expect(set.has("m")).toBe(false);
  });
});

describe("array-of-maps helpers", () => {
  const stations =
    '<parameters><array id="stations"><map><f id="x" value="0"/></map><map><f id="x" value="10"/></map></array></parameters>';

  it("reads, writes, inserts, removes and swaps map entries, storing the array again with path id.i", () => {
    const set = readSet(stations);
    const paths: string[] = [];
    const before: string[] = [];
    set.changeHook = (path) => paths.push(path);
    set.beforeChangeHook = (id) => before.push(id);
    expect([set.mapCount("stations"), set.mapField("stations", 1, "x", "f")]).toEqual([2, 10]);
    const original = set.get("stations", "array");
    set.setMapField("stations", 1, "x", "f", 20);
    expect(set.get("stations", "array")).not.toBe(original);
    set.insertMap("stations", 0);
    set.swapMaps("stations", 0, 2);
    set.removeMap("stations", 1);
    expect(set.get("stations", "array")!.maps().map((m) => m.get("x", "f"))).toEqual([20, undefined]);
    expect(paths).toEqual(["stations.1", "stations.0", "stations.0", "stations.1"]);
    expect(before).toEqual(["stations", "stations", "stations", "stations"]);
    expect(set.changeVersion).toBe(5);
  });

  it("an empty array falls back to the array provider's entries", () => {
    const defaults = readSet(stations).get("stations", "array")!.maps();
    const set = new ParameterSet();
    set.arrayProvider = (id) => (id === "stations" ? defaults : undefined);
    expect(set.mapCount("stations")).toBe(2);
    set.setMapField("stations", 0, "x", "f", 5);
    expect(set.get("stations", "array")!.maps().map((m) => m.get("x", "f"))).toEqual([5, 10]);
    expect(defaults[0]!.get("x", "f")).toBe(0);
  });

  it("writes maps inside arrays as map elements", () => {
    const node = readSet(stations).toNode();
    const array = (node._items as DocumentNode[])[0]!;
    expect((array._items as DocumentNode[]).map((n) => n._type)).toEqual(["map", "map"]);
    expect(readSet(stations).get("stations", "array")).toBeInstanceOf(ArrayValue);
  });
});
