// The plan's cameras as viewpoints of the riding views: each `Camera` element
// gives one viewpoint (the same object for the same element id, so riding it
// again keeps the look), which places the eye at the camera's driven pose,
// hides the camera while it is looked through and passes it the held driving
// inputs. An edit or an undo puts a new object in a camera's place (taking
// over its run-time state): the viewpoint follows it there; so do the
// viewpoints of other sorts kept by `ElementViewpoints`. `nextViewpoint`
// steps through a list of viewpoints cyclically.
import type { PlanElement } from "../../document/elements/plan_element";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { CAMERA_TYPE, cameraPlace, setCameraInputs, setLookedThrough, viewDirection } from "../../objects/props/camera";
import type { DriveInputs, FollowTarget } from "./follow_camera";

/** A viewpoint of the element the plan holds under an id now (an edit or an undo puts a new object there). */
export abstract class ElementViewpoint {
  constructor(private readonly current: () => ParametricObject) {}

  get element(): ParametricObject {
    return this.current();
  }

  /** The follow camera's lines of sight pass over the element's own drawing. */
  get elementId(): string {
    return this.element.id;
  }
}

export class CameraViewpoint extends ElementViewpoint implements FollowTarget {
  /** Free in space: the lift keys and the left stick raise and lower it. */
  readonly driveKind = { lift: true, steersItself: false };

  /** The eye at the camera's pose, looking along its heading and pitch, up tilted with it. */
  viewpoint(): CameraPose {
    const place = cameraPlace(this.element.view());
    const world = this.element.worldTransform(true).multiply(this.element.toPlan());
    const ahead = world.applyToDirection(viewDirection(place.heading, place.pitch)).normalize();
    const up = world.applyToDirection(viewDirection(place.heading, place.pitch + 90)).normalize();
    return { position: world.applyToPoint(place.offset), direction: ahead.negate(), up: up.lengthSquared() > 0 ? up : new Vec3(0, 0, 1) };
  }

  lookThrough(on: boolean): void {
    setLookedThrough(this.element.view(), on);
  }

  drive(inputs: DriveInputs): void {
    setCameraInputs(this.element.view(), inputs);
  }
}

/** Whether an element is a parametric object of the type. */
export const ofType =
  (typeName: string) =>
  (element: PlanElement): element is ParametricObject =>
    element instanceof ParametricObject && element.descriptor.typeName === typeName;

const isCamera = ofType(CAMERA_TYPE);

/**
 * The viewpoints of a plan's elements of one sort, in plan order: one per
 * element id for as long as the plan holds an element of the sort under it.
 * An edit or an undo puts a new object under the id; the viewpoint's
 * `current` answers that one from then on (the one last seen while the plan
 * holds none), so whatever rides or drives the viewpoint goes on with the
 * new object. `find` looks an element up by id; without it the viewpoints
 * learn of new objects when listed.
 */
export class ElementViewpoints<V> {
  private readonly viewpoints = new Map<string, { viewpoint: V; latest: ParametricObject }>();

  constructor(
    private readonly elements: () => readonly PlanElement[],
    private readonly accepts: (element: PlanElement) => element is ParametricObject,
    private readonly make: (current: () => ParametricObject) => V,
    private readonly find?: (id: string) => PlanElement | undefined,
  ) {}

  list(): V[] {
    const found = this.elements().filter(this.accepts);
    const ids = new Set(found.map((element) => element.id));
    for (const id of this.viewpoints.keys()) if (!ids.has(id)) this.viewpoints.delete(id);
    return found.map((element) => {
      let entry = this.viewpoints.get(element.id);
      if (entry === undefined) {
        const id = element.id;
        const made: { viewpoint?: V; latest: ParametricObject } = { latest: element };
        made.viewpoint = this.make(() => {
          const now = this.find?.(id);
          if (now !== undefined && this.accepts(now)) made.latest = now;
          return made.latest;
        });
        entry = made as { viewpoint: V; latest: ParametricObject };
        this.viewpoints.set(id, entry);
      }
      entry.latest = element;
      return entry.viewpoint;
    });
  }
}

/**
 * The cameras of a plan in plan order, one viewpoint each per element id, so
 * that a looked-through camera is followed to the element an edit or undo
 * puts in its place; `find` looks an element up by id.
 */
export class PlanCameras extends ElementViewpoints<CameraViewpoint> {
  constructor(elements: () => readonly PlanElement[], find: (id: string) => PlanElement | undefined) {
    super(elements, isCamera, (current) => new CameraViewpoint(current), find);
  }
}

/** The viewpoint after `current` in `choices`, wrapping round; the first when `current` is not among them; none for no choices. */
export function nextViewpoint(choices: readonly FollowTarget[], current: FollowTarget | undefined): FollowTarget | undefined {
  if (choices.length === 0) return undefined;
  const at = current === undefined ? -1 : choices.indexOf(current);
  return choices[(at + 1) % choices.length];
}
