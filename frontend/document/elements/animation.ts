// Animation helpers shared by animated element types: joint chains, motion
// profiles that approach a target with limited speed and acceleration, and
// two-state toggles.
import { Mat4 } from "../../platform/core/mat4";

export interface JointLimits {
  maxLength: number;
  /** Upper limits; the lower ones are -π for pitch and yaw. */
  maxPitch: number;
  maxYaw: number;
}

export class Joint {
  private lengthValue = 0;
  private pitchValue = 0;
  private yawValue = 0;
  private rollValue = 0;

  constructor(
    readonly base: Mat4,
    readonly limits: JointLimits,
  ) {}

  get length(): number {
    return this.lengthValue;
  }
  set length(value: number) {
    this.lengthValue = Math.min(Math.max(value, 0), this.limits.maxLength);
  }
  get pitch(): number {
    return this.pitchValue;
  }
  set pitch(value: number) {
    this.pitchValue = Math.min(Math.max(value, -Math.PI), this.limits.maxPitch);
  }
  get yaw(): number {
    return this.yawValue;
  }
  set yaw(value: number) {
    this.yawValue = Math.min(Math.max(value, -Math.PI), this.limits.maxYaw);
  }
  get roll(): number {
    return this.rollValue;
  }
  set roll(value: number) {
    this.rollValue = Math.min(Math.max(value, -2 * Math.PI), 2 * Math.PI);
  }

  /** base × rotation about x (pitch) × about y (yaw) × about z (roll); a rotation by 0 is left out (a figure's joints turn about x only, each frame). */
  rotatedBase(): Mat4 {
    let rotated = this.pitch === 0 ? this.base : this.base.multiply(Mat4.rotationX(this.pitch));
    if (this.yaw !== 0) rotated = rotated.multiply(Mat4.rotationY(this.yaw));
    if (this.roll !== 0) rotated = rotated.multiply(Mat4.rotationZ(this.roll));
    return rotated;
  }

  /** The rotated base followed by the translation (0, 0, length). */
  transform(): Mat4 {
    return this.rotatedBase().multiply(Mat4.translation(0, 0, this.length));
  }
}

export interface JointNode {
  name: string;
  joint?: Joint;
  children: JointNode[];
}

/** A tree of named nodes, some carrying joints. */
export class JointChain {
  constructor(readonly root: JointNode) {}

  /** The product of the joint transforms from the root down to the named node; none when there is no such node. */
  transformOf(name: string): Mat4 | undefined {
    const search = (node: JointNode, parent: Mat4): Mat4 | undefined => {
      const own = node.joint === undefined ? parent : parent.multiply(node.joint.transform());
      if (node.name === name) return own;
      for (const child of node.children) {
        const found = search(child, own);
        if (found !== undefined) return found;
      }
      return undefined;
    };
    return search(this.root, Mat4.identity());
  }

  /** Hands each joint node its parent transform with its rotated base, and with its full joint transform. */
  walk(visit: (node: JointNode, rotatedBase: Mat4, full: Mat4) => void): void {
    const step = (node: JointNode, parent: Mat4) => {
      let own = parent;
      if (node.joint !== undefined) {
        const rotated = parent.multiply(node.joint.rotatedBase());
        own = node.joint.length === 0 ? rotated : rotated.multiply(Mat4.translation(0, 0, node.joint.length));
        visit(node, rotated, own);
      }
      for (const child of node.children) step(child, own);
    };
    step(this.root, Mat4.identity());
  }
}

/** A value moving towards a target with a speed limit and an acceleration. */
export class MotionProfile {
  speed = 0;

  constructor(
    public value: number,
    public target: number,
    readonly maxSpeed: number,
    readonly acceleration: number,
  ) {}

  /** Advances by dt (seconds, as speed and acceleration); answers whether the value is still moving. */
  step(dt: number): boolean {
    const remaining = Math.abs(this.target - this.value);
    if (remaining === 0) {
      this.speed = 0;
      return false;
    }
    const allowed = Math.min(this.maxSpeed, Math.sqrt(2 * this.acceleration * remaining));
    this.speed =
      this.speed < allowed ? Math.min(allowed, this.speed + this.acceleration * dt) : Math.max(allowed, this.speed - this.acceleration * dt);
    const sign = Math.sign(this.target - this.value);
    this.value += sign * this.speed * dt;
    if ((sign > 0 && this.value >= this.target) || (sign < 0 && this.value <= this.target)) {
      this.value = this.target;
      this.speed = 0;
      return false;
    }
    return true;
  }

  copy(): MotionProfile {
    const copy = new MotionProfile(this.value, this.target, this.maxSpeed, this.acceleration);
    copy.speed = this.speed;
    return copy;
  }
}

/** A value between 0 and 1 that toggles between the two ends. */
export class Toggle {
  private motion: MotionProfile | undefined;

  constructor(public value = 0) {}

  toggle(): void {
    const target = this.value > 0.5 ? 0 : 1;
    this.motion = new MotionProfile(this.value, target, 1.5, 4);
  }

  /** Advances by dt seconds; the new value (clamped to 0..1) when it moved by more than 1e-9, else none. */
  step(dt: number): number | undefined {
    const motion = this.motion;
    if (motion === undefined) return undefined;
    if (!motion.step(dt)) this.motion = undefined;
    const next = Math.min(1, Math.max(0, motion.value));
    if (Math.abs(next - this.value) <= 1e-9) return undefined;
    this.value = next;
    return next;
  }

  /** A copy that carries a running toggle over. */
  copy(): Toggle {
    const copy = new Toggle(this.value);
    copy.motion = this.motion?.copy();
    return copy;
  }
}
