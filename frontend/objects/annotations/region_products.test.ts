import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { PathElement } from "../../document/drawing/path_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { LayerSet, layerMode } from "../../document/plan/layers";
import { PlanModel } from "../../document/plan/plan_model";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import type { RefExt } from "../../track/placed/ref_ext";
import { deadEnd, turnout, type Fixture } from "../../sim/testing/track_fixtures";
import { ParametricObject } from "../framework/parametric_object";
import { BOARD_TYPE } from "../paths/board";
import { decodePaths } from "../paths/paths_codec";
import { TUNNEL_TYPE } from "../paths/tunnel";
import { VIADUCT_TYPE } from "../paths/viaduct";
import { registerParametricTypes } from "../types/register_types";
import { isExcluded, registerExclusion } from "../scene/excluded_elements";
import {
  applyRegion,
  clearanceOf,
  isRegionProduct,
  markerStatus,
  poseFingerprint,
  productOf,
  rangesText,
  refreshMarkers,
  regionOfMarker,
  standaloneProduct,
  type ProductContext,
} from "./region_products";

registerParametricTypes(elementRegistry);

/** A plan model holding the fixture's pieces, with its layers and hand-given host boxes. */
function planOf(fixture: Fixture, boxes: Map<string, (element: PositionedElement) => Box3> = new Map()): ProductContext & { layers: LayerSet } {
  const model = new PlanModel({ data: new Map([["modules", fixture.plan.modules]]) });
  for (const piece of fixture.pieces) piece.context = model.context;
  model.add(fixture.pieces);
  model.resetHistory(true);
  const layers = new LayerSet();
  return { model, layers, changeLayers: (action) => action(layers), bounds: (element) => boxes.get(element.id)?.(element) ?? new Box3() };
}

let nextId = 500;
function marker(context: ProductContext, kind: AnnotationKind, piece: RefExt, address: string, parameters: Record<string, number> = {}): TrackAnnotation {
  const annotation = new TrackAnnotation();
  annotation.context = context.model.context;
  annotation.id = String(nextId++);
  annotation.kind = kind;
  annotation.ensureDefaults();
  for (const [name, value] of Object.entries(parameters)) annotation.parameters.set(name, "f", value);
  annotation.setAnchor(piece.id, address);
  context.model.add([annotation]);
  return annotation;
}

const found = (context: ProductContext, id: string) => context.model.find(id) as TrackAnnotation;
const refresh = (context: ProductContext, markers: TrackAnnotation[]) => context.model.inChangeGroup(() => refreshMarkers(markers.map((m) => found(context, m.id)), context));
const status = (context: ProductContext, m: TrackAnnotation) => markerStatus(found(context, m.id), context);

/** A box of half size (w, w, h) around the element's world origin. */
const around = (w: number, h: number) => (element: PositionedElement) => {
  const o = element.worldTransform(true).applyToPoint(new Vec3());
  return new Box3().addPoint(o.sub(new Vec3(w, w, h))).addPoint(o.add(new Vec3(w, w, h)));
};

function board(context: ProductContext, at: Vec3): ParametricObject {
  const host = elementRegistry.create(BOARD_TYPE, context.model.context) as ParametricObject;
  host.id = String(nextId++);
  host.setPoseParts(new Pose(at));
  context.model.add([host]);
  return host;
}

describe("applying a band region", () => {
  it("builds one band between two markers facing each other: stamped, linked both ways, on new layers, one undo step", async () => {
    const context = planOf(await deadEnd(4));
    const [p1, , p3] = context.model.elements as RefExt[];
    const a = marker(context, "highlight2d", p1!, "c0,c1,100");
    const b = marker(context, "highlight2d", p3!, "c1,c0,130");
    expect(status(context, a)).toBe("stale");
    const steps = context.model.history.length;
    expect(refresh(context, [a, b])).toEqual({ applied: 1, inconsistent: 0, unresolved: 0, notAnchored: 0 });
    expect(context.model.history.length).toBe(steps + 1);
    const product = productOf(found(context, a.id), context.model) as PathElement;
    expect(product).toBeInstanceOf(PathElement);
    expect(productOf(found(context, b.id), context.model)).toBe(product);
    expect(product.pathData).toMatch(/^M/);
    expect(product.parameters.get("ranges", "s")).toBe(rangesText(regionOfMarker(found(context, a.id), context.model)!));
    expect(product.parameters.get("regionParams", "s")).toMatch(/^lineStyle2d=.*;productLayer=.*;regionId=.*;regionWidth=.*\|depth=[\d.]+\|scale=1$/);
    expect(product.parameters.get("regionLayer", "s")).toBe("");
    expect([...product.linkRefs.entries()].map(([id, ref]) => [id, ref.target?.eid])).toEqual([
      ["entrance0", a.id],
      ["entrance1", b.id],
    ]);
    // Products on "annotations" (mode 2), markers on "annotation-markers" (mode 3), ids counting down from 1023.
    const layers = context.layers.layers.map((layer) => [layer.name, layer.alias, layerMode(layer)]);
    expect(layers).toEqual([
      ["1023", "annotations", 2],
      ["1022", "annotation-markers", 3],
    ]);
    expect(product.layer).toBe("1023");
    expect(found(context, a.id).layer).toBe("1022");
    expect([status(context, a), status(context, b)]).toEqual(["applied", "applied"]);
    context.model.undo();
    expect(context.model.allElements().filter((e) => e instanceof PathElement)).toEqual([]);
    expect(found(context, a.id).linkRefs.size).toBe(0);
  });

  it("a marker moved makes its region stale; refreshing replaces the product, and a second refresh leaves one product", async () => {
    const context = planOf(await deadEnd(4));
    const [p1, , p3] = context.model.elements as RefExt[];
    const a = marker(context, "highlight2d", p1!, "c0,c1,100");
    const b = marker(context, "highlight2d", p3!, "c1,c0,130");
    refresh(context, [a]);
    const moved = found(context, b.id).clone() as TrackAnnotation;
    moved.setAnchor(p3!.id, "c1,c0,60");
    context.model.replace(b.id, moved);
    expect(status(context, a)).toBe("stale");
    refresh(context, [a, b]);
    refresh(context, [b]);
    expect(context.model.allElements().filter((e) => e instanceof PathElement)).toHaveLength(1);
    expect(status(context, a)).toBe("applied");
  });

  it("a band kind whose line style is fully transparent generates nothing and counts as up to date", async () => {
    const context = planOf(await deadEnd(4));
    const [p1, , p3] = context.model.elements as RefExt[];
    const a = marker(context, "speedLimit", p1!, "c0,c1,100");
    marker(context, "speedLimit", p3!, "c1,c0,130");
    expect(status(context, a)).toBe("applied");
    expect(refresh(context, [a]).applied).toBe(1);
    expect(context.model.allElements().filter((e) => e instanceof PathElement)).toEqual([]);
    expect(standaloneProduct(found(context, a.id), context)).toBeUndefined();
  });

  it("a marker facing into a turnout and one facing back on each branch give one region whose band covers both branches", async () => {
    const fixture = await turnout();
    const context = planOf(fixture);
    const a = marker(context, "highlight2d", fixture.lead, "c0,c1,100");
    const ends = [...fixture.branches.values()].map((branch) => marker(context, "highlight2d", branch, "c1,c0,100"));
    const region = regionOfMarker(found(context, a.id), context.model)!;
    expect(region.valid).toBe(true);
    expect(region.markerIds).toEqual([a.id, ...ends.map((m) => m.id)].sort());
    for (const branch of fixture.branches.values()) expect([...region.ranges.keys()].some((key) => key.startsWith(`${branch.id}|`))).toBe(true);
    expect(refresh(context, [a, ...ends]).applied).toBe(1);
    expect(ends.map((m) => status(context, m))).toEqual(["applied", "applied"]);
  });

  it.each([
    ["a lone marker's open band is inconsistent and is left as it is", "inconsistent", { applied: 0, inconsistent: 1, unresolved: 0, notAnchored: 0 }],
    ["a marker whose only track is deleted is dangling", "dangling", { applied: 0, inconsistent: 0, unresolved: 0, notAnchored: 1 }],
  ] as const)("%s", async (_name, expected, counts) => {
    const context = planOf(await deadEnd(3));
    const [p1] = context.model.elements as RefExt[];
    const a = marker(context, "highlight2d", p1!, "c0,c1,100");
    if (expected === "dangling") context.model.delete(context.model.elements.filter((e) => e.type === "RefExt"));
    expect(status(context, a)).toBe(expected);
    expect(refresh(context, [a])).toEqual(counts);
    expect(context.model.allElements().filter((e) => e instanceof PathElement)).toEqual([]);
  });
});

describe("3-D products and their hosts", () => {
  const small = { innerWidth: 40, height: 50, wallThickness: 10 };

  it("a tunnel is installed into the host its track passes; moving the host makes it stale and refreshing installs it afresh", async () => {
    const fixture = await deadEnd(6);
    const boxes = new Map<string, (element: PositionedElement) => Box3>();
    const context = planOf(fixture, boxes);
    const [p1, , , , p5] = context.model.elements as RefExt[];
    const host = board(context, new Vec3(690, 0, 0));
    const far = board(context, new Vec3(690, 2000, 0));
    boxes.set(host.id, around(200, 50));
    boxes.set(far.id, around(200, 50));
    const a = marker(context, "tunnel", p1!, "c0,c1,100", small);
    const b = marker(context, "tunnel", p5!, "c1,c0,100", small);
    refresh(context, [a, b]);
    const tunnel = productOf(found(context, a.id), context.model) as ParametricObject;
    expect(tunnel.type).toBe(TUNNEL_TYPE);
    expect(tunnel.parent?.id).toBe(host.id);
    expect(tunnel.polarity).toBe("both");
    expect(tunnel.parameters.get("innerWidth", "f")).toBe(40);
    // The markers now carry the tunnel's other parameters at their defaults.
    expect([found(context, a.id), found(context, b.id)].map((m) => m.parameters.get("archShape", "s"))).toEqual(["arch", "arch"]);
    expect(tunnel.parameters.get("floorBelowTrack", "f")).toBeGreaterThan(0);
    expect(tunnel.parameters.get("placedAt", "s")).toBe(poseFingerprint(tunnel));
    expect(tunnel.layer).toBeUndefined();
    // Its paths stay where the track is, in the plan's frame.
    const [path] = decodePaths(tunnel.parameters.get("paths", "s")!).paths;
    expect(path!.points[0]!.x).toBeCloseTo(100, 6);
    expect([status(context, a), status(context, b)]).toEqual(["applied", "applied"]);

    const movedHost = host.clone() as ParametricObject;
    movedHost.setPoseParts(new Pose(new Vec3(690, 800, 0)));
    context.model.setPoses([movedHost]);
    expect(status(context, a)).toBe("stale");
    refresh(context, [a]);
    const again = productOf(found(context, a.id), context.model) as ParametricObject;
    expect(again.parent).toBeUndefined();
    expect(context.layers.get(again.layer!)?.alias).toBe("annotations");
    expect(context.model.allElements().filter((e) => e.type === TUNNEL_TYPE)).toHaveLength(1);
    expect(status(context, b)).toBe("applied");
  });

  it("a product passing two hosts lives in the first and is referenced from the second; the markers link the reference", async () => {
    const fixture = await deadEnd(6);
    const boxes = new Map<string, (element: PositionedElement) => Box3>();
    const context = planOf(fixture, boxes);
    const [p1, , , , p5] = context.model.elements as RefExt[];
    const first = board(context, new Vec3(400, 0, 0));
    const second = board(context, new Vec3(900, 0, 0));
    boxes.set(first.id, around(100, 50));
    boxes.set(second.id, around(100, 50));
    const a = marker(context, "tunnel", p1!, "c0,c1,100", small);
    const b = marker(context, "tunnel", p5!, "c1,c0,100", small);
    refresh(context, [b]);
    const tunnel = productOf(found(context, a.id), context.model)!;
    expect(tunnel.parent?.id).toBe(first.id);
    const ref = context.model.find(found(context, a.id).linkRefs.get("generated_ref0")!.target!.eid) as RefElement;
    expect(ref).toBeInstanceOf(RefElement);
    expect([ref.target, ref.parent?.id]).toEqual([tunnel.id, second.id]);
    expect(found(context, b.id).linkRefs.get("generated_ref0")?.target?.eid).toBe(ref.id);
    expect(status(context, a)).toBe("applied");
    // The product and its reference are left out of whole-plan operations; the hosts are not.
    const unregister = registerExclusion(isRegionProduct);
    expect([tunnel, ref, first, second].map((element) => isExcluded(element))).toEqual([true, true, false, false]);
    unregister();
    expect(isExcluded(tunnel)).toBe(false);
    // Refreshing again removes the old reference.
    refresh(context, [a]);
    expect(context.model.allElements().filter((e) => e instanceof RefElement)).toHaveLength(1);
  });

  it.each([
    ["tunnel", TUNNEL_TYPE, { innerWidth: 4500, height: 6000, wallThickness: 500 }, 6500 / 87],
    ["viaduct: deck, cornice and batter over the height", VIADUCT_TYPE, { deckWidth: 5600, corniceHeight: 400, corniceProjection: 250, pierBatter: 0.03, verticalOffset: 0, level: -870, lateralOffset: 0 }, 3050 / 87 + 10 * 0.03],
    ["board: half its width", BOARD_TYPE, { width: 4000 }, 2000 / 87],
  ] as const)("clearance of a %s", (_name, type, parameters, expected) => {
    const element = elementRegistry.create(type, undefined) as ParametricObject;
    for (const [name, value] of Object.entries(parameters)) element.parameters.set(name, "f", value);
    expect(clearanceOf(element, [Polyline3d.of([new Vec3(), new Vec3(10, 0, 0)])], 87)).toBeCloseTo(expected, 9);
  });
});
