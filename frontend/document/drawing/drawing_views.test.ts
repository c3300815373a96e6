// The plan and 3-D drawings, picks, anchors and mirrors of the drawing types.
import { describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext, type ElementContext } from "../elements/element_context";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import type { PlanElement } from "../elements/plan_element";
import { readDocumentText } from "../syntax/layout_reader";
import { drawingBounds, worldDrawing, type DrawingElement } from "./drawing_element";
import type { DimensionLine } from "./dimension_line";
import type { Image2d } from "./image2d";
import type { PolygonElement } from "./polygon_element";
import type { PathElement } from "./path_element";
import type { ShapeElement } from "./shape_element";
import type { TextRect } from "./text_rect";
import { collectOfType, copyElements, findById } from "./tree_helpers";

function element<T extends PlanElement = DrawingElement>(text: string, context: ElementContext = createElementContext()): T {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  return registry.build(readDocumentText(text)!, false, context) as T;
}

const RUNS = '<text id="text"><ds str="left" alignment="left" p="true"/><ds str="end" alignment="end"/></text>';

describe("3-D drawings", () => {
  it("a path with a thickness is extruded in its material's colour; its plan drawing stays flat", () => {
    const path = element('<Path kind="path" path="M0 0 L10 0 L10 10 Z" thickness="10"><parameters><material id="material" color="ff0000"/></parameters></Path>');
    const solid = worldDrawing(path, "3d");
    expect([solid.bounds().lower.z, solid.bounds().upper.z]).toEqual([0, 10]);
    expect(solid.colors.slice(0, 4)).toEqual([1, 0, 0, 1]);
    expect(worldDrawing(path, "2d").bounds().upper.z).toBe(0);
  });

  it("a baseboard polygon is extruded by its height; a filled polygon of two points draws only its outline", () => {
    const board = element('<Polygon filled="true" table="true" height="20" closed="true"><P pos="0,0,0"/><P pos="50,0,0"/><P pos="50,30,0"/></Polygon>');
    expect(worldDrawing(board, "3d").bounds().upper.z).toBe(20);
    const two = worldDrawing(element('<Polygon filled="true"><P pos="0,0,0"/><P pos="50,0,0"/></Polygon>'), "2d");
    expect([two.triangles.length, two.linePositions.length]).toEqual([0, 6]);
  });

  it("a picture in 3-D is white without a visible fill colour, else in the fill colour", () => {
    const context = createElementContext({ data: new Map([["textureManager", { isLoaded: () => true }]]) });
    expect(worldDrawing(element('<Image2d texture-id="t"/>', context), "3d").quads[0]!.color).toEqual({ r: 1, g: 1, b: 1, a: 1 });
    expect(worldDrawing(element('<Image2d fillcolor="00ff00" texture-id="t"/>', context), "3d").quads[0]!.color).toEqual({ r: 0, g: 1, b: 0, a: 1 });
    expect(worldDrawing(element('<Image2d texture-id="t"/>'), "2d").quads).toEqual([]);
  });

  it("a text box in 3-D with render3dText becomes a picture named after the element", () => {
    const pictures: [string, number, number][] = [];
    const host = { drawPicture: (name: string, width: number, height: number) => pictures.push([name, width, height]) };
    const context = createElementContext({ data: new Map<string, unknown>([["textureManager", host], ["render3dText", true]]) });
    const box = element(`<TextRect id="7" kind="text_rect" width="12.5" height="3"><parameters>${RUNS}</parameters></TextRect>`, context);
    const drawing = worldDrawing(box, "3d");
    expect(pictures).toEqual([["ephem_text_7", 125, 30]]);
    expect(drawing.quads[0]!.texture).toBe("ephem_text_7");
    expect(drawing.quads[0]!.transparent).toBe(true);
  });

  it("a marker id that names no element draws nothing", () => {
    const path = element('<Path kind="path" path="M0 0 L10 0" marker-end="99"/>');
    expect(worldDrawing(path, "2d").triangles).toEqual([]);
  });
});

describe("picks and anchors", () => {
  const down = (x: number, y: number) => new Ray(new Vec3(x, y, 100), new Vec3(0, 0, -1));

  it("boxes pick inside, paths on their outline", () => {
    const box = element('<TextRect pos="10,10,0" width="20" height="10"/>') as TextRect;
    expect(box.nearestToRay(down(15, 15))).toEqual(new Vec3(15, 15, 0));
    const path = element<PathElement>('<Path kind="path" pos="10,10,0" path="M0 0 L20 0"/>');
    expect(path.nearestToRay(down(15, 14))).toEqual(new Vec3(15, 10, 0));
  });

  it("a path offers its end points outwards and its inner points; a connector line its links a and b", () => {
    const path = element('<Path kind="path" pos="100,0,0" path="M0 0 L10 0 L10 10"/>');
    expect(path.anchors().map((a) => [a.hint, a.position.x, a.position.y])).toEqual([
      ["path_endpoint", 100, 0],
      ["path_point", 110, 0],
      ["path_endpoint", 110, 10],
    ]);
    const line = element('<ConnectorLine kind="connector_line" path="M0 0 L5 0 L5 5"/>');
    expect(line.anchors().map((a) => [a.hint, a.linkId])).toEqual([
      ["connector_start", "a"],
      ["path_point", undefined],
      ["connector_end", "b"],
    ]);
  });

  it("a connector line's last point follows the element linked as b", () => {
    const byId = new Map<string, PlanElement>();
    const context = createElementContext({ findElement: (id) => byId.get(id) });
    const target = element('<TextRect id="1" pos="100,0,0"><ProviderSlot id="s" linkId="s" pos="0,0,0"/></TextRect>', context);
    const line = element<PathElement>('<ConnectorLine id="2" kind="connector_line" path="M0 0 L50 0"><LinkRef id="b" toElementId="1" toLinkId="s" linkType="soft"/></ConnectorLine>', context);
    byId.set("1", target).set("2", line);
    target.setPose(new Pose(new Vec3(120, 10, 0), target.direction, target.up));
    expect(line.followMovedElements(new Set(["1"]))).toBe(true);
    expect(line.pathData).toBe("M0 0 L120 10");
    expect(line.followMovedElements(new Set(["1"]))).toBe(false);
  });

  it("the bounds hold the drawing and the text box", () => {
    const box = element(`<TextRect pos="0,0,0" width="40" height="10"><parameters>${RUNS}</parameters></TextRect>`);
    const bounds = drawingBounds(box);
    expect([bounds.upper.x, bounds.upper.y]).toEqual([40, 10]);
  });
});

describe("tree helpers", () => {
  it("copy with a new parent, find by id depth first, collect a type with the list's own matches first", () => {
    const group = element<PlanElement>('<Group id="1"><Text id="2"/><Group id="3"><Text id="4"/></Group></Group>');
    const top = element<PlanElement>('<Text id="5"/>');
    const list = [group, top];
    expect(findById(list, "4")?.type).toBe("Text");
    expect(collectOfType(list, "Text").map((e) => e.id)).toEqual(["5", "2", "4"]);
    const copies = copyElements(list, group);
    expect(copies[1]!.parent).toBe(group);
    expect(copies[0]).not.toBe(group);
  });
});

describe("mirrors", () => {
  const leftRight = Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);

  it("a mirrored shape keeps its box readable: paddings, alignments and flips swap, and it covers the mirrored place", () => {
    const shape = element<ShapeElement>(
      `<Shape kind="shape" pos="10,0,0" ref="flowchart/terminal" width="40" height="20"><parameters>${RUNS}<f id="paddingLeft" value="3"/></parameters></Shape>`,
    );
    const copy = shape.transformedCopy(leftRight) as ShapeElement;
    expect(copy.flip).toBe("x");
    expect(copy.padding()).toMatchObject({ left: 0, right: 3 });
    expect(copy.parameters.get("text", "text")!.map((run) => run.paragraph.alignment)).toEqual(["right", "start"]);
    expect([copy.position.x, copy.position.y, copy.direction.x, copy.up.z].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([-50, 0, 1, 1]);
  });

  it("a mirrored polygon maps its points; a mirrored picture keeps its size and covers the mirrored place", () => {
    const polygon = element<PolygonElement>('<Polygon closed="true"><P pos="10,0,0"/><P pos="20,0,0"/><P pos="20,5,0"/></Polygon>');
    const mirrored = polygon.transformedCopy(leftRight) as PolygonElement;
    const world = mirrored.worldTransform(true);
    expect(mirrored.points.map((p) => world.applyToPoint(p)).map((p) => Math.round(p.x))).toEqual([-10, -20, -20]);
    const picture = element<Image2d>('<Image2d pos="10,0,0" width="30" height="20"/>').transformedCopy(leftRight) as Image2d;
    expect([picture.width, Math.round(picture.position.x), Math.round(picture.direction.x)]).toEqual([30, -40, 1]);
  });

  it("a mirrored length dimension swaps its ends", () => {
    const dimension = element<DimensionLine>('<DimensionLine kind="length" posA="0,0,0" posB="10,0,0"><parameters><s id="labelAlign" value="left"/></parameters></DimensionLine>');
    const copy = dimension.transformedCopy(leftRight) as DimensionLine;
    expect(copy.style().labelAlign).toBe("right");
    expect(copy.posA.distance(copy.posB)).toBeCloseTo(10);
    expect(copy.style().reverseLabelDirection).toBe(false);
  });

  it("a dimension whose mirrored line would read upside down flips its label", () => {
    const topBottom = Mat4.fromRows([[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
    const dimension = element<DimensionLine>('<DimensionLine kind="length" posA="0,0,0" posB="10,10,0"/>');
    const copy = dimension.transformedCopy(topBottom) as DimensionLine;
    const world = copy.worldTransform(true);
    const a = world.applyToPoint(copy.posA);
    const b = world.applyToPoint(copy.posB);
    const reading = (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI + (copy.style().reverseLabelDirection ? 180 : 0);
    expect(Math.cos((reading * Math.PI) / 180)).toBeGreaterThan(0);
  });

  it("an angle dimension offers no gap, extension, placement or indicator, and the model scale only with the radius", () => {
    const angle = element<DimensionLine>('<DimensionLine kind="angle"/>');
    expect(angle.offeredParameters()).not.toContain("gap");
    expect(angle.offeredParameters()).not.toContain("displayModelScale");
    expect(element<DimensionLine>('<DimensionLine kind="length"/>').offeredParameters()).not.toContain("showRadius");
  });
});
