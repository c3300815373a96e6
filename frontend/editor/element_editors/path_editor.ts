// The path editor ("path-editor") for a drawn `Path`: a handle on every
// point, the Bezier controls of the selected points, bending a segment by
// pressing on it and dragging, the point commands and the line width in the
// panel. It edits a working copy of the outline, drawn as a hint; leaving
// with changes writes the cleaned-up outline in one step.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { ConnectorLine, PathElement } from "../../document/drawing/path_element";
import type { PlanElement } from "../../document/elements/plan_element";
import type { Path2d } from "../../track/geometry/path2d";
import type { CurveSegment } from "../../track/geometry/segment";
import type { Continuity } from "../../track/geometry/sub_path";
import { parsePathData, pathData } from "../../track/geometry/svg_path_data";
import { NumberInput } from "../../io/widgets/number_input";
import type { VectorEditor } from "../core/vector_editor";
import type { HandlePointer } from "../handles/handle";
import { PointHandle } from "../handles/point_handle";
import { EditorMode, type ModeContext, type ModePointerDown, type ModePointerMove, type ModeViewKind } from "../modes/editor_mode";
import { bendTo, grabSegment, type BendGrab } from "./path_bend";
import { changeSegmentTypes, combinePoints, deletePoints, splitPoint, splitSegments, type CommandResult } from "./path_point_commands";
import { allPoints, controlAt, controlsOf, jointClasses, moveControl, movePoint, pointAt, samePoint, setJointClass, type ControlRef, type PointRef } from "./path_points";
import { pathElementMenuEntries } from "./path_element_commands";

const PREFIX = "path-editor";
/** Pixels beyond the line width within which a press grabs the path. */
const GRAB_PIXELS = 10;
const HINT_COLOR = { r: 0.1, g: 0.6, b: 1, a: 1 };

/** A point handle that tells whether the press asked to add to the selection. */
class PathPointHandle extends PointHandle {
  multiselect = false;

  override pointerDown(pointer: HandlePointer): void {
    this.multiselect = pointer.modifiers.multiselect;
    super.pointerDown(pointer);
  }
}

export type PathCommandId =
  | "make-corner"
  | "make-symmetric"
  | "make-smooth"
  | "combine-points"
  | "split-point"
  | "delete-point"
  | "split-segment"
  | "straighten-segment"
  | "make-cubic"
  | "make-quadratic";

const POINT_COMMANDS: readonly { id: PathCommandId; title: string }[] = [
  { id: "make-corner", title: "Make corner" },
  { id: "make-symmetric", title: "Make symmetric" },
  { id: "make-smooth", title: "Make smooth" },
  { id: "combine-points", title: "Combine points" },
  { id: "split-point", title: "Split point" },
  { id: "delete-point", title: "Delete point" },
  { id: "split-segment", title: "Split segment" },
  { id: "straighten-segment", title: "Straighten segment" },
  { id: "make-cubic", title: "Make cubic bezier" },
  { id: "make-quadratic", title: "Make quadratic bezier" },
];

export class PathEditor extends EditorMode {
  readonly name = "path-editor";
  changed = false;
  /** The outline being edited, in the element's own coordinates. */
  readonly path: Path2d;
  classes: Continuity[][];
  selection: PointRef[] = [];
  /** The segment last pressed on, which the segment commands use when no two points are selected. */
  grabbedSegment: { subPath: number; segment: number } | undefined;
  private bend: BendGrab | undefined;
  private lineWidth: number;
  private pointHandles: PathPointHandle[] = [];

  constructor(
    private readonly editor: VectorEditor,
    readonly element: PathElement,
  ) {
    super();
    this.path = parsePathData(element.pathData);
    this.classes = jointClasses(this.path);
    this.lineWidth = element.lineStyle.width;
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
    this.drawWorkingPath();
    this.fillPanel();
  }

  // ---- coordinates ----

  private toWorld(p: Vec2): Vec3 {
    return this.element.worldTransform(true).applyToPoint(new Vec3(p.x, p.y, 0));
  }

  private toLocal(p: Vec3): Vec2 {
    const inverse = this.element.worldTransform(true).inverse();
    const local = inverse === null ? p : inverse.applyToPoint(p);
    return new Vec2(local.x, local.y);
  }

  private plane(): Plane3 {
    return Plane3.fromPointNormal(this.toWorld(new Vec2()), this.element.worldTransform(true).applyToDirection(new Vec3(0, 0, 1)).normalize());
  }

  // ---- handles ----

  /** The view's world rectangle the handles were placed for. */
  private handlesFor = "";

  /** Handles follow the view: a path of many points has handles only where the view shows it. */
  override setScale(pixelScale: number): void {
    super.setScale(pixelScale);
    if (this.bend === undefined && this.editor.state !== "dragging_handle" && this.viewKey() !== this.handlesFor) this.placeHandles();
  }

  private viewKey(): string {
    const box = this.editor.camera.visibleBox();
    return `${box.lower.x},${box.lower.y},${box.upper.x},${box.upper.y}`;
  }

  /** One handle per point in view, and the controls of the selected points. */
  placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const plane = this.plane();
    this.handlesFor = this.viewKey();
    const view = this.editor.camera.visibleBox();
    const inView = (p: Vec3) => p.x >= view.lower.x && p.x <= view.upper.x && p.y >= view.lower.y && p.y <= view.upper.y;
    const shown = allPoints(this.path)
      .map((ref) => ({ ref, position: this.toWorld(pointAt(this.path.subPaths[ref.subPath]!, ref.point)) }))
      .filter(({ ref, position }) => inView(position) || this.isSelected(ref));
    this.pointHandles = shown.map(({ ref, position }) => {
      const handle: PathPointHandle = new PathPointHandle({
        plane,
        position,
        onPress: () => this.pressPoint(ref, handle.multiselect),
        onMove: (p) => this.dragPoint(ref, p),
        onRelease: () => this.afterDrag(),
      });
      handle.selected = this.isSelected(ref);
      return handle;
    });
    const controls = this.selection.flatMap((ref) => controlsOf(this.path, ref));
    const controlHandles = controls.map(
      (ref) =>
        new PointHandle({
          plane,
          position: this.toWorld(controlAt(this.path, ref)!),
          kind: 2,
          onMove: (p) => this.dragControl(ref, p),
          onRelease: () => this.afterDrag(),
        }),
    );
    context.setHandles([...this.pointHandles, ...controlHandles]);
  }

  isSelected(ref: PointRef): boolean {
    return this.selection.some((p) => samePoint(p, ref));
  }

  private pressPoint(ref: PointRef, add: boolean): void {
    if (add) this.selection = this.isSelected(ref) ? this.selection.filter((p) => !samePoint(p, ref)) : [...this.selection, ref];
    else if (!this.isSelected(ref)) this.selection = [ref];
    for (const handle of this.pointHandles) handle.dirty = true;
  }

  /** Moves the dragged point and every other selected point by the same travel. */
  dragPoint(ref: PointRef, world: Vec3): void {
    const to = this.toLocal(world);
    const delta = to.sub(pointAt(this.path.subPaths[ref.subPath]!, ref.point));
    const moving = this.isSelected(ref) ? this.selection : [ref];
    for (const point of moving) movePoint(this.path, point, samePoint(point, ref) ? to : pointAt(this.path.subPaths[point.subPath]!, point.point).add(delta));
    this.touched(moving.map((p) => p.subPath));
  }

  dragControl(ref: ControlRef, world: Vec3): void {
    moveControl(this.path, ref, this.toLocal(world), this.classes);
    this.touched([ref.subPath]);
  }

  private afterDrag(): void {
    this.placeHandles();
    this.drawWorkingPath();
  }

  /** Marks the change and redraws the touched sub-paths as the hint above the working path. */
  private touched(subPaths: readonly number[]): void {
    this.changed = true;
    const context = this.context;
    if (context === undefined) return;
    context.hints.clear();
    for (const index of new Set(subPaths)) for (const segment of this.path.subPaths[index]?.segments ?? []) context.hints.addPath(this.segmentPoints(segment), HINT_COLOR);
    context.hints.update();
  }

  /** Only the grabbed segment and its neighbours change during a bend: they are all the hint redraws. */
  private touchedSegments(subPath: number, segment: number): void {
    this.changed = true;
    const context = this.context;
    const segments = this.path.subPaths[subPath]?.segments;
    if (context === undefined || segments === undefined) return;
    context.hints.clear();
    for (const index of [segment - 1, segment, segment + 1, 0, segments.length - 1]) {
      const s = segments[index];
      if (s !== undefined) context.hints.addPath(this.segmentPoints(s), HINT_COLOR);
    }
    context.hints.update();
  }

  private segmentPoints(segment: CurveSegment): Vec3[] {
    return (segment.isStraight() ? [segment.a, segment.b] : segment.samplePoints(true)).map((p) => this.toWorld(p));
  }

  /** The working outline below the hints (the element itself is written when the mode ends). */
  drawWorkingPath(): void {
    const context = this.context;
    if (context === undefined) return;
    context.hints.clear();
    context.hints.update();
    context.hintsBelow.clear();
    if (this.changed) for (const sub of this.path.subPaths) for (const segment of sub.segments) context.hintsBelow.addPath(this.segmentPoints(segment), HINT_COLOR);
    context.hintsBelow.update();
  }

  // ---- bending ----

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0 || input.worldPoint === undefined) return false;
    const local = this.toLocal(input.worldPoint);
    const nearest = this.path.nearestSegment(local);
    const unitsPerPixel = 1 / Math.max(this.pixelScale, 1e-12);
    if (nearest === undefined || nearest.distance > this.lineWidth + GRAB_PIXELS * unitsPerPixel) return false;
    this.grabbedSegment = { subPath: nearest.subPath, segment: nearest.segment };
    this.bend = grabSegment(this.path, nearest.subPath, nearest.segment, nearest.t, local);
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    const bend = this.bend;
    if (bend === undefined || input.worldPoint === undefined) return false;
    bendTo(this.path, bend, this.toLocal(input.worldPoint), this.classes);
    this.touchedSegments(bend.subPath, bend.segment);
    return true;
  }

  override pointerUp(): boolean {
    if (this.bend === undefined) return false;
    this.bend = undefined;
    this.afterDrag();
    return true;
  }

  // ---- commands ----

  /** Runs a point command; a refusal is told as a notice and changes nothing. */
  runPointCommand(id: PathCommandId): boolean {
    const result = this.pointCommandResult(id);
    if (!result.ok) {
      this.editor.ui.notify("warning", tr(`${PREFIX}/${result.key}`, result.message));
      return false;
    }
    this.changed = true;
    this.selection = result.selection;
    this.classes = jointClasses(this.path);
    this.afterDrag();
    return true;
  }

  private pointCommandResult(id: PathCommandId): CommandResult {
    const joint = (value: Continuity): CommandResult => {
      if (this.selection.length === 0) return { ok: false, key: "select-points", message: "Select the points first" };
      for (const ref of this.selection) setJointClass(this.path, ref, value, this.classes);
      return { ok: true, selection: this.selection };
    };
    switch (id) {
      case "make-corner":
        return joint(0);
      case "make-smooth":
        return joint(1);
      case "make-symmetric":
        return joint(2);
      case "combine-points":
        return combinePoints(this.path, this.selection);
      case "split-point":
        return splitPoint(this.path, this.selection);
      case "delete-point":
        return deletePoints(this.path, this.selection);
      case "split-segment":
        return splitSegments(this.path, this.selection, this.grabbedSegment);
      case "straighten-segment":
        return changeSegmentTypes(this.path, this.selection, this.grabbedSegment, "line");
      case "make-cubic":
        return changeSegmentTypes(this.path, this.selection, this.grabbedSegment, "cubic");
      case "make-quadratic":
        return changeSegmentTypes(this.path, this.selection, this.grabbedSegment, "quad");
    }
  }

  override handleCommand(commandId: string): boolean {
    if (commandId === "delete" && this.selection.length > 0) return this.runPointCommand("delete-point") || true;
    return false;
  }

  override contextMenuEntries(): MenuTreeEntry[] {
    const hasPoints = this.selection.length > 0;
    const segmentsKnown = hasPoints || this.grabbedSegment !== undefined;
    const enabled: Record<PathCommandId, boolean> = {
      "make-corner": hasPoints,
      "make-symmetric": hasPoints,
      "make-smooth": hasPoints,
      "combine-points": this.selection.length === 2,
      "split-point": this.selection.length === 1,
      "delete-point": hasPoints,
      "split-segment": segmentsKnown,
      "straighten-segment": segmentsKnown,
      "make-cubic": segmentsKnown,
      "make-quadratic": segmentsKnown,
    };
    const points: MenuTreeEntry[] = POINT_COMMANDS.filter((command) => enabled[command.id]).map((command) => ({
      id: command.id,
      key: command.id,
      namespace: "app",
      prefix: PREFIX,
      title: command.title,
      action: () => void this.runPointCommand(command.id),
    }));
    // The whole-path commands work on the plan: the edit is written first.
    const whole = pathElementMenuEntries(this.editor).map((entry) => ({
      ...entry,
      action: () => {
        this.leaveSelf();
        void entry.action?.(entry.id);
      },
    }));
    return [...points, ...whole];
  }

  // ---- panel ----

  private fillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const row = container.ownerDocument.createElement("label");
    row.className = "path-editor-line-width";
    row.textContent = tr(`${PREFIX}/line-width`, "Line width");
    const input = new NumberInput({
      value: this.lineWidth,
      minimum: 0,
      step: 0.1,
      decimals: 2,
      onChange: (value) => {
        this.lineWidth = value;
        this.changed = true;
      },
    });
    row.append(input.element);
    container.append(row);
  }

  /** The edited element: the cleaned-up outline and the panel's values. */
  editedElement(): PathElement {
    this.path.cleanUp();
    const copy = this.element.clone() as PathElement;
    copy.setPathData(pathData(this.path));
    copy.lineStyle.width = this.lineWidth;
    return copy;
  }

  leave(): void {
    this.context?.hintsBelow.clear();
    if (!this.changed) return;
    const model = this.editor.model;
    if (model.find(this.element.id) === undefined) return;
    model.replace(this.element.id, this.editedElement());
  }
}

/** The path editor for a free drawn path (not a connector line, not a path of a shape family). */
export function createPathEditor(editor: VectorEditor, element: PlanElement): PathEditor | undefined {
  if (!(element instanceof PathElement) || element instanceof ConnectorLine || editor.is3d()) return undefined;
  if (typeof element.subPaths() === "string") return undefined;
  return new PathEditor(editor, element);
}
