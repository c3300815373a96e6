// One vehicle of a running train: its axle groups at either end (`Bogie`s of
// `AxleFollower`s on the track), the sizes it was built with for the train's
// gauge, its pose from the two bogie centres and its derailment state.
import { Pose } from "../../platform/core/pose";
import { chassisLayout, type AxleGroup, type FrameKind } from "../vehicles/chassis";
import type { VehicleBody, VehicleDefinition } from "../vehicles/vehicle_definitions";
import type { Follower } from "./train_mover";
import { TrackPosition } from "./track_position";

export class AxleFollower implements Follower {
  position = new TrackPosition(undefined, 0);
  derailed = false;
  wheelAngle = 0;

  constructor(
    readonly wheelRadius: number,
    readonly gauge: number,
    readonly coupledDrive: boolean,
  ) {}
}

/** The axle group at one end of a vehicle; with wheelbase 0 first and last are the same follower. */
export class Bogie {
  first: AxleFollower;
  last: AxleFollower;

  constructor(
    readonly wheelbase: number,
    readonly axleCount: number,
    readonly frameKind: FrameKind,
    wheelRadius: number,
    gauge: number,
    coupledDrive: boolean,
  ) {
    this.first = new AxleFollower(wheelRadius, gauge, coupledDrive);
    this.last = wheelbase > 0 ? new AxleFollower(wheelRadius, gauge, coupledDrive) : this.first;
  }

  get single(): boolean {
    return this.first === this.last;
  }

  followers(): AxleFollower[] {
    return this.single ? [this.first] : [this.first, this.last];
  }

  /** Reversing swaps the first and the last axle. */
  reverse(): void {
    [this.first, this.last] = [this.last, this.first];
  }

  /** The bogie's centre: its axle, or the midpoint of its outer axles facing from last to first. */
  centre(): Pose {
    const a = this.first.position.pose;
    if (this.single) return a;
    const b = this.last.position.pose;
    const towards = a.position.sub(b.position);
    return new Pose(a.position.lerp(b.position, 0.5), towards.length() > 1e-9 ? towards : a.direction, a.up);
  }
}

function bogieOf(group: AxleGroup, factor: number, gauge: number): Bogie {
  return new Bogie(group.wheelbase * factor, group.axles, group.axles <= 1 ? "none" : group.bogie, group.wheelRadius * factor, gauge, group.driver);
}

export class RunningVehicle {
  readonly name: string;
  readonly definitionKey: string;
  readonly length: number;
  /** From the vehicle's rear end, in the direction it runs in the train. */
  frontBogiePosition: number;
  rearBogiePosition: number;
  readonly pushGap: number;
  readonly pullGap: number;
  front: Bogie;
  rear: Bogie;
  /** The body's sizes for the train's gauge. */
  readonly body: VehicleBody;
  pose = new Pose();
  derailed = false;
  fallSide = 1;
  fallProgress = 0;

  constructor(
    readonly definition: VehicleDefinition,
    gauge: number,
    public wagonKey: string,
    /** Runs turned: the definition's rear end leads. */
    public reversed: boolean,
    readonly placeholder: boolean,
  ) {
    const chassis = definition.chassis;
    const f = gauge / chassis.gauge;
    const layout = chassisLayout(chassis);
    this.name = definition.label || definition.key;
    this.definitionKey = definition.key;
    this.length = chassis.length * f;
    const front = layout.frontBogiePosition * f;
    const rear = layout.rearBogiePosition * f;
    this.frontBogiePosition = reversed ? this.length - rear : front;
    this.rearBogiePosition = reversed ? this.length - front : rear;
    this.pushGap = chassis.couplerPush * f;
    this.pullGap = chassis.couplerPull * f;
    const frontGroup = bogieOf(reversed ? layout.rear : layout.front, f, gauge);
    const rearGroup = bogieOf(reversed ? layout.front : layout.rear, f, gauge);
    this.front = frontGroup;
    this.rear = rearGroup;
    const b = definition.body;
    this.body = { ...b, width: b.width * f, height: b.height * f, floor: b.floor * f };
  }

  /**
   * Turns the vehicle end for end within its train: the bogies swap ends and
   * their axles swap order (the axles' own track positions are turned by the train).
   */
  turn(): void {
    [this.front, this.rear] = [this.rear, this.front];
    this.front.reverse();
    this.rear.reverse();
    [this.frontBogiePosition, this.rearBogiePosition] = [this.length - this.rearBogiePosition, this.length - this.frontBogiePosition];
    this.reversed = !this.reversed;
  }

  /** From the outermost front axle to the front end, at least the wheel radius. */
  frontOverhang(): number {
    return Math.max(this.length - this.frontBogiePosition - this.front.wheelbase / 2, this.front.first.wheelRadius);
  }

  rearOverhang(): number {
    return Math.max(this.rearBogiePosition - this.rear.wheelbase / 2, this.rear.first.wheelRadius);
  }

  followers(): AxleFollower[] {
    return [...this.front.followers(), ...this.rear.followers()];
  }

  /** The pose of the vehicle's centre from its two bogie centres. */
  updatePose(): void {
    const front = this.front.centre();
    const rear = this.rear.centre();
    const axis = front.position.sub(rear.position);
    const direction = axis.length() > 1e-9 ? axis.normalize() : front.direction;
    const shift = (this.length - this.frontBogiePosition - this.rearBogiePosition) / 2;
    const centre = front.position.lerp(rear.position, 0.5).addScaled(direction, shift);
    this.pose = new Pose(centre, direction, front.up);
  }

  /** The vehicle's front and rear end points. */
  endPoint(end: "front" | "rear"): Pose["position"] {
    return this.pose.position.addScaled(this.pose.direction, end === "front" ? this.length / 2 : -this.length / 2);
  }
}
