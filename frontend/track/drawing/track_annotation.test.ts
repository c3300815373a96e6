// Track annotations: defaults per kind, following the anchored position,
// attaching from either side, flipping, a connector-only anchor, and the flag.
import { beforeAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Pose } from "../../platform/core/pose";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { ModuleRegistry } from "../library/module_registry";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { annotationSymbol, FLAG_BAR_LENGTH } from "./annotation_symbol";
import { TrackAnnotation } from "./track_annotation";

const H0 = "Quillmore H0";
const STRAIGHT = "QH 2230 Straight 230 mm";
let modules: ModuleRegistry;
beforeAll(async () => {
  modules = await shippedRegistry();
  await modules.whenLoaded(H0);
});

function marker(kind = "highlight2d"): TrackAnnotation {
  const annotation = new TrackAnnotation();
  annotation.kind = kind;
  annotation.ensureDefaults();
  return annotation;
}

describe("track annotation", () => {
  it.each([
    ["highlight2d", "", 30],
    ["block", "block", 40],
    ["speedLimit", "speed", 40],
  ])("%s defaults to region %j and width %d", (kind, region, width) => {
    const annotation = marker(kind);
    expect(annotation.parameters.get("regionId", "s")).toBe(region);
    expect(annotation.parameters.get("regionWidth", "f")).toBe(width);
  });

  it("follows its track position and faces the side the drag came from", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT, new Pose(new Vec3(0, 100, 0)));
    const annotation = marker();
    expect(annotation.attach(piece, "c0,c1,50", new Vec3(50, 80, 0))).toBe(true);
    expect(annotation.position.distance(new Vec3(50, 100, 0))).toBeLessThan(1e-9);
    expect(annotation.facing()).toBe(-1);
    expect(annotation.direction.x).toBeCloseTo(-1, 9);
    piece.setPose(new Pose(new Vec3(0, 200, 0)));
    annotation.context = plan.context;
    expect(annotation.followMovedElements(new Set([piece.id]))).toBe(true);
    expect(annotation.position.distance(new Vec3(50, 200, 0))).toBeLessThan(1e-9);
    expect(annotation.followMovedElements(new Set(["other"]))).toBe(false);
  });

  it("flips to the reversed address", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT);
    const annotation = marker();
    annotation.attach(piece, "c0,c1,30", new Vec3(30, 10, 0));
    annotation.flipDirection(plan.find);
    expect(annotation.anchor()?.address).toBe("c1,c0,200.000");
    expect(annotation.position.distance(new Vec3(30, 0, 0))).toBeLessThan(1e-9);
  });

  it("turns a connector-only anchor into the first route there, or clears it", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT);
    const annotation = marker();
    annotation.setAnchor(piece.id, "c1");
    annotation.follow(plan.find);
    expect(annotation.anchor()?.address).toBe("c1,c0,0.000");
    annotation.setAnchor(piece.id, "nowhere");
    annotation.follow(plan.find);
    expect(annotation.anchor()).toBeUndefined();
  });

  it("changes the sign of a tunnel's sideways offset when mirrored", () => {
    const annotation = marker("tunnel");
    annotation.parameters.set("offsetX", "f", 12);
    const mirrored = annotation.transformedCopy(scaleMatrix(-1, 1, 1)) as TrackAnnotation;
    expect(mirrored.parameters.get("offsetX", "f")).toBe(-12);
  });

  it("draws a flag ending at the anchor", () => {
    const box = annotationSymbol(marker()).bounds();
    expect(box.upper.x).toBeCloseTo(0, 4);
    expect(box.lower.x).toBeCloseTo(-FLAG_BAR_LENGTH, 4);
    expect(box.upper.y - box.lower.y).toBeCloseTo(13, 4);
  });
});
