// `Camera`: a view point the riding view can look through. Its pose is the
// element's position with a heading (degrees about z from +x) and a pitch;
// while it is looked through it is hidden and driven: held inputs turn it
// about the vertical and move it along its view direction and up or down.
// The driven pose is run-time state (an offset from the element's origin and
// the turned angles, element frame, prototype millimetres), so driving
// changes nothing in the plan.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { normalizeSignedDegrees } from "../../platform/core/angles";
import { Vec3 } from "../../platform/core/vec3";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { frustum } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricObject } from "../framework/parametric_object";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import type { DriveInputs } from "../../editor/views/follow_camera";
import { DARK_GREY, LIGHT_GREY, rectangle } from "../types/plan_outlines";

export const CAMERA_TYPE = "Camera";
const SEGMENTS = 16;
/** Half the opening of the plan's view wedge, radians. */
const WEDGE_HALF_ANGLE = (25 * Math.PI) / 180;

/** Run-time keys: whether it is looked through, whether the drawing shows that, the driven pose and the held inputs. */
const LOOKED_THROUGH = "lookedThrough";
const DRAWN_HIDDEN = "drawnHidden";
const OFFSET = ["offsetX", "offsetY", "offsetZ"] as const;
const HEADING = "heading";
const PITCH = "pitch";
const INPUTS = ["forward", "turn", "lift"] as const;

const grey = (level: number) => new Material({ r: level, g: level, b: level, a: 1 }, undefined, 0.2, 0.7);
const BODY = grey(0.25);
const LENS = grey(0);
const FINDER = grey(0.8);

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.angle("spawnHeading", "Facing", 0, { min: -360, max: 360 }),
  declare.angle("spawnPitch", "Tilt", 0, { min: -89, max: 89 }),
  declare.scalar("moveSpeed", "Movement speed", 2000, { min: 100, max: 100000, step: 100 }),
  declare.angle("turnSpeed", "Turning speed", 90, { min: 5, max: 360 }),
  declare.length("bodyLength", "Body length", 200, { min: 20, max: 5000, step: 10 }),
];


/** Where the camera is and where it looks: element frame, prototype millimetres, angles in degrees (pitch positive upward). */
export interface CameraPlace {
  offset: Vec3;
  heading: number;
  pitch: number;
}

export function cameraPlace(view: ParameterView): CameraPlace {
  const runtime = view.runtime;
  return {
    offset: new Vec3(runtime.get(OFFSET[0]) ?? 0, runtime.get(OFFSET[1]) ?? 0, runtime.get(OFFSET[2]) ?? 0),
    heading: runtime.get(HEADING) ?? view.boundedFloat("spawnHeading"),
    pitch: runtime.get(PITCH) ?? view.boundedFloat("spawnPitch"),
  };
}

/** The unit view direction of a heading and pitch in degrees. */
export function viewDirection(heading: number, pitch: number): Vec3 {
  const h = (heading * Math.PI) / 180;
  const p = (pitch * Math.PI) / 180;
  return new Vec3(Math.cos(h) * Math.cos(p), Math.sin(h) * Math.cos(p), Math.sin(p));
}

/** Whether the camera was driven away from its start (its driven pose is stored apart from the element). */
export function drivenAway(view: ParameterView): boolean {
  return [...OFFSET, HEADING, PITCH].some((key) => view.runtime.has(key));
}

/**
 * A copy of the camera's element that starts where it is driven to now: its
 * origin at the driven offset, `spawnHeading` and `spawnPitch` its angles.
 */
export function cameraStartCopy(element: ParametricObject): ParametricObject {
  const place = cameraPlace(element.view());
  const copy = element.clone() as ParametricObject;
  copy.setPoseParts(element.poseMovedTo(place.offset));
  const view = copy.view();
  view.setFloat("spawnHeading", normalizeSignedDegrees(place.heading));
  view.setFloat("spawnPitch", place.pitch);
  return copy;
}

/** Forgets the driven pose: the camera stands at its start again (after its start was stored). */
export function standAtStart(view: ParameterView): void {
  for (const key of [...OFFSET, HEADING, PITCH]) view.runtime.delete(key);
}

/** Shown as looked through (hidden, driven) or not; the drawing follows at the next step. */
export function setLookedThrough(view: ParameterView, on: boolean): void {
  view.runtime.set(LOOKED_THROUGH, on ? 1 : 0);
  if (!on) setCameraInputs(view, { forward: 0, turn: 0, lift: 0 });
}

export function setCameraInputs(view: ParameterView, inputs: DriveInputs): void {
  const clamp = (value: number) => (Number.isFinite(value) ? Math.max(-1, Math.min(1, value)) : 0);
  INPUTS.forEach((key) => view.runtime.set(key, clamp(inputs[key])));
}

/**
 * One step of `milliseconds` while looked through: turns by turnSpeed degrees a second
 * about the vertical and moves moveSpeed prototype millimetres a second along the view
 * direction and vertically. True when the pose or the drawing changed.
 */
function advance(view: ParameterView, milliseconds: number): boolean {
  const runtime = view.runtime;
  const hidden = runtime.get(LOOKED_THROUGH) ?? 0;
  const shown = hidden !== (runtime.get(DRAWN_HIDDEN) ?? 0);
  runtime.set(DRAWN_HIDDEN, hidden);
  const seconds = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) / 1000;
  const [forward, turn, lift] = INPUTS.map((key) => runtime.get(key) ?? 0);
  if (hidden === 0 || seconds === 0 || (forward === 0 && turn === 0 && lift === 0)) return shown;
  const place = cameraPlace(view);
  const heading = place.heading + turn * view.boundedFloat("turnSpeed") * seconds;
  const reach = view.boundedFloat("moveSpeed") * seconds;
  const offset = place.offset.addScaled(viewDirection(heading, place.pitch), forward * reach).add(new Vec3(0, 0, lift * reach));
  runtime.set(HEADING, heading);
  runtime.set(PITCH, place.pitch);
  OFFSET.forEach((key, i) => runtime.set(key, [offset.x, offset.y, offset.z][i]!));
  return true;
}

/** The place of the drawing: at the driven offset, turned to the heading and tilted up by the pitch. */
function placement(place: CameraPlace): Mat4 {
  const { offset, heading, pitch } = place;
  return Mat4.translation(offset.x, offset.y, offset.z)
    .multiply(Mat4.rotationZ((heading * Math.PI) / 180))
    .multiply(Mat4.rotationY((-pitch * Math.PI) / 180));
}

/** A cube of 0.6 L about the eye, a lens cone 0.18 L wide and 0.4 L long ahead (+x), a small viewfinder on top; none while looked through. */
function buildParts(view: ParameterView): TriMesh[] {
  if ((view.runtime.get(DRAWN_HIDDEN) ?? 0) !== 0) return [];
  const length = view.boundedFloat("bodyLength");
  const half = 0.3 * length;
  const body = boxFromRanges(-half, half, -half, half, -half, half, BODY);
  // The lens starts inside the body so the two overlap, and widens to 0.18 L at its front.
  const lens = frustum(0.06 * length, 0.4 * length + 0.05 * length, 0.09 * length, SEGMENTS, LENS).transformed(
    Mat4.translation(half - 0.05 * length, 0, 0).multiply(Mat4.rotationY(Math.PI / 2)),
  );
  const finder = boxFromRanges(-0.2 * length, 0.05 * length, -0.08 * length, 0.08 * length, half - 0.02 * length, half + 0.12 * length, FINDER);
  const turn = placement(cameraPlace(view));
  return [body, lens, finder].map((mesh) => mesh.transformed(turn));
}

/** The view wedge (half-angle 25 degrees, 3 L long) and the body square, turned to the heading. */
function planShapes(view: ParameterView): PlanShape[] {
  const length = view.boundedFloat("bodyLength");
  const place = cameraPlace(view);
  const h = (place.heading * Math.PI) / 180;
  const turn = ({ x, y }: { x: number; y: number }) => ({ x: place.offset.x + x * Math.cos(h) - y * Math.sin(h), y: place.offset.y + x * Math.sin(h) + y * Math.cos(h) });
  const reach = 3 * length;
  const side = reach * Math.tan(WEDGE_HALF_ANGLE);
  const wedge = [{ x: 0, y: 0 }, { x: reach, y: -side }, { x: reach, y: side }].map(turn);
  const half = 0.3 * length;
  return [
    { points: wedge, color: LIGHT_GREY },
    { points: rectangle(-half, -half, half, half).map(turn), color: DARK_GREY },
  ];
}

/** Reflected across y: the heading is negated. */
function mirrorFix(view: ParameterView): Mat4 {
  view.setFloat("spawnHeading", -view.float("spawnHeading"));
  return scaleMatrix(1, -1, 1);
}

export const CAMERA: ParametricType = {
  typeName: CAMERA_TYPE,
  kinds: [
    {
      id: "camera",
      label: "Camera",
      declarations: DECLARATIONS,
    },
  ],
  animated: true,
  buildParts,
  advance,
  stateKey: (view) => {
    const place = cameraPlace(view);
    return `${view.runtime.get(DRAWN_HIDDEN) ?? 0}:${place.offset.x.toFixed(2)},${place.offset.y.toFixed(2)},${place.offset.z.toFixed(2)}:${place.heading.toFixed(3)},${place.pitch.toFixed(3)}`;
  },
  planShapes,
  mirrorFix,
};
