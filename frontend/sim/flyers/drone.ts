// `Drone`: a small quadcopter the user flies through the 3-D scene. The
// element's pose is where it starts: it is launched `spawnHeight` above it,
// facing `spawnHeading`, at `spawnSpeed`, whenever the element moves or
// changes. It is drawn at its run-time pose (element frame, prototype
// millimetres), not while it is looked through; its viewpoint is the eye at
// its centre along its heading and pitch, driven by the held driving keys.
// Its cockpit: the speed gauge, and in the row "flight" a compass and the
// height above what is below and the heading. Stored as its start, the
// element moves to the ground below it and keeps the height, heading and
// speed as its launch values.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Mat4 } from "../../platform/core/mat4";
import { normalizeSignedDegrees } from "../../platform/core/angles";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import { Material } from "../../render/materials/material";
import { boxFromRanges } from "../../objects/builders/box_forms";
import { frustum } from "../../objects/builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../../objects/framework/parameter_declaration";
import type { ParameterView } from "../../objects/framework/parameter_view";
import { ParametricObject } from "../../objects/framework/parametric_object";
import type { MovingStructure, ParametricType, PlanShape } from "../../objects/framework/parametric_type";
import { circleOutline } from "../../objects/trackside/plan_outlines";
import { band, DARK_GREY, LIGHT_GREY } from "../../objects/types/plan_outlines";
import { ofType } from "../../editor/views/camera_viewpoints";
import type { DriveInputs, FollowTarget, FramingBox } from "../../editor/views/follow_camera";
import type { CockpitItem } from "../driving/cockpit_items";
import { frameOf, HIDDEN, KMH_TO_MM_PER_S, SceneViewpoint, spaceInFrame, spawnKey } from "../driven/scene_in_frame";
import { DRONE_GAUGE_MAXIMUM, DroneFlight } from "./drone_flight";

export const DRONE_TYPE = "Drone";
const DEG = Math.PI / 180;
const SEGMENTS = 12;
/** The highest launch height, prototype millimetres. */
const MAX_SPAWN_HEIGHT = 200000;
/** How far down the ground below is looked for, prototype millimetres. */
const FARTHEST_GROUND = 1e9;

/** Run-time keys: the pose (offset, heading, roll, pitch) and whether it is hidden. */
const OFFSET = ["offsetX", "offsetY", "offsetZ"] as const;
const HEADING = "heading";
const ROLL = "roll";
const PITCH = "pitch";

const BODY = new Material({ r: 0.2, g: 0.22, b: 0.25, a: 1 }, undefined, 0.3, 0.6);
const ROTOR = new Material({ r: 0.75, g: 0.78, b: 0.8, a: 1 }, undefined, 0.1, 0.5);

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("span", "Span", 400, { min: 50, max: 20000, step: 10 }),
  declare.length("spawnHeight", "Launch height", 2000, { min: 0, max: MAX_SPAWN_HEIGHT, step: 100 }),
  declare.angle("spawnHeading", "Launch heading", 0, { min: -360, max: 360 }),
  { name: "spawnSpeed", type: "f", unit: "km/h", label: "Launch speed", defaultValue: 0, min: -60, max: 120, step: 1 },
];

const read = (view: ParameterView, key: string, fallback: number) => {
  const value = view.runtime.get(key);
  return value !== undefined && Number.isFinite(value) ? value : fallback;
};

/** The body, four arms at 45° with a rotor disc at each end; span across the rotors' outer rims. */
function buildMoving(view: ParameterView): MovingStructure {
  const span = view.boundedFloat("span");
  const half = span / 2;
  const rotor = 0.18 * span;
  const reach = (half - rotor) / Math.SQRT2;
  const meshes = [boxFromRanges(-0.12 * span, 0.12 * span, -0.1 * span, 0.1 * span, -0.04 * span, 0.04 * span, BODY)];
  for (const [sx, sy] of [[1, 1], [1, -1], [-1, 1], [-1, -1]] as const) {
    const arm = Mat4.translation((sx * reach) / 2, (sy * reach) / 2, 0).multiply(Mat4.rotationZ(Math.atan2(sy, sx)));
    meshes.push(boxFromRanges(-reach * 0.72, reach * 0.72, -0.015 * span, 0.015 * span, -0.015 * span, 0.015 * span, BODY).transformed(arm));
    meshes.push(frustum(rotor, 0.01 * span, rotor, SEGMENTS, ROTOR).transformed(Mat4.translation(sx * reach, sy * reach, 0.02 * span)));
  }
  const placement = () => {
    const at = Mat4.translation(...(OFFSET.map((key) => read(view, key, key === "offsetZ" ? view.boundedFloat("spawnHeight") : 0)) as [number, number, number]));
    if (read(view, HIDDEN, 0) !== 0) return at.multiply(scaleMatrix(0, 0, 0));
    return at
      .multiply(Mat4.rotationZ(read(view, HEADING, view.boundedFloat("spawnHeading")) * DEG))
      .multiply(Mat4.rotationY(-read(view, PITCH, 0)))
      .multiply(Mat4.rotationX(read(view, ROLL, 0)));
  };
  return { fixed: [], moving: [{ label: `${DRONE_TYPE}/frame.body`, meshes, placement }] };
}

/** Seen from above: four rotor circles on arms at 45° and an arrow along the heading. */
function planShapes(view: ParameterView): PlanShape[] {
  const span = view.boundedFloat("span");
  const x = read(view, OFFSET[0], 0);
  const y = read(view, OFFSET[1], 0);
  const h = read(view, HEADING, view.boundedFloat("spawnHeading")) * DEG;
  const at = (u: number, v: number) => ({ x: x + u * Math.cos(h) - v * Math.sin(h), y: y + u * Math.sin(h) + v * Math.cos(h) });
  const reach = (span / 2 - 0.18 * span) / Math.SQRT2;
  const shapes: PlanShape[] = [];
  for (const [sx, sy] of [[1, 1], [1, -1], [-1, 1], [-1, -1]] as const) {
    const end = at(sx * reach, sy * reach);
    shapes.push({ points: band(at(0, 0), end, 0.03 * span), color: DARK_GREY });
    shapes.push({ points: circleOutline(end.x, end.y, 0.18 * span), color: LIGHT_GREY });
  }
  shapes.push({ points: [at(0.45 * span, 0), at(0.15 * span, 0.1 * span), at(0.15 * span, -0.1 * span)], color: DARK_GREY });
  return shapes;
}

export const DRONE: ParametricType = {
  typeName: DRONE_TYPE,
  kinds: [{ id: "drone", label: "Drone", declarations: DECLARATIONS }],
  buildParts: () => [],
  buildMoving,
  placesByState: true,
  stateKey: (view) => [HIDDEN, ...OFFSET, HEADING, ROLL, PITCH].map((key) => read(view, key, 0).toFixed(3)).join(","),
  planShapes,
  mirrorFix: (view) => {
    view.setFloat("spawnHeading", -view.float("spawnHeading"));
    return scaleMatrix(1, -1, 1);
  },
};

export const isDrone = ofType(DRONE_TYPE);

/** One drone's flight: launched again whenever its element moves or changes, flown with the held inputs. */
export class DroneViewpoint extends SceneViewpoint implements FollowTarget {
  /** The lift keys and the left stick raise and lower it. */
  readonly driveKind = { lift: true, steersItself: false };
  private flight: DroneFlight | undefined;
  private launchedFrom = "";
  /** Launched since the last step: the drawing follows. */
  private launched = false;

  private flown(): DroneFlight {
    const frame = frameOf(this.element);
    const key = spawnKey(this.element, frame);
    if (this.flight === undefined || key !== this.launchedFrom) {
      const view = this.element.view();
      const flight = new DroneFlight(view.boundedFloat("span"));
      flight.launch(0, 0, view.boundedFloat("spawnHeight"), view.boundedFloat("spawnHeading"), view.boundedFloat("spawnSpeed") * KMH_TO_MM_PER_S);
      this.flight = flight;
      this.launchedFrom = key;
      this.drive(this.inputs);
      this.publish();
      this.launched = true;
    }
    return this.flight;
  }

  private publish(): void {
    const flight = this.flight!;
    const runtime = this.element.runtime;
    [flight.x, flight.y, flight.z].forEach((value, i) => runtime.set(OFFSET[i]!, value));
    runtime.set(HEADING, flight.heading);
    runtime.set(ROLL, flight.roll);
    runtime.set(PITCH, flight.pitch);
  }

  /** How far below the drone the first surface is (prototype millimetres); none with nothing below. */
  private heightAboveGround(): number | undefined {
    const flight = this.flown();
    return spaceInFrame(this.scene(), frameOf(this.element)).cast(flight.x, flight.y, flight.z, 0, 0, -1, FARTHEST_GROUND);
  }

  /** The height in the world, prototype millimetres. */
  private worldZ(): number {
    const flight = this.flown();
    return frameOf(this.element).applyToPoint(new Vec3(flight.x, flight.y, flight.z)).z * this.element.planScale();
  }

  /** The heading in the world, degrees anticlockwise from +x. */
  private worldHeading(): number {
    const h = this.flown().heading * DEG;
    const ahead = frameOf(this.element).applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0));
    return (Math.atan2(ahead.y, ahead.x) * 180) / Math.PI;
  }

  /**
   * The speed gauge (km/h, up to 30 m/s, divided by the plan scale for the
   * model's); in the row "flight" the compass (90° less the heading less the
   * plan's north angle), "Alt" (metres above what is below, else the world
   * height) and "Hdg" (the heading in degrees).
   */
  cockpitItems(northAngle: () => number): CockpitItem[] {
    return [
      { type: "gauge", value: () => this.flown().forwardSpeed / KMH_TO_MM_PER_S, maximum: DRONE_GAUGE_MAXIMUM / KMH_TO_MM_PER_S, unit: "km/h", divisor: this.element.planScale() },
      { type: "compass", heading: () => 90 - this.worldHeading() - northAngle(), group: "flight" },
      { type: "readout", label: ["flight/altitude", "Alt"], value: () => (this.heightAboveGround() ?? this.worldZ()) / 1000, unit: "m", decimals: 1, group: "flight" },
      { type: "readout", label: ["flight/heading", "Hdg"], value: () => this.worldHeading(), unit: "°", decimals: 0, group: "flight" },
    ];
  }

  /**
   * A copy of the element that launches the drone as it flies now: the
   * element on the ground straight below (`spawnHeight` the height above it;
   * the stored one with nothing below), `spawnHeading` the heading and
   * `spawnSpeed` the forward speed.
   */
  startCopy(): ParametricObject {
    const flight = this.flown();
    const copy = this.element.clone() as ParametricObject;
    const view = copy.view();
    const height = Math.min(Math.max(this.heightAboveGround() ?? view.boundedFloat("spawnHeight"), 0), MAX_SPAWN_HEIGHT);
    copy.setPoseParts(this.element.poseMovedTo(new Vec3(flight.x, flight.y, flight.z - height)));
    view.setFloat("spawnHeight", height);
    view.setFloat("spawnHeading", normalizeSignedDegrees(flight.heading));
    view.setFloat("spawnSpeed", flight.forwardSpeed / KMH_TO_MM_PER_S);
    return copy;
  }

  /** Back to the start: launched again from the element's place at the next step. */
  respawn(): void {
    this.launchedFrom = "";
  }

  /** One frame of `dt` ms; true when it moved or turned. */
  step(dt: number): boolean {
    const flight = this.flown();
    const moved = flight.advance(dt, spaceInFrame(this.scene(), frameOf(this.element)));
    if (moved) this.publish();
    const launched = this.launched;
    this.launched = false;
    return moved || launched;
  }

  /** The eye at the drone's centre, along its heading and pitch. */
  viewpoint(): CameraPose {
    const flight = this.flown();
    const frame = frameOf(this.element);
    const h = flight.heading * DEG;
    const ahead = frame.applyToDirection(new Vec3(Math.cos(h) * Math.cos(flight.pitch), Math.sin(h) * Math.cos(flight.pitch), Math.sin(flight.pitch))).normalize();
    const up = frame.applyToDirection(new Vec3(0, 0, 1)).normalize();
    return { position: frame.applyToPoint(new Vec3(flight.x, flight.y, flight.z)), direction: ahead.negate(), up };
  }

  framingBox(): FramingBox {
    const flight = this.flown();
    const frame = frameOf(this.element);
    const h = flight.heading * DEG;
    const toWorld = frame.applyToDirection(new Vec3(0, 0, 1)).length();
    const half = (flight.radius / 2) * toWorld;
    return {
      center: frame.applyToPoint(new Vec3(flight.x, flight.y, flight.z)),
      forward: frame.applyToDirection(new Vec3(Math.cos(h), Math.sin(h), 0)).normalize(),
      up: frame.applyToDirection(new Vec3(0, 0, 1)).normalize(),
      halfLength: half,
      halfWidth: half,
      halfHeight: 0.1 * half,
    };
  }

  /** Forward or back, turning, climbing or descending (E, Q), faster with the run key. */
  drive(inputs: DriveInputs): void {
    this.inputs = inputs;
    this.flight?.setInputs({ throttle: inputs.forward, steering: inputs.turn, climb: inputs.lift, boost: inputs.boost === true });
  }
}

export function registerFlyerTypes(registry: ElementRegistry): void {
  registry.register(DRONE_TYPE, () => new ParametricObject(DRONE));
}
