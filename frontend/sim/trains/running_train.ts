// `RunningTrain`: a chain of vehicles whose axles follow the placed track. Each
// step pushes the leading axle along the track by the travelled distance in
// substeps and relaxes the chain behind it; an axle that runs off an open end
// leaves the track, a chain that tears derails the whole train, and derailed
// vehicles fall over to a side drawn from a seeded generator.
import { mulberry32 } from "../../platform/core/mulberry32";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { FollowTarget, FramingBox } from "../../editor/views/follow_camera";
import type { TunnelInfo } from "../../editor/views/follow_tunnel";
import { handleLength } from "../../track/placed/route_handle";
import { RefExt } from "../../track/placed/ref_ext";
import { nextSwitchWalk, type SwitchAhead } from "../track/look_ahead";
import { modelSpeed, type TrackSide } from "../track/track_side";
import { pathOn, reversedPath, type FindElement, type RouteHandle } from "../track/track_paths";
import { relaxChain, type ChainLink, type LinkResult } from "./chain";
import type { AxleFollower, RunningVehicle } from "./running_vehicle";
import { brakingSpeed, clampInterval, DEFAULT_GAUGE, nextAutomaticSpeed, prototypeFactor, seedOf, throttledSpeed } from "./speed_rules";
import { TrackPosition } from "./track_position";
import { TrainMover } from "./train_mover";
import { CrashFire } from "./crash_fire";
import { updateJointsAndLamps } from "./joints_and_lamps";
import { SmokeEmitter } from "./smoke";
import type { Exhaust } from "../vehicles/chassis";

export type DriveMode = "automatic" | "free";

/** Where a train's head stands: a piece, the route's entry and exit connector and the distance from the entry. */
export interface TrainPlace {
  elementId: string;
  from: string;
  to: string;
  distance: number;
}

/** A link's whole violation above this derails the train at once (or above the link's maximum when larger). */
const TEAR_LIMIT = 30;
/** A link stretched or squeezed by more than this derails the axle behind it. */
const DERAIL_LIMIT = 3;
const FALL_TIME = 600;
const LOOK_AHEAD_FOR_CURVES = 100;
/** Cab eye height in prototype millimetres. */
const EYE_HEIGHT = 3900;
const FRAMING_LENGTH = 40_000;
const FULL_TURN = 2 * Math.PI;
/** Trains stop this far before a signal at danger. */
const SIGNAL_MARGIN = 20;

interface Chain {
  followers: AxleFollower[];
  links: ChainLink[];
}

/**
 * The axles of a train from front to rear and the links between them. A
 * vehicle whose front group is shared, behind one whose rear group is shared,
 * rides on that neighbour's rear bogie: no axles and no links of its own there.
 */
function chainOf(vehicles: readonly RunningVehicle[]): Chain {
  const followers: AxleFollower[] = [];
  const links: ChainLink[] = [];
  let previous: RunningVehicle | undefined;
  for (const vehicle of vehicles) {
    const shared = previous !== undefined && vehicle.sharedFront && previous.sharedRear;
    vehicle.shareFrontWith(shared ? previous : undefined);
    const { front, rear } = vehicle;
    if (!shared) {
      if (previous !== undefined) {
        const overhangs = previous.rearOverhang() + vehicle.frontOverhang();
        const push = (previous.pushGap + vehicle.pushGap) / 2;
        const pull = (previous.pullGap + vehicle.pullGap) / 2;
        links.push({ min: overhangs + push, max: overhangs + Math.max(push, pull) });
      }
      followers.push(front.first);
      if (!front.single) {
        followers.push(front.last);
        links.push({ min: front.wheelbase, max: front.wheelbase });
      }
    }
    const between = vehicle.frontBogiePosition - front.wheelbase / 2 - (vehicle.rearBogiePosition + rear.wheelbase / 2);
    links.push({ min: between, max: between });
    followers.push(rear.first);
    if (!rear.single) {
      followers.push(rear.last);
      links.push({ min: rear.wheelbase, max: rear.wheelbase });
    }
    previous = vehicle;
  }
  return { followers, links };
}

/** How far a pose's point lies ahead of an earlier point, along the pose's direction. */
function alongDirection(pose: Pose, before: Vec3): number {
  const { position, direction } = pose;
  return (position.x - before.x) * direction.x + (position.y - before.y) * direction.y + (position.z - before.z) * direction.z;
}

export class RunningTrain implements FollowTarget {
  /** The track steers it: the keys and sticks only speed it up or slow it down. */
  readonly driveKind = { lift: false, steersItself: true };
  /** Signed: positive runs towards the first vehicle's front. */
  speed = 0;
  lastDirection: 1 | -1 = 1;
  driveMode: DriveMode = "automatic";
  throttle = 0;
  boost = false;
  headlight = false;
  automaticSpeed = 0;
  appliedSpeed = 0;
  pose = new Pose();
  /** The `Train` element it belongs to, none while it has none. */
  elementId: string | undefined;
  activeWagonIndex = -1;
  /** Put on the track at least once (unplaced trains are not drawn). */
  placed = false;
  /** The placed track changed: every axle re-reads its path. */
  trackChanged = false;
  nextSwitch: SwitchAhead | undefined;
  nextSwitchListener: ((next: SwitchAhead | undefined) => void) | undefined;
  /** Drawn in a scene: only then do chimneys smoke. */
  attached = false;
  /** Whether a derailment starts a fire (the user's setting). */
  crashFireEnabled = true;
  /** The fire of the last derailment, while it burns. */
  crashFire: CrashFire | undefined;
  /** A fire was started since the train was last rerailed. */
  private fireStarted = false;
  /** One emitter per exhaust kind, and the emitters of trains merged into this one while their puffs fade. */
  readonly smoke = new Map<Exhaust, SmokeEmitter>();
  readonly fadingSmoke: SmokeEmitter[] = [];
  private chain: Chain;
  // Kept from step to step so that a step makes no lists of its own: the chain's link results, the followers' places before the move, each vehicle's distance moved.
  private readonly linkResults: LinkResult[] = [];
  private readonly placesBefore: Vec3[] = [];
  private readonly moved: number[] = [];
  private random: () => number;
  private lastLeadPath = "";
  /** The routes the last search for the next switch went over. */
  private switchWalk: ReadonlySet<RouteHandle> | undefined;

  constructor(
    public name: string,
    public vehicles: RunningVehicle[],
    private readonly find: FindElement,
  ) {
    this.chain = chainOf(vehicles);
    this.random = mulberry32(seedOf(name));
  }

  /** The vehicles changed (coupled, split, turned): the chain is built again, joints and lamps follow. */
  vehiclesChanged(): void {
    this.chain = chainOf(this.vehicles);
    updateJointsAndLamps(this.vehicles, this.movingForward(), this.headlight);
  }

  get followers(): readonly AxleFollower[] {
    return this.chain.followers;
  }

  get links(): readonly ChainLink[] {
    return this.chain.links;
  }

  get gauge(): number {
    return this.vehicles[0]?.front.first.gauge ?? DEFAULT_GAUGE;
  }

  get prototypeFactor(): number {
    return prototypeFactor(this.gauge);
  }

  totalLength(): number {
    return this.vehicles.reduce((sum, vehicle) => sum + vehicle.length, 0);
  }

  prototypeSpeed(): number {
    return this.speed * this.prototypeFactor;
  }

  /** Forward while the speed is positive; standing, the last direction decides. */
  movingForward(): boolean {
    return this.speed > 0 || (this.speed === 0 && this.lastDirection > 0);
  }

  /** The axle that leads in the running direction. */
  leadingFollower(): AxleFollower | undefined {
    const followers = this.chain.followers;
    return this.movingForward() ? followers[0] : followers[followers.length - 1];
  }

  isDerailed(): boolean {
    return this.vehicles.some((vehicle) => vehicle.derailed);
  }

  onTrack(): boolean {
    return this.chain.followers.some((follower) => follower.position.path !== undefined);
  }

  setThrottle(value: number): void {
    this.throttle = Math.min(Math.max(Number.isFinite(value) ? value : 0, -1), 1);
  }

  /**
   * Puts the head axle at a place and lays the rest of the train behind it
   * along the track; clears all derailment. Answers false when the place is not
   * on a track piece's route.
   */
  rerail(place: TrainPlace): boolean {
    const piece = this.find(place.elementId);
    if (!(piece instanceof RefExt)) {
      console.warn("rerail: element not found or not RefExt");
      return false;
    }
    const path = pathOn(piece, place.from, place.to);
    const followers = this.chain.followers;
    if (path === undefined || followers.length === 0) return path !== undefined;
    const mover = new TrainMover(this.find, false);
    followers[0]!.position = new TrackPosition(path, Math.min(Math.max(place.distance, 0), handleLength(path)));
    for (let i = 1; i < followers.length; i++) {
      const position = followers[i - 1]!.position.clone();
      position.advance(-this.chain.links[i - 1]!.max, this.find);
      followers[i]!.position = position;
    }
    relaxChain(followers, this.chain.links, mover, true);
    for (const follower of followers) follower.derailed = false;
    for (const vehicle of this.vehicles) {
      vehicle.derailed = false;
      vehicle.fallProgress = 0;
      vehicle.updatePose();
    }
    this.pose = this.vehicles[0]?.pose ?? this.pose;
    this.placed = true;
    this.trackChanged = false;
    this.fireStarted = false;
    updateJointsAndLamps(this.vehicles, this.movingForward(), this.headlight);
    this.updateNextSwitch(true);
    return true;
  }

  /** The head's place: where the first axle stands, none off the track. */
  headPlace(): TrainPlace | undefined {
    const path = this.chain.followers[0]?.position.path;
    if (path === undefined) return undefined;
    return { elementId: path.elementId, from: path.entry, to: path.exit, distance: this.chain.followers[0]!.position.s };
  }

  /**
   * Splits the train behind the vehicle at `index` (never at a shared bogie):
   * the vehicles behind it leave as a new standing train of that name where
   * they stand, with this train's drive mode, headlight and direction. None
   * when nothing stands behind.
   */
  splitAt(index: number, name: string): RunningTrain | undefined {
    if (index < 0 || index >= this.vehicles.length - 1) return undefined;
    const rear = new RunningTrain(name, this.vehicles.splice(index + 1), this.find);
    rear.placed = this.placed;
    rear.driveMode = this.driveMode;
    rear.headlight = this.headlight;
    rear.lastDirection = this.lastDirection;
    rear.trackSide = this.trackSide;
    rear.attached = this.attached;
    rear.crashFireEnabled = this.crashFireEnabled;
    for (const train of [this, rear]) {
      train.vehiclesChanged();
      for (const vehicle of train.vehicles) vehicle.updatePose();
      train.pose = train.vehicles[0]!.pose;
    }
    return rear;
  }

  /** Re-rails the train facing the other way on the stretch it occupies. */
  turnAround(): boolean {
    const last = this.chain.followers[this.chain.followers.length - 1]?.position;
    if (last?.path === undefined) return false;
    this.turnEndForEnd();
    const path = reversedPath(last.path);
    return this.rerail({ elementId: path.elementId, from: path.entry, to: path.exit, distance: handleLength(path) - last.s });
  }

  /** Reverses the vehicle order and every vehicle, turns every axle's path, negates speed and direction. */
  turnEndForEnd(): void {
    // Shared bogies go back to their vehicles first, so that each is turned once.
    for (const vehicle of this.vehicles) vehicle.shareFrontWith(undefined);
    this.vehicles.reverse();
    for (const vehicle of this.vehicles) vehicle.turn();
    for (const follower of new Set(this.vehicles.flatMap((vehicle) => vehicle.followers()))) {
      const position = follower.position;
      const pose = position.pose;
      const turned = new Pose(pose.position, pose.direction.negate(), pose.up);
      if (position.path === undefined) position.pose = turned;
      else follower.position = new TrackPosition(reversedPath(position.path), handleLength(position.path) - position.s, turned);
    }
    // A standing train stays at 0, not −0: the speed is stored and compared as a number.
    this.speed = this.speed === 0 ? 0 : -this.speed;
    this.lastDirection = this.lastDirection > 0 ? -1 : 1;
    this.vehiclesChanged();
    for (const vehicle of this.vehicles) vehicle.updatePose();
    this.pose = this.vehicles[0]?.pose ?? this.pose;
  }

  /** Every vehicle falls and every axle leaves the track; the train stops. */
  derailCompletely(): void {
    this.speed = 0;
    for (const follower of this.chain.followers) {
      follower.position.leaveTrack();
      follower.derailed = true;
    }
    for (const vehicle of this.vehicles) this.derailVehicle(vehicle);
  }

  /**
   * Whether the track moved under some axles and not under their neighbours: two
   * neighbouring axles still on the track that the change carried apart by more
   * than the derailing limit. A change that carries the whole train alike (the
   * whole plan moved) pulls nothing apart. Checked before the chain is relaxed,
   * which would slide the axles along their moved pieces, over a joint not yet
   * broken, onto the piece that stayed.
   */
  private pulledApart(before: readonly (Vec3 | undefined)[]): boolean {
    const followers = this.chain.followers;
    const shift = (i: number): Vec3 | undefined => {
      const was = before[i];
      const position = followers[i]!.position;
      return was === undefined || position.path === undefined ? undefined : position.pose.position.sub(was);
    };
    for (let i = 0; i + 1 < followers.length; i++) {
      const front = shift(i);
      const rear = shift(i + 1);
      if (front !== undefined && rear !== undefined && front.distance(rear) > DERAIL_LIMIT) return true;
    }
    return false;
  }

  private derailVehicle(vehicle: RunningVehicle): void {
    if (vehicle.derailed) return;
    vehicle.derailed = true;
    vehicle.fallSide = this.random() < 0.5 ? -1 : 1;
  }

  /** One step of `dt` ms. */
  step(dt: number): void {
    // The interval is clamped before anything uses it, so a clock stepping back neither brakes nor pushes the train.
    const interval = clampInterval(dt);
    this.speed = throttledSpeed(this.speed, this.throttle, this.boost, interval);
    const followers = this.chain.followers;
    if (this.trackChanged) {
      const before = followers.map((follower) => (follower.position.path === undefined ? undefined : follower.position.pose.position));
      for (const follower of followers) {
        follower.position.reread(this.find);
        // An axle whose piece is gone is off the track: derailed, as one that ran off an open end.
        if (follower.position.path === undefined) follower.derailed = true;
      }
      this.trackChanged = false;
      if (this.pulledApart(before)) this.derailCompletely();
    }
    if (this.vehicles.length === 0) return;
    const lead = this.leadingFollower()!;
    const onTrack = lead.position.path !== undefined;
    const limits = this.trackLimits();
    const target = Math.max(Math.abs(this.speed), this.automaticSpeed);
    const applied = Math.min(target, limits.cap);
    this.appliedSpeed = applied;
    this.automaticSpeed = this.driveMode === "automatic" && onTrack ? nextAutomaticSpeed(this.automaticSpeed, applied, limits.mandated, interval) : 0;
    if (this.speed !== 0) this.lastDirection = this.speed > 0 ? 1 : -1;
    const forward = this.movingForward();
    const distance = applied * interval;
    if (limits.signalDistance !== undefined && distance > limits.signalDistance) this.passedSignalAtDanger = true;
    // Standing still the chain is relaxed as well, so a chain torn under a standing train derails it at once.
    this.advance(lead, forward, distance);
    const moved = this.moved;
    moved.length = this.vehicles.length;
    for (let i = 0; i < this.vehicles.length; i++) {
      const vehicle = this.vehicles[i]!;
      const before = vehicle.pose.position;
      vehicle.updatePose();
      const along = alongDirection(vehicle.pose, before);
      vehicle.travelled += along;
      moved[i] = Math.abs(along);
    }
    this.settleDerailments(interval);
    this.pose = this.vehicles[0]!.pose;
    this.updateNextSwitch(false);
    updateJointsAndLamps(this.vehicles, forward, this.headlight);
    this.stepSmokeAndFire(moved, interval);
  }

  /** Chimneys emit while the train is drawn and on its wheels; puffs age; a derailment starts a fire once. */
  private stepSmokeAndFire(moved: readonly number[], interval: number): void {
    const derailed = this.isDerailed();
    if (derailed && !this.fireStarted && this.crashFireEnabled) {
      this.fireStarted = true;
      this.crashFire = CrashFire.forTrain(this.middle(), Math.max(...this.vehicles.map((vehicle) => vehicle.length)));
    }
    this.crashFire?.step(interval);
    if (this.crashFire?.over === true) this.crashFire = undefined;
    for (const emitter of [...this.smoke.values(), ...this.fadingSmoke]) emitter.age(interval);
    this.fadingSmoke.splice(0, this.fadingSmoke.length, ...this.fadingSmoke.filter((emitter) => !emitter.empty));
    if (!this.attached || derailed) return;
    this.vehicles.forEach((vehicle, index) => {
      for (const state of vehicle.chimneys) {
        const size = state.advance(moved[index]!, interval, vehicle.factor);
        if (size === undefined) continue;
        const { centreX, offsetY, height, exhaust } = state.chimney;
        let emitter = this.smoke.get(exhaust);
        if (emitter === undefined) this.smoke.set(exhaust, (emitter = new SmokeEmitter(exhaust)));
        emitter.emit(vehicle.chassisPoint(centreX, offsetY, height), size);
      }
    });
  }

  /** Puffs still in the air or a fire still burning. */
  smokeOrFireAlive(): boolean {
    return this.crashFire !== undefined || [...this.smoke.values(), ...this.fadingSmoke].some((emitter) => !emitter.empty);
  }

  /** Takes over the smoke of a train merged into this one: its puffs fade out here. */
  adoptSmokeOf(other: RunningTrain): void {
    this.fadingSmoke.push(...other.smoke.values(), ...other.fadingSmoke);
    other.smoke.clear();
    other.fadingSmoke.length = 0;
  }

  /** The lookups of the track around the train; without them nothing limits its speed. */
  trackSide: TrackSide | undefined;
  /** The speed exceeded the limit here by more than 5 % in the last step (drive mode "free"). */
  overSpeed = false;
  /** Ran past a signal at danger (drive mode "free"); cleared when reported. */
  passedSignalAtDanger = false;

  /** The leading axle's path taken in the running direction and the distance along it. */
  private leadingPlace(): { path: RouteHandle; s: number } | undefined {
    const position = this.leadingFollower()?.position;
    if (position?.path === undefined) return undefined;
    return this.movingForward() ? { path: position.path, s: position.s } : { path: reversedPath(position.path), s: handleLength(position.path) - position.s };
  }

  /**
   * The speed the track allows from the leading axle: the lowest limit here and
   * the braking speed for the nearest slower limit ahead; with it the mandated
   * speed here. In drive mode "free" nothing caps the speed.
   */
  private trackLimits(): { cap: number; mandated: number | undefined; signalDistance: number | undefined } {
    const place = this.leadingPlace();
    const side = this.trackSide;
    if (place === undefined || side === undefined) return { cap: Infinity, mandated: undefined, signalDistance: undefined };
    const signal = side.signalAhead(place.path, place.s);
    const factor = this.prototypeFactor;
    const here = side.speedLimitsHere(place.path, place.s);
    let limitHere = Infinity;
    let mandated: number | undefined;
    for (const limit of here) {
      const speed = modelSpeed(limit.kmh, factor);
      limitHere = Math.min(limitHere, speed);
      if (limit.mandated) mandated = mandated === undefined ? speed : Math.min(mandated, speed);
    }
    if (this.driveMode === "free") {
      this.overSpeed = Math.abs(this.speed) > limitHere * 1.05;
      return { cap: Infinity, mandated, signalDistance: signal?.distance };
    }
    let cap = limitHere;
    if (signal !== undefined) cap = Math.min(cap, brakingSpeed(signal.distance - SIGNAL_MARGIN, 0));
    const ahead = side.speedLimitAhead(place.path, place.s, limitHere, factor);
    if (ahead !== undefined) cap = Math.min(cap, brakingSpeed(ahead.distance, ahead.speed));
    return { cap, mandated, signalDistance: undefined };
  }

  private advance(lead: AxleFollower, forward: boolean, distance: number): void {
    const followers = this.chain.followers;
    const links = this.chain.links;
    let substeps = 1;
    if (distance > 0) {
      const smallestLink = links.reduce((least, link) => Math.min(least, link.min), Infinity);
      const substep = Math.max(0.5, Math.min(10 * this.curvatureFactor(lead, forward), smallestLink));
      substeps = Math.ceil(distance / substep);
    }
    const mover = new TrainMover(this.find);
    const before = this.placesBefore;
    before.length = followers.length;
    for (let i = 0; i < followers.length; i++) before[i] = followers[i]!.position.pose.position;
    for (let k = 0; k < substeps; k++) {
      for (let i = 1; i < followers.length; i++) {
        const follower = followers[i]!;
        if (follower.position.path === undefined) follower.position.face(followers[i - 1]!.position.pose.position);
      }
      mover.move(lead, (forward ? 1 : -1) * (distance / substeps));
      const results = relaxChain(followers, links, mover, forward, this.linkResults);
      let torn = false;
      for (let i = 0; i < results.length && !torn; i++) torn = results[i]!.violation > Math.max(links[i]!.max, TEAR_LIMIT);
      if (torn) {
        this.derailCompletely();
        break;
      }
      for (let i = 0; i < results.length; i++) {
        const result = results[i]!;
        if (Math.max(result.violation, result.overstretch) <= DERAIL_LIMIT) continue;
        const behind = followers[forward ? i + 1 : i]!;
        behind.position.leaveTrack();
        behind.derailed = true;
      }
    }
    for (let i = 0; i < followers.length; i++) {
      const follower = followers[i]!;
      const moved = alongDirection(follower.position.pose, before[i]!);
      const angle = follower.wheelAngle + moved / follower.wheelRadius;
      // Within a turn either way the remainder is the angle itself, to the last bit: the division is left out.
      follower.wheelAngle = angle < FULL_TURN && angle > -FULL_TURN ? angle : angle % FULL_TURN;
    }
    for (const vehicle of this.vehicles) vehicle.phaseDrivingWheels();
  }

  /** 4 on nearly straight track, 2 in gentle and 1 in sharp curves, from the direction 100 ahead. */
  private curvatureFactor(lead: AxleFollower, forward: boolean): number {
    if (lead.position.path === undefined) return 1;
    const probe = lead.position.clone();
    probe.advance((forward ? 1 : -1) * LOOK_AHEAD_FOR_CURVES, this.find);
    const angle = lead.position.pose.direction.angleTo(probe.pose.direction);
    const degrees = (angle * 180) / Math.PI;
    return degrees < 1 ? 4 : degrees < 3 ? 2 : 1;
  }

  private settleDerailments(interval: number): void {
    for (let index = 0; index < this.vehicles.length; index++) {
      const vehicle = this.vehicles[index]!;
      if (!vehicle.derailed) {
        const frontOff = vehicle.front.hasDerailedAxle();
        const rearOff = vehicle.rear.hasDerailedAxle();
        const noneOn = !vehicle.front.hasAxleOnTrack() && !vehicle.rear.hasAxleOnTrack();
        if ((frontOff && rearOff) || noneOn) {
          this.derailVehicle(vehicle);
          if (index === 0 && frontOff && rearOff) this.speed = 0;
        }
      }
      if (vehicle.derailed) vehicle.fallProgress = Math.min(1, vehicle.fallProgress + interval / FALL_TIME);
    }
    if (!this.onTrack()) this.speed = 0;
  }

  private updateNextSwitch(force: boolean): void {
    const lead = this.leadingFollower();
    const path = lead?.position.path;
    // The way of travel counts: turned on the same route, the train faces other switches.
    const key = path === undefined ? "" : `${path.elementId}|${path.entry}|${path.exit}|${this.movingForward() ? 1 : -1}`;
    if (!force && key === this.lastLeadPath) return;
    this.lastLeadPath = key;
    const ahead = path === undefined ? undefined : this.movingForward() ? path : reversedPath(path);
    // On a route the last walk went over the answer stands: no walk again (on a loop without switches, round it).
    if (!force && ahead !== undefined && this.switchWalk?.has(ahead) === true) return;
    const walk = ahead === undefined ? undefined : nextSwitchWalk(ahead, this.find);
    this.switchWalk = walk?.walked;
    const next = walk?.next;
    const changed = next?.pieceId !== this.nextSwitch?.pieceId || next?.connector !== this.nextSwitch?.connector;
    this.nextSwitch = next;
    if (changed) this.nextSwitchListener?.(next);
  }

  /**
   * The tunnel the train runs into, for the follow camera: the exit ahead of
   * the leading axle, and whether the trailing end is in a tunnel too. None
   * while the leading axle is in no tunnel (or its exit lies beyond 5000).
   */
  tunnel(): TunnelInfo | undefined {
    const place = this.leadingPlace();
    const side = this.trackSide;
    if (place === undefined || side === undefined) return undefined;
    const exit = side.tunnelExitAhead(place.path, place.s);
    if (exit === undefined) return undefined;
    const { position, direction, up } = exit.pose;
    return { exitDistance: exit.distance, exit: { position, direction, up }, size: exit.size, wholeInside: this.trailingEndIn(side) };
  }

  /** Whether the train's trailing end (its last axle and the overhang behind it) lies in a tunnel. */
  private trailingEndIn(side: TrackSide): boolean {
    const forward = this.movingForward();
    const followers = this.chain.followers;
    const trailing = (forward ? followers[followers.length - 1] : followers[0])?.position;
    if (trailing?.path === undefined) return false;
    const end = trailing.clone();
    const overhang = forward ? this.vehicles[this.vehicles.length - 1]!.rearOverhang() : this.vehicles[0]!.frontOverhang();
    end.advance(forward ? -overhang : overhang, this.find);
    return end.path !== undefined && side.tunnelHere(end.path, end.s);
  }

  /** The cab's eye, or a point behind and above the middle of a derailed train. */
  viewpoint(): CameraPose {
    const first = this.vehicles[0];
    if (first === undefined) return { position: this.pose.position, direction: this.pose.direction.negate(), up: this.pose.up };
    if (!this.isDerailed()) {
      const lift = EYE_HEIGHT / this.prototypeFactor;
      return { position: first.pose.position.addScaled(first.pose.up, lift), direction: first.pose.direction.negate(), up: first.pose.up };
    }
    const middle = this.middle();
    const back = Math.max(400, this.totalLength()) * 0.5;
    const eye = middle.addScaled(this.pose.direction, -back).add(new Vec3(0, 0, back * 0.55));
    const target = middle.add(new Vec3(0, 0, 30));
    return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
  }

  /** The middle of the train: the mean of its vehicles' centres. */
  middle(): Vec3 {
    let sum = new Vec3();
    for (const vehicle of this.vehicles) sum = sum.add(vehicle.pose.position);
    return this.vehicles.length === 0 ? this.pose.position : sum.scale(1 / this.vehicles.length);
  }

  /** The box cameras frame: up to 40,000 prototype mm of vehicles from the front, upright, along the first vehicle. */
  framingBox(): FramingBox | undefined {
    const first = this.vehicles[0];
    if (first === undefined) return undefined;
    const reach = FRAMING_LENGTH / this.prototypeFactor;
    let covered = 0;
    let halfWidth = 0;
    let top = 0;
    for (const vehicle of this.vehicles) {
      if (covered >= reach) break;
      covered += vehicle.length;
      halfWidth = Math.max(halfWidth, vehicle.body.width / 2);
      top = Math.max(top, vehicle.body.height);
    }
    const forward = first.pose.direction;
    const up = new Vec3(0, 0, 1);
    const center = first.endPoint("front").addScaled(forward, -covered / 2).addScaled(up, top / 2);
    return { center, forward, up, halfLength: covered / 2, halfWidth, halfHeight: top / 2 };
  }
}
