// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Pose } from "../../platform/core/pose";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import type { PolygonElement } from "../../document/drawing/polygon_element";
import type { TextElement } from "../../document/drawing/text_element";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { registerSolidTypes } from "../../objects/solids/register_solids";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { TriangleMesh } from "../../objects/solids/triangle_mesh";
import type { Rail } from "../../track/model/rail";
import { RefExt } from "../../track/placed/ref_ext";
import { EditorDriver } from "../testing/editor_driver";
import { joinedStraights } from "../testing/track_fixture";
import { anchorPoints, type AnchorChoice } from "./inputs/anchor_points";
import { scaleAnchorLayout } from "./scale_dialog";
import { scalableSelection, scaleElements } from "./scale_elements";

const ORIGIN: AnchorChoice = { kind: "origin", fractions: { x: 0.5, y: 0.5, z: 0.5 } };

function built<T extends PlanElement = PositionedElement>(text: string): T {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerSolidTypes(registry);
  return registry.build(readDocumentText(text)!, false, createElementContext()) as T;
}

const POLYGON = '<Polygon closed="true"><P pos="0,0,0"/><P pos="100,0,0"/><P pos="100,50,0"/></Polygon>';
const TEXT = '<Text pos="10,10,0" text="x" size="-12.00"/>';

function box(): SolidPrimitive {
  const solid = new SolidPrimitive();
  solid.kind = "box";
  solid.parameters.set("sizeX", "f", 1000);
  return solid;
}

describe("scaling modes", () => {
  it.each<[string, () => PositionedElement, string]>([
    ["text", () => built(TEXT), "uniform"],
    ["polygon", () => built(POLYGON), "non-uniform"],
    ["solid primitive", box, "uniform"],
    ["triangle mesh", () => new TriangleMesh(), "non-uniform"],
    ["triangle", () => built('<Tri a="0,0,0" b="1,0,0" c="0,1,0"/>'), "non-uniform"],
    ["text box", () => built('<TextRect width="20" height="10"/>'), "uniform"],
    ["compass, which keeps its sizes", () => built("<Compass/>"), "none"],
    ["billboard tree, which keeps its sizes", () => built("<BillboardTree/>"), "none"],
    ["kept element of a type not built here", () => built('<RepObject pos="1,2,3"/>'), "none"],
    ["linked copy", () => new RefElement(), "none"],
    ["library track piece", () => new RefExt(), "none"],
    ["group of polygons", () => built(`<Group>${POLYGON}${POLYGON}</Group>`), "non-uniform"],
    ["group of a polygon and a text", () => built(`<Group>${POLYGON}${TEXT}</Group>`), "uniform"],
    ["group holding a linked copy", () => built(`<Group>${TEXT}<Ref target="t"/></Group>`), "none"],
    ["nested group holding a linked copy", () => built(`<Group>${POLYGON}<Group><Ref target="t"/></Group></Group>`), "none"],
    ["empty group", () => built("<Group/>"), "non-uniform"],
  ])("%s: $2", (_name, make, mode) => {
    expect(make().scalingMode()).toBe(mode);
  });

  it("offers the tool only when every selected element can scale", () => {
    const text = built(TEXT);
    expect(scalableSelection([text, built(POLYGON)])).toHaveLength(2);
    expect(scalableSelection([text, new RefElement()])).toBeUndefined();
    expect(scalableSelection([])).toBeUndefined();
  });

  it.each<[string, number, number, number, number, string]>([
    ["a flat selection", 0.001, 2, 110, 9, "box"],
    ["a high selection", 0.002, 2, 130, 27, "box"],
    ["a single high element", 5, 1, 130, 28, "origin"],
    ["a single flat element", 0, 1, 110, 10, "origin"],
  ])("%s (height %s, %s elements): a %s px selector with %s anchors, the last a %s point", (_name, height, count, size, points, last) => {
    const layout = scaleAnchorLayout(height, count);
    const offered = anchorPoints(layout);
    expect([layout.size, offered.length, offered.at(-1)?.kind]).toEqual([size, points, last]);
  });
});

function driver(elements: PositionedElement[]): EditorDriver {
  const container = document.createElement("div");
  const d = new EditorDriver({ container });
  d.add(elements);
  return d;
}

describe("scaling the selection", () => {
  it("scales polygons, texts, solids and group members about the box corner in one undo step, selecting the copies", () => {
    const polygon = built<PolygonElement>(POLYGON);
    polygon.id = "p";
    const text = built<TextElement>(TEXT);
    text.id = "t";
    const solid = box();
    solid.id = "s";
    solid.setPoseParts(new Pose(new Vec3(50, 50, 0)));
    const group = built(`<Group id="g" pos="0,100,0"><Text id="gt" pos="20,0,0" text="y" size="-10.00"/></Group>`);
    const d = driver([polygon, text, solid, group]);
    const elements = [polygon, text, solid, group];
    const result = scaleElements(d.editor, elements, 2, { kind: "box", fractions: { x: 0, y: 0, z: 0 } });
    expect(result).toEqual({ ok: true });
    const find = <T extends PlanElement>(id: string) => d.model.find(id) as T;
    expect(find<PolygonElement>("p").points.map((p) => [p.x, p.y])).toEqual([[0, 0], [200, 0], [200, 100]]);
    expect([find<TextElement>("t").position.x, find<TextElement>("t").position.y, find<TextElement>("t").size]).toEqual([20, 20, 24]);
    expect([find<SolidPrimitive>("s").position.x, find<SolidPrimitive>("s").value("sizeX")]).toEqual([100, 2000]);
    const member = find<TextElement>("gt");
    const where = member.worldTransform().applyToPoint(new Vec3());
    expect([where.x, where.y, member.size]).toEqual([40, 200, 20]);
    expect(d.editor.selectedElements().map((e) => e.id).sort()).toEqual(["g", "p", "s", "t"]);
    d.keyDown("z", { ctrl: true });
    expect(find<PolygonElement>("p").points.map((p) => p.x)).toEqual([0, 100, 100]);
    expect([find<TextElement>("t").size, find<SolidPrimitive>("s").value("sizeX"), find<TextElement>("gt").size]).toEqual([12, 1000, 10]);
  });

  it("scales about the first element's origin", () => {
    const text = built<TextElement>(TEXT);
    const d = driver([text]);
    expect(scaleElements(d.editor, [text], 3, ORIGIN)).toEqual({ ok: true });
    const copy = d.model.find(text.id) as TextElement;
    expect([copy.position.x, copy.position.y, copy.size]).toEqual([10, 10, 36]);
  });

  it.each([0, -1, Number.NaN, Number.POSITIVE_INFINITY])("refuses the factor %s and changes nothing", (factor) => {
    const text = built<TextElement>(TEXT);
    const d = driver([text]);
    expect(scaleElements(d.editor, [text], factor, ORIGIN).ok).toBe(false);
    expect((d.model.find(text.id) as TextElement).size).toBe(12);
  });

  it("replaces nothing when one element cannot take the scale", () => {
    const text = built<TextElement>(TEXT);
    const ref = new RefElement();
    ref.setPoseParts(new Pose(new Vec3(5, 5, 0)));
    const d = driver([text, ref]);
    expect(scaleElements(d.editor, [text, ref], 2, ORIGIN)).toEqual({ ok: false, error: "scale elements: an element cannot be scaled" });
    expect((d.model.find(text.id) as TextElement).size).toBe(12);
  });

  it("scales reshaped track pieces, keeping their join and cutting the one to the piece left as it was", async () => {
    const d = await joinedStraights();
    const pieces = ["1", "2"].map((id) => d.model.find(id) as RefExt);
    d.model.inChangeGroup(() => {
      for (const piece of pieces) piece.setModifiedRail(piece.libraryRail()?.clone() as Rail);
    });
    expect(pieces.map((p) => p.scalingMode())).toEqual(["uniform", "uniform"]);
    expect(scaleElements(d.editor, pieces, 2, ORIGIN)).toEqual({ ok: true });
    const [one, two, three] = ["1", "2", "3"].map((id) => d.model.find(id) as RefExt);
    expect([one!.connectorPose("c1")!.position.x, two!.connectorPose("c0")!.position.x, two!.connectorPose("c1")!.position.x]).toEqual([460, 460, 920]);
    expect([one!.connections.get("c1"), two!.connections.get("c1"), three!.connections.get("c0")]).toEqual(["2", undefined, undefined]);
    d.keyDown("z", { ctrl: true });
    expect([(d.model.find("2") as RefExt).connections.get("c1"), (d.model.find("3") as RefExt).connections.get("c0")]).toEqual(["3", "2"]);
  });
});
