// `EditorMode`, the base of every tool of the plan editor that needs its own
// pointer behaviour, and `ModeContext`, the services a mode receives when it
// is entered. A mode is a small state machine: it takes its snapshot in
// `enter`, reacts to pointer input and commands, and undoes its drawings in
// `leave`.
import type { Plane3, Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { ColorPicker } from "../../platform/ui/dialog";
import { Vec3 } from "../../platform/core/vec3";
import type { ElementContext } from "../../document/elements/element_context";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { LayerSet } from "../../document/plan/layers";
import type { PlanModel } from "../../document/plan/plan_model";
import type { RenderObject } from "../../render/scene/render_object";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { filledRectangle, overlayGroup } from "../core/drawing_helpers";
import type { Handle } from "../handles/handle";
import type { PointerModifiers } from "../input/modifiers";
import type { InstrumentPanel } from "./instrument_panel";

export type ModeViewKind = "2d" | "3d";

/** A drawing surface of the mode (hints, hints below). */
export interface HintSurface {
  clear(): void;
  /** A path of world points, drawn as a line. */
  addPath(points: readonly Vec3[], color?: { r: number; g: number; b: number; a: number }): void;
  addDrawing(object: RenderObject): void;
  update(): void;
}

export interface ModeContext {
  /** The frame's "Properties" panel body. */
  propertyContainer: HTMLElement | undefined;
  /** The toolbar area or the action window's body. */
  actionContainer: HTMLElement | undefined;
  instrumentPanel: InstrumentPanel | undefined;
  hints: HintSurface;
  hintsBelow: HintSurface;
  planContext(): ElementContext;
  /** The window's colour dialog, where the editor has one. */
  pickColor?: ColorPicker;
  setHandles(handles: readonly Handle[]): void;
  handlesChanged(): void;
  planModel(): PlanModel;
  layerConfiguration(): LayerSet | undefined;
  worldToScreen(point: Vec3): Vec2;
  findSnapTarget(point: Vec3 | undefined, excludedIds: readonly string[]): LinkAnchor | undefined;
  selectionChanged(): void;
  leaveMode(): void;
  /** Leaves, then on the next turn opens the editor of the first selected element. */
  leaveAndReopen(): void;
  normaliseSelection(): void;
  selectedElements(): PlanElement[];
  select(elements: readonly PlanElement[], replace: boolean): void;
  elementsBeingInserted(): PlanElement[];
  rebuildScene(keepSelectionSplit?: boolean, selectionOnly?: boolean): void;
  workPlane(): Plane3;
  refreshSelectionDrawings(): void;
  requestRedraw(): void;
  /** Hands the handle the editor drags from now on, grabbed at the point. */
  handOverDraggedHandle(handle: Handle, point: Vec3): void;
  notifyElementsMoved(elements: readonly PlanElement[]): void;
  markElementsBusy(elements: readonly PlanElement[], busy: boolean): void;
  elementUnderPointer(rays: readonly Ray[], screenPoints: readonly Vec2[]): PlanElement | undefined;
  editContainer(): PlanElement | undefined;
  canvasContainer(): HTMLElement | undefined;
  devicePixelScale(): number;
}

export interface ModePointerDown {
  worldPoint: Vec3 | undefined;
  snapTarget: LinkAnchor | undefined;
  screenPoints: readonly Vec2[];
  button: number;
  rawPoints: readonly Vec2[];
  isTouch: boolean;
  isDoubleClick: boolean;
  modifiers: PointerModifiers;
}

export interface ModePointerMove {
  worldPoint: Vec3 | undefined;
  snapTarget: LinkAnchor | undefined;
  screenPoints: readonly Vec2[];
  rawPoints: readonly Vec2[];
  modifiers: PointerModifiers;
}

export interface ModePointerUp {
  screenPoints: readonly Vec2[];
  button: number;
  modifiers: PointerModifiers;
}

/** A figure: the generic mode icon (SVG path data in a 100 x 100 box). */
export const GENERIC_MODE_ICON = "M50 15a12 12 0 1 0 0.1 0M30 95l8-45h24l8 45M25 50h50";

export abstract class EditorMode {
  context: ModeContext | undefined;
  propertyContainer: HTMLElement | undefined;
  actionContainer: HTMLElement | undefined;
  instrumentPanel: InstrumentPanel | undefined;
  viewKind: ModeViewKind = "2d";
  /** Set once the mode left itself in this activation. */
  leftOnce = false;
  pixelScale = 1;

  /** The mode id, also the command scope. */
  abstract readonly name: string;

  /** Undoes the mode's drawings and state; called inside a transaction. */
  abstract leave(): void;

  keepsFocus(): boolean {
    return false;
  }

  wantsActionWindow(): boolean {
    return false;
  }

  wantsInstrumentPanel(): boolean {
    return false;
  }

  instrumentPanelTitle(): string {
    return "";
  }

  instrumentPanelHelp(): string | undefined {
    return undefined;
  }

  setInstrumentPanelContent(_container: HTMLElement): void {}

  icon(): string {
    return GENERIC_MODE_ICON;
  }

  selectionOverlays(): RenderObject[] {
    return [];
  }

  beforeDragLeave(): void {}

  enter(context: ModeContext, viewKind: ModeViewKind): void {
    this.context = context;
    this.propertyContainer = context.propertyContainer;
    this.actionContainer = context.actionContainer;
    this.instrumentPanel = context.instrumentPanel;
    this.viewKind = viewKind;
    this.leftOnce = false;
  }

  pointerDown(_input: ModePointerDown): boolean {
    return false;
  }

  pointerMove(_input: ModePointerMove): boolean {
    return false;
  }

  pointerUp(_input: ModePointerUp): boolean {
    return false;
  }

  multiTouchStarted(): void {}

  undo(): boolean {
    return false;
  }

  redo(): boolean {
    return false;
  }

  setViewKind(kind: ModeViewKind): void {
    this.viewKind = kind;
  }

  handleCommand(_commandId: string): boolean {
    return false;
  }

  staysOnOutsideClick(): boolean {
    return false;
  }

  leavesMovesToEditor(): boolean {
    return false;
  }

  suppressesContextMenu(): boolean {
    return false;
  }

  consumesMiddleClick(): boolean {
    return false;
  }

  usesRightButton(): boolean {
    return false;
  }

  contextMenuEntries(): MenuTreeEntry[] {
    return [];
  }

  setScale(pixelScale: number): void {
    this.pixelScale = pixelScale;
  }

  /** Leaves the mode once per activation. */
  leaveSelf(): void {
    if (this.leftOnce) return;
    this.leftOnce = true;
    this.context?.leaveMode();
  }

  /**
   * The snap target a link may go to: none with the no-linking modifier;
   * otherwise the editor's snap target without the element, drawn as a cross
   * and the source element's box in translucent yellow unless snapping is off.
   */
  findLinkTarget(point: Vec3 | undefined, excludedElementId: string, modifiers: PointerModifiers): LinkAnchor | undefined {
    const context = this.context;
    if (context === undefined) return undefined;
    if (modifiers.noLinking) {
      context.hints.clear();
      context.hints.update();
      return undefined;
    }
    try {
      const target = context.findSnapTarget(point, [excludedElementId]);
      if (target?.sourceElement === undefined) return undefined;
      const copy = target.copy();
      if (!modifiers.noSnapping) drawLinkTarget(context, copy, this.pixelScale);
      return copy;
    } catch {
      return undefined;
    }
  }

  /** Creates one link between the two elements' links in a transaction. */
  linkPoints(elementA: string, linkA: string, elementB: string, linkB: string): void {
    const model = this.context?.planModel();
    model?.inChangeGroup(() => model.link([{ a: { eid: elementA, lid: linkA }, b: { eid: elementB, lid: linkB } }]));
  }

  /** Moves the target's link slot to the snap target and links it to (elementId, linkId), when the target belongs to another element. */
  relinkTo(snapTarget: LinkAnchor, elementId: string, linkId: string): void {
    const model = this.context?.planModel();
    const source = snapTarget.sourceElement;
    if (model === undefined || !(source instanceof PositionedElement) || source.id === elementId) return;
    model.inChangeGroup(() => {
      const slotId = snapTarget.linkId ?? source.nextLinkId();
      if (!source.slots.has(slotId)) model.addSlot(source.id, snapTarget, slotId);
      model.link([{ a: { eid: elementId, lid: linkId }, b: { eid: source.id, lid: slotId } }]);
    });
  }
}

const LINK_TARGET_FILL = { r: 1, g: 1, b: 0, a: 0.18 };

function drawLinkTarget(context: ModeContext, target: LinkAnchor, pixelScale: number): void {
  const half = 5 / (pixelScale > 0 ? pixelScale : 1);
  const p = target.position;
  context.hints.clear();
  context.hints.addPath([p.add(new Vec3(-half, 0, 0)), p.add(new Vec3(half, 0, 0))]);
  context.hints.addPath([p.add(new Vec3(0, -half, 0)), p.add(new Vec3(0, half, 0))]);
  const box = target.sourceElement instanceof PositionedElement ? target.sourceElement.caches.boundingBox : undefined;
  if (box !== undefined && !box.isEmpty()) context.hints.addDrawing(overlayGroup(filledRectangle(box, LINK_TARGET_FILL)));
  context.hints.update();
}
