// The plan view: the editor's canvas in its container with the pointer input,
// the rulers and the snap settings button above and left of it, the scroll
// bars, and the overlay painters (grid, guidelines, presence, busy markers)
// that run before each frame.
import { tr } from "../../platform/i18n/page_translator";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { wheelZoomsIn2d } from "../../platform/settings/setting_rules";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { Properties } from "../../document/plan/properties";
import type { RenderObject } from "../../render/scene/render_object";
import type { VectorEditor } from "../core/vector_editor";
import { keysOf } from "../input/modifiers";
import { PointerCanvas, type PointerDetails } from "../input/pointer_canvas";
import { SnapPopup, SNAP_BUTTON_TOOLTIP } from "../snapping/snap_popup";
import { GuidelinePopup } from "./guideline_popup";
import { readGridSettings, writeGridSettings } from "../views/view_properties";
import { BusyCogwheels, busyPlacement } from "./busy_cogwheels";
import { gridDrawing, guidelineDrawing } from "./grid_layer";
import { GuidelineEdits } from "./guideline_edits";
import { PresenceLayer } from "./presence_layer";
import { paintRuler, RULER_THICKNESS, RulerInput, type RulerOrientation, type RulerView } from "./rulers";
import { PlanScrollbars } from "./scrollbars";

export interface PlanViewOptions {
  /** The device pixel ratio, or 1 when high-DPI is off. */
  deviceScale?: () => number;
  /** Stores the settings after the view changed one. */
  saveSettings?: () => void;
}

const MAGNET_ICON = "M30 20v35a20 20 0 0 0 40 0V20h-12v35a8 8 0 0 1-16 0V20z";

function flag(editor: VectorEditor, key: string, fallback: boolean): boolean {
  return editor.settings.isRegisteredAs(key, "BOOLEAN") ? editor.settings.getBoolean(key) : fallback;
}

export class PlanView {
  readonly element: HTMLElement;
  readonly canvasHost: HTMLElement;
  readonly pointer: PointerCanvas;
  readonly presence: PresenceLayer;
  private readonly rulerCanvases: Record<RulerOrientation, HTMLCanvasElement>;
  private readonly rulerInputs: Record<RulerOrientation, RulerInput>;
  private readonly scrollbars: PlanScrollbars;
  private readonly snapButton: HTMLButtonElement;
  private popup: SnapPopup | undefined;
  private guidelinePopup: GuidelinePopup | undefined;
  private readonly busy = new Map<string, BusyCogwheels>();
  private busyDrawings: RenderObject[] = [];
  private lastFrame: number | undefined;
  private readonly deviceScale: () => number;

  constructor(
    readonly editor: VectorEditor,
    host: HTMLElement,
    private readonly options: PlanViewOptions = {},
  ) {
    this.deviceScale = options.deviceScale ?? (() => 1);
    this.element = document.createElement("div");
    this.element.className = "plan-view";
    Object.assign(this.element.style, { position: "relative", width: "100%", height: "100%", overflow: "hidden" });
    this.canvasHost = document.createElement("div");
    this.canvasHost.className = "plan-view-canvas";
    Object.assign(this.canvasHost.style, { position: "absolute", right: "0", bottom: "0", left: "0", top: "0" });
    this.element.append(this.canvasHost);
    host.append(this.element);
    this.pointer = new PointerCanvas(this.canvasHost, { deviceScale: this.deviceScale, capture: true });
    this.pointer.canvas.tabIndex = 0;
    this.rulerCanvases = { horizontal: this.rulerCanvas("horizontal"), vertical: this.rulerCanvas("vertical") };
    const edits = (orientation: RulerOrientation): GuidelineEdits => {
      const guidelineEdits: GuidelineEdits = new GuidelineEdits(editor, orientation, (index, along, across) => this.openGuidelinePopup(guidelineEdits, orientation, index, along, across));
      return guidelineEdits;
    };
    this.rulerInputs = {
      horizontal: new RulerInput("horizontal", edits("horizontal")),
      vertical: new RulerInput("vertical", edits("vertical")),
    };
    this.snapButton = this.makeSnapButton();
    this.scrollbars = new PlanScrollbars(this.element, {
      moveCenter: (dx, dy) => {
        editor.camera.center = editor.camera.center.add(new Vec3(dx, dy, 0));
        editor.camera.changed();
        editor.requestRedraw();
      },
      close: () => {
        editor.settings.setBoolean("showScrollbarsIn2d", false);
        this.options.saveSettings?.();
        editor.requestRedraw();
      },
    });
    this.presence = new PresenceLayer((id) => {
      const element = editor.findElement(id);
      return element instanceof PositionedElement ? editor.kinds.bounds(element) : undefined;
    }, this.element);
    this.wirePointer();
    editor.overlayPainters.push(() => this.paintOverlays());
    this.layout();
    this.pointer.resize();
    editor.resize(this.pointer.canvas.width, this.pointer.canvas.height, this.deviceScale());
    if (typeof ResizeObserver === "function") new ResizeObserver(() => this.pointer.resize()).observe(this.canvasHost);
  }

  private rulerCanvas(orientation: RulerOrientation): HTMLCanvasElement {
    const canvas = document.createElement("canvas");
    canvas.className = `ruler ruler-${orientation}`;
    Object.assign(canvas.style, { position: "absolute", ...(orientation === "horizontal" ? { left: `${RULER_THICKNESS}px`, top: "0", height: `${RULER_THICKNESS}px`, right: "0" } : { left: "0", top: `${RULER_THICKNESS}px`, width: `${RULER_THICKNESS}px`, bottom: "0" }) });
    this.element.append(canvas);
    const along = (event: PointerEvent) => {
      const rect = canvas.getBoundingClientRect();
      return orientation === "horizontal" ? { along: event.clientX - rect.left, across: event.clientY - rect.top } : { along: rect.bottom - event.clientY, across: event.clientX - rect.left };
    };
    canvas.addEventListener("pointerdown", (event) => {
      const p = along(event);
      canvas.setPointerCapture?.(event.pointerId);
      this.rulerInputs[orientation].press(this.rulerView(orientation), this.editor.guidelines, p.along, p.across, this.editor.clock.now());
    });
    canvas.addEventListener("pointermove", (event) => {
      const p = along(event);
      const input = this.rulerInputs[orientation];
      input.move(this.rulerView(orientation), p.along, p.across);
      canvas.style.cursor = input.cursor(this.rulerView(orientation), this.editor.guidelines, p.along, p.across);
    });
    canvas.addEventListener("pointerup", (event) => {
      const p = along(event);
      this.rulerInputs[orientation].release(this.rulerView(orientation), p.along, p.across);
    });
    return canvas;
  }

  /** The popup of a guideline marker, at the pointer over the ruler. */
  private openGuidelinePopup(edits: GuidelineEdits, orientation: RulerOrientation, index: number, along: number, across: number): void {
    this.guidelinePopup?.close();
    const line = this.editor.guidelines[index];
    if (line === undefined) return;
    const popup = new GuidelinePopup(
      { edits, index, offset: line.offset, color: this.editor.guidelineColors[index] ?? { r: 1, g: 0, b: 0, a: 1 } },
      () => {
        if (this.guidelinePopup === popup) this.guidelinePopup = undefined;
      },
    );
    this.guidelinePopup = popup;
    const ruler = this.rulerCanvases[orientation].getBoundingClientRect();
    const view = this.element.getBoundingClientRect();
    const [left, top] = orientation === "horizontal" ? [ruler.left - view.left + along, ruler.top - view.top + across] : [ruler.left - view.left + across, ruler.bottom - view.top - along];
    Object.assign(popup.element.style, { position: "absolute", left: `${left}px`, top: `${top}px`, zIndex: "20" });
    this.element.append(popup.element);
  }

  private makeSnapButton(): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "snap-settings-button";
    button.title = tr("snap-settings", SNAP_BUTTON_TOOLTIP);
    Object.assign(button.style, { position: "absolute", left: "0", top: "0", width: `${RULER_THICKNESS}px`, height: `${RULER_THICKNESS}px`, padding: "0" });
    const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    svg.setAttribute("viewBox", "0 0 100 100");
    const path = document.createElementNS("http://www.w3.org/2000/svg", "path");
    path.setAttribute("d", MAGNET_ICON);
    path.setAttribute("fill", "currentColor");
    svg.append(path);
    button.append(svg);
    button.addEventListener("click", () => void this.toggleSnapPopup());
    this.element.append(button);
    return button;
  }

  private async toggleSnapPopup(): Promise<void> {
    const editor = this.editor;
    if (this.popup !== undefined) {
      const popup = this.popup;
      this.popup = undefined;
      await popup.close();
      return;
    }
    const properties = editor.model.existingProperties();
    const stored = properties === undefined ? undefined : readGridSettings(properties);
    this.popup = new SnapPopup({
      settings: editor.settings,
      grid: stored ?? { dx: editor.gridSpacing.x, dy: editor.gridSpacing.y, locked: editor.gridLocked },
      developer: flag(editor, "devel", false),
      persist: (grid) => {
        this.options.saveSettings?.();
        const copy = editor.model.properties().clone() as Properties;
        writeGridSettings(copy, grid, (message, error) => {
          throw new Error(`${message}: ${String(error)}`);
        });
        editor.model.inChangeGroup(() => editor.model.replace(copy.id, copy));
        editor.gridSpacing = new Vec2(grid.dx, grid.dy);
        editor.gridLocked = grid.locked;
      },
      log: (message, error) => editor.log.error(message, error),
    });
    Object.assign(this.popup.element.style, { position: "absolute", left: "0", top: `${RULER_THICKNESS}px`, zIndex: "20" });
    this.element.append(this.popup.element);
  }

  private wirePointer(): void {
    const editor = this.editor;
    const router = editor.router;
    const input = (positions: Vec2[], button: number, details: PointerDetails, touch: boolean) => ({
      positions,
      button,
      keys: keysOf(details),
      touch,
      ...("pointerType" in details.event ? { pointerType: String(details.event.pointerType) } : {}),
      client: details.client,
    });
    this.pointer.pressHandlers.push((positions, button, details, touch) => {
      if (!editor.mode?.keepsFocus()) this.pointer.canvas.focus({ preventScroll: true });
      return router.pointerDown(input(positions, button, details, touch));
    });
    this.pointer.moveHandlers.push((positions, button, details, touch) => {
      const handled = router.pointerMove(input(positions, button, details, touch));
      this.pointer.setCursor(router.cursor);
      return handled;
    });
    this.pointer.releaseHandlers.push((positions, button, details, touch) => router.pointerUp(input(positions, button, details, touch)));
    this.pointer.gestureHandlers.push((scale, zoom, center, pan) => {
      router.gesture(scale, zoom, center, pan);
      return true;
    });
    this.pointer.resizeHandlers.push((width, height) => {
      editor.resize(width, height, this.deviceScale());
    });
    this.pointer.canvas.addEventListener("contextmenu", (event) => {
      router.contextMenu(new Vec2(event.clientX, event.clientY), keysOf(event));
    });
    this.pointer.canvas.addEventListener("pointerleave", () => router.pointerLeave());
  }

  /** The wheel zooms in 3-D always, in 2-D as "wheelIn2d" says (Ctrl+wheel zooms either way). */
  private followWheelSetting(): void {
    const settings = this.editor.settings;
    this.pointer.wheelZooms = this.editor.is3d() || !settings.isRegisteredAs("wheelIn2d", "SINGLESELECT") || wheelZoomsIn2d(settings);
  }

  /** Rulers take space only when shown. */
  private layout(): void {
    this.followWheelSetting();
    const rulers = !this.editor.is3d() && flag(this.editor, "showRulersIn2d", true);
    const inset = rulers ? `${RULER_THICKNESS}px` : "0";
    this.canvasHost.style.left = inset;
    this.canvasHost.style.top = inset;
    for (const canvas of Object.values(this.rulerCanvases)) canvas.style.display = rulers ? "" : "none";
    this.snapButton.style.display = this.editor.is3d() ? "none" : "";
    this.scrollbars.show(!this.editor.is3d() && flag(this.editor, "showScrollbarsIn2d", true));
  }

  rulerView(orientation: RulerOrientation): RulerView {
    const camera = this.editor.camera;
    const scale = this.deviceScale();
    const pixelsPerUnit = camera.zoom / scale;
    if (orientation === "horizontal") return { origin: camera.center.x - camera.width / 2 / camera.zoom, pixelsPerUnit, length: camera.width / scale };
    return { origin: camera.center.y - camera.height / 2 / camera.zoom, pixelsPerUnit, length: camera.height / scale };
  }

  private paintOverlays(): void {
    const editor = this.editor;
    const camera = editor.camera;
    this.layout();
    const scene = editor.scene;
    scene.clearLayer("grid");
    scene.clearLayer("guidelines");
    const visible = camera.visibleBox();
    const twoD = !editor.is3d();
    if ((twoD || flag(editor, "keep2dGridIn3d", false)) && flag(editor, "showGrid", false)) {
      const grid = gridDrawing(visible, editor.gridSpacing, camera.zoom, camera.width, camera.height);
      if (grid !== undefined) scene.addObject("grid", grid);
    }
    if (twoD) {
      const guides = guidelineDrawing(visible, editor.guidelines, editor.guidelineColors);
      if (guides !== undefined) scene.addObject("guidelines", guides);
      this.paintRulers();
      this.scrollbars.update(editor.sceneBounds(false), visible);
    }
    scene.clearLayer("presence");
    if (this.presence.participants.size > 0) {
      scene.addObject("presence", this.presence.drawing(camera.unitsPerPixel()));
      this.presence.placeLabels((p) => editor.worldToScreen(p), camera.width, camera.height, this.deviceScale());
    }
    this.paintBusyMarkers();
  }

  private paintRulers(): void {
    if (!flag(this.editor, "showRulersIn2d", true)) return;
    const scale = this.deviceScale();
    const style = typeof getComputedStyle === "function" ? getComputedStyle(this.element) : undefined;
    const background = style?.getPropertyValue("--default-background-color").trim() || "#fff";
    const foreground = style?.getPropertyValue("--default-foreground-color").trim() || "#000";
    for (const orientation of ["horizontal", "vertical"] as const) {
      const canvas = this.rulerCanvases[orientation];
      const view = this.rulerView(orientation);
      const long = Math.round(view.length * scale);
      const thick = RULER_THICKNESS * scale;
      const [w, h] = orientation === "horizontal" ? [long, thick] : [thick, long];
      if (canvas.width !== w) canvas.width = w;
      if (canvas.height !== h) canvas.height = h;
      const context = canvas.getContext("2d");
      if (context === null) continue;
      context.setTransform(1, 0, 0, 1, 0, 0);
      paintRuler(context, orientation, {
        view: { ...view, pixelsPerUnit: view.pixelsPerUnit * scale, length: long },
        gridStep: this.editor.gridSpacing.x,
        guidelines: this.editor.guidelines,
        guidelineColors: this.editor.guidelineColors,
        background,
        foreground,
        deviceScale: scale,
      });
    }
  }

  /** One pair of gears per element with a running or waiting mesh job; frames keep coming while any exist. */
  private paintBusyMarkers(): void {
    const editor = this.editor;
    const jobs = editor.meshJobs?.busyElements();
    const now = editor.clock.now();
    const elapsed = this.lastFrame === undefined ? 0 : now - this.lastFrame;
    this.lastFrame = now;
    for (const object of this.busyDrawings) editor.scene.removeObject("animations", object);
    this.busyDrawings = [];
    for (const id of [...this.busy.keys()]) if (!jobs?.has(id)) this.busy.delete(id);
    if (jobs === undefined || jobs.size === 0) return;
    for (const [id, state] of jobs) {
      const element = editor.findElement(id);
      if (!(element instanceof PositionedElement)) continue;
      const box = editor.kinds.bounds(element);
      const parent = element.parent instanceof PositionedElement ? editor.kinds.bounds(element.parent).upper.z : undefined;
      const placement = busyPlacement(box, parent);
      let marker = this.busy.get(id);
      if (marker === undefined) this.busy.set(id, (marker = new BusyCogwheels(placement.position, placement.scale, state === "running")));
      marker.position = placement.position;
      marker.scale = placement.scale;
      marker.running = state === "running";
      marker.advance(elapsed);
      const drawing = marker.drawing();
      this.busyDrawings.push(drawing);
      editor.scene.addObject("animations", drawing);
    }
    editor.requestRedraw();
  }

  destroy(): void {
    this.pointer.destroy();
    this.scrollbars.destroy();
    this.popup?.element.remove();
    this.element.remove();
  }
}
