import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { MeshOpCounters } from "../../mesh/client/mesh_op_counters";
import { NativeMeshTransport } from "../../mesh/client/native_transport";
import { loadTestModule, moduleInvoke } from "../../mesh/testing/tessel_wasm";
import { boxFromRanges } from "../builders/box_forms";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { SolidEvaluator } from "../solids/solid_evaluator";
import type { SolidJobs } from "../solids/solid_source";
import { HandleEditor } from "../framework/handle_editor";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { PlanModel } from "../../document/plan/plan_model";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerFrameSettings } from "../../editor/frame/frame_settings";
import { giveNewPlanDefaultScale } from "../../editor/frame/plan_setup";
import { ParametricKind } from "../../editor/kinds/parametric_kind";
import { LINES, TRIANGLES } from "../../render/scene/render_mesh";
import type { RenderGroup } from "../../render/scene/render_object";
import { CHIMNEY } from "./chimney";

type Values = Record<string, number | boolean | string>;

function chimney(values: Values = {}, id = "chimney"): ParametricObject {
  const element = new ParametricObject(CHIMNEY);
  element.id = id;
  element.context = createElementContext({ scale: 1 });
  for (const [name, value] of Object.entries(values)) {
    const declared = CHIMNEY.kinds[0]!.declarations.find((d) => d.name === name)!;
    element.parameters.set(name, declared.type === "enum" ? "s" : declared.type, value);
  }
  return element;
}

/** A roof block as a host: 3000 x 3000 x 4000 below z = 0. */
const ROOF: ParametricType = {
  typeName: "TestRoof",
  kinds: [{ id: "roof", label: "Roof", declarations: [] }],
  solid: true,
  buildParts: () => [boxFromRanges(0, 3000, 0, 3000, -4000, 0)],
};

function bounds(mesh: TriMesh): number[] {
  const box = mesh.bounds();
  return [box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z].map((v) => Math.round(v * 1000) / 1000 + 0);
}

const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };

let client: MeshOpClient;
let jobs: SolidJobs;

beforeAll(async () => {
  const tessel = await loadTestModule();
  client = new MeshOpClient({ transport: () => new NativeMeshTransport(moduleInvoke(tessel)), counters: new MeshOpCounters() });
  jobs = { submit: (_owner, _key, operation, operands) => client.boolean(operation, operands) };
});

/** Evaluates the element's final mesh through the mesh library. */
async function finalMesh(element: ParametricObject): Promise<TriMesh> {
  const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
  evaluator.request(element, "self");
  for (let i = 0; i < 200 && !element.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
  expect(element.status).toBe("complete");
  return element.mesh();
}

describe("ParamChimney", () => {
  it.each<[string, Values]>([
    ["defaults", {}],
    ["no cap", { capStyle: "none" }],
    ["crown", { capStyle: "crown" }],
    ["pots", { capStyle: "pots", flueCount: 3 }],
    ["hood", { capStyle: "hood" }],
    ["round hood", { shaftShape: "round", capStyle: "hood" }],
    ["hollow, pitched flashing", { hollow: true, flashingPitch: 30, shaftTaper: 50 }],
  ])("%s unites to a manifold-watertight body of positive volume", async (_name, values) => {
    const mesh = await finalMesh(chimney(values));
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("a hollow chimney loses its bore: the volume drops by the bore inside the shaft", async () => {
    const solid = (await client.classify(await finalMesh(chimney({ capStyle: "none", flashing: false, corbelCourses: 0 })))).volume;
    const hollow = (await client.classify(await finalMesh(chimney({ capStyle: "none", flashing: false, corbelCourses: 0, hollow: true })))).volume;
    // Wall 120: bore 660 x 360 from z = -3120 to 1480, of which 4600 - 120 lies inside the foot and shaft.
    expect(solid - hollow).toBeCloseTo(660 * 360 * (3000 + 1600 - 120), -3);
  });

  it("embedDepth 3000 cuts a hole 4 % of the smaller side inside the foot; 0 cuts nothing", async () => {
    expect(CHIMNEY.carveBodies!(chimney({ embedDepth: 0 }).view())).toEqual([]);
    const [body] = CHIMNEY.carveBodies!(chimney().view());
    expect(bounds(body!)).toEqual([24, 24, -3000, 876, 576, 0]);

    const roof = new ParametricObject(ROOF);
    roof.id = "roof";
    roof.context = createElementContext({ scale: 1 });
    const stack = chimney();
    stack.setPoseParts(new Pose(new Vec3(1000, 1000, 0)));
    roof.addChildren([stack]);
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
    evaluator.request(roof, "self");
    for (let i = 0; i < 200 && !roof.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
    const report = await client.classify(roof.mesh());
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeCloseTo(3000 * 3000 * 4000 - 852 * 552 * 3000, -3);

    stack.polarity = "add";
    stack.markModified(true);
    expect([roof.carvers(), roof.status]).toEqual([[], "complete"]);
  });

  it("the height handle dragged below the ground stores the declared minimum", () => {
    const element = chimney();
    const view = element.view();
    const editor = new HandleEditor(Mat4.identity(), CHIMNEY.handles!(view), view);
    const height = editor.handles[2]!;
    expect(editor.movableAxes(height)).toEqual(["z"]);
    editor.drag(height, new Vec3(0, 0, -800));
    expect(view.float("height")).toBe(100);
    editor.drag(height, new Vec3(0, 0, 2000));
    expect(view.float("height")).toBe(2000);
    expect(editor.sizeHandles()).toHaveLength(3);
  });

  it("switching to a round shaft keeps sizeX and sizeY stored but builds from diameter; switching back restores them", () => {
    const element = chimney({ sizeX: 1200, sizeY: 800, flashing: false, embedDepth: 0 });
    const shaftBounds = () => bounds(CHIMNEY.buildParts(element.view())[0]!);
    expect(shaftBounds()).toEqual([0, 0, 0, 1200, 800, 1600]);
    element.view().setChoice("shaftShape", "round");
    expect([element.parameters.get("sizeX", "f"), element.parameters.get("sizeY", "f")]).toEqual([1200, 800]);
    expect(shaftBounds()).toEqual([0, 0, 0, 700, 700, 1600]);
    expect(CHIMNEY.handles!(element.view())).toHaveLength(2);
    element.view().setChoice("shaftShape", "rectangular");
    expect(shaftBounds()).toEqual([0, 0, 0, 1200, 800, 1600]);
  });

  it("a hollow chimney's wall is capped at a third of its smaller side", () => {
    const [bore] = CHIMNEY.bodySubtrahends!(chimney({ hollow: true, wallThickness: 1000 }).view());
    expect(bounds(bore!)).toEqual([200, 200, -3200, 700, 400, 1400]);
  });

  it("scaling by 2 doubles the lengths, not flueCount, flashingPitch or corbelCourses", () => {
    const copy = chimney({ flashingPitch: 20 }).transformedCopy(Mat4.fromRows([[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 2, 0], [0, 0, 0, 1]])) as ParametricObject;
    const v = copy.view();
    expect([v.float("height"), v.float("sizeX"), v.float("flashingSize"), v.float("embedDepth")]).toEqual([3200, 1800, 240, 6000]);
    expect([v.int("flueCount"), v.float("flashingPitch"), v.int("corbelCourses")]).toEqual([2, 20, 2]);
  });

  it("undoing a scale in a new plan shows the chimney at its former size in the plan's scale", () => {
    const settings = new SettingsRegistry();
    registerFrameSettings(settings);
    const model = new PlanModel();
    giveNewPlanDefaultScale(model, settings);
    const element = chimney();
    element.context = undefined;
    model.add([element]);
    const width = () => {
      const placed = model.find("chimney") as ParametricObject;
      return [placed.planScale(), placed.mesh().bounds().size().x];
    };
    const before = width();
    model.replace("chimney", (model.find("chimney") as ParametricObject).transformedCopy(Mat4.fromRows([[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 2, 0], [0, 0, 0, 1]]))!);
    const scaled = width();
    expect(model.undo()).toBe(true);
    expect(before[0]).toBe(87);
    expect(scaled[1]).toBeCloseTo(2 * before[1]!, 6);
    expect(width()).toEqual(before);
  });

  it("mirroring a flashing pitched along x flips the pitch and keeps the stack in place", () => {
    const original = chimney({ flashingPitch: 20 });
    const acrossCentre = Mat4.translation(900, 0, 0).multiply(Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]));
    const copy = original.transformedCopy(acrossCentre) as ParametricObject;
    expect(copy.view().float("flashingPitch")).toBe(-20);
    const world = (e: ParametricObject) => bounds(e.ownMesh().transformed(e.worldTransform(true)));
    expect(world(copy)).toEqual(world(original));
  });

  it("an unknown capStyle reads as pots; counts from a plan are built only within their range", () => {
    const element = chimney({ capStyle: "lantern", flueCount: 1e9, corbelCourses: 1e9 });
    expect(element.view().choice("capStyle")).toBe("pots");
    // foot, shaft, flashing, 5 corbel courses, cap, 8 pots of 3 parts
    expect(CHIMNEY.buildParts(element.view())).toHaveLength(3 + 5 + 1 + 8 * 3);
    expect(element.parameters.get("flueCount", "i")).toBe(1e9);
  });

  it("draws its widest outline and its pots in the plan; links at the base pointing down", () => {
    const view = chimney().view();
    const [outline, ...potShapes] = CHIMNEY.planShapes!(view);
    const xs = outline!.points.map((p) => p.x);
    // g = 2 x 40 + 60 = 140 around the 900 x 600 shaft
    expect([Math.min(...xs), Math.max(...xs)]).toEqual([-140, 1040]);
    expect(potShapes).toHaveLength(2);
    expect(CHIMNEY.linkPoints!(view)).toMatchObject([{ id: "chimney-base", kind: 7, name: "base", position: { x: 450, y: 300, z: 0 }, direction: { x: 0, y: 0, z: -1 } }]);
  });

  it("the plan view draws the plan shapes at plan scale instead of the mesh; the 3-D view draws the mesh", () => {
    const element = chimney();
    element.context = createElementContext({ scale: 10 });
    element.setPose(new Pose(new Vec3(100, 200, 0)));
    const [fill, plan] = (new ParametricKind(undefined, () => "2d").drawing(element) as RenderGroup).meshes();
    const xs = Array.from({ length: plan!.vertexCount }, (_, i) => plan!.positions[3 * i]!);
    // the 1180 mm outline from -140 and two pots of 32 points, a tenth in size, moved by 100, each filled
    expect([plan!.primitive, plan!.lineCount, Math.min(...xs), Math.max(...xs)]).toEqual([LINES, 4 + 2 * 32, 86, 204]);
    expect([fill!.primitive, fill!.triangleCount]).toEqual([TRIANGLES, 2 + 2 * 30]);
    const [solid] = (new ParametricKind(undefined, () => "3d").drawing(element) as RenderGroup).meshes();
    expect(solid!.primitive).not.toBe(LINES);
  });

  it("lists parameters by the current values", () => {
    const view = chimney({ capStyle: "hood", hollow: true }).view();
    const shown = CHIMNEY.kinds[0]!.declarations.map((d) => d.name).filter((name) => CHIMNEY.isParameterShown!(name, view));
    expect(shown).not.toContain("diameter");
    expect(shown).not.toContain("flueCount");
    expect(shown).not.toContain("flashingFall");
    expect(shown).toContain("hoodHeight");
    expect(shown).toContain("wallThickness");
    expect(shown).toHaveLength(28 - 5);
  });
});
