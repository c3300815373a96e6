// `TrainManager`: the running trains of the open plan, stepped once per
// animation frame; a failing step stops that train only. After the step every
// pair of trains is checked: trains touching gently couple into one, trains
// meeting too fast both derail.
import type { RunningTrain } from "./running_train";

export type PairResult = "none" | "coupled" | "collision";

/** Ends closer than this touch. */
const TOUCH_GAP = 2;
const COLLISION_TOTAL = 0.1;
const MOVING = 0.005;

interface TrainEnd {
  train: RunningTrain;
  end: "front" | "rear";
}

function endPoint({ train, end }: TrainEnd) {
  const vehicle = end === "front" ? train.vehicles[0]! : train.vehicles[train.vehicles.length - 1]!;
  return vehicle.endPoint(end === "front" ? "front" : "rear");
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
    let facing: [TrainEnd, TrainEnd] | undefined;
    let nearest = Infinity;
    for (const endA of ["front", "rear"] as const) {
      for (const endB of ["front", "rear"] as const) {
        const ends: [TrainEnd, TrainEnd] = [{ train: a, end: endA }, { train: b, end: endB }];
        const gap = endPoint(ends[0]).distance(endPoint(ends[1]));
        if (gap < nearest) {
          nearest = gap;
          facing = ends;
        }
      }
    }
    if (facing === undefined || nearest > TOUCH_GAP) return "none";
    const closingA = a.speed * (facing[0].end === "front" ? 1 : -1);
    const closingB = b.speed * (facing[1].end === "front" ? 1 : -1);
    const total = closingA + closingB;
    if (total > COLLISION_TOTAL || (closingA > MOVING && closingB > MOVING)) {
      a.derailCompletely();
      b.derailCompletely();
      console.log(`Collision between ${a.name} and ${b.name}`);
      return "collision";
    }
    if (total < MOVING) return "none";
    let bFacing = facing[1].end;
    if (facing[0].end === bFacing) {
      b.turnEndForEnd();
      bFacing = bFacing === "front" ? "rear" : "front";
    }
    // The train whose front faces the other runs on behind the other's last vehicle.
    const [survivor, absorbed] = bFacing === "front" ? [a, b] : [b, a];
    survivor.vehicles.push(...absorbed.vehicles);
    survivor.adoptSmokeOf(absorbed);
    absorbed.vehicles = [];
    absorbed.vehiclesChanged();
    survivor.vehiclesChanged();
    this.onCoupled?.(survivor, absorbed);
    return "coupled";
  }
}
