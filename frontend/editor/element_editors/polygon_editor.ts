// The polygon editor ("polygon-editor") for a `Polygon`: a handle per point
// (a press selects it, the Delete key removes the selected one), "Close",
// "Fill" and "Height" in the panel, and the conversions between polygons and
// paths with "Simplify Polygon" in the context menu. The edit is a working
// copy written in one step when the mode ends.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { PolygonElement } from "../../document/drawing/polygon_element";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import { PointHandle } from "../handles/point_handle";
import type { ModeContext, ModeViewKind } from "../modes/editor_mode";
import { checkRow, numberRow } from "./panel_rows";
import { polygonConversionEntries, simplifiedPoints } from "./polygon_conversions";
import { WorkingCopyEditor } from "./working_copy_editor";

const PREFIX = "polygon-editor";
const HINT_COLOR = { r: 0.1, g: 0.6, b: 1, a: 1 };

export class PolygonEditor extends WorkingCopyEditor<PolygonElement> {
  readonly name = "polygon-editor";
  selected: number | undefined;

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
    this.fillPanel();
  }

  placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const handles = this.working.points.map((point, index) => {
      const position = this.world(point);
      const handle = new PointHandle({
        plane: Plane3.fromPointNormal(position, new Vec3(0, 0, 1)),
        position,
        onPress: () => {
          this.selected = index;
        },
        onMove: (p) => this.movePoint(index, p),
        onRelease: () => this.placeHandles(),
      });
      handle.selected = index === this.selected;
      return handle;
    });
    context.setHandles(handles);
  }

  movePoint(index: number, world: Vec3): void {
    const local = this.local(world);
    const points = [...this.working.points];
    points[index] = new Vec3(local.x, local.y, points[index]?.z ?? 0);
    this.working.points = points;
    this.touched();
  }

  /** Removes the selected point; the polygon keeps at least two. */
  deleteSelected(): boolean {
    const index = this.selected;
    if (index === undefined || this.working.points.length <= 2) return false;
    this.working.points = this.working.points.filter((_, i) => i !== index);
    this.selected = undefined;
    this.touched();
    this.placeHandles();
    return true;
  }

  private touched(): void {
    this.changed = true;
    this.working.markModified(true);
    const context = this.context;
    if (context === undefined) return;
    const outline = this.working.points.map((p) => this.world(p));
    if (this.working.closed && outline.length > 0) outline.push(outline[0]!);
    context.hints.clear();
    context.hints.addPath(outline, HINT_COLOR);
    context.hints.update();
  }

  override handleCommand(commandId: string): boolean {
    if (commandId !== "delete" || this.selected === undefined) return false;
    this.deleteSelected();
    return true;
  }

  override contextMenuEntries(): MenuTreeEntry[] {
    const simplify: MenuTreeEntry = {
      id: "simplify-polygon",
      key: "simplify-polygon",
      namespace: "app",
      prefix: PREFIX,
      title: "Simplify Polygon",
      action: () => {
        this.working.points = simplifiedPoints(this.working.points);
        this.selected = undefined;
        this.touched();
        this.placeHandles();
      },
    };
    const conversions = polygonConversionEntries(this.editor).map((entry) => ({
      ...entry,
      action: () => {
        this.leaveSelf();
        void entry.action?.(entry.id);
      },
    }));
    return [simplify, ...conversions];
  }

  private fillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const check = (key: string, label: string, value: boolean, set: (on: boolean) => void) =>
      checkRow(container, `${PREFIX}/${key}`, label, value, (on) => {
        set(on);
        this.touched();
      });
    check("close", "Close", this.working.closed, (on) => (this.working.closed = on));
    check("fill", "Fill", this.working.filled, (on) => (this.working.filled = on));
    numberRow(container, `${PREFIX}/height`, "Height", {
      value: this.working.height,
      minimum: 0,
      decimals: 2,
      onChange: (value) => {
        this.working.height = value;
        this.touched();
      },
    });
  }
}

export function createPolygonEditor(editor: VectorEditor, element: PlanElement): PolygonEditor | undefined {
  return element instanceof PolygonElement && !editor.is3d() ? new PolygonEditor(editor, element) : undefined;
}
