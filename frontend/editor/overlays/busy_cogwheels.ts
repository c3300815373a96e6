// Busy markers over elements whose meshes are being computed: a pair of
// meshing involute gears above the element (turning while the job runs,
// standing still and grey while it waits), and the blink marker that points
// at a connection problem.
import type { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import type { RenderGroup } from "../../render/scene/render_object";
import { filledPolygon, overlayGroup, ring } from "../core/drawing_helpers";

export interface Gear {
  module: number;
  teeth: number;
  /** Radians. */
  pressureAngle: number;
}

export const DRIVER_GEAR: Gear = { module: 6, teeth: 12, pressureAngle: (20 * Math.PI) / 180 };
export const DRIVEN_GEAR: Gear = { module: 6, teeth: 9, pressureAngle: (20 * Math.PI) / 180 };
/** Radians per millisecond of the driving gear while running. */
export const TURN_RATE = 0.00135;
/** The model size the gear pair is built for; markers scale by f / 138. */
export const BASE_SIZE = 138;

const RUNNING_COLORS: [Rgba, Rgba] = [
  { r: 0.95, g: 0.6, b: 0.1, a: 1 },
  { r: 0.3, g: 0.5, b: 0.9, a: 1 },
];
const WAITING_COLOR: Rgba = { r: 0.6, g: 0.6, b: 0.6, a: 1 };

export function pitchRadius(gear: Gear): number {
  return (gear.module * gear.teeth) / 2;
}

/** Two gears mesh when their modules and pressure angles agree. */
export function verifyMesh(a: Gear, b: Gear): void {
  if (Math.abs(a.module - b.module) > 1e-9 || Math.abs(a.pressureAngle - b.pressureAngle) > 1e-9) throw new Error("Incompatible cogwheels");
}

function involute(base: number, t: number): Vec2 {
  return new Vec2(base * (Math.cos(t) + t * Math.sin(t)), base * (Math.sin(t) - t * Math.cos(t)));
}

/** The gear's outline: involute flanks from the base (or root) circle to the tip circle, joined on the root circle. */
export function gearOutline(gear: Gear, flankPoints = 6): Vec2[] {
  const rp = pitchRadius(gear);
  const rb = rp * Math.cos(gear.pressureAngle);
  const ra = rp + gear.module;
  const rf = Math.max(rp - 1.25 * gear.module, 0.1 * rp);
  const tMax = Math.sqrt(Math.max(0, (ra / rb) ** 2 - 1));
  const tPitch = Math.sqrt(Math.max(0, (rp / rb) ** 2 - 1));
  const pitchAngle = Math.atan2(involute(rb, tPitch).y, involute(rb, tPitch).x);
  const half = Math.PI / (2 * gear.teeth) + pitchAngle;
  const out: Vec2[] = [];
  for (let k = 0; k < gear.teeth; k++) {
    const centre = (k * 2 * Math.PI) / gear.teeth;
    const rising: Vec2[] = [];
    for (let i = 0; i <= flankPoints; i++) rising.push(involute(rb, (tMax * i) / flankPoints));
    const start = centre - half;
    out.push(new Vec2(rf, 0).rotate(start));
    for (const p of rising) out.push(p.rotate(start));
    for (const p of [...rising].reverse()) out.push(new Vec2(p.x, -p.y).rotate(centre + half));
    out.push(new Vec2(rf, 0).rotate(centre + half));
  }
  return out;
}

/** Where the marker of an element stands and how large it is. */
export function busyPlacement(box: Box3, parentTop?: number): { position: Vec3; scale: number } {
  const size = box.size();
  const f = Math.min(4000, Math.max(300, 0.25 * Math.max(size.x, size.y)));
  const top = Math.max(box.upper.z, parentTop ?? -Infinity);
  const c = box.center();
  return { position: new Vec3(c.x, c.y, top + Math.max(40, 0.2 * size.z, 0.25 * f)), scale: f / BASE_SIZE };
}

export class BusyCogwheels {
  angle = 0;
  private readonly outlines: [Vec2[], Vec2[]];

  constructor(
    public position: Vec3,
    public scale: number,
    public running: boolean,
  ) {
    verifyMesh(DRIVER_GEAR, DRIVEN_GEAR);
    this.outlines = [gearOutline(DRIVER_GEAR), gearOutline(DRIVEN_GEAR)];
  }

  /** Turns the gears while running. */
  advance(milliseconds: number): void {
    if (this.running) this.angle += TURN_RATE * milliseconds;
  }

  /** The angle of the driven gear: −12/9 of the driver's, offset by half a tooth so that the teeth interlock. */
  drivenAngle(): number {
    return (-DRIVER_GEAR.teeth / DRIVEN_GEAR.teeth) * this.angle + Math.PI / DRIVEN_GEAR.teeth;
  }

  drawing(): RenderGroup {
    const distance = pitchRadius(DRIVER_GEAR) + pitchRadius(DRIVEN_GEAR);
    const left = new Vec2(-distance / 2, 0);
    const right = new Vec2(distance / 2, 0);
    const place = (outline: Vec2[], angle: number, centre: Vec2) =>
      outline.map((p) => {
        const q = p.rotate(angle).add(centre).scale(this.scale);
        return new Vec3(this.position.x + q.x, this.position.y + q.y, this.position.z);
      });
    const colors = this.running ? RUNNING_COLORS : [WAITING_COLOR, WAITING_COLOR];
    return overlayGroup(filledPolygon(place(this.outlines[0], this.angle, left), colors[0]!), filledPolygon(place(this.outlines[1], this.drivenAngle(), right), colors[1]!));
  }
}

export const BLINK_PERIOD_MS = 250;
export const BLINK_LIFETIME_MS = 2000;

/** A ring (outer radius 40, inner 30) shown and hidden every 250 ms, gone after 2 s. */
export class BlinkMarker {
  private age = 0;

  constructor(readonly position: Vec3) {}

  advance(milliseconds: number): void {
    this.age += milliseconds;
  }

  get expired(): boolean {
    return this.age >= BLINK_LIFETIME_MS;
  }

  get visible(): boolean {
    return !this.expired && Math.floor(this.age / BLINK_PERIOD_MS) % 2 === 0;
  }

  drawing(): RenderGroup | undefined {
    if (!this.visible) return undefined;
    return overlayGroup(ring(this.position, 30, 40, { r: 1, g: 0, b: 0, a: 1 }, 64, new RenderMesh(TRIANGLES)));
  }
}
