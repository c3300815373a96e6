// "parametric-editor": the handles of one parametric object, opened by a
// second click on it. Each handle moves along the axes of its set that its
// formulas name; a drag writes the parameters live (the element is
// "editing", so no boolean result is started meanwhile) and its release
// commits the change as one undo step.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { HandleEditor } from "../../objects/framework/handle_editor";
import type { ParameterHandle } from "../../objects/framework/parameter_declaration";
import { ParametricObject } from "../../objects/framework/parametric_object";
import type { Vec2 } from "../../platform/core/vec2";
import { Handle, type HandlePointer } from "../handles/handle";
import { CIRCLE, DOUBLE_ARROW, type HandleShape, shapeFromMask } from "../handles/handle_shapes";
import { intersectPlane } from "../handles/point_handle";
import { EditorMode, type ModeContext, type ModeViewKind } from "../modes/editor_mode";

export const PARAMETRIC_EDITOR = "parametric-editor";

export class ParametricHandlesMode extends EditorMode {
  readonly name = PARAMETRIC_EDITOR;
  private before: PlanElement | undefined;

  constructor(private element: ParametricObject) {
    super();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
  }

  private handleEditor(): HandleEditor {
    const frame = this.element.worldTransform(true).multiply(this.element.toPlan());
    const view = this.element.view();
    return new HandleEditor(frame, this.element.descriptor.handles?.(view) ?? [], view);
  }

  private placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const editor = this.handleEditor();
    context.setHandles(
      editor.handles.map(
        (handle) =>
          new ParameterGrip(editor.worldPosition(handle), editor.worldAxes(handle), editor.isSizeHandle(handle), {
            press: () => this.press(),
            move: (point) => this.drag(handle, point),
            release: () => this.release(),
          }),
      ),
    );
  }

  private press(): void {
    this.before = this.element.clone();
    this.element.editing = true;
  }

  private drag(handle: ParameterHandle, point: Vec3): Vec3 {
    const editor = this.handleEditor();
    editor.drag(handle, point);
    this.context?.requestRedraw();
    return this.handleEditor().worldPosition(handle);
  }

  /** The edited element replaces the one from before the drag, in one undo step. */
  private release(): void {
    const context = this.context;
    const before = this.before;
    this.before = undefined;
    this.element.editing = false;
    if (context === undefined || before === undefined) return;
    const after = this.element.clone() as ParametricObject;
    if (after.parameters.changeVersion !== (before as ParametricObject).parameters.changeVersion) {
      this.element.assignFrom(before);
      context.planModel().replace(this.element.id, after);
      const placed = context.planModel().find(after.id);
      if (placed instanceof ParametricObject) this.element = placed;
      context.select([this.element], true);
      context.rebuildScene();
    }
    this.placeHandles();
    context.requestRedraw();
  }

  leave(): void {
    this.element.editing = false;
  }
}

interface GripCallbacks {
  press(): void;
  /** Answers where the handle now is. */
  move(point: Vec3): Vec3;
  release(): void;
}

/**
 * A parameter handle on screen: dragged along its one axis (the point of the
 * axis nearest to the pointer ray, from any view) or in the plane of its two.
 */
class ParameterGrip extends Handle {
  private grab: Vec3 | undefined;

  constructor(
    private point: Vec3,
    private readonly axes: readonly Vec3[],
    private readonly size: boolean,
    private readonly callbacks: GripCallbacks,
  ) {
    super();
  }

  position(): Vec3 {
    return this.point;
  }

  shape(): HandleShape {
    // Size handles are dimension grips: a double arrow along their axis.
    return shapeFromMask(this.size && this.axes.length === 1 ? DOUBLE_ARROW : CIRCLE);
  }

  override screenAngle(toScreen: (p: Vec3) => Vec2): number {
    const axis = this.axes[0];
    if (this.axes.length !== 1 || axis === undefined) return 0;
    const a = toScreen(this.point);
    const b = toScreen(this.point.add(axis));
    return Math.atan2(b.y - a.y, b.x - a.x);
  }

  private pointerPoint(pointer: HandlePointer): Vec3 | undefined {
    const [first, second] = this.axes;
    if (first === undefined) return undefined;
    const normal = second !== undefined ? first.cross(second) : first.cross(pointer.ray.direction).cross(first);
    if (normal.lengthSquared() < 1e-12) return undefined;
    const hit = intersectPlane(pointer.ray, Plane3.fromPointNormal(this.point, normal.normalize()));
    if (hit === undefined || second !== undefined) return hit;
    return this.point.add(first.scale(hit.sub(this.point).dot(first)));
  }

  override pointerDown(pointer: HandlePointer): void {
    const at = this.pointerPoint(pointer);
    this.grab = at?.sub(this.point);
    this.callbacks.press();
  }

  override pointerMove(pointer: HandlePointer): void {
    const at = this.pointerPoint(pointer);
    if (at === undefined || this.grab === undefined) return;
    this.point = this.callbacks.move(at.sub(this.grab));
    this.dirty = true;
  }

  override pointerUp(): void {
    this.grab = undefined;
    this.callbacks.release();
  }
}

/** The handles mode of an element whose type has handles. */
export function parametricHandlesMode(element: PlanElement): EditorMode | undefined {
  if (!(element instanceof ParametricObject)) return undefined;
  return (element.descriptor.handles?.(element.view()).length ?? 0) > 0 ? new ParametricHandlesMode(element) : undefined;
}
