// @vitest-environment happy-dom
// The workplane editor: the planes each section's fields give, the fields
// read back from a plane, the equation line, and the form in which an edit
// refills every other section and three points in a line give no plane.
import { describe, expect, it } from "vitest";
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { equationText, horizontalPlane, normalOfAngles, planeFields, planeOfPoints, planeThrough, type EditedPlane } from "./work_plane_fields";
import { workplaneForm } from "./workplane_editor";

const near = (a: Vec3, b: Vec3) => a.sub(b).length() < 1e-9;

describe("the workplane editor's arithmetic", () => {
  it.each<[string, EditedPlane, string]>([
    ["z = 10", horizontalPlane(10), "+0.00x+0.00y+1.00z-10.00"],
    ["z = -2.5", horizontalPlane(-2.5), "+0.00x+0.00y+1.00z+2.50"],
    ["x = 3 through the origin and normal", planeThrough(new Vec3(3, 7, 1), new Vec3(2, 0, 0)), "+1.00x+0.00y+0.00z-3.00"],
    ["a zero normal", planeThrough(new Vec3(1, 2, 3), new Vec3(0, 0, 0)), "invalid"],
    ["three points in a line", planeOfPoints(new Vec3(0, 0, 0), new Vec3(1, 1, 1), new Vec3(2, 2, 2)), "invalid"],
  ])("%s reads %s", (_case, plane, text) => {
    expect(equationText(plane, "invalid")).toBe(text);
  });

  it("reads every field of the plane z = 10, and its three points give the plane back", () => {
    const plane = horizontalPlane(10);
    const fields = planeFields(plane);
    expect([fields.height, fields.azimuthDeg, fields.elevationDeg, fields.d]).toEqual([10, 0, 90, -10]);
    expect([fields.origin, fields.a, fields.b, fields.c].every((p, i) => near(p, [new Vec3(0, 0, 10), new Vec3(0, 10, 10), new Vec3(-10, 0, 10), new Vec3(0, -10, 10)][i]!))).toBe(true);
    const back = planeOfPoints(fields.a, fields.b, fields.c)!;
    expect([near(back.normal, plane.normal), back.d]).toEqual([true, -10]);
  });

  it.each([
    [90, 0, new Vec3(1, 0, 0)],
    [0, 0, new Vec3(0, 1, 0)],
    [180, 45, new Vec3(0, -Math.SQRT1_2, Math.SQRT1_2)],
    [30, 90, new Vec3(0, 0, 1)],
  ])("azimuth %i° and elevation %i° point along %o, and read back the same", (azimuth, elevation, expected) => {
    const normal = normalOfAngles(azimuth, elevation);
    expect(near(normal, expected)).toBe(true);
    const fields = planeFields(planeThrough(new Vec3(), normal)!);
    if (elevation < 90) expect([fields.azimuthDeg, fields.elevationDeg].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([azimuth, elevation]);
  });

  it("a tilted plane has no height and more than one axis in its normal", () => {
    const fields = planeFields(planeThrough(new Vec3(0, 0, 5), new Vec3(1, 0, 1))!);
    expect(fields.height).toBeUndefined();
    expect(near(planeOfPoints(fields.a, fields.b, fields.c)!.normal, new Vec3(Math.SQRT1_2, 0, Math.SQRT1_2))).toBe(true);
  });
});

describe("the workplane editor's form", () => {
  const setUp = (start = new Plane3(new Vec3(0, 0, 1), 0)) => {
    const form = workplaneForm(start);
    document.body.replaceChildren(form.element);
    const field = (name: string) => form.element.querySelector<HTMLInputElement>(`[data-field="${name}"]`)!;
    const enter = (name: string, text: string) => {
      field(name).value = text;
      field(name).dispatchEvent(new Event("change"));
    };
    const equation = () => form.element.querySelector(".workplane-equation")!.textContent;
    const warned = () => !form.element.querySelector<HTMLElement>(".workplane-warning")!.hidden;
    return { form, field, enter, equation, warned };
  };

  it("a height makes the plane horizontal, and the other sections follow", () => {
    const { form, field, enter, equation, warned } = setUp(new Plane3(new Vec3(1, 0, 0), 4));
    expect([equation(), warned()]).toEqual(["+1.00x+0.00y+0.00z-4.00", true]);
    enter("height", "10");
    expect([equation(), warned(), field("offset").value, field("origin-z").value, field("elevation").value]).toEqual(["+0.00x+0.00y+1.00z-10.00", false, "-10.000", "10.000", "90.00"]);
    expect(form.plane()!.d).toBe(-10);
  });

  it("azimuth and elevation turn the plane about the origin, leaving the section's own fields as typed", () => {
    const { field, enter, equation, warned } = setUp();
    enter("origin-z", "5");
    enter("azimuth", "90");
    enter("elevation", "0");
    expect([equation(), warned(), field("normal-z").value, field("a-x").value]).toEqual(["+1.00x+0.00y+0.00z+0.00", true, "1.000", "0.000"]);
  });

  it("three points in a line give no plane until one moves off the line", () => {
    const { form, enter, equation } = setUp();
    for (const [name, value] of [["a-x", "0"], ["a-y", "0"], ["b-x", "1"], ["b-y", "1"], ["c-x", "2"], ["c-y", "2"]] as const) enter(name, value);
    enter("a-z", "0");
    enter("b-z", "0");
    enter("c-z", "0");
    expect([equation(), form.plane()]).toEqual(["invalid", undefined]);
    enter("c-y", "3");
    expect(equation()).toBe("+0.00x+0.00y+1.00z+0.00");
  });

  it("the equation's normal is normalised, a zero one is ignored, and d keeps the normal", () => {
    const { form, enter, equation } = setUp();
    enter("n-x", "0");
    enter("n-z", "0");
    expect(equation()).toBe("+0.00x+0.00y+1.00z+0.00");
    enter("n-y", "2");
    enter("offset", "-3");
    expect([equation(), form.plane()!.normal.y]).toEqual(["+0.00x+1.00y+0.00z-3.00", 1]);
  });
});
