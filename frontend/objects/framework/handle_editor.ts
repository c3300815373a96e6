// `HandleEditor`: the handles of one parametric element in its world frame.
// A handle's world position is its evaluated position (prototype
// millimetres) through the frame; its movable axes are the axes of its set
// named by its assignment formulas (all of the set when none is named or the
// assignments are a function); a drag brings the world point into the
// element frame and stores the assignments in order through the clamping
// float write, so a later assignment sees the earlier ones.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Formula } from "./formula";
import { AXIS_SETS, type Axis, type ParameterHandle } from "./parameter_declaration";
import type { ParameterView } from "./parameter_view";

/** Parameters whose handles are dimension grips. */
export const SIZE_PARAMETERS: ReadonlySet<string> = new Set([
  "sizeX",
  "sizeY",
  "sizeZ",
  "topSizeX",
  "topSizeY",
  "radius",
  "topRadius",
  "diameter",
  "width",
  "height",
  "length",
  "totalHeight",
]);


export class HandleEditor {
  constructor(
    /** Element frame (prototype millimetres) to world. */
    readonly frame: Mat4,
    readonly handles: readonly ParameterHandle[],
    readonly view: ParameterView,
  ) {}

  private lookup(point?: Vec3): (name: string) => number | undefined {
    return (name) => {
      if (point !== undefined && (name === "x" || name === "y" || name === "z")) return point[name];
      const declaration = this.view.declaration(name);
      if (declaration?.type === "f") return this.view.float(name);
      if (declaration?.type === "i") return this.view.int(name);
      return undefined;
    };
  }

  /** The handle's point in the element frame. */
  localPosition(handle: ParameterHandle): Vec3 {
    if (typeof handle.position === "function") return handle.position(this.view);
    const lookup = this.lookup();
    const [x, y, z] = handle.position.map((formula: Formula) => formula.evaluate(lookup));
    return new Vec3(x, y, z);
  }

  worldPosition(handle: ParameterHandle): Vec3 {
    return this.frame.applyToPoint(this.localPosition(handle));
  }

  movableAxes(handle: ParameterHandle): readonly Axis[] {
    if (handle.axes !== undefined) return handle.axes(this.view);
    const set = AXIS_SETS[handle.axisSet]!;
    if (typeof handle.assignments === "function") return set;
    const named = new Set(handle.assignments.flatMap(([, formula]) => formula.names));
    const movable = set.filter((axis) => named.has(axis));
    return movable.length > 0 ? movable : set;
  }

  /** World directions of the movable axes. */
  worldAxes(handle: ParameterHandle): Vec3[] {
    return this.movableAxes(handle).map((axis) => this.frame.applyToDirection(unitAxis(axis)).normalize());
  }

  isSizeHandle(handle: ParameterHandle): boolean {
    if (handle.size === true) return true;
    if (typeof handle.assignments === "function") return false;
    return handle.assignments.length > 0 && handle.assignments.every(([name]) => SIZE_PARAMETERS.has(name));
  }

  /** The size handles, in list order. */
  sizeHandles(): ParameterHandle[] {
    return this.handles.filter((handle) => this.isSizeHandle(handle));
  }

  /** Drags the handle to a world point: the assignments are stored in order through the clamping write. */
  drag(handle: ParameterHandle, world: Vec3): boolean {
    const inverse = this.frame.inverse();
    if (inverse === null) return false;
    const local = inverse.applyToPoint(world);
    const fixed = this.localPosition(handle);
    const movable = new Set(this.movableAxes(handle));
    const point = new Vec3(movable.has("x") ? local.x : fixed.x, movable.has("y") ? local.y : fixed.y, movable.has("z") ? local.z : fixed.z);
    if (typeof handle.assignments === "function") {
      handle.assignments(this.view, point);
      return true;
    }
    for (const [name, formula] of handle.assignments) {
      const value = formula.evaluate(this.lookup(point));
      const declaration = this.view.declaration(name);
      if (declaration?.type === "i") this.view.setInt(name, value);
      else this.view.setFloat(name, value);
    }
    return true;
  }
}

function unitAxis(axis: Axis): Vec3 {
  return new Vec3(axis === "x" ? 1 : 0, axis === "y" ? 1 : 0, axis === "z" ? 1 : 0);
}


