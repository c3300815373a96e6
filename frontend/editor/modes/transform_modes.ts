// The transform modes of a selection: "rotation" turns it by 1° or 15° a key
// press (about Z only in the plan view), all together about the centre of the
// selection or each element about its own centre, about the world axes or the
// object's own ones, by the heading, pitch and roll of its panel, or back to no
// rotation; "translate" moves it by a small or big step a key press along the
// world axes or the object's own ones, by the world delta of its panel, or so
// that its anchor (a point of its box picked on the anchor point selector, or
// the object's origin) lands on the panel's anchor position. Every step is one undo step; hard links to elements
// outside the selection are given up as when dragging.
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
import { AnchorPointSelector } from "../dialogs/inputs/anchor_point_selector";
import type { Fractions } from "../dialogs/inputs/anchor_points";
import { VectorInput } from "../dialogs/inputs/vector_input";
import { EditorMode, type ModeContext, type ModeViewKind } from "./editor_mode";

const SMALL_TURN_DEGREES = 1;
const BIG_TURN_DEGREES = 15;
/** Plan units of a small and a big move step. */
export const SMALL_MOVE = 1;
export const BIG_MOVE = 10;
/** A selection no higher than this is flat: its anchor is chosen on the 2-D grid. */
const FLAT_HEIGHT = 0.001;

export type Pivot = "together" | "each";
/** The frame whose axes the key steps follow. */
export type Axes = "world" | "own";
/** The point of the selection that the anchor position field shows. */
export type Anchor = "box" | "origin";

const X_AXIS = new Vec3(1, 0, 0);
const Y_AXIS = new Vec3(0, 1, 0);
const Z_AXIS = new Vec3(0, 0, 1);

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

/** A direction of the element's own frame in world coordinates. */
function ownDirection(element: PositionedElement, direction: Vec3): Vec3 {
  const turned = worldOf(element).applyToDirection(direction);
  const length = turned.length();
  return length > 1e-12 ? turned.scale(1 / length) : direction;
}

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

  protected boxOf(elements: readonly PositionedElement[]): Box3 {
    const box = new Box3();
    for (const element of elements) box.addBox(this.editor.kinds.bounds(element));
    return box;
  }

  protected centreOf(elements: readonly PositionedElement[]): Vec3 {
    const box = this.boxOf(elements);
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

  protected row(container: HTMLElement, label: string, control: HTMLElement): HTMLElement {
    const row = container.ownerDocument.createElement("label");
    row.className = "transform-mode-row";
    row.append(label, control);
    container.append(row);
    return row;
  }

  /** A choice of values with their label keys and texts, calling `chosen` on a change and giving the keys back to the mode. */
  protected choice<T extends string>(container: HTMLElement, className: string, options: readonly (readonly [T, string, string])[], chosen: (value: T) => void): HTMLSelectElement {
    const select = container.ownerDocument.createElement("select");
    select.className = className;
    for (const [value, key, text] of options) {
      const option = container.ownerDocument.createElement("option");
      option.value = value;
      option.textContent = tr(key, text);
      select.append(option);
    }
    select.addEventListener("change", () => {
      chosen(options.find(([value]) => value === select.value)?.[0] ?? options[0]![0]);
      // The arrow keys step the mode again, not the choice.
      select.blur();
    });
    container.append(select);
    return select;
  }

  /** A number field with a class and a starting value. */
  protected numberField(container: HTMLElement, className: string, value = 0): HTMLInputElement {
    const input = container.ownerDocument.createElement("input");
    input.type = "number";
    input.value = String(value);
    input.className = className;
    return input;
  }

  /** The numbers of the fields, or undefined when one is not a finite number. */
  protected valuesOf(fields: readonly HTMLInputElement[]): number[] | undefined {
    const values = fields.map((input) => Number(input.value));
    return values.every(Number.isFinite) && fields.every((input) => input.value.trim() !== "") ? values : undefined;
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
  axes: Axes = "world";

  /** Turns the selection about an axis (of the world, or of each element's own frame) by an angle in degrees. */
  turn(axis: Vec3, degrees: number): void {
    this.turnAll([{ axis, degrees }]);
  }

  /** Turns the selection by the steps in turn, as one undo step. */
  private turnAll(steps: readonly { axis: Vec3; degrees: number }[]): void {
    const together = this.centreOf(this.elements);
    const first = this.elements[0]!;
    this.transformBy((element) => {
      const centre = this.pivot === "each" ? this.centreOf([element]) : together;
      const frame = this.pivot === "each" ? element : first;
      let turn = Mat4.identity();
      for (const { axis, degrees } of steps) {
        const about = this.axes === "own" ? ownDirection(frame, axis) : axis;
        turn = Mat4.rotationAxis(about, (degrees * Math.PI) / 180).multiply(turn);
      }
      return Mat4.translation(centre.x, centre.y, centre.z).multiply(turn).multiply(Mat4.translation(-centre.x, -centre.y, -centre.z));
    });
  }

  /** Takes every element's rotation away, keeping the centre of its box in place. */
  resetRotation(): void {
    this.transformBy((element) => {
      const world = worldOf(element);
      const inverse = world.inverse();
      if (inverse === null) return Mat4.identity();
      const centre = this.centreOf([element]);
      const local = inverse.applyToPoint(centre);
      const unturned = Mat4.translation(centre.x - local.x, centre.y - local.y, centre.z - local.z);
      return unturned.multiply(inverse);
    });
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
    this.choice<Pivot>(
      container,
      "rotation-pivot",
      [
        ["together", "rotation-mode/pivot-together", "Turn all together about the center of the selection"],
        ["each", "rotation-mode/pivot-each", "Turn each object about its own center"],
      ],
      (value) => (this.pivot = value),
    );
    this.choice<Axes>(
      container,
      "rotation-axes",
      [
        ["world", "rotation-mode/axes-world", "Turn about the world axes"],
        ["own", "rotation-mode/axes-own", "Turn about the object's own axes"],
      ],
      (value) => (this.axes = value),
    );
    const angles = (
      [
        ["heading", "rotation-mode/heading", "Heading", Z_AXIS],
        ["pitch", "rotation-mode/pitch", "Pitch", Y_AXIS],
        ["roll", "rotation-mode/roll", "Roll", X_AXIS],
      ] as const
    ).map(([name, key, text, axis]) => {
      const input = this.numberField(container, `rotation-${name}`);
      input.step = "0.01";
      input.min = "-180";
      input.max = "180";
      const row = this.row(container, tr(key, text), input);
      // The plan view turns only about the vertical axis.
      if (this.viewKind === "2d" && axis !== Z_AXIS) row.hidden = true;
      return { input, axis };
    });
    this.button(container, tr("transform-mode/apply", "Apply"), () => {
      const degrees = this.valuesOf(angles.map((angle) => angle.input));
      if (degrees === undefined) return;
      // Roll first, then pitch, then heading; each within -180..180.
      const steps = angles
        .map(({ axis }, k) => ({ axis, degrees: Math.max(-180, Math.min(180, degrees[k]!)) }))
        .filter((step) => step.degrees !== 0 && !(this.viewKind === "2d" && step.axis !== Z_AXIS))
        .reverse();
      if (steps.length > 0) this.turnAll(steps);
    });
    this.button(container, tr("rotation-mode/reset", "Reset rotation"), () => this.resetRotation());
  }
}

export class TranslateMode extends TransformMode {
  readonly name = "translate";
  axes: Axes = "world";
  anchor: Anchor = "box";
  /** The point of the selection's box the "box" anchor stands for, as fractions of its extent. */
  anchorFractions: Fractions = { x: 0.5, y: 0.5, z: 0.5 };
  private anchorField: VectorInput | undefined;
  /** Whether the anchor field was edited since it last showed the anchor. */
  private anchorEdited = false;

  /** Moves the selection by a world delta. */
  move(delta: Vec3): void {
    const step = Mat4.translation(delta.x, delta.y, delta.z);
    this.transformBy(() => step);
    this.showAnchor();
  }

  /** The anchor's world position: the chosen point of the selection's box, or the first element's origin. */
  anchorPoint(): Vec3 {
    if (this.anchor === "origin") return worldOf(this.elements[0]!).applyToPoint(new Vec3());
    const box = this.boxOf(this.elements);
    if (box.isEmpty()) return this.centreOf(this.elements);
    const { x, y, z } = this.anchorFractions;
    const size = box.size();
    return box.lower.add(new Vec3(x * size.x, y * size.y, z * size.z));
  }

  /** Moves the selection so that its anchor lands on a world position. */
  moveAnchorTo(position: Vec3): void {
    const delta = position.sub(this.anchorPoint());
    if (delta.length() > 0) this.move(delta);
  }

  override handleCommand(commandId: string): boolean {
    const { base, big } = stepOf(commandId);
    const direction = MOVE_COMMANDS[base];
    if (direction === undefined) return false;
    const along = this.axes === "own" ? ownDirection(this.elements[0]!, direction) : direction;
    this.move(along.scale(big ? BIG_MOVE : SMALL_MOVE));
    return true;
  }

  private showAnchor(): void {
    this.anchorField?.set(this.anchorPoint());
    this.anchorEdited = false;
  }

  protected fillPanel(container: HTMLElement): void {
    this.choice<Axes>(
      container,
      "translate-axes",
      [
        ["world", "translate-mode/axes-world", "Move along the world axes"],
        ["own", "translate-mode/axes-own", "Move along the object's own axes"],
      ],
      (value) => (this.axes = value),
    );
    const box = this.boxOf(this.elements);
    // A selection with height gets the box in 3-D; a flat one the grid.
    const threeD = !box.isEmpty() && box.size().z > FLAT_HEIGHT;
    const selector = new AnchorPointSelector({
      threeD,
      withOrigin: true,
      chosen: { fractions: this.anchorFractions, kind: this.anchor },
      onChange: (choice) => {
        this.anchor = choice.kind;
        if (choice.kind === "box") this.anchorFractions = { ...choice.fractions, ...(threeD ? {} : { z: 0.5 }) };
        this.showAnchor();
      },
    });
    selector.element.classList.add("translate-anchor-selector");
    this.row(container, tr("translate-mode/anchor", "Anchor"), selector.element);
    this.anchorField = new VectorInput({ name: "translate-anchor", frame: "world", onChange: () => (this.anchorEdited = true) });
    this.row(container, tr("translate-mode/anchor-position", "Anchor position"), this.anchorField.element);
    this.showAnchor();
    const delta = new VectorInput({ name: "translate-delta", frame: "worldDelta" });
    this.row(container, tr("translate-mode/delta", "Move by"), delta.element);
    this.button(container, tr("transform-mode/apply", "Apply"), () => {
      // An untouched anchor field stands for the exact anchor, not its rounded text.
      const base = this.anchorEdited && this.anchorField !== undefined ? this.anchorField.value : this.anchorPoint();
      this.moveAnchorTo(base.add(delta.value));
      delta.set(new Vec3());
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
