// The follow camera's tunnel sequence: while a train runs into a tunnel the
// camera stays and watches it go in, flies over to a viewpoint outside the exit
// once the whole train is inside, waits there, and then lets the train pass
// before it follows again.
import { Vec3 } from "../../platform/core/vec3";

/** What a train knows of the tunnel it is in (none outside tunnels). */
export interface TunnelInfo {
  /** Along the track, model units. */
  exitDistance: number;
  /** The exit's position, the way out (along the track) and up. */
  exit: { position: Vec3; direction: Vec3; up: Vec3 };
  /** The tunnel's clear size across, model units. */
  size: number;
  wholeInside: boolean;
}

export type TunnelState = "follow" | "let-pass" | "watch-in" | "crossing" | "wait-out";

/** The followed train this frame, as the follow camera framed it. */
export interface TunnelFrame {
  center: Vec3;
  forward: Vec3;
  halfLength: number;
  halfHeight: number;
  span: number;
  /** The follow distance h. */
  distance: number;
  /** The camera's position so far; none before the first frame. */
  camera: Vec3 | undefined;
  chase: boolean;
  dt: number;
  /** The distance at which an extent fills the view. */
  fit(size: number): number;
}

/** Lines of sight and the ground, as the follow camera can ask them. */
export interface TunnelSight {
  clear(from: Vec3, to: Vec3): boolean;
  ground(x: number, y: number): number | undefined;
}

export interface TunnelView {
  position: Vec3;
  look: Vec3;
}

const LET_PASS_MS = 8000;

const smoothing = (dt: number, tau: number) => 1 - Math.exp(-dt / tau);

export class TunnelSequence {
  state: TunnelState = "follow";
  private from = new Vec3();
  private to = new Vec3();
  private lookPoint = new Vec3();
  private duration = 0;
  private elapsed = 0;
  private approach = 0;
  private lastExit: number | undefined;
  private letPassFor = 0;
  private flightZ: number | undefined;

  reset(): void {
    this.state = "follow";
    this.approach = 0;
    this.lastExit = undefined;
    this.letPassFor = 0;
    this.flightZ = undefined;
  }

  /** The camera's place and look point while the sequence decides them; none while the camera simply follows. */
  step(info: TunnelInfo | undefined, frame: TunnelFrame, sight: TunnelSight): TunnelView | undefined {
    if (info === undefined) return this.afterTunnel(frame);
    if (this.lastExit !== undefined && frame.dt > 0) {
      const speed = (this.lastExit - info.exitDistance) / frame.dt;
      this.approach += (speed - this.approach) * smoothing(frame.dt, 300);
    }
    this.lastExit = info.exitDistance;
    if (this.state === "follow" || this.state === "let-pass") {
      if (info.exitDistance < 1.5 * frame.span || frame.camera === undefined) return this.letPass(frame);
      this.state = "watch-in";
    }
    if (this.state === "watch-in") {
      if (!info.wholeInside) return { position: frame.camera!, look: frame.center };
      this.startCrossing(info, frame, sight);
    }
    if (this.state === "crossing") return this.cross(frame, sight);
    return { position: this.to, look: this.lookPoint };
  }

  /** No tunnel: a camera left beside or ahead of the train (chase style) lets it pass for up to 8 s. */
  private afterTunnel(frame: TunnelFrame): TunnelView | undefined {
    this.lastExit = undefined;
    this.approach = 0;
    this.flightZ = undefined;
    if (this.state === "watch-in" || this.state === "crossing" || this.state === "wait-out") {
      this.state = frame.chase ? "let-pass" : "follow";
      this.letPassFor = 0;
    }
    return this.letPass(frame);
  }

  private letPass(frame: TunnelFrame): TunnelView | undefined {
    if (this.state !== "let-pass") return undefined;
    this.letPassFor += frame.dt;
    const camera = frame.camera;
    const behind = camera !== undefined && camera.sub(frame.center).dot(frame.forward) < -frame.halfLength;
    if (camera === undefined || behind || this.letPassFor > LET_PASS_MS) {
      this.state = "follow";
      return undefined;
    }
    return { position: camera, look: frame.center };
  }

  /** Picks the viewpoint outside the exit and the flight time. */
  private startCrossing(info: TunnelInfo, frame: TunnelFrame, sight: TunnelSight): void {
    const { position: exit, direction, up } = info.exit;
    const side = direction.cross(up).normalize();
    const k = Math.max(frame.distance, frame.fit(info.size));
    this.lookPoint = exit.addScaled(up, frame.halfHeight);
    let chosen: Vec3 | undefined;
    for (const f of [1, 1.5]) {
      for (const sign of [1, -1]) {
        const candidate = exit.addScaled(direction, k * f).addScaled(side, 0.55 * k * f * sign).addScaled(up, 0.45 * k);
        if (chosen === undefined && sight.clear(candidate, this.lookPoint)) chosen = candidate;
      }
    }
    this.to = chosen ?? aboveGround(exit.addScaled(direction, k).addScaled(up, 0.9 * k), sight, 0);
    this.from = frame.camera!;
    this.duration = this.approach > 0 ? Math.min(4000, Math.max(500, (info.exitDistance / this.approach) * 0.6)) : 1400;
    this.elapsed = 0;
    this.flightZ = undefined;
    this.state = "crossing";
  }

  /** The flight along a path raised by sin(π t) × 0.3 h, above the ground, looking at the exit. */
  private cross(frame: TunnelFrame, sight: TunnelSight): TunnelView {
    this.elapsed += frame.dt;
    const t = Math.min(1, this.elapsed / this.duration);
    const arc = Math.sin(Math.PI * t) * 0.3 * frame.distance;
    let point = this.from.lerp(this.to, t).add(new Vec3(0, 0, arc));
    const sinkPerMs = (Math.abs(this.from.z - this.to.z) + 0.3 * frame.distance * Math.PI) / this.duration;
    const lowest = this.flightZ === undefined ? -Infinity : this.flightZ - sinkPerMs * frame.dt;
    point = aboveGround(point, sight, lowest);
    this.flightZ = point.z;
    if (t >= 1) {
      this.state = "wait-out";
      this.to = point;
    }
    return { position: point, look: this.lookPoint };
  }
}

function aboveGround(point: Vec3, sight: TunnelSight, lowest: number): Vec3 {
  const ground = sight.ground(point.x, point.y);
  const z = Math.max(point.z, lowest, ground ?? -Infinity);
  return z === point.z ? point : new Vec3(point.x, point.y, z);
}
