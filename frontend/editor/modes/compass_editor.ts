// The compass editor ("compass-editor"): one handle at 0.8 r along the needle;
// dragging it turns the needle towards the pointer, and the release writes the
// plan's north angle in one step.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { Compass } from "../../document/drawing/compass";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import { PointHandle } from "../handles/point_handle";
import { EditorMode, type ModeContext, type ModeViewKind } from "./editor_mode";

/** The north angle (degrees clockwise from the plan's up) that points from the centre towards a world point. */
export function northAngleTowards(centre: Vec3, point: Vec3): number | undefined {
  const d = point.sub(centre);
  if (Math.hypot(d.x, d.y) < 1e-9) return undefined;
  const degrees = 90 - (Math.atan2(d.y, d.x) * 180) / Math.PI;
  return ((degrees % 360) + 360) % 360;
}

export class CompassEditor extends EditorMode {
  readonly name = "compass-editor";

  constructor(
    private readonly editor: VectorEditor,
    private readonly compass: Compass,
  ) {
    super();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandle();
  }

  private world(x: number, y: number): Vec3 {
    return this.compass.worldTransform(true).applyToPoint(new Vec3(x, y, 0));
  }

  private placeHandle(): void {
    const context = this.context;
    if (context === undefined) return;
    const local = this.compass.handlePosition();
    const position = this.world(local.x, local.y);
    const handle = new PointHandle({
      plane: Plane3.fromPointNormal(position, new Vec3(0, 0, 1)),
      position,
      kind: 1,
      onRelease: (point) => this.turnTowards(point),
    });
    context.setHandles([handle]);
  }

  private centre(): Vec3 {
    const centre = this.compass.roseCentre();
    return this.world(centre.x, centre.y);
  }

  /** Writes the north angle that points at the point. */
  turnTowards(point: Vec3): void {
    const north = northAngleTowards(this.centre(), point);
    if (north !== undefined) {
      const context = this.editor.model.context;
      this.editor.model.inChangeGroup(() => context.setPlanProperty("northAngle", north));
      this.editor.rebuildScene();
    }
    this.placeHandle();
  }

  leave(): void {}
}

export function createCompassEditor(editor: VectorEditor, element: PlanElement): CompassEditor | undefined {
  return element instanceof Compass ? new CompassEditor(editor, element) : undefined;
}
