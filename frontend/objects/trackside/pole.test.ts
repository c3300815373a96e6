import { describe, expect, it } from "vitest";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { HandleEditor } from "../framework/handle_editor";
import { ParametricObject } from "../framework/parametric_object";
import { POLE, polePlanSymbol } from "./pole";

function mast(kind: string, values: Record<string, number | string> = {}): ParametricObject {
  const element = new ParametricObject(POLE);
  element.setKind(kind);
  for (const [name, value] of Object.entries(values)) element.parameters.set(name, typeof value === "string" ? "s" : "f", value);
  return element;
}

const shown = (element: ParametricObject) => element.currentKind().declarations.map((d) => d.name).filter((name) => POLE.isParameterShown!(name, element.view()));

describe("PropPole parameters and handles", () => {
  it.each<[string, string, Record<string, string>, string[], string[]]>([
    ["a plain mast with catenary", "simple_pole", {}, ["boomLength", "isDouble", "socketHeight", "wireHeight", "systemHeight", "stagger"], ["anchorSide"]],
    ["a cantilever mast without wires", "cantilever_pole", { wireSystem: "none" }, ["wireHeight", "systemHeight", "socketHeight"], ["boomLength", "boomWidth", "boomMaterial", "isDouble", "stagger", "anchorSide"]],
    ["a hanger post on a tramway", "hanger_post", { wireSystem: "tramway" }, ["wireHeight", "stagger", "poleWidth"], ["socketHeight", "socketWidth", "socketMaterial", "poleMaterial", "verticalOffset", "systemHeight", "boomLength"]],
    ["a lattice mast without wires", "lattice_pole", { wireSystem: "none" }, ["boomLength", "diagonalCount"], ["wireHeight", "systemHeight", "stagger"]],
  ])("%s lists what it uses", (_name, kind, values, listed, hidden) => {
    const names = shown(mast(kind, values));
    for (const name of listed) expect(names).toContain(name);
    for (const name of hidden) expect(names).not.toContain(name);
  });

  it("the height handle sets height = z; the bracket handle boomLength = max(0, x), not on cantilever masts", () => {
    const view = mast("simple_pole").view();
    const editor = new HandleEditor(Mat4.identity(), POLE.handles!(view), view);
    const [height, bracket] = editor.handles;
    editor.drag(height!, new Vec3(0, 0, 12000));
    editor.drag(bracket!, new Vec3(-500, 0, 12000));
    expect([view.float("height"), view.float("boomLength")]).toEqual([12000, 0]);
    expect(POLE.handles!(mast("cantilever_pole").view())).toHaveLength(1);
  });

  it("a mirrored mast keeps its foot and stands on the other side of the track: anchorSide changes sign", () => {
    const element = mast("simple_pole");
    element.parameters.set("anchorSide", "i", -1);
    const copy = element.transformedCopy(Mat4.fromRows([[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])) as ParametricObject;
    expect(copy.view().int("anchorSide")).toBe(1);
    expect(copy.worldTransform(true).applyToPoint(new Vec3(1, 0, 0)).x).toBeCloseTo(1, 9);
  });

  it.each<[string, Record<string, number | string>, number[]]>([
    ["a plain mast: bracket, socket and mast", {}, [0.5, 0.8, 0]],
    ["a double mast: a second socket and mast under the bracket end", { isDouble: 1 }, [0.5, 0.8, 0.8, 0, 0]],
    ["a cantilever mast: no bracket", {}, [0.8, 0]],
    ["a hanger post: the post over the track", {}, [0]],
  ])("plan symbol of %s", (name, values, greys) => {
    const kind = name.includes("cantilever") ? "cantilever_pole" : name.includes("hanger") ? "hanger_post" : "simple_pole";
    const element = mast(kind, values);
    if (values["isDouble"] !== undefined) element.parameters.set("isDouble", "b", true);
    expect(polePlanSymbol(element.view()).map((shape) => shape.color.r)).toEqual(greys);
  });

  it.each<[string, Record<string, number | string>]>([
    ["plain mast", { kind: "simple_pole" }],
    ["double plain mast", { kind: "simple_pole", isDouble: "true" }],
    ["H-beam mast", { kind: "h_beam_pole" }],
    ["lattice mast", { kind: "lattice_pole" }],
    ["cantilever mast", { kind: "cantilever_pole" }],
    ["cantilever mast without wires", { kind: "cantilever_pole", wireSystem: "none" }],
    ["hanger post", { kind: "hanger_post" }],
    ["tramway mast without bracket", { kind: "simple_pole", wireSystem: "tramway", boomLength: 0 }],
  ])("a %s unites to a manifold-watertight body of positive volume", async (_name, { kind, isDouble, ...values }) => {
    const element = mast(String(kind), values);
    if (isDouble !== undefined) element.parameters.set("isDouble", "b", true);
    element.id = "mast";
    const report = await (await meshClient()).classify(await finalMesh(element));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });
});
