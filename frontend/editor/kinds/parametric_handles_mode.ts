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
import { PointHandle } from "../handles/point_handle";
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

  /** A plane through the handle containing its axes: the drag's ray meets it. */
  private dragPlane(editor: HandleEditor, handle: ParameterHandle, at: Vec3): { plane: Plane3; axis: Vec3 | undefined } {
    const axes = editor.worldAxes(handle);
    if (axes.length >= 2) return { plane: Plane3.fromPointNormal(at, axes[0]!.cross(axes[1]!).normalize()), axis: undefined };
    const axis = axes[0]!;
    const normal = this.context?.workPlane().normal ?? new Vec3(0, 0, 1);
    const across = Math.abs(axis.dot(normal)) > 0.9 ? axis.cross(editor.frame.applyToDirection(new Vec3(1, 0, 0)).normalize()).cross(axis) : axis.cross(normal).cross(axis);
    return { plane: Plane3.fromPointNormal(at, across.normalize()), axis };
  }

  private placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const editor = this.handleEditor();
    context.setHandles(
      editor.handles.map((handle) => {
        const at = editor.worldPosition(handle);
        const { plane, axis } = this.dragPlane(editor, handle, at);
        return new PointHandle({
          plane,
          position: at,
          axis,
          kind: editor.isSizeHandle(handle) ? 0 : 2,
          snapping: false,
          onPress: () => this.press(),
          onMove: (point) => this.drag(handle, point),
          onRelease: () => this.release(),
        });
      }),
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

/** The handles mode of an element whose type has handles. */
export function parametricHandlesMode(element: PlanElement): EditorMode | undefined {
  if (!(element instanceof ParametricObject)) return undefined;
  return (element.descriptor.handles?.(element.view()).length ?? 0) > 0 ? new ParametricHandlesMode(element) : undefined;
}
