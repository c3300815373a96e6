// `Car`: a road vehicle the user drives through the 3-D scene, in five
// variants (a car, a police car, a bus, a fire engine and a tractor) with the
// prototype's sizes, all scaled alike by `length`. It is drawn at its
// run-time pose (an offset of its body's centre from the element's origin and
// a heading, element frame, prototype millimetres) with its front wheels
// turned by the steering and, on the police car and the fire engine, its
// beacons lit in two groups by turns; while it is looked through it is not
// drawn. Driving changes nothing in the plan.
import { Mat4 } from "../../platform/core/mat4";
import type { ElementRegistry } from "../../document/elements/element_registry";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Material } from "../../render/materials/material";
import type { Rgba } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../../objects/builders/box_forms";
import { frustum } from "../../objects/builders/revolved_solids";
import { declare, type KindDescriptor } from "../../objects/framework/parameter_declaration";
import type { ParameterView } from "../../objects/framework/parameter_view";
import { ParametricObject } from "../../objects/framework/parametric_object";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../../objects/framework/parametric_type";
import { DARK_GREY, LIGHT_GREY, rectangle } from "../../objects/types/plan_outlines";

export const CAR_TYPE = "Car";
const DEG = Math.PI / 180;
const SEGMENTS = 16;

/** Run-time keys: the body's place (offset, heading), its rest on the wheels (lift, pitch and roll in radians), the front wheels' turn (radians), the lit beacon group (0 none, 1 or 2) and whether it is hidden. */
export const CAR_RUNTIME = {
  offset: ["offsetX", "offsetY", "offsetZ"],
  heading: "heading",
  lift: "lift",
  pitch: "pitch",
  roll: "roll",
  steer: "steer",
  beacons: "beacons",
  hidden: "hidden",
} as const;

type Beacons = "none" | "bars" | "round";

interface Wheel {
  /** Along the body from its centre, prototype millimetres (forward positive). */
  at: number;
  radius: number;
  width: number;
  steered: boolean;
}

/** A variant's prototype measures (millimetres), speed (km/h), colours and beacons. */
export interface CarVariant {
  id: string;
  label: string;
  length: number;
  width: number;
  height: number;
  eyeHeight: number;
  floor: number;
  /** The cabin's inside roof; none for an open car. */
  roofInside?: number;
  track: number;
  turningRadius: number;
  speed: number;
  beacons: Beacons;
  wheels: readonly Wheel[];
  body: Rgba;
  accent: Rgba;
  /** The driver's eye along and across the body (its height is `eyeHeight`). */
  eye: readonly [number, number];
}

const rgba = (r: number, g: number, b: number): Rgba => ({ r, g, b, a: 1 });
const axle = (at: number, radius: number, width: number, steered: boolean): Wheel => ({ at, radius, width, steered });

export const CAR_VARIANTS: readonly CarVariant[] = [
  {
    id: "car", label: "Car", length: 4200, width: 2040, height: 1460, eyeHeight: 1150, floor: 300, track: 1540, turningRadius: 5300, speed: 30, beacons: "none",
    wheels: [axle(1350, 320, 210, true), axle(-1300, 320, 210, false)], body: rgba(0.22, 0.36, 0.62), accent: rgba(0.12, 0.15, 0.18), eye: [-150, 380],
  },
  {
    id: "police", label: "Police car", length: 4700, width: 2110, height: 1625, eyeHeight: 1180, floor: 300, roofInside: 1480, track: 1580, turningRadius: 5700, speed: 40, beacons: "bars",
    wheels: [axle(1500, 330, 215, true), axle(-1420, 330, 215, false)], body: rgba(0.93, 0.93, 0.93), accent: rgba(0.1, 0.25, 0.6), eye: [-200, 390],
  },
  {
    id: "bus", label: "PostBus", length: 12000, width: 2940, height: 3200, eyeHeight: 2300, floor: 350, roofInside: 2700, track: 2050, turningRadius: 10500, speed: 30, beacons: "none",
    wheels: [axle(3900, 500, 300, true), axle(-2400, 500, 300, false)], body: rgba(0.95, 0.78, 0.1), accent: rgba(0.15, 0.17, 0.2), eye: [5300, 700],
  },
  {
    id: "fire-engine", label: "Fire engine", length: 8000, width: 2750, height: 3200, eyeHeight: 2350, floor: 1250, roofInside: 2700, track: 2000, turningRadius: 8500, speed: 35, beacons: "round",
    wheels: [axle(2500, 520, 320, true), axle(-1800, 520, 320, false)], body: rgba(0.78, 0.08, 0.06), accent: rgba(0.92, 0.92, 0.9), eye: [3300, 600],
  },
  {
    id: "tractor", label: "Tractor", length: 4300, width: 2200, height: 2900, eyeHeight: 2350, floor: 1300, roofInside: 2715, track: 1680, turningRadius: 4500, speed: 15, beacons: "none",
    wheels: [axle(1300, 450, 300, true), axle(-800, 800, 450, false)], body: rgba(0.2, 0.5, 0.18), accent: rgba(0.85, 0.75, 0.1), eye: [-650, 0],
  },
];

const TYRE = new Material(rgba(0.08, 0.08, 0.08), undefined, 0, 0.9);
const RIM = new Material(rgba(0.7, 0.7, 0.72), undefined, 0.6, 0.4);
const BEACON_LIT = new Material(rgba(0.3, 0.55, 1), undefined, 0, 0.3, 1);
const BEACON_DARK = new Material(rgba(0.1, 0.15, 0.35), undefined, 0, 0.5);

function kindOf(variant: CarVariant): KindDescriptor {
  return {
    id: variant.id,
    label: variant.label,
    declarations: [
      declare.length("length", "Length", variant.length, { min: 1000, max: 20000, step: 10 }),
      { name: "driveSpeed", type: "f", unit: "km/h", label: "Driving speed", defaultValue: variant.speed, min: 1, max: 50, step: 1 },
      declare.angle("spawnHeading", "Facing", 0, { min: -360, max: 360 }),
      declare.material("bodyMaterial", "Body material", { color: variant.body, metalness: 0.4, roughness: 0.45 }),
    ],
  };
}

const KINDS = CAR_VARIANTS.map(kindOf);

/** The variant of the element's kind, told apart by its declaration list (the car for any other). */
export function carVariant(view: ParameterView): CarVariant {
  const at = KINDS.findIndex((kind) => kind.declarations === view.declarations);
  return CAR_VARIANTS[Math.max(0, at)]!;
}

/** How much the element's `length` scales the variant's measures. */
export function carScale(view: ParameterView): number {
  return view.boundedFloat("length") / carVariant(view).length;
}

/** The rear axle's place along the body, prototype millimetres of the element (scaled). */
export function rearAxle(view: ParameterView): number {
  const wheels = carVariant(view).wheels.filter((wheel) => !wheel.steered);
  return Math.min(...wheels.map((wheel) => wheel.at)) * carScale(view);
}

/** The distance between the axles, scaled. */
export function wheelbase(view: ParameterView): number {
  const ats = carVariant(view).wheels.map((wheel) => wheel.at);
  return (Math.max(...ats) - Math.min(...ats)) * carScale(view);
}

const read = (view: ParameterView, key: string, fallback: number) => {
  const value = view.runtime.get(key);
  return value !== undefined && Number.isFinite(value) ? value : fallback;
};

/** Where the body stands now: element frame, prototype millimetres, heading in degrees. */
export function carPlace(view: ParameterView): { x: number; y: number; z: number; heading: number } {
  const [x, y, z] = CAR_RUNTIME.offset.map((key) => read(view, key, 0)) as [number, number, number];
  return { x, y, z, heading: read(view, CAR_RUNTIME.heading, view.boundedFloat("spawnHeading")) };
}

/** The body of the variant, centred on the origin on the ground, facing +x: boxes of the body colour, glass and trim. */
function bodyMeshes(variant: CarVariant, body: Material): TriMesh[] {
  const { length: l, width, height: h } = variant;
  const w = 0.92 * width;
  const glass = new Material(variant.accent, undefined, 0.3, 0.3);
  const lowest = 0.55 * Math.min(...variant.wheels.map((wheel) => wheel.radius));
  const box = (x0: number, x1: number, halfWidth: number, z0: number, z1: number, material: Material) => boxFromRanges(x0 * l, x1 * l, -halfWidth * w, halfWidth * w, z0, z1, material);
  switch (variant.id) {
    case "bus":
      return [box(-0.5, 0.5, 0.5, lowest, h, body), box(-0.47, 0.5, 0.505, 0.55 * h, 0.85 * h, glass)];
    case "fire-engine":
      return [box(-0.5, 0.27, 0.5, lowest, h, body), box(0.27, 0.5, 0.5, lowest, 0.85 * h, body), box(0.3, 0.5, 0.505, 0.55 * h, 0.8 * h, glass)];
    case "tractor":
      return [
        box(0.05, 0.5, 0.25, 0.3 * h, 0.55 * h, body),
        box(-0.38, 0.05, 0.42, 0.3 * h, 0.45 * h, body),
        box(-0.36, 0.03, 0.4, 0.45 * h, 0.96 * h, glass),
        box(-0.38, 0.05, 0.42, 0.96 * h, h, body),
        // The hitch behind the cab.
        box(-0.5, -0.38, 0.2, 0.25 * h, 0.35 * h, glass),
      ];
    default:
      return [box(-0.5, 0.5, 0.5, lowest, 0.55 * h, body), box(-0.28, 0.18, 0.45, 0.55 * h, 0.93 * h, glass), box(-0.28, 0.18, 0.45, 0.93 * h, h, body)];
  }
}

/** The two beacon groups, each lit or dark: the police car's roof bars (left and right), the fire engine's four round beacons in crossed pairs. */
function beaconMeshes(variant: CarVariant, lit: boolean): [TriMesh[], TriMesh[]] {
  const material = lit ? BEACON_LIT : BEACON_DARK;
  const { length: l, width: w, height: h } = variant;
  if (variant.beacons === "bars") {
    const bar = (y0: number, y1: number) => boxFromRanges(-0.06 * l, 0.04 * l, y0 * w, y1 * w, 0.93 * h, h, material);
    return [[bar(0.03, 0.3)], [bar(-0.3, -0.03)]];
  }
  if (variant.beacons === "round") {
    const round = (x: number, y: number) => frustum(0.035 * w, 0.05 * h, 0.035 * w, SEGMENTS, material).transformed(Mat4.translation(x * l, y * w, 0.85 * h));
    return [
      [round(0.46, 0.36), round(0.31, -0.36)],
      [round(0.46, -0.36), round(0.31, 0.36)],
    ];
  }
  return [[], []];
}

/** A wheel standing on the ground at the origin, its axle across (y): tyre and rim. */
function wheelMeshes(wheel: Wheel): TriMesh[] {
  const across = Mat4.rotationX(Math.PI / 2).multiply(Mat4.translation(0, 0, -wheel.width / 2));
  const rim = Mat4.rotationX(Math.PI / 2).multiply(Mat4.translation(0, 0, -0.51 * wheel.width));
  return [frustum(wheel.radius, wheel.width, wheel.radius, SEGMENTS, TYRE).transformed(across), frustum(0.6 * wheel.radius, 1.02 * wheel.width, 0.6 * wheel.radius, SEGMENTS, RIM).transformed(rim)];
}

/** The body's placement: at the run-time pose lifted onto its wheels, turned to the heading, pitched and rolled, scaled to the length; nothing while hidden. */
function placement(view: ParameterView): Mat4 {
  const place = carPlace(view);
  const at = Mat4.translation(place.x, place.y, place.z + read(view, CAR_RUNTIME.lift, 0));
  if (read(view, CAR_RUNTIME.hidden, 0) !== 0) return at.multiply(scaleMatrix(0, 0, 0));
  const s = carScale(view);
  return at
    .multiply(Mat4.rotationZ(place.heading * DEG))
    .multiply(Mat4.rotationY(-read(view, CAR_RUNTIME.pitch, 0)))
    .multiply(Mat4.rotationX(read(view, CAR_RUNTIME.roll, 0)))
    .multiply(scaleMatrix(s, s, s));
}

function buildMoving(view: ParameterView): MovingStructure {
  const variant = carVariant(view);
  const body = view.material("bodyMaterial");
  const moving: MovingPart[] = [{ label: `${CAR_TYPE}/frame.body`, meshes: bodyMeshes(variant, body), placement: () => placement(view) }];
  variant.wheels.forEach((wheel) => {
    for (const side of [1, -1]) {
      const across = Mat4.translation(wheel.at, (side * variant.track) / 2, wheel.radius);
      const turned = () => (wheel.steered ? Mat4.rotationZ(read(view, CAR_RUNTIME.steer, 0)) : Mat4.identity());
      moving.push({ label: `${CAR_TYPE}/frame.wheel`, meshes: wheelMeshes(wheel), placement: () => placement(view).multiply(across).multiply(turned()) });
    }
  });
  const lit = beaconMeshes(variant, true);
  const dark = beaconMeshes(variant, false);
  lit.forEach((meshes, i) => {
    if (meshes.length === 0) return;
    const shown = (on: boolean) => () => ((read(view, CAR_RUNTIME.beacons, 0) === i + 1) === on ? placement(view) : scaleMatrix(0, 0, 0));
    moving.push({ label: `${CAR_TYPE}/frame.beacons`, meshes, placement: shown(true) }, { label: `${CAR_TYPE}/frame.beacons`, meshes: dark[i]!, placement: shown(false) });
  });
  return { fixed: [], moving };
}

/** Seen from above: the body's outline and an arrow along its heading, at its place. */
function planShapes(view: ParameterView): PlanShape[] {
  const variant = carVariant(view);
  const s = carScale(view);
  const place = carPlace(view);
  const h = place.heading * DEG;
  const turn = ({ x, y }: { x: number; y: number }) => ({ x: place.x + s * (x * Math.cos(h) - y * Math.sin(h)), y: place.y + s * (x * Math.sin(h) + y * Math.cos(h)) });
  const l = variant.length / 2;
  const w = (0.92 * variant.width) / 2;
  return [
    { points: rectangle(-l, -w, l, w).map(turn), color: LIGHT_GREY },
    { points: [{ x: 0.9 * l, y: 0 }, { x: 0.4 * l, y: 0.6 * w }, { x: 0.4 * l, y: -0.6 * w }].map(turn), color: DARK_GREY },
  ];
}

export const CAR: ParametricType = {
  typeName: CAR_TYPE,
  kinds: KINDS,
  buildParts: () => [],
  buildMoving,
  placesByState: true,
  stateKey: (view) => {
    const place = carPlace(view);
    const tilt = [CAR_RUNTIME.lift, CAR_RUNTIME.pitch, CAR_RUNTIME.roll].map((key) => read(view, key, 0).toFixed(4));
    return [read(view, CAR_RUNTIME.hidden, 0), read(view, CAR_RUNTIME.beacons, 0), read(view, CAR_RUNTIME.steer, 0).toFixed(4), place.x.toFixed(2), place.y.toFixed(2), place.z.toFixed(2), place.heading.toFixed(3), ...tilt].join(":");
  },
  planShapes,
  mirrorFix: (view) => {
    view.setFloat("spawnHeading", -view.float("spawnHeading"));
    return scaleMatrix(1, -1, 1);
  },
};

export function registerCarType(registry: ElementRegistry): void {
  registry.register(CAR_TYPE, () => new ParametricObject(CAR));
}
