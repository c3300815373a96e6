// The stepping controller of walkers: a figure that moves one step at a time
// over the ground it is given. Each step is planned before it is taken: the
// ground ahead is sampled and the step shortened before a rise too high to
// climb or an obstacle in front of the body; a step that comes out too short
// blocks the figure for one step's duration. While stepping, the figure moves
// along the step, rises or sinks to the step's end height and bobs and sways;
// off the ground it falls. Road vehicles use it with a turning radius: their
// body neither bobs nor sways, they do not turn on the spot but turn as they
// move (the distance advanced over the turning radius, about the point the
// controller tracks: their rear axle), they brake to a stop when the throttle
// is let go, and they do not run. Everything is in one frame with z up, in
// prototype millimetres; plan-scale-bound amounts are converted with the plan
// scale.

/** The ground the controller walks on, in its own frame. */
export interface StepGround {
  /** The height of the first surface straight below (x, y) from `top` down; none where nothing is there. */
  heightBelow(x: number, y: number, top: number): number | undefined;
  /** How far from (x, y, z) along the unit horizontal direction (dx, dy) the first obstacle stands, within `reach`; none when clear. */
  obstacle(x: number, y: number, z: number, dx: number, dy: number, reach: number): number | undefined;
}

/** The held driving inputs: throttle and steering within [−1, 1] (steering positive turns left), and boost. */
export interface StepInputs {
  throttle: number;
  steering: number;
  boost: boolean;
}

export interface SteppingOptions {
  /** Prototype millimetres; at least 3 (in model units). */
  bodyHeight: number;
  /** Prototype millimetres a second. */
  speed: number;
  /** The plan's scale 1:N. */
  planScale: number;
  /** How far beyond a step the body reaches ahead (half a vehicle's length); 0 for walkers. */
  halfLength?: number;
  /** A road vehicle's turning radius, prototype millimetres; 0 (the default) for walkers. */
  turningRadius?: number;
}

export type StepState = "standing" | "stepping" | "falling";

/** Gravity and the fastest fall, prototype millimetres per second squared and per second. */
const GRAVITY = 9810;
const FASTEST_FALL = 30000;
/** The deepest drop walked down within a step and the highest rise climbed, prototype millimetres. */
const DEEPEST_DROP = 300;
const HIGHEST_STEP = 300;
const SAMPLE_SPACING = 165;
const TURN_RATE = 120;
/** The turn rate ramps by 120°/s within this many milliseconds. */
const TURN_RAMP_MS = 150;
const TURN_PER_STEP = 20;
/** The most steps a vehicle takes in one frame. */
const MOST_STEPS_A_FRAME = 16;
/** Heights within this much count as standing on the ground. */
const RESTING = 0.01;
const DEG = Math.PI / 180;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const unit = (value: number) => (Number.isFinite(value) ? clamp(value, -1, 1) : 0);

interface Step {
  fromX: number;
  fromY: number;
  fromZ: number;
  endZ: number;
  /** Unit direction of the step. */
  dx: number;
  dy: number;
  length: number;
  /** Distance covered so far. */
  done: number;
  velocity: number;
  /** Whether the figure falls when the step ends (it was walked over a drop). */
  fallsAfter: boolean;
}

export class SteppingController {
  x = 0;
  y = 0;
  z = 0;
  /** Degrees about z from +x. */
  heading = 0;
  state: StepState = "standing";
  /** Distance walked in whole steps and the feet's shuffle while turning on the spot, prototype millimetres. */
  distance = 0;
  shuffle = 0;
  /** The current bob (up) and sway (to the left) of the body, prototype millimetres. */
  bobOffset = 0;
  swayOffset = 0;
  private step: Step | undefined;
  /** A vehicle's speed at the end of its last step, which the next one starts at (prototype mm per ms). */
  private carried = 0;
  private fallSpeed = 0;
  private waitMs = 0;
  private turnRate = 0;
  private side = 1;
  private inputs: StepInputs = { throttle: 0, steering: 0, boost: false };
  private readonly options: Required<SteppingOptions>;

  constructor(options: SteppingOptions) {
    const scale = Number.isFinite(options.planScale) && options.planScale > 0 ? options.planScale : 1;
    const height = Number.isFinite(options.bodyHeight) ? options.bodyHeight : 1840;
    this.options = {
      bodyHeight: Math.max(3 * scale, height),
      speed: Number.isFinite(options.speed) && options.speed > 0 ? options.speed : 1400,
      planScale: scale,
      halfLength: Math.max(0, Number.isFinite(options.halfLength) ? options.halfLength! : 0),
      turningRadius: Math.max(0, Number.isFinite(options.turningRadius) ? options.turningRadius! : 0),
    };
  }

  get bodyHeight(): number {
    return this.options.bodyHeight;
  }

  /** max(1, round(0.15 × body height)). */
  get bodyRadius(): number {
    return Math.max(1, Math.round(0.15 * this.options.bodyHeight));
  }

  get boosted(): boolean {
    return this.inputs.boost && !this.vehicle;
  }

  /** A road vehicle: it has a turning radius. */
  private get vehicle(): boolean {
    return this.options.turningRadius > 0;
  }

  /** The steering now, within [-1, 1] (positive turns left). */
  get steering(): number {
    return this.inputs.steering;
  }

  /** The step length: 0.3 × body height, 1.5 times that when boosted. */
  stepLength(): number {
    return Math.max(1, 0.3 * this.options.bodyHeight * (this.boosted ? 1.5 : 1));
  }

  /** The step duration in milliseconds at the current speed. */
  stepDuration(): number {
    return Math.max(1, Math.round((this.stepLength() / (this.options.speed * (this.boosted ? 2.5 : 1))) * 1000));
  }

  /** The highest rise a step climbs: 300 mm, at most 0.75 × body height. */
  highestStep(): number {
    return Math.min(HIGHEST_STEP, 0.75 * this.options.bodyHeight);
  }

  /** The body's bob at the middle of a step: 5 % of the body height, within 0.2 and 5 model units; none for a vehicle. */
  private bobHeight(): number {
    if (this.vehicle) return 0;
    const scale = this.options.planScale;
    return clamp((0.05 * this.options.bodyHeight) / scale, 0.2, 5) * scale;
  }

  /** Whether the figure is turning now (it stands still otherwise when not stepping). */
  get turning(): boolean {
    return this.turnRate !== 0;
  }

  /** The speed along the heading now, prototype millimetres a second (negative walking backwards, 0 between steps). */
  get speed(): number {
    const step = this.step;
    if (step === undefined) return 0;
    const along = step.dx * Math.cos(this.heading * DEG) + step.dy * Math.sin(this.heading * DEG);
    return (along < 0 ? -1 : 1) * step.velocity * 1000;
  }

  /** The distance covered within the current step. */
  get stepProgress(): number {
    return this.step?.done ?? 0;
  }

  setInputs(inputs: StepInputs): void {
    this.inputs = { throttle: unit(inputs.throttle), steering: unit(inputs.steering), boost: inputs.boost === true };
  }

  /** Places the figure at a point facing a heading and drops it onto the ground below (from a body height above). */
  spawn(x: number, y: number, z: number, heading: number, ground: StepGround): void {
    this.x = x;
    this.y = y;
    this.heading = Number.isFinite(heading) ? heading : 0;
    this.step = undefined;
    this.fallSpeed = this.waitMs = this.turnRate = this.bobOffset = this.swayOffset = this.carried = 0;
    this.state = "standing";
    this.z = ground.heightBelow(x, y, z + this.options.bodyHeight) ?? z;
  }

  /** One frame of `dt` milliseconds. True when the figure moved or turned. */
  advance(dt: number, ground: StepGround): boolean {
    const ms = Number.isFinite(dt) ? Math.max(0, dt) : 0;
    if (ms === 0) return false;
    const before = `${this.x},${this.y},${this.z},${this.heading},${this.bobOffset},${this.swayOffset}`;
    if (!this.vehicle) this.turn(ms);
    if (this.step !== undefined) this.walk(ms, ground);
    else {
      this.waitMs = Math.max(0, this.waitMs - ms);
      this.fall(ms, ground);
      if (this.state !== "falling" && this.inputs.throttle !== 0 && this.waitMs === 0) this.plan(ground);
    }
    return before !== `${this.x},${this.y},${this.z},${this.heading},${this.bobOffset},${this.swayOffset}`;
  }

  /** The turn rate follows steering × 120°/s, ramping by 120°/s per 150 ms; while stepping at most 20° a step. */
  private turn(ms: number): void {
    let target = this.inputs.steering * TURN_RATE;
    if (this.step !== undefined) {
      const most = (TURN_PER_STEP / this.stepDuration()) * 1000;
      target = clamp(target, -most, most);
    }
    const ramp = (TURN_RATE / TURN_RAMP_MS) * ms;
    this.turnRate = this.turnRate + clamp(target - this.turnRate, -ramp, ramp);
    if (this.turnRate === 0) return;
    const turned = (this.turnRate * ms) / 1000;
    this.heading += turned;
    // Turning on the spot shuffles the feet: the figure's animation moves on by the arc at its radius.
    if (this.step === undefined) this.shuffle += Math.abs(turned * DEG) * this.bodyRadius;
  }

  /** Falls at a speed growing by gravity until it lands on the ground below. */
  private fall(ms: number, ground: StepGround): void {
    const floor = ground.heightBelow(this.x, this.y, this.z + RESTING);
    // Nothing below: the figure stays where it is.
    if (floor === undefined || this.z <= floor + RESTING) {
      if (floor !== undefined) this.z = Math.max(this.z, floor);
      this.state = "standing";
      this.fallSpeed = 0;
      return;
    }
    this.state = "falling";
    this.fallSpeed = Math.min(FASTEST_FALL, this.fallSpeed + (GRAVITY * ms) / 1000);
    this.z -= (this.fallSpeed * ms) / 1000;
    if (this.z <= floor) {
      this.z = floor;
      this.state = "standing";
      this.fallSpeed = 0;
    }
  }

  /**
   * Plans the next step along the heading (backwards for a negative throttle):
   * the ground is sampled over the step and the probe beyond it; a rise above
   * the highest step ends the walkable stretch, a drop deeper than 300 mm is
   * walked over at the same height (falling afterwards); three forward rays
   * between the highest step and the body height shorten the step before an
   * obstacle. A step shorter than 0.2 × its length blocks for one duration.
   */
  private plan(ground: StepGround): void {
    const length = this.stepLength();
    const height = this.options.bodyHeight;
    const probe = Math.max(this.bodyRadius, this.options.halfLength);
    const sign = Math.sign(this.inputs.throttle);
    // A vehicle's step runs along the chord of the arc it turns on: its heading halfway through the step.
    const along = this.vehicle ? this.heading + (sign * this.inputs.steering * length) / (2 * this.options.turningRadius) / DEG : this.heading;
    const dx = sign * Math.cos(along * DEG);
    const dy = sign * Math.sin(along * DEG);
    const reach = length + probe;
    const spacing = Math.min(0.09 * height, SAMPLE_SPACING) / 4;
    const samples = clamp(Math.ceil(reach / spacing), 12, 64);
    const rise = this.highestStep();
    let level = this.z;
    let walkable = reach;
    let endZ = this.z;
    let fallsAfter = false;
    for (let i = 1; i <= samples; i++) {
      const along = (reach * i) / samples;
      const found = ground.heightBelow(this.x + dx * along, this.y + dy * along, level + height);
      if (found !== undefined && found - level > rise) {
        walkable = (reach * (i - 1)) / samples;
        break;
      }
      if (found === undefined || level - found > DEEPEST_DROP) {
        if (along <= length) fallsAfter = true;
      } else level = found;
      if (along <= length) endZ = level;
    }
    let step = Math.min(length, walkable - probe);
    for (const fraction of [0.05, 0.5, 0.95]) {
      const at = this.z + rise + fraction * (height - rise);
      const hit = ground.obstacle(this.x, this.y, at, dx, dy, reach);
      if (hit !== undefined) step = Math.min(step, hit - probe);
    }
    if (!(step >= 0.2 * length)) {
      this.waitMs = this.stepDuration();
      this.carried = 0;
      return;
    }
    this.step = { fromX: this.x, fromY: this.y, fromZ: this.z, endZ, dx, dy, length: step, done: 0, velocity: this.carried, fallsAfter };
    this.state = "stepping";
  }

  /**
   * Moves along the step: the speed grows by (L ÷ duration × throttle) ÷ (0.35 ×
   * duration) per millisecond up to L ÷ duration × throttle, and falls off
   * again when the throttle reverses; the height follows the step
   * linearly, the body bobs and sways with sin(π × progress).
   */
  private walk(ms: number, ground: StepGround, depth = 0): void {
    const step = this.step!;
    const duration = this.stepDuration();
    const full = this.stepLength() / duration;
    const throttle = this.inputs.throttle;
    const reversed = throttle !== 0 && Math.sign(throttle) !== Math.sign(step.dx * Math.cos(this.heading * DEG) + step.dy * Math.sin(this.heading * DEG));
    const accel = full / (0.35 * duration);
    // A walker's step once begun is finished: let go it ends at full pace, reversed it brakes to a quarter of that.
    // A vehicle brakes to a stop and ends its step there.
    const vehicle = this.vehicle;
    const target = vehicle && (reversed || throttle === 0) ? 0 : reversed ? 0.25 * full : throttle === 0 ? full : Math.max(0.25, Math.abs(throttle)) * full;
    step.velocity = step.velocity < target ? Math.min(target, step.velocity + accel * ms) : Math.max(target, step.velocity - accel * ms);
    const wanted = step.done + step.velocity * ms;
    const done = Math.min(step.length, wanted);
    if (vehicle) {
      // It turns about the point it tracks by the distance advanced over the turning radius (backwards the other way).
      const forward = step.dx * Math.cos(this.heading * DEG) + step.dy * Math.sin(this.heading * DEG) >= 0 ? 1 : -1;
      this.heading += (forward * this.inputs.steering * (done - step.done)) / this.options.turningRadius / DEG;
      // Stopped: the step ends where it is, at the height reached there.
      if (step.velocity === 0 && target === 0) {
        step.endZ = step.fromZ + (step.endZ - step.fromZ) * (done / step.length);
        step.length = done;
      }
    }
    step.done = done;
    const progress = step.length > 0 ? step.done / step.length : 1;
    const wave = Math.sin(Math.PI * progress);
    this.x = step.fromX + step.dx * step.done;
    this.y = step.fromY + step.dy * step.done;
    this.z = step.fromZ + (step.endZ - step.fromZ) * progress;
    this.bobOffset = this.bobHeight() * wave;
    this.swayOffset = vehicle ? 0 : this.side * clamp(0.4 * this.bobHeight(), 0.1 * this.options.planScale, 3 * this.options.planScale) * wave;
    if (step.done < step.length) return;
    this.step = undefined;
    // A vehicle drives on into its next step at the speed it has; a walker starts each step afresh.
    this.carried = vehicle ? step.velocity : 0;
    this.distance += step.length;
    this.side = -this.side;
    this.bobOffset = this.swayOffset = 0;
    this.state = "standing";
    if (step.fallsAfter) this.fall(0, ground);
    if ((this.state as StepState) !== "falling" && this.inputs.throttle !== 0) this.plan(ground);
    // A vehicle drives the rest of the frame on in its next steps (a few at most).
    const rest = step.velocity > 0 ? (wanted - done) / step.velocity : 0;
    if (vehicle && this.step !== undefined && rest > 1e-9 && depth < MOST_STEPS_A_FRAME) this.walk(Math.min(rest, ms), ground, depth + 1);
  }
}
