// The rider on the selected placed piece: where it starts, its walk across the
// joints (also after the walk turned round), and the rider kept per selection.
import { beforeAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { poseOnHandle, routeOutOf } from "../../track/placed/route_handle";
import { shippedRegistry, TrackPlan } from "../../track/testing/shipped_library";
import { CAB_EYE_HEIGHT } from "../views/track_rider";
import { riderOnPiece, SelectedPieceRider } from "./riding_track";

const H0 = "Quillmore H0";
const forwardOf = (pose: CameraPose) => Vec3.from(pose.direction).negate();
const near = (a: Vec3, b: Vec3) => expect(a.distance(b)).toBeLessThan(1e-6);

let modules: ModuleRegistry;
beforeAll(async () => {
  modules = await shippedRegistry();
  await modules.whenLoaded(H0);
});

/** A straight with a 30° curve joined at its c1. */
function layout() {
  const plan = new TrackPlan(modules);
  const straight = plan.place(H0, "QH 2230 Straight 230 mm");
  const curve = plan.attach(H0, "QH 2301 Curve R1 30°", straight, "c1");
  straight.connections.set("c1", curve.id);
  curve.connections.set("c0", straight.id);
  return { plan, straight, curve };
}

describe("a rider on a placed piece", () => {
  it("stands halfway along the piece's first route, the eye raised by 3900 / scale, looking along it", () => {
    const { plan, straight } = layout();
    const rider = riderOnPiece(straight, plan.find, 87)!;
    const track = poseOnHandle(routeOutOf(straight, "c0")!, 115);
    expect(rider.distance).toBeCloseTo(115, 9);
    near(Vec3.from(rider.viewpoint().position), track.position.add(track.up.scale(CAB_EYE_HEIGHT / 87)));
    near(forwardOf(rider.viewpoint()), track.direction);
  });

  it("walks on into the joined curve, and backwards onto the straight still facing its way", () => {
    const { plan, straight, curve } = layout();
    const onStraight = riderOnPiece(straight, plan.find, 87)!;
    expect(onStraight.advance(115 + 50)).toBe(true);
    expect(forwardOf(onStraight.viewpoint()).y).toBeGreaterThan(0.01);

    const onCurve = riderOnPiece(curve, plan.find, 87)!;
    const ahead = forwardOf(onCurve.viewpoint());
    expect(onCurve.advance(-onCurve.distance - 100)).toBe(true);
    const back = forwardOf(onCurve.viewpoint());
    near(back, poseOnHandle(routeOutOf(straight, "c0")!, 130).direction);
    expect(back.dot(ahead)).toBeGreaterThan(0.8);
    expect(onCurve.advance(-10_000)).toBe(false);
  });

  it("is kept while the same piece stays selected, made anew for another piece, none without a piece", () => {
    const { plan, straight, curve } = layout();
    const rides = new SelectedPieceRider(plan.find);
    const first = rides.riderFor([straight], 87);
    expect(first).toBeDefined();
    expect(rides.riderFor([straight], 87)).toBe(first);
    expect(rides.riderFor([straight], 160)).not.toBe(first);
    const other = rides.riderFor([curve, straight], 87);
    expect(other).not.toBe(first);
    near(Vec3.from(other!.viewpoint().position), Vec3.from(riderOnPiece(curve, plan.find, 87)!.viewpoint().position));
    expect(rides.riderFor([], 87)).toBeUndefined();
  });
});
