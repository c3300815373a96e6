// The driving input of the ridden object, worked out from the held driving
// keys and the two thumb sticks (each value in the unit square, x right, y
// up): keys win over a stick. The response curve of a stick is q(x) = x |x|.
// Throttle: the speed keys, else the right stick's y (stretched from the
// disc to the square for objects without lift). Steering: the turn keys,
// else -q(x) of the left stick for objects with lift and of the right one
// otherwise; objects that steer themselves (trains) get 0. Boost: the run
// key, or the right stick pushed to |y| >= 0.92. Lift: the lift keys, else
// the left stick's y (flyers only). Roll: q(right x) for flyers in "drone"
// style. Look: pitch from the look keys, else q(left y) for objects without
// lift; yaw -q(x) of the right stick for flyers and of the left one
// otherwise, 0 in "drone" style; both within [-1, 1].
import { Vec2 } from "../../platform/core/vec2";

export interface HeldDriving {
  speedUp: boolean;
  speedDown: boolean;
  turnLeft: boolean;
  turnRight: boolean;
  liftUp: boolean;
  liftDown: boolean;
  lookUp: boolean;
  lookDown: boolean;
  run: boolean;
}

export const NOTHING_HELD: Readonly<HeldDriving> = {
  speedUp: false,
  speedDown: false,
  turnLeft: false,
  turnRight: false,
  liftUp: false,
  liftDown: false,
  lookUp: false,
  lookDown: false,
  run: false,
};

export interface DrivenKind {
  /** Flyers: the left stick lifts. */
  lift: boolean;
  /** Trains: the track steers. */
  steersItself: boolean;
}

export interface DrivingInput {
  throttle: number;
  steering: number;
  boost: boolean;
  lift: number;
  roll: number;
  lookPitch: number;
  lookYaw: number;
}

/** The pressed value of a key pair: 1, -1 or 0. */
const pair = (plus: boolean, minus: boolean) => (plus ? 1 : 0) - (minus ? 1 : 0);
const clamp = (value: number) => (Number.isFinite(value) ? Math.min(Math.max(value, -1), 1) : 0);
const curve = (x: number) => clamp(x) * Math.abs(clamp(x));
/** -q(x), 0 rather than -0 for a stick at rest. */
const turned = (x: number) => (curve(x) === 0 ? 0 : -curve(x));

/** A stick value kept in the unit square (anything not finite reads 0). */
export function stickValue(value: Vec2): Vec2 {
  return new Vec2(clamp(value.x), clamp(value.y));
}

/** The disc stretched to the square: scaled by its length over its larger component. */
function stretched(value: Vec2): Vec2 {
  const larger = Math.max(Math.abs(value.x), Math.abs(value.y));
  return larger === 0 ? value : value.scale(value.length() / larger);
}

export function drivingInput(held: HeldDriving, leftStick: Vec2, rightStick: Vec2, kind: DrivenKind, style: "plane" | "drone"): DrivingInput {
  const left = stickValue(leftStick);
  const right = stickValue(rightStick);
  const throttleKeys = pair(held.speedUp, held.speedDown);
  const throttle = throttleKeys !== 0 ? throttleKeys : clamp((kind.lift ? right : stretched(right)).y);
  const turnKeys = pair(held.turnLeft, held.turnRight);
  const steering = kind.steersItself ? 0 : turnKeys !== 0 ? turnKeys : turned((kind.lift ? left : right).x);
  const liftKeys = pair(held.liftUp, held.liftDown);
  const lookKeys = pair(held.lookUp, held.lookDown);
  const drone = kind.lift && style === "drone";
  return {
    throttle,
    steering,
    boost: held.run || Math.abs(right.y) >= 0.92,
    lift: !kind.lift ? 0 : liftKeys !== 0 ? liftKeys : left.y,
    roll: drone ? curve(right.x) : 0,
    lookPitch: lookKeys !== 0 ? lookKeys : kind.lift ? 0 : curve(left.y),
    lookYaw: drone ? 0 : turned((kind.lift ? right : left).x),
  };
}
