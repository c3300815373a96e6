// The drone's flight: forward and vertical speeds and the turn rate slew
// towards what the held inputs ask, roll and pitch follow for the look, and
// each step moves through the scene without passing through anything: the
// whole step is tried first and, when something is in the way, each of its
// components (forward, vertical) alone, a blocked component cut short and its
// speed set to 0. Everything is in one frame with z up, in prototype
// millimetres and degrees of heading.

/** The space the drone flies in, in its own frame. */
export interface FlightSpace {
  /** How far from (x, y, z) along the unit direction (dx, dy, dz) the first surface is, within `reach`; none when clear. */
  cast(x: number, y: number, z: number, dx: number, dy: number, dz: number, reach: number): number | undefined;
}

export interface FlightInputs {
  throttle: number;
  steering: number;
  climb: number;
  boost: boolean;
}

/** Top speed, prototype millimetres a second (2.5 times that when boosted). */
export const DRONE_TOP_SPEED = 12000;
const BOOST = 2.5;
/** The speed gauge's maximum, prototype millimetres a second. */
export const DRONE_GAUGE_MAXIMUM = 30000;
const TURN_RATE = 55;
const ROLL_LIMIT = 0.55;
const DEG = Math.PI / 180;

const unit = (value: number) => (Number.isFinite(value) ? Math.min(1, Math.max(-1, value)) : 0);
/** Moves towards a target by at most `most`. */
const slew = (value: number, target: number, most: number) => value + Math.min(most, Math.max(-most, target - value));
/** Follows a target with time constant `tau` over `dt` ms; a value that small with a zero target snaps to 0. */
const follow = (value: number, target: number, dt: number, tau: number) => {
  const next = value + (target - value) * (1 - Math.exp(-dt / tau));
  return target === 0 && Math.abs(next) < 0.0001 ? 0 : next;
};

export class DroneFlight {
  x = 0;
  y = 0;
  z = 0;
  heading = 0;
  /** Radians: roll positive to the right wing down, pitch positive nose up. */
  roll = 0;
  pitch = 0;
  forwardSpeed = 0;
  verticalSpeed = 0;
  turnRate = 0;
  /** Whether the last step met something. */
  blocked = false;
  private inputs: FlightInputs = { throttle: 0, steering: 0, climb: 0, boost: false };

  /** @param radius the collision radius (the span), prototype millimetres */
  constructor(readonly radius: number) {}

  /** Starts at a point, facing a heading, at a forward speed in prototype millimetres a second. */
  launch(x: number, y: number, z: number, heading: number, speed: number): void {
    this.x = x;
    this.y = y;
    this.z = z;
    this.heading = Number.isFinite(heading) ? heading : 0;
    this.forwardSpeed = Number.isFinite(speed) ? speed : 0;
    this.verticalSpeed = this.turnRate = this.roll = this.pitch = 0;
    this.blocked = false;
  }

  setInputs(inputs: FlightInputs): void {
    this.inputs = { throttle: unit(inputs.throttle), steering: unit(inputs.steering), climb: unit(inputs.climb), boost: inputs.boost === true };
  }

  topSpeed(): number {
    return DRONE_TOP_SPEED * (this.inputs.boost ? BOOST : 1);
  }

  /** One frame of `dt` ms; true when it moved or turned. */
  advance(dt: number, space: FlightSpace): boolean {
    const ms = Number.isFinite(dt) ? Math.max(0, dt) : 0;
    if (ms === 0) return false;
    const { throttle, steering, climb } = this.inputs;
    const top = this.topSpeed();
    this.forwardSpeed = slew(this.forwardSpeed, throttle * top * (throttle < 0 ? 0.4 : 1), (top * ms) / 700);
    this.verticalSpeed = slew(this.verticalSpeed, climb * 0.45 * top, (top * ms) / 500);
    this.turnRate = slew(this.turnRate, steering * TURN_RATE, (TURN_RATE * ms) / 450);
    this.heading += (this.turnRate * ms) / 1000;
    this.roll = follow(this.roll, Math.max(-ROLL_LIMIT, Math.min(ROLL_LIMIT, (-this.turnRate / TURN_RATE) * ROLL_LIMIT)), ms, 320);
    this.pitch = follow(this.pitch, climb * 0.35 - (this.forwardSpeed / top) * 0.2, ms, 400);
    const h = this.heading * DEG;
    const forward = (this.forwardSpeed * ms) / 1000;
    const up = (this.verticalSpeed * ms) / 1000;
    this.blocked = false;
    if (forward === 0 && up === 0) return this.turnRate !== 0;
    const whole: [number, number, number] = [Math.cos(h) * forward, Math.sin(h) * forward, up];
    if (this.allowed(whole, space) >= Math.hypot(...whole)) {
      this.x += whole[0];
      this.y += whole[1];
      this.z += whole[2];
      return true;
    }
    // Something is in the way: each component alone, a blocked one cut short and stopped.
    this.blocked = true;
    const parts: { move: [number, number, number]; stop: () => void }[] = [
      { move: [Math.cos(h) * forward, Math.sin(h) * forward, 0], stop: () => (this.forwardSpeed = 0) },
      { move: [0, 0, up], stop: () => (this.verticalSpeed = 0) },
    ];
    for (const { move, stop } of parts) {
      const length = Math.hypot(...move);
      if (length === 0) continue;
      const allowed = this.allowed(move, space);
      const taken = Math.min(allowed, length) / length;
      this.x += move[0] * taken;
      this.y += move[1] * taken;
      this.z += move[2] * taken;
      if (allowed < length) stop();
    }
    return true;
  }

  /**
   * How far the move may go: three rays from the centre and 0.45 R to either
   * side along it, up to its length + 0.6 R; the nearest hit less 0.6 R,
   * within 0 and the move's length.
   */
  private allowed(move: readonly [number, number, number], space: FlightSpace): number {
    const length = Math.hypot(...move);
    const [dx, dy, dz] = move.map((c) => c / length) as [number, number, number];
    // Sideways: across the move on the horizontal plane, across the heading for a vertical move.
    let sx = -dy;
    let sy = dx;
    const across = Math.hypot(sx, sy);
    if (across < 1e-9) {
      sx = -Math.sin(this.heading * DEG);
      sy = Math.cos(this.heading * DEG);
    } else {
      sx /= across;
      sy /= across;
    }
    const margin = 0.6 * this.radius;
    let nearest = Infinity;
    for (const side of [0, 0.45, -0.45]) {
      const offset = side * this.radius;
      const hit = space.cast(this.x + sx * offset, this.y + sy * offset, this.z, dx, dy, dz, length + margin);
      if (hit !== undefined) nearest = Math.min(nearest, hit);
    }
    return Math.max(0, Math.min(length, nearest - margin));
  }
}
