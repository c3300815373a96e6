// The editor's pointer rules: presses, moves and releases on the view canvas
// go to handles, the active mode or the interaction of the editor state
// (navigation clicks and armed drags, rectangle selection, element drags,
// handle drags), with double clicks, long presses, the click threshold of 10
// device pixels and the context menu.
import type { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { connectedTo, connectionChains, ChainCycle } from "../core/connection_chains";
import type { TimerHandle } from "../core/editor_clock";
import type { ElementHit } from "../core/hit_test";
import type { VectorEditor } from "../core/vector_editor";
import type { Handle } from "../handles/handle";
import { pointerModifiers, type KeyState, type PointerModifiers } from "../input/modifiers";
import { HoverProbe } from "../overlays/hover_probe";
import { AutoPan } from "../snapping/auto_pan";
import { RectangleSelection } from "./rectangle_selection";

/**
 * In 3-D a linkable element that attaches to surfaces (and is not mounted) is
 * dragged in the vertical plane along the first element's right direction.
 */
function verticalDragNormal(editor: VectorEditor, elements: readonly PlanElement[]): Vec3 | undefined {
  const attaches = elements.some((e) => {
    if (!(e instanceof PositionedElement)) return false;
    const kind = editor.kinds.of(e);
    return kind.isLinkable(e) && kind.attachKind(e) === "surface" && !kind.isMounted(e);
  });
  const first = elements[0];
  if (!attaches || !(first instanceof PositionedElement)) return undefined;
  const right = first.worldTransform(false).applyToDirection(first.pose.right());
  const normal = right.cross(new Vec3(0, 0, 1));
  return normal.lengthSquared() > 1e-12 ? normal.normalize() : undefined;
}

/** Device pixels a press may move and still be a click. */
export const CLICK_PIXELS = 10;
/** Model units an armed selection rectangle moves before it opens. */
export const RECTANGLE_UNITS = 1;

export interface PointerInput {
  /** Canvas points in device pixels, y up from the bottom; one per active pointer. */
  positions: readonly Vec2[];
  button: number;
  keys: KeyState;
  touch: boolean;
  /** "mouse", "pen" or "touch" when known. */
  pointerType?: string;
  /** The client point of the event (context menus). */
  client?: Vec2;
}

/** A press left to view navigation: a drag turns or pans the view, an Alt-click moves the target. */
interface NavigationPress {
  start: Vec2;
  last: Vec2;
  travel: number;
  alt: boolean;
  /** The drag went past the click threshold and moves the view. */
  active: boolean;
}

interface Press {
  point: Vec2;
  button: number;
  hit: ElementHit | undefined;
  ray: Ray;
  worldPoint: Vec3 | undefined;
  armed: "drag" | "rectangle" | undefined;
  zoomRectangle: boolean;
  doubleClick: boolean;
  /** The farthest the pointer went from the press point. */
  travel: number;
  modeHandled: boolean;
  handle: Handle | undefined;
}

export class PointerRouter {
  private press: Press | undefined;
  private lastPressTime = -Infinity;
  private longPress: TimerHandle | undefined;
  private middlePress: Vec2 | undefined;
  private navigating: NavigationPress | undefined;
  private readonly down = new Set<number>();
  private suppressContextMenuOnce = false;
  private readonly chains = new ChainCycle();
  private rectangle: RectangleSelection | undefined;
  private readonly autoPan: AutoPan;
  private readonly hover: HoverProbe;
  private lastRay: Ray | undefined;
  private lastScreen = new Vec2();
  /** The cursor the view shows now. */
  cursor = "default";

  constructor(private readonly editor: VectorEditor) {
    this.autoPan = new AutoPan(
      editor.clock,
      () => (editor.settings.isRegisteredAs("panningTimeout", "FLOAT") ? editor.settings.getFloat("panningTimeout") : 0.1),
      (delta) => this.panDuringDrag(delta),
    );
    // One hit test per probe gives both the point and the element under the pointer; leaving the canvas reports neither.
    let hovered: PlanElement | undefined;
    this.hover = new HoverProbe(
      editor.clock,
      (ray) => {
        const hit = this.hitAt(ray, this.lastScreen);
        hovered = hit?.element;
        return hit?.point ?? editor.workPlanePoint(ray);
      },
      (point) => editor.callbacks.hover?.(point, point === undefined ? undefined : hovered),
    );
  }

  private modifiers(keys: KeyState): PointerModifiers {
    return pointerModifiers(keys, this.editor.modifierToggles);
  }

  private setting(key: string, fallback: number): number {
    return this.editor.settings.isRegisteredAs(key, "FLOAT") ? this.editor.settings.getFloat(key) : fallback;
  }

  private flag(key: string, fallback: boolean): boolean {
    return this.editor.settings.isRegisteredAs(key, "BOOLEAN") ? this.editor.settings.getBoolean(key) : fallback;
  }

  private hitAt(ray: Ray, screen: Vec2): ElementHit | undefined {
    return this.editor.elementAt(ray, screen);
  }

  private cancelLongPress(): void {
    if (this.longPress !== undefined) this.editor.clock.clearTimeout(this.longPress);
    this.longPress = undefined;
  }

  // ---- press ----

  pointerDown(input: PointerInput): boolean {
    return this.editor.diagnostics.run("pointerDown", () => this.down_(input));
  }

  private down_(input: PointerInput): boolean {
    const editor = this.editor;
    const point = input.positions[input.positions.length - 1] ?? new Vec2();
    if (input.keys.alt && input.positions.length < 2 && input.button !== 2) {
      this.down.add(input.button);
      this.navigating = { start: point, last: point, travel: 0, alt: true, active: false };
      return true;
    }
    if (input.keys.alt) return false;
    if (input.positions.length >= 2) {
      this.cancelLongPress();
      this.navigating = undefined;
      this.rectangle = undefined;
      if (this.press !== undefined) this.press.armed = undefined;
      if (editor.state === "rectangle_selection") editor.state = "navigation";
      editor.mode?.multiTouchStarted();
      return false;
    }
    this.down.add(input.button);
    if (editor.state === "dragging_elements" && input.button === 2) {
      editor.callbacks.rightPressWhileDragging?.();
      this.suppressContextMenuOnce = true;
      return true;
    }
    if (input.button === 1) {
      this.middlePress = point;
      this.navigating = { start: point, last: point, travel: 0, alt: false, active: false };
      return false;
    }
    const mode = editor.mode;
    if (input.button === 2) {
      if (this.down.has(0)) this.cancelLongPress();
      if (mode?.usesRightButton()) this.suppressContextMenuOnce = true;
      else if (mode?.suppressesContextMenu()) return true;
      else return false;
    }
    const now = editor.clock.now();
    const doubleClick = now - this.lastPressTime <= this.setting("doubleClickTimeout", 0.5) * 1000;
    this.lastPressTime = now;
    const ray = editor.camera.ray(point);
    const worldPoint = editor.workPlanePoint(ray);
    const modifiers = this.modifiers(input.keys);
    const handle = editor.handleUnder(point);
    const press: Press = { point, button: input.button, hit: undefined, ray, worldPoint, armed: undefined, zoomRectangle: false, doubleClick, travel: 0, modeHandled: false, handle };
    this.press = press;
    if (handle !== undefined) {
      editor.state = "dragging_handle";
      editor.activeHandle = handle;
      handle.selected = true;
      handle.pointerDown({ ray, screen: point, snapTarget: undefined, modifiers });
      editor.requestRedraw();
      return true;
    }
    press.hit = this.hitAt(ray, point);
    press.zoomRectangle = input.keys.shift && !editor.is3d() && press.hit === undefined && input.button === 0;
    if (mode !== undefined && !press.zoomRectangle) {
      const snapTarget = worldPoint === undefined ? undefined : editor.findSnapTarget(worldPoint, new Set(), point);
      const handled = mode.pointerDown({
        worldPoint,
        snapTarget,
        screenPoints: input.positions,
        button: input.button,
        rawPoints: input.positions,
        isTouch: input.touch,
        isDoubleClick: doubleClick,
        modifiers,
      });
      press.modeHandled = handled;
      if (handled) return true;
    }
    if (mode === undefined && press.hit !== undefined && input.button === 0) {
      const offered = editor.callbacks.elementForPress?.(press.hit.element);
      if (offered !== undefined) {
        editor.enterMode(offered);
        offered.pointerDown({ worldPoint, snapTarget: undefined, screenPoints: input.positions, button: 0, rawPoints: input.positions, isTouch: input.touch, isDoubleClick: doubleClick, modifiers });
        press.modeHandled = true;
        return true;
      }
    }
    const armsDrag = press.hit !== undefined && editor.isSelected(press.hit.element) && editor.dragEnabled;
    if (editor.is3d() && input.button === 0 && !armsDrag) this.navigating = { start: point, last: point, travel: 0, alt: false, active: false };
    // A mouse has its right button for the menu; the long press serves pens and fingers.
    if (this.flag("enableLongPress", true) && (input.touch || input.pointerType === "pen")) {
      const client = input.client;
      this.cancelLongPress();
      this.longPress = editor.clock.setTimeout(() => {
        this.longPress = undefined;
        this.openContextMenu(client ?? point);
      }, this.setting("longPressTimeout", 0.8) * 1000);
    }
    if (editor.state !== "navigation" || input.button !== 0 || editor.mode !== undefined) return false;
    const hit = press.hit;
    if (hit !== undefined && input.keys.shift && !editor.is3d()) {
      this.shiftPress(hit.element);
      return true;
    }
    if (hit !== undefined && editor.isSelected(hit.element) && editor.dragEnabled) press.armed = "drag";
    else if (!editor.is3d() && worldPoint !== undefined && editor.selectionEnabled) press.armed = "rectangle";
    return true;
  }

  /** Shift+press: a chain of linked elements from the anchor, cycling on repeated presses. */
  private shiftPress(element: PlanElement): void {
    const editor = this.editor;
    const anchorId = editor.selection.anchorId;
    if (anchorId === undefined || editor.findElement(anchorId) === undefined) return;
    const members = editor.levelElements();
    const neighbours = editor.linkGraph().levelNeighbours(members, (id) => editor.memberOf(id)?.id);
    const chains = connectionChains(neighbours, anchorId, element.id);
    const chain = chains[this.chains.next(anchorId, element.id, chains.length)]!;
    editor.select(chain.flatMap((id) => editor.findElement(id) ?? []), true);
  }

  // ---- move ----

  pointerMove(input: PointerInput): boolean {
    return this.editor.diagnostics.run("pointerMove", () => this.move_(input));
  }

  private move_(input: PointerInput): boolean {
    const editor = this.editor;
    if (input.positions.length >= 2) return false;
    const point = input.positions[0];
    if (point === undefined) return false;
    const press = this.press;
    if (press !== undefined) {
      press.travel = Math.max(press.travel, point.distance(press.point));
      if (press.travel > CLICK_PIXELS * editor.camera.deviceScale) this.cancelLongPress();
    }
    const ray = editor.camera.ray(point);
    this.lastRay = ray;
    this.lastScreen = point;
    this.hover.probe(ray);
    const modifiers = this.modifiers(input.keys);
    const buttonDown = this.down.size > 0;
    if (buttonDown && this.navigate(point)) return true;
    if (editor.state === "dragging_handle" && editor.activeHandle !== undefined) {
      const handle = editor.activeHandle;
      const worldPoint = editor.workPlanePoint(ray);
      const snapTarget = modifiers.noSnapping ? undefined : editor.findSnapTarget(worldPoint, new Set(editor.selectedElements().map((e) => e.id)), point);
      handle.pointerMove({ ray, screen: point, snapTarget, modifiers });
      editor.mode?.context?.handlesChanged();
      editor.requestRedraw();
      return true;
    }
    const mode = editor.mode;
    if (mode !== undefined && !press?.zoomRectangle) {
      const handle = editor.handleUnder(point);
      this.cursor = handle?.cursor ?? "crosshair";
      if (!mode.leavesMovesToEditor()) {
        if (handle === undefined || buttonDown) {
          const worldPoint = editor.workPlanePoint(ray);
          const snapTarget = worldPoint === undefined || modifiers.noSnapping ? undefined : editor.findSnapTarget(worldPoint, new Set(), point);
          return mode.pointerMove({ worldPoint, snapTarget, screenPoints: input.positions, rawPoints: input.positions, modifiers });
        }
        return false;
      }
    }
    if (editor.state === "dragging_elements" && editor.drag !== undefined) {
      if (!editor.is3d()) this.autoPan.update(point, editor.camera.width, editor.camera.height);
      editor.drag.move(ray, point, modifiers);
      return true;
    }
    if (editor.state === "rectangle_selection" && this.rectangle !== undefined) {
      if (!editor.is3d()) this.autoPan.update(point, editor.camera.width, editor.camera.height);
      this.rectangle.update(ray);
      return true;
    }
    if (editor.state !== "navigation") return false;
    if (press !== undefined && buttonDown && press.armed === "drag" && press.travel >= CLICK_PIXELS * editor.camera.deviceScale) {
      this.startArmedDrag(press);
      editor.drag?.move(ray, point, modifiers);
      return true;
    }
    if (press !== undefined && buttonDown && press.armed === "rectangle" && press.worldPoint !== undefined) {
      const here = editor.workPlanePoint(ray);
      const clickStill = press.travel < CLICK_PIXELS * editor.camera.deviceScale;
      if (here !== undefined && !clickStill && here.distance(press.worldPoint) > RECTANGLE_UNITS) {
        press.armed = undefined;
        this.rectangle = new RectangleSelection(editor, press.worldPoint, press.zoomRectangle);
        editor.state = "rectangle_selection";
        this.rectangle.update(ray);
      }
      return true;
    }
    const hit = this.hitAt(ray, point);
    if (hit !== undefined) this.cursor = editor.isSelected(hit.element) ? "pointer" : "default";
    else this.cursor = editor.is3d() ? "default" : "crosshair";
    if (editor.hasSelection() && !buttonDown) editor.updateSnapHighlight(ray, point);
    return false;
  }

  /** Moves the view by a navigation drag once it passed the click threshold; answers whether it did. */
  private navigate(point: Vec2): boolean {
    const navigation = this.navigating;
    if (navigation === undefined) return false;
    navigation.travel = Math.max(navigation.travel, point.distance(navigation.start));
    if (!navigation.active && navigation.travel < CLICK_PIXELS * this.editor.camera.deviceScale) return navigation.alt;
    if (!navigation.active) this.cancelLongPress();
    navigation.active = true;
    this.editor.navigation.drag(navigation.last, point, this.down.has(0) && this.down.has(2));
    navigation.last = point;
    this.cursor = this.editor.is3d() ? "grabbing" : "move";
    return true;
  }

  private startArmedDrag(press: Press): void {
    const editor = this.editor;
    this.cancelLongPress();
    editor.select(editor.selection.normalised(), true, true);
    const elements = editor.selectedElements();
    const grab = press.hit !== undefined ? press.hit.point : press.worldPoint;
    const anchor = grab === undefined ? undefined : (editor.workPlanePoint(editor.camera.ray(press.point)) ?? grab);
    editor.startDrag(elements, true, editor.is3d() ? grab : anchor, editor.is3d() ? verticalDragNormal(editor, elements) : undefined);
  }

  /** The view pans during a drag; the drag follows the pointer. */
  private panDuringDrag(delta: Vec2): void {
    const editor = this.editor;
    editor.camera.pan(-delta.x, -delta.y);
    if (this.lastRay !== undefined && editor.drag !== undefined) {
      const ray = editor.camera.ray(this.lastScreen);
      editor.drag.move(ray, this.lastScreen, this.modifiers({ shift: false, ctrl: false, alt: false, meta: false }));
    }
    editor.requestRedraw();
  }

  /** The pointer's last point on the work plane. */
  pointerWorldPoint(): Vec3 | undefined {
    return this.lastRay === undefined ? undefined : this.editor.workPlanePoint(this.lastRay);
  }

  stopAutoPan(): void {
    this.autoPan.stop();
  }

  // ---- release ----

  pointerUp(input: PointerInput): boolean {
    return this.editor.diagnostics.run("pointerUp", () => this.up_(input));
  }

  private up_(input: PointerInput): boolean {
    const editor = this.editor;
    const point = input.positions[0] ?? new Vec2();
    this.down.delete(input.button);
    this.cancelLongPress();
    const navigation = this.navigating;
    if (navigation !== undefined && (this.down.size === 0 || navigation.alt)) {
      this.navigating = undefined;
      if (navigation.active) editor.navigation.settle();
      if (navigation.alt) {
        if (!navigation.active) this.moveTargetTo(point);
        this.press = undefined;
        return true;
      }
    }
    const press = this.press;
    const modifiers = this.modifiers(input.keys);
    const isClick = (press?.travel ?? 0) < CLICK_PIXELS * editor.camera.deviceScale && (press === undefined || point.distance(press.point) < CLICK_PIXELS * editor.camera.deviceScale);
    if (input.button === 1) {
      const start = this.middlePress;
      this.middlePress = undefined;
      const dragged = navigation?.active === true;
      if (start !== undefined && !dragged && start.distance(point) < CLICK_PIXELS * editor.camera.deviceScale && !editor.mode?.consumesMiddleClick()) editor.callbacks.middleClick?.(point);
      return false;
    }
    if (input.button === 2 && !editor.mode?.usesRightButton()) {
      this.press = undefined;
      return false;
    }
    if (editor.state === "dragging_elements") {
      this.press = undefined;
      this.autoPan.stop();
      editor.finishDrag();
      return true;
    }
    if (editor.state === "dragging_handle") {
      const handle = editor.activeHandle;
      editor.activeHandle = undefined;
      editor.state = "navigation";
      if (handle !== undefined) {
        handle.selected = false;
        handle.pointerUp({ ray: editor.camera.ray(point), screen: point, snapTarget: undefined, modifiers });
      }
      this.press = undefined;
      editor.mode?.context?.handlesChanged();
      editor.refreshLayer("handles");
      return true;
    }
    const mode = editor.mode;
    if (mode !== undefined && !press?.zoomRectangle) {
      const handled = mode.pointerUp({ screenPoints: input.positions, button: input.button, modifiers });
      if (!handled && !mode.staysOnOutsideClick() && isClick && press !== undefined && !press.modeHandled) {
        const single = editor.selection.single();
        if (press.hit === undefined || single === undefined || press.hit.element !== single) editor.leaveMode();
      }
      this.press = undefined;
      return handled;
    }
    if (editor.state === "rectangle_selection") {
      this.autoPan.stop();
      const rectangle = this.rectangle;
      this.rectangle = undefined;
      editor.state = "navigation";
      rectangle?.finish();
      this.press = undefined;
      return true;
    }
    this.press = undefined;
    if (press === undefined || !isClick || input.button !== 0 || !editor.selectionEnabled || input.keys.shift) return false;
    this.click(press, modifiers);
    return true;
  }

  /** Alt-click: the point under the pointer (an element's, else the work plane's) becomes the view's target. */
  private moveTargetTo(point: Vec2): void {
    const editor = this.editor;
    const ray = editor.camera.ray(point);
    const target = editor.elementAt(ray, point)?.point ?? editor.workPlanePoint(ray);
    if (target !== undefined) editor.navigation.setTarget(target);
  }

  private click(press: Press, modifiers: PointerModifiers): void {
    const editor = this.editor;
    if (editor.is3d() && editor.callbacks.click3d?.(press.ray) === true) return;
    const hit = press.hit;
    if (hit === undefined) {
      if (editor.hasSelection()) editor.clearSelection();
      return;
    }
    const element = hit.element;
    if (modifiers.multiselect) {
      if (editor.isSelected(element)) {
        editor.selection.remove(element);
        editor.rebuildScene(false, true);
        editor.announceSelection();
      } else {
        editor.select([element]);
      }
      return;
    }
    if (press.doubleClick && editor.callbacks.openOnDoubleClick?.(element) === true) return;
    const selectConnected = this.flag("selectConnectedElementsOnDoubleClick", true);
    if (press.doubleClick && selectConnected && editor.selection.lastClickedId === element.id) {
      const neighbours = editor.linkGraph().levelNeighbours(editor.levelElements(), (id) => editor.memberOf(id)?.id);
      const ids = connectedTo(neighbours, element.id);
      editor.select(ids.flatMap((id) => editor.findElement(id) ?? []), true);
      editor.selection.lastClickedId = element.id;
      return;
    }
    if (editor.selection.single() === element) {
      editor.openEditorOf(element);
      return;
    }
    editor.select([element], true);
  }

  // ---- handles, context menu, gestures ----

  /** A mode hands over a handle to be dragged from the point on. */
  takeHandle(handle: Handle, point: Vec3): void {
    const editor = this.editor;
    editor.state = "dragging_handle";
    editor.activeHandle = handle;
    const screen = editor.worldToScreen(point);
    handle.pointerDown({ ray: editor.camera.ray(screen), screen, snapTarget: undefined, modifiers: this.modifiers({ shift: false, ctrl: false, alt: false, meta: false }) });
  }

  /** The canvas's context menu event; answers whether the editor opened its menu. */
  contextMenu(client: Vec2, keys: KeyState): boolean {
    if (keys.alt || this.down.has(0)) return false;
    if (this.suppressContextMenuOnce) {
      this.suppressContextMenuOnce = false;
      return true;
    }
    this.openContextMenu(client);
    return true;
  }

  private openContextMenu(client: Vec2): void {
    const editor = this.editor;
    const entries = editor.contextMenuEntries();
    if (entries.length === 0) return;
    const dense = editor.settings.isRegisteredAs("menu_density", "SINGLESELECT") && editor.settings.getSingleSelect("menu_density") === "dense";
    editor.ui.contextMenu(entries, client.x, client.y, dense);
  }

  /** The pointer left the canvas. */
  pointerLeave(): void {
    this.hover.probe(undefined);
  }

  /** A pinch or wheel: zoom about the centre by a factor or a wheel amount, or pan (turn in 3-D) by a delta (device pixels). */
  gesture(scale: number | undefined, zoomAmount: number | undefined, center: Vec2, pan: Vec2): void {
    const navigation = this.editor.navigation;
    if (scale !== undefined && scale > 0) navigation.pinch(scale, center);
    if (zoomAmount !== undefined) navigation.wheel(zoomAmount, center);
    if (pan.x !== 0 || pan.y !== 0) navigation.drag(center.sub(pan), center, false);
    this.editor.requestRedraw();
  }

  stop(): void {
    this.navigating = undefined;
    this.cancelLongPress();
    this.autoPan.stop();
    this.hover.stop();
  }
}
