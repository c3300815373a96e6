import Manifold3d from "manifold-3d";
import { describe, expect, it, vi } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { classifyMesh } from "../builders/testing/classify";
import { HandleEditor } from "../framework/handle_editor";
import { ParametricObject } from "../framework/parametric_object";
import { Mat4 } from "../../platform/core/mat4";
import { LOFT } from "./loft";
import { LOFT_KINDS, STATIONS } from "./loft_kinds";
import { sectionPathData } from "./loft_profile";
import { addStation, editStation, loftStations, MAX_STATIONS, removeStation, SELECTED_STATION, stationsFold } from "./loft_stations";
import { loftProfile, profileLoops, writeProfileLoops } from "./loft";
import { profilePointHandles } from "./loft_stations";

function loft(kind = "box"): ParametricObject {
  const element = new ParametricObject(LOFT);
  element.id = "L1";
  element.context = createElementContext({ scale: 87 });
  element.setKind(kind);
  return element;
}

const regions = (element: ParametricObject) => loftProfile(element.view()).regions;

describe("ParamLoft", () => {
  it.each(LOFT_KINDS.map((kind) => kind.id))("the %s kind is a closed body through its default stations", async (kind) => {
    const element = loft(kind);
    const [mesh] = LOFT.buildParts(element.view());
    const report = await classifyMesh(mesh!);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    const box = mesh!.bounds();
    const stations = loftStations(element.view());
    expect(box.lower.x).toBeCloseTo(Math.min(...stations.map((s) => s.x)), 6);
    expect(box.upper.z).toBeCloseTo(Math.max(...stations.map((s) => s.z1)), 6);
  });

  it("builds a vehicle panel as object libraries store it: a free profile, no family, two stations of four fields", async () => {
    const element = loft("box");
    element.parameters.set("profile", "s", "M-1,0H1V1H-1z");
    element.parameters.set("profileShape", "s", "");
    for (const [i, x] of [-6000, 6000].entries()) {
      element.parameters.insertMap(STATIONS);
      for (const [field, value] of [["x", x], ["halfWidth", 1400], ["z0", 900], ["z1", 3800]] as const) element.parameters.setMapField(STATIONS, i, field, "f", value);
    }
    const [mesh] = LOFT.buildParts(element.view());
    const report = await classifyMesh(mesh!);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeCloseTo(12000 * 2800 * 2900, -3);
    expect(element.isParameterShown("profileShape.topWidth")).toBe(false);
  });

  it("shows the kind's default stations and stores them on the first edit", () => {
    const element = loft("rounded");
    const view = element.view();
    expect([view.parameters.mapCount(STATIONS), loftStations(view).map((s) => s.x)]).toEqual([0, [-12250, -11350, 11350, 12250]]);
    expect(loftStations(view)[0]).toEqual(expect.objectContaining({ halfWidth: 1087.5, z1: 3810 }));
    editStation(view, regions(element), 1, { halfWidth: 1600 });
    expect([view.parameters.mapCount(STATIONS), loftStations(view)[1]!.halfWidth, loftStations(view)[0]!.halfWidth]).toEqual([4, 1600, 1087.5]);
    // Angles are stored only when not zero.
    expect(view.parameters.mapField(STATIONS, 1, "twist", "f")).toBeUndefined();
  });

  it("adds after the last station 500 further along, between two at their middle, and removes down to two", () => {
    const element = loft("box");
    const view = element.view();
    expect(addStation(view, 1)).toBe(2);
    expect(loftStations(view).map((s) => s.x)).toEqual([-4500, 4500, 5000]);
    expect(addStation(view, 0)).toBe(3);
    expect(loftStations(view)[3]!.x).toBe(0);
    expect(removeStation(view, 3)).toBe(0);
    expect(removeStation(view, 2)).toBe(1);
    expect([removeStation(view, 1), loftStations(view).length]).toEqual([undefined, 2]);
  });

  it("keeps the floor below the roof and the half-width at least 1", () => {
    const element = loft("box");
    const view = element.view();
    expect(editStation(view, regions(element), 0, { z1: 500 })).toEqual(expect.objectContaining({ z0: 1100, z1: 1101 }));
    expect(editStation(view, regions(element), 0, { z0: 5000 }, "roof")).toEqual(expect.objectContaining({ z0: 1100, z1: 1101 }));
    expect(editStation(view, regions(element), 1, { halfWidth: -20 })!.halfWidth).toBe(1);
  });

  it("cuts a turn that would fold the body through itself back to the largest fraction that does not", () => {
    const element = loft("box");
    const view = element.view();
    for (const [i, x] of [0, 1000, 2000].entries()) {
      if (i >= 2) addStation(view, i - 1);
      editStation(view, regions(element), i, { x, halfWidth: 2000 });
    }
    const folding = loftStations(view).map((s, i) => (i === 1 ? { ...s, yaw: 80 } : s));
    expect(stationsFold(regions(element), folding)).toBe(true);
    const stored = editStation(view, regions(element), 1, { yaw: 80 })!;
    expect(stored.yaw).toBeGreaterThan(0);
    expect(stored.yaw).toBeLessThan(80);
    expect(stationsFold(regions(element), loftStations(view))).toBe(false);
  });

  it("rewrites the profile from a changed family value, and a kind change clears profile and family", () => {
    const element = loft("box");
    const view = element.view();
    view.setFloat("profileShape.topRound", 0.5);
    const section = { bottomWidth: 1, lowShoulder: 0, highShoulder: 1, topWidth: 1, bottomRound: 0, topRound: 0.5, segments: 8 };
    expect(view.string("profile")).toBe(sectionPathData(section));
    element.setKind("dome");
    expect([element.parameters.has("profile"), element.parameters.has("profileShape.topRound")]).toEqual([false, false]);
  });

  it("reads bad input as defaults and clamps: unreadable profile data, missing and out-of-range fields, too many stations", () => {
    const element = loft("box");
    const view = element.view();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    view.setString("profile", "M 1 2 Q");
    expect(loftProfile(view).regions).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("ParamLoft: profile not readable"));
    warn.mockRestore();
    view.parameters.insertMap(STATIONS);
    view.parameters.setMapField(STATIONS, 0, "halfWidth", "f", 1e9);
    view.parameters.setMapField(STATIONS, 0, "twist", "f", -1e9);
    expect(loftStations(view)[0]).toEqual(expect.objectContaining({ x: 0, halfWidth: 1e5, z1: 2000, twist: -720 }));
    for (let i = 0; i < MAX_STATIONS + 5; i++) view.parameters.insertMap(STATIONS);
    expect(loftStations(view)).toHaveLength(MAX_STATIONS);
  });

  it("a barrel through its default stations is a solid that manifold-3d accepts", async () => {
    const [mesh] = LOFT.buildParts(loft("barrel").view());
    const oracle = await Manifold3d();
    oracle.setup();
    const positions = new Float32Array(mesh!.vertexCount * 3);
    for (let i = 0; i < mesh!.vertexCount; i++) positions.set([mesh!.position(i).x, mesh!.position(i).y, mesh!.position(i).z], 3 * i);
    const input = new oracle.Mesh({ numProp: 3, vertProperties: positions, triVerts: Uint32Array.from(mesh!.triangles) });
    input.merge();
    const solid = new oracle.Manifold(input);
    expect([solid.status(), solid.volume() > 0]).toEqual(["NoError", true]);
    solid.delete();
  });

  it("scaled by 2, a loft without stored stations doubles its default stations' lengths but not their angles", () => {
    const element = loft("rounded");
    const copy = element.transformedCopy(Mat4.fromRows([[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 2, 0], [0, 0, 0, 1]])) as ParametricObject;
    const stations = loftStations(copy.view());
    expect(stations.map((s) => [s.x, s.halfWidth, s.z0, s.z1])).toEqual(loftStations(element.view()).map((s) => [2 * s.x, 2 * s.halfWidth, 2 * s.z0, 2 * s.z1]));
  });

  it("the family's handles sit in the reference station's plane: a shoulder drags up, a width across, and each rewrites the profile", () => {
    const element = loft("box");
    const view = element.view();
    const handles = LOFT.handles!(view);
    // Three per station, then lowShoulder, highShoulder, bottomWidth, topWidth and the two roundings.
    expect(handles).toHaveLength(2 * 3 + 6);
    const editor = new HandleEditor(Mat4.identity(), handles, view);
    const low = handles[6]!;
    expect(editor.worldPosition(low)).toEqual(expect.objectContaining({ x: 0, y: 1450, z: 1100 }));
    editor.drag(low, new Vec3(0, 1450, 1100 + 0.4 * 2800));
    expect(view.float("profileShape.lowShoulder")).toBeCloseTo(0.4, 9);
    editor.drag(handles[9]!, new Vec3(0, 0.5 * 1450, 3900));
    expect(view.float("profileShape.topWidth")).toBeCloseTo(0.5, 9);
    expect(view.string("profile")).toBe(sectionPathData({ bottomWidth: 1, lowShoulder: 0.4, highShoulder: 1, topWidth: 0.5, bottomRound: 0, topRound: 0, segments: 8 }));
  });

  it("without a family each of at most 24 profile points is a handle in the reference plane, and its drag rewrites the profile", () => {
    const element = loft("box");
    const view = element.view();
    view.setString("profileShape", "");
    view.setString("profile", "M-1,0H1V1H-1z");
    const handles = LOFT.handles!(view);
    expect(handles).toHaveLength(2 * 3 + 4);
    const editor = new HandleEditor(Mat4.identity(), handles, view);
    // The third point (1, 1): the reference station's right roof corner.
    const corner = handles[6 + 2]!;
    expect(editor.worldPosition(corner)).toEqual(expect.objectContaining({ x: 0, y: 1450, z: 3900 }));
    editor.drag(corner, new Vec3(0, 0.5 * 1450, 3900));
    expect(view.string("profile")).toBe("M-1,0L1,0L0.5,1L-1,1Z");
    expect(view.string("profileShape")).toBe("");
  });

  it("after a family value rewrote the profile, dragging a single profile point keeps the moved outline and clears the family, whose values leave the editor", () => {
    const element = loft("box");
    const view = element.view();
    view.setFloat("profileShape.lowShoulder", 0.4);
    const rewritten = view.string("profile");
    expect(LOFT.isParameterShown!("profileShape.lowShoulder", view)).toBe(true);
    const points = profilePointHandles(view, (v) => profileLoops(loftProfile(v)), writeProfileLoops);
    const before = profileLoops(loftProfile(view));
    expect(points.length).toBe(before.flat().length);
    const editor = new HandleEditor(Mat4.identity(), points, view);
    const first = editor.worldPosition(points[0]!);
    editor.drag(points[0]!, new Vec3(first.x, first.y * 0.5, first.z));
    const after = profileLoops(loftProfile(view));
    expect(view.string("profile")).not.toBe(rewritten);
    expect(after[0]![0]!.x).toBeCloseTo(before[0]![0]!.x * 0.5, 9);
    expect(after.flat().slice(1)).toEqual(before.flat().slice(1));
    expect([view.string("profileShape"), view.parameters.has("profileShape.lowShoulder")]).toEqual(["", false]);
    expect(LOFT.isParameterShown!("profileShape.lowShoulder", view)).toBe(false);
  });

  it("the profile's handles move to the station selected in the editor, and its drag reads that station's plane", () => {
    const element = loft("box");
    const view = element.view();
    const [first] = loftStations(view);
    element.runtime.set(SELECTED_STATION, 0);
    const handles = LOFT.handles!(element.view());
    const editor = new HandleEditor(Mat4.identity(), handles, element.view());
    const low = handles[6]!;
    // The box's stations have the same section, so the handle sits as in the middle, but at the first station's x.
    expect(first!.x).toBe(-4500);
    expect(editor.worldPosition(low)).toEqual(expect.objectContaining({ x: -4500, y: 1450, z: 1100 }));
    editor.drag(low, new Vec3(-4500, 1450, 1100 + 0.4 * 2800));
    expect(element.view().float("profileShape.lowShoulder")).toBeCloseTo(0.4, 9);
  });

  it("with mirrored adds the body reflected across y", () => {
    const element = loft("box");
    element.view().setBool("mirrored", true);
    const [body, reflected] = LOFT.buildParts(element.view());
    expect(reflected!.triangleCount).toBe(body!.triangleCount);
    expect(reflected!.position(0).y).toBeCloseTo(-body!.position(0).y, 9);
  });

  it("a roof handle dragged forward and up moves x and the roof height by least squares", () => {
    const element = loft("box");
    const editor = new HandleEditor(Mat4.identity(), LOFT.handles!(element.view()), element.view());
    const roof = editor.handles[0]!;
    const at = editor.worldPosition(roof);
    editor.drag(roof, at.add(new Vec3(100, 0, 500)));
    expect(loftStations(element.view())[0]).toEqual(expect.objectContaining({ x: -4400, z1: 4400, halfWidth: 1450 }));
    const side = editor.handles[2]!;
    editor.drag(side, editor.worldPosition(side).add(new Vec3(0, 300, 0)));
    expect(loftStations(element.view())[0]!.halfWidth).toBeCloseTo(1750, 9);
  });

  it("its wireframe outline: each profile loop at each station closed, each profile point's path open, doubled when mirrored", () => {
    const element = loft("box");
    element.parameters.set("profile", "s", "M-1,0H1V1H-1z");
    const lines = element.wireframe()!;
    expect([lines.filter((l) => l.closed).length, lines.filter((l) => !l.closed).length]).toEqual([2, 4]);
    // Plan millimetres at 1:87: the first point's path runs from the first station to the second.
    const path = lines.find((l) => !l.closed)!;
    expect([path.points[0]!.x, path.points[1]!.x].map((x) => x * 87)).toEqual([-4500, 4500].map((x) => expect.closeTo(x, 6)));
    element.view().setBool("mirrored", true);
    const mirrored = element.wireframe()!;
    expect(mirrored).toHaveLength(12);
    expect(mirrored[6]!.points[0]!.y).toBeCloseTo(-mirrored[0]!.points[0]!.y, 9);
  });

  it.each([
    ["a body above its placement", 1100, 0],
    ["a body whose floor lies 870 mm below it", -870, 10],
  ])("reports its depth below the placement in plan units: %s", (_, floor, depth) => {
    const element = loft("box");
    editStation(element.view(), regions(element), 0, { z0: floor });
    editStation(element.view(), regions(element), 1, { z0: floor });
    expect(element.depthBelowPlacement()).toBeCloseTo(depth, 6);
  });
});
