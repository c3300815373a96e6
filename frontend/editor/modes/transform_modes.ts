// The transform modes of a selection: "rotation" turns it by 1° or 15° a key
// press (about Z only in the plan view), all together about the centre of the
// selection or each element about its own centre; "translate" moves it by a
// small or big step a key press or by the world delta of its panel. Every
// step is one undo step; hard links to elements outside the selection are
// given up as when dragging.
import { tr } from "../../platform/i18n/page_translator";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { detach } from "../../document/links/element_links";
import type { TransformModeFactory } from "../core/editor_command_handlers";
import type { VectorEditor } from "../core/vector_editor";
import { placeAt, worldOf } from "../interactions/element_drag";
import { EditorMode, type ModeContext, type ModeViewKind } from "./editor_mode";

const SMALL_TURN_DEGREES = 1;
const BIG_TURN_DEGREES = 15;
/** Plan units of a small and a big move step. */
export const SMALL_MOVE = 1;
export const BIG_MOVE = 10;

export type Pivot = "together" | "each";

const ROTATION_COMMANDS: Readonly<Record<string, { axis: Vec3; sign: number }>> = {
  rotateXPos: { axis: new Vec3(1, 0, 0), sign: 1 },
  rotateXNeg: { axis: new Vec3(1, 0, 0), sign: -1 },
  rotateYPos: { axis: new Vec3(0, 1, 0), sign: 1 },
  rotateYNeg: { axis: new Vec3(0, 1, 0), sign: -1 },
  rotateZPos: { axis: new Vec3(0, 0, 1), sign: 1 },
  rotateZNeg: { axis: new Vec3(0, 0, 1), sign: -1 },
};

const MOVE_COMMANDS: Readonly<Record<string, Vec3>> = {
  translateLeft: new Vec3(-1, 0, 0),
  translateRight: new Vec3(1, 0, 0),
  translateUp: new Vec3(0, 1, 0),
  translateDown: new Vec3(0, -1, 0),
  translateZUp: new Vec3(0, 0, 1),
  translateZDown: new Vec3(0, 0, -1),
};

/** The command without its "Big" ending, and whether it had one. */
function stepOf(commandId: string): { base: string; big: boolean } {
  return commandId.endsWith("Big") ? { base: commandId.slice(0, -3), big: true } : { base: commandId, big: false };
}

abstract class TransformMode extends EditorMode {
  constructor(
    protected readonly editor: VectorEditor,
    protected readonly elements: readonly PositionedElement[],
  ) {
    super();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const container = this.propertyContainer;
    if (container !== undefined) this.fillPanel(container);
  }

  protected abstract fillPanel(container: HTMLElement): void;

  protected centreOf(elements: readonly PositionedElement[]): Vec3 {
    const box = new Box3();
    for (const element of elements) box.addBox(this.editor.kinds.bounds(element));
    return box.isEmpty() ? (elements[0]?.worldTransform(true).applyToPoint(new Vec3()) ?? new Vec3()) : box.center();
  }

  /** Places every element at the world transform applied to its world placement, as one undo step. */
  protected transformBy(transformOf: (element: PositionedElement) => Mat4): void {
    const model = this.editor.model;
    const copies = this.elements.map((element) => {
      const copy = element.clone() as PositionedElement;
      copy.parent = element.parent;
      placeAt(copy, transformOf(element).multiply(worldOf(element)));
      return copy;
    });
    model.inChangeGroup(() => {
      detach(this.elements, true, (pairs) => model.unlink(pairs));
      model.setPoses(copies);
    });
    this.editor.rebuildScene();
  }

  protected row(container: HTMLElement, label: string, control: HTMLElement): void {
    const row = container.ownerDocument.createElement("label");
    row.className = "transform-mode-row";
    row.append(label, control);
    container.append(row);
  }

  protected button(container: HTMLElement, text: string, action: () => void): void {
    const button = container.ownerDocument.createElement("button");
    button.type = "button";
    button.className = "transform-mode-button";
    button.textContent = text;
    button.addEventListener("click", action);
    container.append(button);
  }

  leave(): void {}
}

export class RotationMode extends TransformMode {
  readonly name = "rotation";
  pivot: Pivot = "together";

  /** Turns the selection about a world axis by an angle in degrees. */
  turn(axis: Vec3, degrees: number): void {
    const angle = (degrees * Math.PI) / 180;
    const about = (centre: Vec3) => Mat4.translation(centre.x, centre.y, centre.z).multiply(Mat4.rotationAxis(axis, angle)).multiply(Mat4.translation(-centre.x, -centre.y, -centre.z));
    const together = about(this.centreOf(this.elements));
    this.transformBy((element) => (this.pivot === "each" ? about(this.centreOf([element])) : together));
  }

  override handleCommand(commandId: string): boolean {
    const { base, big } = stepOf(commandId);
    const step = ROTATION_COMMANDS[base];
    if (step === undefined) return false;
    // The plan view turns only about the vertical axis.
    if (this.viewKind === "2d" && step.axis.z === 0) return true;
    this.turn(step.axis, step.sign * (big ? BIG_TURN_DEGREES : SMALL_TURN_DEGREES));
    return true;
  }

  protected fillPanel(container: HTMLElement): void {
    const pivot = container.ownerDocument.createElement("select");
    pivot.className = "rotation-pivot";
    for (const [value, key, text] of [
      ["together", "rotation-mode/pivot-together", "Turn all together about the center of the selection"],
      ["each", "rotation-mode/pivot-each", "Turn each object about its own center"],
    ] as const) {
      const option = container.ownerDocument.createElement("option");
      option.value = value;
      option.textContent = tr(key, text);
      pivot.append(option);
    }
    pivot.addEventListener("change", () => (this.pivot = pivot.value === "each" ? "each" : "together"));
    container.append(pivot);
    const angle = container.ownerDocument.createElement("input");
    angle.type = "number";
    angle.step = "0.01";
    angle.min = "-180";
    angle.max = "180";
    angle.value = "0";
    angle.className = "rotation-heading";
    this.row(container, tr("rotation-mode/heading", "Heading"), angle);
    this.button(container, tr("transform-mode/apply", "Apply"), () => {
      const degrees = Number(angle.value);
      if (Number.isFinite(degrees) && degrees !== 0) this.turn(new Vec3(0, 0, 1), degrees);
    });
  }
}

export class TranslateMode extends TransformMode {
  readonly name = "translate";

  move(delta: Vec3): void {
    const step = Mat4.translation(delta.x, delta.y, delta.z);
    this.transformBy(() => step);
  }

  override handleCommand(commandId: string): boolean {
    const { base, big } = stepOf(commandId);
    const direction = MOVE_COMMANDS[base];
    if (direction === undefined) return false;
    this.move(direction.scale(big ? BIG_MOVE : SMALL_MOVE));
    return true;
  }

  protected fillPanel(container: HTMLElement): void {
    const fields = (["x", "y", "z"] as const).map((axis) => {
      const input = container.ownerDocument.createElement("input");
      input.type = "number";
      input.value = "0";
      input.className = `translate-delta-${axis}`;
      this.row(container, axis.toUpperCase(), input);
      return input;
    });
    this.button(container, tr("transform-mode/apply", "Apply"), () => {
      const [x, y, z] = fields.map((input) => Number(input.value));
      if ([x, y, z].every(Number.isFinite) && (x !== 0 || y !== 0 || z !== 0)) this.move(new Vec3(x, y, z));
    });
  }
}

/** The editor's transform mode factory: modes for the positioned elements of the selection. */
export function transformModeFactory(editor: VectorEditor): TransformModeFactory {
  const positioned = (elements: readonly PlanElement[]) => elements.filter((e): e is PositionedElement => e instanceof PositionedElement);
  const make = (elements: readonly PlanElement[], create: (list: PositionedElement[]) => EditorMode) => {
    const list = positioned(elements);
    return list.length === 0 ? undefined : create(list);
  };
  return {
    rotate: (elements) => make(elements, (list) => new RotationMode(editor, list)),
    translate: (elements) => make(elements, (list) => new TranslateMode(editor, list)),
  };
}
