import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { meshClient } from "../paths/testing/path_objects";
import type { ParametricObject } from "../framework/parametric_object";
import { typedElement, type Values } from "../types/testing/typed_element";
import { PlanModel } from "../../document/plan/plan_model";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { writeDocument } from "../../document/syntax/layout_writer";
import { registerParametricTypes } from "../types/register_types";
import { QUADRUPED } from "./quadruped";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

const NO_INPUTS = { condition: () => false };
const KINDS = ["dog", "human", "cat", "giraffe", "horse"] as const;

/** Every moving part's meshes placed for the element's phase, prototype millimetres, with the part's frame label. */
function placedParts(element: ParametricObject): { label: string; meshes: TriMesh[] }[] {
  const structure = QUADRUPED.buildMoving!(element.view());
  const phase = element.openingFraction();
  return structure.moving.map((part) => ({ label: part.label, meshes: part.meshes.map((mesh) => mesh.transformed(part.placement(phase))) }));
}

const lowestOf = (meshes: readonly TriMesh[]) => Math.min(...meshes.map((mesh) => mesh.bounds().lower.z));

/** The lowest point of each limb's last bone (the one closed by a sphere at its end), of all limbs and of the whole figure. */
function lowest(element: ParametricObject): { feet: number[]; limbs: number; figure: number } {
  const parts = placedParts(element);
  const limbs = parts.filter((part) => part.label === "Quadruped/frame.limb");
  const feet = limbs.filter((part) => part.meshes.length === 3).map((part) => lowestOf(part.meshes));
  return { feet, limbs: lowestOf(limbs.flatMap((part) => part.meshes)), figure: lowestOf(parts.flatMap((part) => part.meshes)) };
}

function walked(kind: string, values: Values, milliseconds: number): ParametricObject {
  const element = typedElement(QUADRUPED, values, kind);
  element.advance(milliseconds, NO_INPUTS);
  return element;
}

describe("Quadruped", () => {
  it.each(KINDS.flatMap((kind) => [[kind, "walk", 0], [kind, "gallop", 370]] as const))(
    "a %s (%s, %i ms in) is bones, head and feet each closed with positive volume (tessel and manifold-3d), standing on z = 0",
    async (kind, gait, milliseconds) => {
      const element = walked(kind, { gait }, milliseconds);
      const parts = placedParts(element);
      // The body (spine, girdles, neck, head, tail and withers where the kind has them) and sixteen limb bones.
      expect(parts.map((part) => part.label)).toEqual(["Quadruped/frame.body", ...Array<string>(16).fill("Quadruped/frame.limb")]);
      for (const mesh of parts.flatMap((part) => part.meshes)) {
        const report = await client.classify(mesh);
        expect(report.watertightClass).toBe("manifold-watertight");
        expect(report.volume).toBeGreaterThan(0);
        expect(await acceptedAsManifold(mesh)).toBe(true);
      }
      // Its lowest point is on a limb, on the ground.
      const { feet, limbs, figure } = lowest(element);
      expect(feet).toHaveLength(4);
      expect(limbs).toBeCloseTo(0, 9);
      expect(figure).toBeCloseTo(0, 9);
    },
  );

  it.each<[string, number, number]>([
    // Hips over the feet (thigh 450, shank 430 and the foot's thickness), spine 600, neck 130, head 230 up.
    ["human", 1840, 1870],
    ["dog", 600, 720],
    ["giraffe", 4900, 5100],
  ])("a standing %s has its feet on the ground (four-legged: all four) and is %i to %i tall, longer than wide unless upright", (kind, low, high) => {
    const element = typedElement(QUADRUPED, { gait: "stand" }, kind);
    const { feet } = lowest(element);
    if (kind === "human") {
      // Feet on the ground (the toes within the heel's round of it), the hands hanging well above it.
      expect(feet.filter((z) => z >= 0 && z < 10)).toHaveLength(2);
      expect(Math.max(...feet)).toBeGreaterThan(500);
    } else {
      // The shoulders drop or rise by the limbs' difference in reach, so all four feet stand together.
      for (const z of feet) expect(z).toBeLessThan(2);
    }
    const box = element.ownMesh().bounds();
    expect(box.upper.z).toBeGreaterThan(low);
    expect(box.upper.z).toBeLessThan(high);
    if (kind !== "human") expect(box.size().x).toBeGreaterThan(2 * box.size().y);
  });

  it("walks by moving its parts: frames change the phase and the placed bones, never call buildParts, and a standing figure keeps still", () => {
    const element = typedElement(QUADRUPED, {}, "horse");
    element.mesh();
    const built = element.buildCount;
    const before = element.mesh().bounds();
    let moved = 0;
    for (let frame = 0; frame < 40; frame++) moved += element.advance(16, NO_INPUTS) ? 1 : 0;
    expect(moved).toBe(40);
    expect(element.openingFraction()).toBeCloseTo(0.64, 9);
    const after = element.mesh().bounds();
    expect(after.lower.equals(before.lower) && after.upper.equals(before.upper)).toBe(false);
    expect(element.buildCount).toBe(built);
    element.parameters.set("gait", "s", "stand");
    element.mesh();
    const standing = element.stateKey();
    expect(element.advance(500, NO_INPUTS)).toBe(false);
    expect(element.stateKey()).toBe(standing);
    expect(element.isAnimated()).toBe(false);
  });

  it("gallops through its cycle 1.8 times as fast as it walks; a bad step length or cycle moves nothing or reads the bound", () => {
    expect(walked("dog", { cycleSeconds: 2 }, 500).openingFraction()).toBeCloseTo(0.25, 9);
    expect(walked("dog", { gait: "gallop", cycleSeconds: 2 }, 500).openingFraction()).toBeCloseTo(0.45, 9);
    expect(walked("dog", {}, Number.NaN).openingFraction()).toBe(0);
    expect(walked("cat", { cycleSeconds: 0 }, 50).openingFraction()).toBeCloseTo(0.5, 9);
    const copy = walked("cat", {}, 300).clone() as ParametricObject;
    expect(copy.openingFraction()).toBeCloseTo(0.3, 9);
    // Numbers that are not numbers read within their ranges: the figure stays finite and stands on the ground.
    const broken = walked("horse", { spineLength: Number.NaN, femurRestAngle: Number.POSITIVE_INFINITY, uprightness: Number.NaN, cycleSeconds: Number.NaN, limbThickness: -5 }, 250);
    expect(Number.isFinite(broken.openingFraction())).toBe(true);
    const mesh = broken.ownMesh();
    expect(mesh.triangleCount).toBeGreaterThan(0);
    for (let i = 0; i < mesh.vertexCount; i++) expect(Number.isFinite(mesh.position(i).x + mesh.position(i).y + mesh.position(i).z)).toBe(true);
    expect(mesh.bounds().lower.z).toBeCloseTo(0, 9);
  });

  it("mirrored across the plan's y axis it turns round instead of being mirrored: the copy's bones lie where the original's reflection does", () => {
    const original = typedElement(QUADRUPED, { gait: "stand" }, "giraffe");
    const acrossX = Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
    const copy = original.transformedCopy(acrossX) as ParametricObject;
    expect(copy).toBeDefined();
    const frame = copy.worldTransform(true).m;
    // No reflection stays in the copy's frame: its determinant is positive.
    const det = frame[0]! * (frame[5]! * frame[10]! - frame[6]! * frame[9]!) - frame[1]! * (frame[4]! * frame[10]! - frame[6]! * frame[8]!) + frame[2]! * (frame[4]! * frame[9]! - frame[5]! * frame[8]!);
    expect(det).toBeGreaterThan(0);
    const reflected = original.ownMesh().transformed(acrossX).bounds();
    const mirrored = copy.ownMesh().transformed(copy.worldTransform(true)).bounds();
    for (const axis of ["x", "y", "z"] as const) {
      expect(mirrored.lower[axis]).toBeCloseTo(reflected.lower[axis], 6);
      expect(mirrored.upper[axis]).toBeCloseTo(reflected.upper[axis], 6);
    }
  });

  it("keeps walking through an edit, its undo and redo: each replacement takes the phase of the object it replaces", () => {
    const model = new PlanModel();
    const figure = typedElement(QUADRUPED, {}, "dog");
    figure.context = undefined;
    model.add([figure]);
    const placed = () => model.find(figure.id) as ParametricObject;
    // An edit from a copy taken before the figure walked on, as an editor's working copy is.
    const edited = placed().clone() as ParametricObject;
    edited.parameters.set("strideAngle", "f", 40);
    placed().advance(300, NO_INPUTS);
    model.replace(figure.id, edited);
    expect(placed()).toBe(edited);
    expect(placed().openingFraction()).toBeCloseTo(0.3, 9);
    placed().advance(200, NO_INPUTS);
    // The undo and the redo put back copies made when the edit was stored.
    expect(model.undo()).toBe(true);
    expect(placed().view().float("strideAngle")).toBe(22.5);
    expect(placed().openingFraction()).toBeCloseTo(0.5, 9);
    placed().advance(100, NO_INPUTS);
    expect(model.redo()).toBe(true);
    expect(placed().view().float("strideAngle")).toBe(40);
    expect(placed().openingFraction()).toBeCloseTo(0.6, 9);
  });

  it("is written with its kind and parameters, never its phase, and read back as a walking figure", () => {
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    registerParametricTypes(registry);
    const figure = walked("horse", { gait: "gallop", tailLength: 500 }, 400);
    const text = writeDocument(figure.toNode(false), true);
    expect(text).not.toContain("gaitPhase");
    const read = registry.build(readDocumentText(text)!, false, undefined) as ParametricObject;
    expect(read.descriptor).toBe(QUADRUPED);
    expect([read.kind, read.view().choice("gait"), read.view().float("tailLength"), read.openingFraction()]).toEqual(["horse", "gallop", 500, 0]);
  });

  it("draws its bones in the plan as bands in their materials' colours", () => {
    const element = typedElement(QUADRUPED, {}, "human");
    const shapes = QUADRUPED.planShapes!(element.view());
    expect(shapes.length).toBeGreaterThan(10);
    expect(shapes.some((shape) => shape.color.r === 0.8 && shape.color.g === 0.62)).toBe(true);
    for (const shape of shapes) for (const p of shape.points) expect(Number.isFinite(p.x) && Number.isFinite(p.y)).toBe(true);
  });
});
