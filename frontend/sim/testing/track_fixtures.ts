// Small laid-track fixtures for the simulation's tests: an oval of R1 curves
// and straights, a straight run ending at an open end, and a turnout with a
// straight on each branch; and trains of the shipped vehicles on them.
import { joinFreeEnds } from "../../track/placed/joining";
import type { RefExt } from "../../track/placed/ref_ext";
import { loadedH0, H0, STRAIGHT } from "../../track/testing/h0_fixture";
import { TrackPlan } from "../../track/testing/shipped_library";
import { RunningTrain, type TrainPlace } from "../trains/running_train";
import { RunningVehicle } from "../trains/running_vehicle";
import { shippedVehicle, PLACEHOLDER_WAGON } from "../vehicles/vehicle_definitions";

export const TURNOUT = "QH 2401 Turnout left 15°";

export interface Fixture {
  plan: TrackPlan;
  pieces: RefExt[];
}

function joinAll(plan: TrackPlan): void {
  joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true });
}

/** Two straights, six R1 30° curves, two straights, six curves: a closed oval. */
export async function oval(): Promise<Fixture> {
  const { modules, curve30 } = await loadedH0();
  const plan = new TrackPlan(modules);
  plan.layOval(H0, STRAIGHT, curve30, 2, 6);
  return { plan, pieces: plan.pieces };
}

/** `count` straights in a row; both ends are open. */
export async function deadEnd(count = 3): Promise<Fixture> {
  const { modules } = await loadedH0();
  const plan = new TrackPlan(modules);
  let last = plan.place(H0, STRAIGHT);
  for (let i = 1; i < count; i++) last = plan.attach(H0, STRAIGHT, last, "c1");
  joinAll(plan);
  return { plan, pieces: plan.pieces };
}

/** A straight, a turnout by its root c0, and a straight on each of its two branches c1 and c2. */
export async function turnout(): Promise<Fixture & { lead: RefExt; turnout: RefExt; branches: Map<string, RefExt> }> {
  const { modules } = await loadedH0();
  const plan = new TrackPlan(modules);
  const lead = plan.place(H0, STRAIGHT);
  const switchPiece = plan.attach(H0, TURNOUT, lead, "c1");
  const branches = new Map<string, RefExt>();
  for (const branch of ["c1", "c2"]) branches.set(branch, plan.attach(H0, STRAIGHT, switchPiece, branch));
  joinAll(plan);
  return { plan, pieces: plan.pieces, lead, turnout: switchPiece, branches };
}

/** A running train of shipped vehicles (unknown keys run as placeholders) on H0 track. */
export function trainOf(plan: TrackPlan, keys: readonly string[], name = "T"): RunningTrain {
  const vehicles = keys.map((key, i) => {
    const definition = shippedVehicle(key);
    return new RunningVehicle(definition ?? PLACEHOLDER_WAGON, 16.5, `${name}${i}`, false, definition === undefined);
  });
  return new RunningTrain(name, vehicles, plan.find);
}

export function place(piece: RefExt, distance: number, from = "c0", to = "c1"): TrainPlace {
  return { elementId: piece.id, from, to, distance };
}

/** Steps the train `frames` times by `dt` ms. */
export function run(train: RunningTrain, frames: number, dt = 20): void {
  for (let i = 0; i < frames; i++) train.step(dt);
}
