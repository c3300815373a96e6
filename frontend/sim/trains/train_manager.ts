// `TrainManager`: the running trains of the open plan, stepped once per
// animation frame; a failing step stops that train only. After the step every
// pair of trains is checked: trains touching gently couple into one, trains
// meeting too fast both derail. A train just placed couples to a train whose
// end stands close to one of its ends.
import type { RunningTrain } from "./running_train";

export type PairResult = "none" | "coupled" | "collision";

/** Ends closer than this touch. */
const TOUCH_GAP = 2;
/** A train placed with an end this close to another train's end is coupled to it. */
export const PLACING_COUPLE_GAP = 35;
const COLLISION_TOTAL = 0.1;
const MOVING = 0.005;

interface TrainEnd {
  train: RunningTrain;
  end: "front" | "rear";
}

function endVehicle({ train, end }: TrainEnd) {
  return end === "front" ? train.vehicles[0]! : train.vehicles[train.vehicles.length - 1]!;
}

function endPoint(at: TrainEnd) {
  return endVehicle(at).endPoint(at.end);
}

/** Out of the train at that end. */
function outwards(at: TrainEnd) {
  const direction = endVehicle(at).pose.direction;
  return at.end === "front" ? direction : direction.negate();
}

interface Facing {
  ends: [TrainEnd, TrainEnd];
  /** From the first end to the second along the first one's outward direction; negative where they overlap. */
  gap: number;
}

/**
 * The facing ends of two trains (the pair of end points nearest to each
 * other) and the gap between them; none unless they face each other on one
 * line of track (across by less than the gauge, overlapping by less than half
 * the shorter end vehicle).
 */
function facingEnds(a: RunningTrain, b: RunningTrain): Facing | undefined {
  // Each end point once (every pair of trains is looked at in every step), and the nearest pair made once.
  const aFront = endPoint({ train: a, end: "front" });
  const aRear = endPoint({ train: a, end: "rear" });
  const bFront = endPoint({ train: b, end: "front" });
  const bRear = endPoint({ train: b, end: "rear" });
  let endA: TrainEnd["end"] | undefined;
  let endB: TrainEnd["end"] = "front";
  let nearest = Infinity;
  for (let k = 0; k < 4; k++) {
    const distance = (k < 2 ? aFront : aRear).distance(k % 2 === 0 ? bFront : bRear);
    if (distance < nearest) {
      nearest = distance;
      endA = k < 2 ? "front" : "rear";
      endB = k % 2 === 0 ? "front" : "rear";
    }
  }
  if (endA === undefined) return undefined;
  const ends: [TrainEnd, TrainEnd] = [{ train: a, end: endA }, { train: b, end: endB }];
  const out = outwards(ends[0]);
  if (out.dot(outwards(ends[1])) >= 0) return undefined;
  const offset = (endB === "front" ? bFront : bRear).sub(endA === "front" ? aFront : aRear);
  const gap = offset.dot(out);
  const across = offset.addScaled(out, -gap).length();
  const overlap = Math.min(endVehicle(ends[0]).length, endVehicle(ends[1]).length) / 2;
  return across < a.gauge && gap > -overlap ? { ends, gap } : undefined;
}

export type TrainNotice = "signal-passed" | "over-speed";

export class TrainManager {
  trains: RunningTrain[] = [];
  /** Told after a frame in which a train passed a signal at danger or went over the speed limit. */
  onNotice: ((notice: TrainNotice) => void) | undefined;
  private readonly overSpeedReported = new WeakSet<RunningTrain>();
  /** Called after a coupling with the surviving and the absorbed train. */
  onCoupled: ((survivor: RunningTrain, absorbed: RunningTrain) => void) | undefined;

  /** Whether any train moves, falls, smokes or burns, so that frames must go on. */
  moving(): boolean {
    return this.trains.some(
      (train) =>
        train.speed !== 0 || train.automaticSpeed > 0 || train.throttle !== 0 || train.vehicles.some((v) => v.derailed && v.fallProgress < 1) || train.smokeOrFireAlive(),
    );
  }

  step(dt: number): void {
    for (const train of this.trains) {
      try {
        train.step(dt);
      } catch (error) {
        console.error("train step failed:", train.name, error);
        train.speed = 0;
      }
    }
    this.checkPairs();
    this.report();
  }

  /** Each event once: a signal passed when it happened, over-speed when it began. */
  private report(): void {
    let passed = false;
    let over = false;
    for (const train of this.trains) {
      if (train.passedSignalAtDanger) passed = true;
      train.passedSignalAtDanger = false;
      if (train.overSpeed && !this.overSpeedReported.has(train)) {
        over = true;
        this.overSpeedReported.add(train);
      } else if (!train.overSpeed) this.overSpeedReported.delete(train);
    }
    if (passed) this.onNotice?.("signal-passed");
    if (over) this.onNotice?.("over-speed");
  }

  private checkPairs(): void {
    for (let i = 0; i < this.trains.length; i++) {
      for (let j = i + 1; j < this.trains.length; j++) {
        const a = this.trains[i]!;
        const b = this.trains[j]!;
        if (a.vehicles.length === 0 || b.vehicles.length === 0) continue;
        if (this.checkPair(a, b) === "coupled") {
          this.trains = this.trains.filter((train) => train.vehicles.length > 0);
          return;
        }
      }
    }
  }

  /** Couples or crashes two trains whose facing ends touch. */
  checkPair(a: RunningTrain, b: RunningTrain): PairResult {
    if (a.isDerailed() || b.isDerailed() || !a.placed || !b.placed) return "none";
    const facing = facingEnds(a, b);
    if (facing === undefined || facing.gap > TOUCH_GAP) return "none";
    const [endA, endB] = facing.ends;
    const closingA = a.speed * (endA.end === "front" ? 1 : -1);
    const closingB = b.speed * (endB.end === "front" ? 1 : -1);
    const total = closingA + closingB;
    if (total > COLLISION_TOTAL || (closingA > MOVING && closingB > MOVING)) {
      a.derailCompletely();
      b.derailCompletely();
      console.log(`Collision between ${a.name} and ${b.name}`);
      return "collision";
    }
    if (total < MOVING) return "none";
    const [survivor, absorbed] = this.couple(facing);
    this.onCoupled?.(survivor, absorbed);
    return "coupled";
  }

  /**
   * After a train was placed: couples it to the first other train standing on
   * the track with an end at most 35 from one of its ends and rerails the
   * coupled train where its head stands; answers whether it did.
   */
  coupleAfterPlacing(placed: RunningTrain): boolean {
    if (placed.isDerailed() || !placed.onTrack() || placed.vehicles.length === 0) return false;
    for (const other of this.trains) {
      if (other === placed || other.vehicles.length === 0 || other.isDerailed() || !other.onTrack()) continue;
      const facing = facingEnds(placed, other);
      if (facing === undefined || facing.gap > PLACING_COUPLE_GAP) continue;
      const [survivor, absorbed] = this.couple(facing);
      const head = survivor.headPlace();
      if (head !== undefined) survivor.rerail(head);
      this.trains = this.trains.filter((train) => train.vehicles.length > 0);
      this.onCoupled?.(survivor, absorbed);
      return true;
    }
    return false;
  }

  /**
   * Couples two trains at their facing ends: when both are fronts or both
   * rears the second is turned end for end; the train whose front faces the
   * other runs on behind the other's last vehicle.
   */
  private couple(facing: Facing): [survivor: RunningTrain, absorbed: RunningTrain] {
    const [endA, endB] = facing.ends;
    const a = endA.train;
    const b = endB.train;
    let bFacing = endB.end;
    if (endA.end === bFacing) {
      b.turnEndForEnd();
      bFacing = bFacing === "front" ? "rear" : "front";
    }
    const [survivor, absorbed] = bFacing === "front" ? [a, b] : [b, a];
    survivor.vehicles.push(...absorbed.vehicles);
    survivor.adoptSmokeOf(absorbed);
    absorbed.vehicles = [];
    absorbed.vehiclesChanged();
    survivor.vehiclesChanged();
    return [survivor, absorbed];
  }
}
