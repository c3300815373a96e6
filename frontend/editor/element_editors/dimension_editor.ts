// What the dimension line editors share: a working copy of the
// `DimensionLine`, point handles in its plane that each move one of its
// points or parameters, a hint line through the measured points while it is
// edited, and panel fields bound to its number parameters. The copy is
// written in one step when the mode ends.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { DimensionLine } from "../../document/drawing/dimension_line";
import { PointHandle } from "../handles/point_handle";
import type { ModeContext, ModeViewKind } from "../modes/editor_mode";
import { numberRow } from "./panel_rows";
import { WorkingCopyEditor } from "./working_copy_editor";

/** A handle at a point of the element's frame and what dragging it to another point of that frame changes. */
export interface DimensionGrip {
  at: Vec3;
  move(local: Vec3): void;
  /** False for a handle that sets a distance (a label's), which a snap to a point would only disturb. */
  snapping?: boolean;
}

type NumberParameter = "extensionLength" | "labelOffset" | "textHeight";

/** The point moved in the plane, keeping its height. */
export function flatMove(p: Vec3, z: number): Vec3 {
  return new Vec3(p.x, p.y, z);
}

export abstract class DimensionEditor extends WorkingCopyEditor<DimensionLine> {
  /** The handles, in the element's frame. */
  protected abstract grips(): DimensionGrip[];
  /** The points the hint line runs through while editing, in the element's frame. */
  protected abstract hintPoints(): Vec3[];
  protected abstract fillPanel(container: HTMLElement): void;

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
    if (this.propertyContainer !== undefined) this.fillPanel(this.propertyContainer);
  }

  placeHandles(): void {
    this.context?.setHandles(
      this.grips().map(({ at, move, snapping }) => {
        const position = this.world(at);
        return new PointHandle({
          plane: Plane3.fromPointNormal(position, new Vec3(0, 0, 1)),
          position,
          snapping,
          onMove: (p) => {
            move(this.local(p));
            this.touched();
          },
          onRelease: () => this.placeHandles(),
        });
      }),
    );
  }

  protected touched(): void {
    this.changed = true;
    this.working.markModified(true);
    const context = this.context;
    if (context === undefined) return;
    context.hints.clear();
    context.hints.addPath(
      this.hintPoints().map((p) => this.world(p)),
      { r: 0.1, g: 0.6, b: 1, a: 1 },
    );
    context.hints.update();
  }

  /** A panel field for a number parameter of the dimension. */
  protected numberField(container: HTMLElement, key: string, label: string, parameter: NumberParameter, minimum: number, maximum: number): void {
    numberRow(container, key, label, {
      value: this.working.style()[parameter],
      minimum,
      maximum,
      decimals: 2,
      onChange: (value) => {
        this.working.parameters.set(parameter, "f", value);
        this.touched();
        this.placeHandles();
      },
    });
  }
}
