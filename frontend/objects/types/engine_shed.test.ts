import { beforeAll, describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { ParametricObject } from "../framework/parametric_object";
import type { AnimationInputs } from "../framework/parametric_type";
import { SolidEvaluator } from "../solids/solid_evaluator";
import type { SolidJobs } from "../solids/solid_source";
import { meshClient } from "../paths/testing/path_objects";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { typedElement, type Values } from "./testing/typed_element";
import { ENGINE_SHED, engineShedLayout } from "./engine_shed";
import { closesTurn, gateFrames, halfWidth, radialAngle } from "./engine_shed_layout";

const shed = (values: Values = {}, kind = "straight") => typedElement(ENGINE_SHED, values, kind);
const NO_CONDITIONS: AnimationInputs = { condition: () => false };
const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };

let client: MeshOpClient;
let submitted = 0;
let jobs: SolidJobs;

beforeAll(async () => {
  client = await meshClient();
  jobs = {
    submit: (_owner, _key, operation, operands) => {
      submitted++;
      return client.boolean(operation, operands);
    },
  };
});

/** Runs the element's solid requests until its mesh is complete. */
async function settle(element: ParametricObject, evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) })): Promise<void> {
  evaluator.request(element, "self");
  for (let i = 0; i < 2000 && !element.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
  expect(element.status).toBe("complete");
}

/** The first stand's left leaf's bounding box in the element frame. */
function firstLeafBox(element: ParametricObject): { lower: Vec3; upper: Vec3 } {
  const { part, body } = element.movingBodies().moving[0]!;
  const box = body.transformed(element.movingPlacement(part, 0)).bounds();
  return { lower: box.lower, upper: box.upper };
}

describe("engine shed layout", () => {
  it("a straight shed of 3 stands at 5500 with 400 walls is 17300 wide with 4400 gates", () => {
    const layout = engineShedLayout(shed().view());
    expect(2 * halfWidth(layout)).toBe(17300);
    expect(layout.g).toBe(4400);
    const xs = (shed().planShapes() ?? []).flatMap((shape) => shape.points.map((p) => p.x));
    expect([Math.min(...xs), Math.max(...xs)]).toEqual([-8650, 8650]);
    // A gate wider than the pitch allows is held 800 below it.
    expect(engineShedLayout(shed({ gateWidth: 8000 }).view()).g).toBe(4700);
  });

  it.each<[string, Values, number, boolean]>([
    ["24 x 15 degrees spans a full turn", { bayCount: 24, bayAngle: 15 }, 24, true],
    ["24 x 30 degrees builds only the 12 stands that fit", { bayCount: 24, bayAngle: 30 }, 12, true],
    ["5 x 22.5 degrees is a fan", { bayCount: 5, bayAngle: 22.5 }, 5, false],
  ])("a roundhouse of %s", (_name, values, stands, full) => {
    const element = shed(values, "ring");
    const layout = engineShedLayout(element.view());
    expect(layout.n).toBe(stands);
    expect(closesTurn(layout)).toBe(full);
    expect(radialAngle(layout, stands) - radialAngle(layout, 0)).toBeLessThanOrEqual(2 * Math.PI + 1e-9);
    expect(gateFrames(layout)).toHaveLength(stands);
    expect(element.movingBodies().moving).toHaveLength(2 * stands);
  });

  it("a roundhouse's pitch is the chord of a stand at the turntable radius", () => {
    expect(engineShedLayout(shed({ bayCount: 24 }, "ring").view()).p).toBeCloseTo(2 * 22000 * Math.sin((7.5 * Math.PI) / 180), 6);
    expect(engineShedLayout(shed({ bayCount: 24 }, "ring").view()).p).toBeCloseTo(5743.15, 2);
  });

  it("non-finite or out-of-range parameters read as defaults and clamps, so every vertex is finite", () => {
    const element = shed({ bayCount: 1000, depth: Number.NaN, wallHeight: Number.POSITIVE_INFINITY, openSeconds: 1e308 }, "ring");
    const layout = engineShedLayout(element.view());
    expect(layout.n).toBe(24);
    expect(layout.d).toBeGreaterThanOrEqual(4000);
    expect(layout.W).toBe(6000);
    const mesh = element.mesh();
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).length())).toBe(true);
    expect(element.advance(16, NO_CONDITIONS)).toBe(false);
  });

  it.each<[string, Values, string, string[]]>([
    ["a straight gable shed with lantern vents", { ventStyle: "lantern" }, "straight", ["bayPitch", "gablesAcross", "lanternHeight", "open", "openWhen"]],
    ["a roundhouse", {}, "ring", ["bayAngle", "innerRadius", "roofHeight", "open"]],
    ["a flat shed without gates or windows", { roofStyle: "flat", gateStyle: "none", windows: false }, "straight", ["bayPitch"]],
    ["a shed whose gates follow a condition", { openWhen: "bay$" }, "straight", ["bayPitch", "gablesAcross", "openWhen", "openSeconds"]],
  ])("%s shows what applies", (_name, values, kind, shown) => {
    const element = shed(values, kind);
    const asked = ["bayPitch", "gablesAcross", "bayAngle", "innerRadius", "roofHeight", "lanternHeight", "open", "openWhen", "openSeconds", "windowWidth", "gateMaterial"];
    const visible = asked.filter((name) => element.isParameterShown(name));
    for (const name of shown) expect(visible).toContain(name);
    if (values.roofStyle === "flat") expect(visible).not.toContain("roofHeight");
    if (values.gateStyle === "none") expect(visible.filter((n) => ["open", "openWhen", "openSeconds", "gateMaterial"].includes(n))).toEqual([]);
    if (values.windows === false) expect(visible).not.toContain("windowWidth");
    if (values.openWhen !== undefined) expect(visible).not.toContain("open");
    if (kind === "ring") expect(visible).not.toContain("bayPitch");
  });
});

describe("engine shed gates", () => {
  it("with openWhen bay$ each stand asks its own condition and a click does nothing", () => {
    const element = shed({ openWhen: "bay$" });
    const asked: string[] = [];
    element.advance(16, { condition: (text) => (asked.push(text), text === "bay2") });
    expect(asked).toEqual(["bay1", "bay2", "bay3"]);
    expect(element.stateKey()).toBe("0.000,0.002,0.000,");
    const [lower, upper] = [firstLeafBox(element).lower, firstLeafBox(element).upper];
    const aim = lower.add(upper).scale(0.5);
    expect(element.click(new Ray(new Vec3(aim.x, -20000, aim.z), new Vec3(0, 1, 0)))).toBe(false);
    expect(element.view().bool("open")).toBe(true);
  });

  it("\"$\" is replaced as plain text by the stand number", () => {
    const element = shed({ openWhen: "$", open: false });
    element.advance(0, { condition: (text) => text === "1" || text === "3" });
    expect(element.stateKey()).toBe("1.000,0.000,1.000,");
  });

  it("swing from shut to open over openSeconds of frames; a 0 ms or negative frame jumps to the targets", () => {
    const element = shed({ open: false });
    element.advance(16, NO_CONDITIONS);
    expect(element.stateKey()).toBe("0.000,0.000,0.000,");
    element.view().setBool("open", true);
    let frames = 0;
    while (element.advance(16, NO_CONDITIONS)) frames++;
    // 8 s in 16 ms frames is 500 frames.
    expect(frames).toBe(500);
    expect(element.stateKey()).toBe("1.000,1.000,1.000,");
    element.view().setBool("open", false);
    // The first frame after a 4 s pause moves the gates as far as 100 ms would, not half their swing; the frames of the swing then count in full.
    expect(element.advance(4000, NO_CONDITIONS)).toBe(true);
    expect(element.stateKey()).toBe("0.988,0.988,0.988,");
    expect(element.advance(3000, NO_CONDITIONS)).toBe(true);
    expect(element.stateKey()).toBe("0.613,0.613,0.613,");
    expect(element.advance(-5, NO_CONDITIONS)).toBe(true);
    expect(element.stateKey()).toBe("0.000,0.000,0.000,");
  });

  it("a click on a leaf turns open over, a click beside the shed is not taken, and copies keep the openings", () => {
    const element = shed();
    element.advance(0, NO_CONDITIONS);
    const { lower, upper } = firstLeafBox(element);
    const aim = lower.add(upper).scale(0.5);
    expect(element.click(new Ray(new Vec3(aim.x, aim.y, 40000), new Vec3(0, 0, -1)))).toBe(true);
    expect(element.view().bool("open")).toBe(false);
    expect(element.click(new Ray(new Vec3(50000, -20000, 1000), new Vec3(0, 1, 0)))).toBe(false);
    for (let frame = 0; frame < 125; frame++) element.advance(16, NO_CONDITIONS);
    const copy = element.clone() as ParametricObject;
    expect(copy.stateKey()).toBe(element.stateKey());
    expect(copy.stateKey()).toBe("0.750,0.750,0.750,");
  });

  it("leaves swing out of the building, towards -y", () => {
    const element = shed({ open: false });
    element.advance(0, NO_CONDITIONS);
    const shut = firstLeafBox(element);
    expect(shut.lower.y).toBeGreaterThanOrEqual(0);
    element.view().setBool("open", true);
    element.advance(0, NO_CONDITIONS);
    // Hinged on the wall's middle (y 200), a leaf of half the 4400 gate ends 2200 out.
    expect(firstLeafBox(element).lower.y).toBeCloseTo(200 - 2200, 6);
  });
});

describe("engine shed bodies", () => {
  it.each<[string, Values, string]>([
    ["a straight gable shed", {}, "straight"],
    ["a straight shed of two gables with ridge lanterns", { gablesAcross: 2, ventStyle: "lantern", bayCount: 4 }, "straight"],
    ["a straight single-slope shed", { roofStyle: "mono" }, "straight"],
    ["a 24-bay roundhouse", { bayCount: 24 }, "ring"],
    ["a single-slope roundhouse fan with lanterns asked", { bayCount: 6, roofStyle: "mono", ventStyle: "lantern" }, "ring"],
    ["a flat gable-lantern roundhouse fan", { bayCount: 4, roofStyle: "flat" }, "ring"],
  ])("%s unites to a manifold-watertight body that manifold-3d accepts", async (_name, values, kind) => {
    const element = shed(values, kind);
    await settle(element);
    const body: TriMesh = element.movingBodies().fixed;
    const report = await client.classify(body);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(body)).toBe(true);
  }, 120000);

  it("10 s of swinging gates send no mesh request and make no buildParts call", async () => {
    const element = shed({ open: false });
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
    await settle(element, evaluator);
    const [builds, requests, key] = [element.buildCount, submitted, element.meshKey()];
    element.view().setBool("open", true);
    for (let frame = 0; frame < 625; frame++) {
      element.advance(16, NO_CONDITIONS);
      evaluator.request(element, "self");
      element.mesh();
      element.movingBodies();
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(element.stateKey()).toBe("1.000,1.000,1.000,");
    expect([element.buildCount, submitted, element.meshKey()]).toEqual([builds, requests, key]);
  }, 60000);
});
