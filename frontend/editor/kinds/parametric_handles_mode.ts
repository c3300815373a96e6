// "parametric-editor": the handles and the parameter panel of one
// parametric object, opened by a second click on it. Each handle moves along
// the axes of its set that its formulas name (in the plan view only along
// those that are not the line of sight, and a handle with none is left
// out, as it could not move there); a drag writes the parameters
// live (the element is "editing", so no boolean result is started
// meanwhile) and its release commits the change as one undo step, as does
// every edit in the panel. Undo and redo while the mode is open take back
// and repeat its own steps and keep it open.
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
import { ParameterEditor } from "../dialogs/parameter_editor";

export const PARAMETRIC_EDITOR = "parametric-editor";

export class ParametricHandlesMode extends EditorMode {
  readonly name: string = PARAMETRIC_EDITOR;
  private before: PlanElement | undefined;
  private panel: ParameterEditor | undefined;
  /** This mode's steps in the plan's history that undo can still take back, and those redo can repeat. */
  private undoable = 0;
  private redoable = 0;

  constructor(protected element: ParametricObject) {
    super();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.undoable = 0;
    this.redoable = 0;
    this.placeHandles();
    const container = this.propertyContainer;
    if (container !== undefined) {
      this.panel = new ParameterEditor({ element: () => this.element, write: (change) => this.write(change), pickColor: context.pickColor, ownArrays: this.ownArrays() });
      container.append(this.panel.element, ...this.panelSections());
    }
  }

  /** The array parameters a type's own editor lists in its panel parts (the parameter panel leaves them out). */
  protected ownArrays(): readonly string[] {
    return [];
  }

  /** Panel parts of a type's own editor, below the parameters. */
  protected panelSections(): HTMLElement[] {
    return [];
  }

  /** Told after every stored change, undo and redo: a type's own editor shows the element anew. */
  protected changed(): void {}

  /** The element being edited now (a new object after each step). */
  edited(): ParametricObject {
    return this.element;
  }

  /** A panel edit: applied to the element and stored as one undo step. */
  write(change: (element: ParametricObject) => void): void {
    const before = this.element.clone();
    change(this.element);
    this.store(before);
  }

  protected placeHandles(): void {
    this.context?.setHandles(
      parameterGrips(this.element, { press: () => this.press(), moved: () => this.context?.requestRedraw(), release: () => this.release() }, this.viewKind),
    );
  }

  /** The plan view and the 3-D views offer different handles. */
  override setViewKind(kind: ModeViewKind): void {
    super.setViewKind(kind);
    if (this.context !== undefined && this.before === undefined) this.placeHandles();
  }

  private press(): void {
    this.before = this.element.clone();
    this.element.editing = true;
  }

  private release(): void {
    const before = this.before;
    this.before = undefined;
    this.element.editing = false;
    if (before !== undefined) this.store(before);
  }

  /** The edited element replaces the one from before the change, in one undo step; nothing is stored when nothing changed. */
  private store(before: PlanElement): void {
    const context = this.context;
    if (context === undefined) return;
    const after = this.element.clone() as ParametricObject;
    const earlier = before as ParametricObject;
    if (after.parameters.changeVersion !== earlier.parameters.changeVersion || after.kind !== earlier.kind) {
      this.element.assignFrom(before);
      // The object put back as it was keeps the state that moved on meanwhile, and hands it over.
      this.element.takeRunTimeStateFrom(after);
      context.planModel().replace(this.element.id, after);
      this.undoable++;
      this.redoable = 0;
      this.follow();
    }
    this.placeHandles();
    this.panel?.refresh();
    this.changed();
    context.requestRedraw();
  }

  /** Takes up the element's object in the plan now, selected and drawn. */
  private follow(): boolean {
    const context = this.context;
    if (context === undefined) return false;
    const placed = context.planModel().find(this.element.id);
    if (!(placed instanceof ParametricObject)) return false;
    this.element = placed;
    context.select([this.element], true);
    context.rebuildScene();
    return true;
  }

  override undo(): boolean {
    if (this.undoable === 0 || this.before !== undefined || !this.context?.planModel().undo()) return false;
    this.undoable--;
    this.redoable++;
    this.afterHistoryStep();
    return true;
  }

  override redo(): boolean {
    if (this.redoable === 0 || this.before !== undefined || !this.context?.planModel().redo()) return false;
    this.redoable--;
    this.undoable++;
    this.afterHistoryStep();
    return true;
  }

  private afterHistoryStep(): void {
    if (!this.follow()) {
      this.context?.leaveMode();
      return;
    }
    this.placeHandles();
    this.panel?.refresh();
    this.changed();
    this.context?.requestRedraw();
  }

  leave(): void {
    this.element.editing = false;
    this.panel?.element.remove();
    this.panel = undefined;
  }
}

function handleEditorOf(element: ParametricObject): HandleEditor {
  const frame = element.worldTransform(true).multiply(element.toPlan());
  const view = element.view();
  return new HandleEditor(frame, element.descriptor.handles?.(view) ?? [], view);
}

/** What the grips of an element tell their owner: a drag begins, has written the parameters anew, ends. */
export interface GripSteps {
  press(): void;
  moved(): void;
  release(): void;
}

/** An axis closer than this to the vertical is the plan view's line of sight. */
const LINE_OF_SIGHT_COSINE = 0.999;

/** The axes a handle moves along in the view: in the plan view not the vertical, along which it would not move on screen. */
export function gripAxes(axes: readonly Vec3[], view: ModeViewKind): Vec3[] {
  return view === "2d" ? axes.filter((axis) => Math.abs(axis.z) < LINE_OF_SIGHT_COSINE) : [...axes];
}

/** The element's handles as grips in the view (see `gripAxes`); a drag writes the element's parameters live. */
export function parameterGrips(element: ParametricObject, steps: GripSteps, view: ModeViewKind): Handle[] {
  const editor = handleEditorOf(element);
  const drag = (handle: ParameterHandle, point: Vec3): Vec3 => {
    handleEditorOf(element).drag(handle, point);
    steps.moved();
    return handleEditorOf(element).worldPosition(handle);
  };
  return editor.handles.flatMap((handle) => {
    const axes = gripAxes(editor.worldAxes(handle), view);
    if (axes.length === 0) return [];
    return [
      new ParameterGrip(editor.worldPosition(handle), axes, editor.isSizeHandle(handle), {
        press: () => steps.press(),
        move: (point) => drag(handle, point),
        release: () => steps.release(),
      }),
    ];
  });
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

/** The editor of an element whose type has handles or parameters. */
export function parametricHandlesMode(element: PlanElement): EditorMode | undefined {
  if (!(element instanceof ParametricObject)) return undefined;
  const hasHandles = (element.descriptor.handles?.(element.view()).length ?? 0) > 0;
  return hasHandles || element.currentKind().declarations.length > 0 ? new ParametricHandlesMode(element) : undefined;
}
