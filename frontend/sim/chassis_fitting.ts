// "Fit chassis to body" on a vehicle being built in the plan: the body is
// every element of the group besides the chassis, asked through the editor's
// kinds (world bounds, the surface a ray meets) and brought into the chassis
// frame in prototype millimetres; the fitted chassis replaces the old one as
// one undo step.
import { Box3 } from "../platform/core/box";
import { Ray } from "../platform/core/geometry3";
import type { Mat4 } from "../platform/core/mat4";
import { Pose } from "../platform/core/pose";
import { Vec3 } from "../platform/core/vec3";
import { PositionedElement } from "../document/elements/positioned_element";
import { scaleMatrix } from "../document/elements/pose_matrix";
import type { ParametricElement } from "../document/elements/parametric_element";
import type { VectorEditor } from "../editor/core/vector_editor";
import { applyChassisFit, fitChassis, type BodyProbe } from "./vehicles/fit_chassis";
import type { VehicleTarget } from "./vehicles/vehicle_menu";

/** The elements of the group that make up the body: all but the chassis and what it holds. */
function bodyElements(target: VehicleTarget): PositionedElement[] {
  if (target.group === target.chassis) return [];
  return [...target.group.walk()].filter((element): element is PositionedElement => element instanceof PositionedElement && element !== target.group && !isWithin(element, target.chassis));
}

function isWithin(element: PositionedElement, ancestor: ParametricElement): boolean {
  for (let e: PositionedElement["parent"] = element; e !== undefined; e = e.parent) if (e === ancestor) return true;
  return false;
}

/** Whether the vehicle has a body to fit its chassis to. */
export function hasBody(target: VehicleTarget): boolean {
  return bodyElements(target).length > 0;
}

/** The chassis frame in world space: its placement, prototype millimetres at the plan scale. */
function chassisFrame(chassis: ParametricElement, planScale: number): Mat4 {
  return chassis.worldTransform(true).multiply(scaleMatrix(1 / planScale));
}

function bodyProbe(editor: VectorEditor, target: VehicleTarget, frame: Mat4): BodyProbe | undefined {
  const toChassis = frame.inverse();
  if (toChassis === null) return undefined;
  const body = bodyElements(target);
  const box = new Box3();
  for (const element of body) {
    const world = editor.kinds.bounds(element);
    if (world.isEmpty()) continue;
    for (const x of [world.lower.x, world.upper.x]) for (const y of [world.lower.y, world.upper.y]) for (const z of [world.lower.z, world.upper.z]) box.addPoint(toChassis.applyToPoint(new Vec3(x, y, z)));
  }
  return {
    box: box.isEmpty() ? undefined : box,
    hit: (origin, direction) => {
      const ray = new Ray(frame.applyToPoint(origin), frame.applyToDirection(direction).normalize());
      let best: { t: number; point: Vec3 } | undefined;
      for (const element of body) {
        for (const anchor of editor.kinds.of(element).specialPoints(element, ray, "surface")) {
          if (anchor.kind !== "surface") continue;
          const point = toChassis.applyToPoint(anchor.position);
          const t = point.sub(origin).dot(direction);
          if (t > 0 && (best === undefined || t < best.t)) best = { t, point };
        }
      }
      return best?.point;
    },
  };
}

/** Fits the chassis to the body as one undo step; false when there is no body to fit to. */
export function fitChassisToBody(editor: VectorEditor, target: VehicleTarget): boolean {
  const model = editor.model;
  const chassis = model.find(target.chassis.id);
  if (!(chassis instanceof PositionedElement) || chassis !== target.chassis) return false;
  const frame = chassisFrame(target.chassis, model.context.scale);
  const probe = bodyProbe(editor, target, frame);
  const fit = probe === undefined ? undefined : fitChassis(target.chassis.parameters, probe);
  if (fit === undefined) return false;
  const copy = target.chassis.clone() as ParametricElement;
  applyChassisFit(copy.parameters, fit);
  // The shift is in the chassis frame; the pose is in its parent's.
  const parentFrame = target.chassis.worldTransform(false).inverse();
  if (parentFrame === null) return false;
  copy.setPoseParts(new Pose(parentFrame.applyToPoint(frame.applyToPoint(fit.shift)), copy.direction, copy.up));
  model.inChangeGroup(() => model.replace(copy.id, copy));
  return true;
}
