// One vehicle of a running train: its axle groups at either end (`Bogie`s of
// `AxleFollower`s on the track; an end group may be shared with the
// neighbour, articulation), the sizes it was built with for the train's
// gauge, its pose from the two bogie centres, the joint poses towards its
// neighbours, its lamp switches, its wheel angles and its derailment state.
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import { chassisLayout, type AxleGroup, type FrameKind } from "../vehicles/chassis";
import type { VehicleBody, VehicleDefinition } from "../vehicles/vehicle_definitions";
import { ChimneyState } from "./smoke";
import { JointBetween } from "./joints_and_lamps";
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

  hasDerailedAxle(): boolean {
    return this.first.derailed || this.last.derailed;
  }

  hasAxleOnTrack(): boolean {
    return this.first.position.path !== undefined || this.last.position.path !== undefined;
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

  /** The point of `centre()` alone. */
  centrePoint(): Vec3 {
    const a = this.first.position.pose.position;
    return this.single ? a : a.lerp(this.last.position.pose.position, 0.5);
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
  /** Scale from the chassis' prototype millimetres to the train's model units. */
  readonly factor: number;
  /** The end groups are shared with the neighbour at that end (in the direction it runs in the train). */
  sharedFront: boolean;
  sharedRear: boolean;
  /** The neighbour whose rear bogie serves as this vehicle's front bogie. */
  sharedFrontWith: RunningVehicle | undefined;
  pose = new Pose();
  derailed = false;
  fallSide = 1;
  fallProgress = 0;
  /** The joints towards the neighbours: a pose, or one to work out when asked. */
  private frontJointAt: Pose | JointBetween | undefined;
  private rearJointAt: Pose | JointBetween | undefined;

  /** The joint pose halfway to the neighbour in front, facing outwards; none at the train's front or while derailed. */
  get frontJoint(): Pose | undefined {
    const joint = this.frontJointAt;
    return joint instanceof JointBetween ? joint.frontJoint() : joint;
  }

  set frontJoint(joint: Pose | JointBetween | undefined) {
    this.frontJointAt = joint;
  }

  /** The joint pose halfway to the neighbour behind, facing outwards; none at the train's rear or while derailed. */
  get rearJoint(): Pose | undefined {
    const joint = this.rearJointAt;
    return joint instanceof JointBetween ? joint.rearJoint() : joint;
  }

  set rearJoint(joint: Pose | JointBetween | undefined) {
    this.rearJointAt = joint;
  }
  /** The definition's front end leads; with the headlight, the lamps at the train's ends are on. */
  lampsLit = false;
  frontLampsLit = false;
  rearLampsLit = false;
  /** Drawn with its simple look (far from the camera). */
  simple = false;
  /** Signed distance the vehicle's centre moved along its direction, for the wheels of inner groups. */
  travelled = 0;
  /** What each chimney gathered towards its next puff. */
  readonly chimneys: ChimneyState[];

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
    this.factor = f;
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
    this.sharedFront = (reversed ? layout.rear : layout.front).shared;
    this.sharedRear = (reversed ? layout.front : layout.rear).shared;
    this.chimneys = chassis.chimneys.map((chimney) => new ChimneyState(chimney));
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
    [this.sharedFront, this.sharedRear] = [this.sharedRear, this.sharedFront];
    [this.frontJoint, this.rearJoint] = [this.rearJoint, this.frontJoint];
    this.reversed = !this.reversed;
  }

  /**
   * Takes the neighbour's rear bogie as this vehicle's front bogie (the same
   * axles), or, with none, its own again, standing where the shared one stood.
   */
  shareFrontWith(neighbour: RunningVehicle | undefined): void {
    if (neighbour === this.sharedFrontWith) return;
    const own = this.ownFrontBogie();
    if (this.sharedFrontWith !== undefined) {
      own.first.position = this.front.first.position.clone();
      own.last.position = this.front.last.position.clone();
    }
    this.ownFront = own;
    this.front = neighbour === undefined ? own : neighbour.rear;
    this.sharedFrontWith = neighbour;
  }

  private ownFront: Bogie | undefined;

  /** The front bogie the vehicle was built with, also while it rides on a neighbour's. */
  ownFrontBogie(): Bogie {
    return this.ownFront ?? this.front;
  }

  /** Coupled driving axles take the angle of the vehicle's largest driving wheel, so rods and jackshafts stay in phase. */
  phaseDrivingWheels(): void {
    // Both axles of a group drive or neither does; most vehicles have no driving group at all.
    if (!this.front.first.coupledDrive && !this.rear.first.coupledDrive) return;
    const drivers = this.followers().filter((follower) => follower.coupledDrive);
    if (drivers.length === 0) return;
    const largest = drivers.reduce((best, follower) => (follower.wheelRadius > best.wheelRadius ? follower : best));
    for (const follower of drivers) follower.wheelAngle = largest.wheelAngle;
  }

  /** The angle of the wheels of a group of the chassis: a followed axle's, the driving angle, or from the distance travelled. */
  wheelAngleOf(group: AxleGroup): number {
    if (group.driver) {
      const driver = this.followers().find((follower) => follower.coupledDrive);
      if (driver !== undefined) return driver.wheelAngle;
    }
    return (this.travelled / (group.wheelRadius * this.factor)) % (2 * Math.PI);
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
    const rear = this.rear.centrePoint();
    const axis = front.position.sub(rear);
    const direction = axis.length() > 1e-9 ? axis.normalize() : front.direction;
    const shift = (this.length - this.frontBogiePosition - this.rearBogiePosition) / 2;
    const centre = front.position.lerp(rear, 0.5).addScaled(direction, shift);
    this.pose = new Pose(centre, direction, front.up);
  }

  /** A point given in the chassis frame (prototype mm: x forward from the centre, y left, z up) in the world. */
  chassisPoint(x: number, y: number, z: number): Pose["position"] {
    const pose = this.pose;
    const side = pose.up.cross(pose.direction).normalize();
    const ahead = this.reversed ? -1 : 1;
    return pose.position.addScaled(pose.direction, ahead * x * this.factor).addScaled(side, ahead * y * this.factor).addScaled(pose.up, z * this.factor);
  }

  /** The vehicle's front and rear end points. */
  endPoint(end: "front" | "rear"): Pose["position"] {
    return this.pose.position.addScaled(this.pose.direction, end === "front" ? this.length / 2 : -this.length / 2);
  }
}
