// `VectorEditor`: shows one plan and lets the user work on it. It owns the
// plan model of its document, the selection, the editor state, the active
// mode, the work plane, grid and guidelines, and routes pointer input to the
// interaction of its state. The work itself lives in the modules beside it:
// selection, hit testing, the scene, element drags, snapping, edit actions,
// containers and the mode host.
import { Box2, Box3 } from "../../platform/core/box";
import { Plane3, type Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { ColorPicker } from "../../platform/ui/dialog";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { PositionedElement } from "../../document/elements/positioned_element";
import { touchedTypes, type ChangeRecord } from "../../document/plan/change_record";
import type { LayerSet } from "../../document/plan/layers";
import { LAYER_SHOWN_DATA } from "../../document/elements/group_element";
import type { PlanModel } from "../../document/plan/plan_model";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { RenderObject } from "../../render/scene/render_object";
import type { Scene } from "../../render/scene/scene";
import type { CopyPayload, SelectionSvgWriter } from "../../io/clipboard/copy_payload";
import type { KeyboardManager } from "../commands/keyboard_manager";
import type { Handle } from "../handles/handle";
import { handleSizeSetting } from "../handles/handle_layout";
import { HandleSet } from "../handles/handle_set";
import type { ModifierToggle } from "../input/modifiers";
import { ElementDrag, type DragCallbacks } from "../interactions/element_drag";
import { dragHost } from "./drag_host";
import { ViewNavigation } from "../interactions/view_navigation";
import { PointerRouter } from "../interactions/pointer_router";
import type { EditorMode, HintSurface, ModeViewKind } from "../modes/editor_mode";
import { ModeHost } from "../modes/mode_host";
import type { ProviderOptions, SingleElementEditorProvider } from "../modes/single_element_editors";
import { PlaneSnapPlugin } from "../snapping/plane_snap_plugin";
import { snapCandidateSearch } from "../snapping/point_snap";
import type { GuidelineLine, SnapEnvironment } from "../snapping/snap_environment";
import { highlightDrawing, highlightedSnapPoint } from "../snapping/snap_highlight";
import { SnapPluginRegistry } from "../snapping/snap_plugins";
import type { ViewKind } from "../views/view_kinds";
import type { ViewSettings } from "../views/view_properties";
import { applyToCamera, viewSettingsOf } from "./view_settings_io";
import { editorMenuEntries } from "./context_menu";
import { Diagnostics } from "./diagnostics";
import { canPerform, deleteElements, perform, redo, undo, type EditAction } from "./edit_actions";
import { EditContainers } from "./edit_container";
import { copyToClipboard, pasteFromClipboard, pasteInto, selectionPayload, selectionPayloadNow } from "./editor_clipboard";
import { pageClock, type EditorClock } from "./editor_clock";
import type { TransformModeFactory } from "./editor_command_handlers";
import { hitScene, snapEnvironment } from "./editor_queries";
import { createEditorScene, elementsBounds, SceneBuilder } from "./editor_scene";
import { consoleLog, pageUi, type EditorLog, type EditorUi, type RenderTarget } from "./editor_services";
import { ElementKinds } from "./element_kinds";
import { hitTest, type ElementHit } from "./hit_test";
import { insertionPose } from "./insertion";
import { LinkGraph } from "./link_graph";
import type { MeshJobService } from "./mesh_jobs";
import { MeshJobWatch } from "./mesh_job_watch";
import { hintSurface, modeHostEditor } from "./mode_context";
import { GroundIndex, highestGround, type GroundHeights } from "../snapping/ground_follow";
import { installPlanProbeProvider, installUsedColoursProvider, planProbeOf, usedColoursOf, type PlanProbe } from "./page_providers";
import { GUIDELINE_TYPE, readGuidelines, storedGrid } from "./plan_aids";
import { registerProceduralPrograms } from "./procedural_programs";
import { relatedSet, Selection } from "./selection";
import { ViewCamera } from "./view_camera";

export type EditorState = "navigation" | "dragging_elements" | "dragging_handle" | "rectangle_selection";

export interface EditorCallbacks extends DragCallbacks {
  selectionListener?: (selected: readonly PlanElement[]) => void;
  modeEntered?: (name: string, icon: string) => void;
  modeLeft?: (name: string) => void;
  hover?: (position: Vec3 | undefined, element: PlanElement | undefined) => void;
  middleClick?: (point: Vec2) => void;
  pasteHandler?: (clipboard: ClipboardInput) => boolean | Promise<boolean>;
  /** The `Lib` record copied elements carry (the user textures they use); none when there is nothing to carry. */
  copiedLibrary?: (elements: readonly PlanElement[]) => DocumentNode | undefined;
  /** A `Lib` element came with pasted elements: its records are taken before the elements are added. */
  pastedLibrary?: (lib: PlanElement) => void;
  /** Writes the SVG of copied elements ("clipboardCopySvg"); copies carry no SVG without it. */
  selectionSvg?: SelectionSvgWriter;
  rightPressWhileDragging?: () => void;
  /** A mode to enter when an element is pressed with no mode active. */
  elementForPress?: (element: PlanElement) => EditorMode | undefined;
  /** A double click on the element: answers whether it opened something for it (a text box for editing). */
  openOnDoubleClick?: (element: PlanElement) => boolean;
  /** Each drawn frame first advances the simulation by the elapsed milliseconds. */
  clockTick?: (elapsedMs: number) => void;
  /** A click in a 3-D view along the pointer ray: answers whether it was taken (then the selection stays). */
  click3d?: (ray: Ray) => boolean;
  /** A background mesh job finished; the failure when it failed. */
  meshJobStatus?: (elementId: string | undefined, failure: string | undefined) => void;
}

/** What a paste hands to the editor. */
/** What a paste hands the paste handler. */
export interface ClipboardInput {
  text: string;
  /** The page's own element data ("text/json"). */
  json?: string;
  html?: string;
  svg?: string;
  png?: Uint8Array;
  files?: readonly File[];
  /** "event": the page's paste event; "desktop": read from the clipboard by the paste command. */
  from?: "event" | "desktop";
}

export interface VectorEditorOptions {
  model: PlanModel;
  settings: SettingsRegistry;
  /** The window's colour dialog, for the colour buttons of the editor's modes. */
  pickColor?: ColorPicker;
  layers?: LayerSet;
  kinds?: ElementKinds;
  clock?: EditorClock;
  ui?: EditorUi;
  log?: EditorLog;
  /** The main editor of a window (not an object editor or preview). */
  main?: boolean;
  /** Previews can neither select nor drag. */
  preview?: boolean;
  /** Embedded editors open no action windows and show no mode chooser. */
  embedded?: boolean;
  inDialog?: boolean;
  /** Where banners and panels of the editor go. */
  container?: HTMLElement;
  emptySceneSize?: Vec2;
  pageRectangle?: Box2;
}

const DEFAULT_GRID = new Vec2(10, 10);
const DEFAULT_PAGE = Box2.of([new Vec2(0, 0), new Vec2(210, 297)]);

export class VectorEditor {
  readonly model: PlanModel;
  readonly settings: SettingsRegistry;
  readonly pickColor: ColorPicker | undefined;
  readonly layers: LayerSet | undefined;
  readonly kinds: ElementKinds;
  readonly clock: EditorClock;
  readonly ui: EditorUi;
  readonly log: EditorLog;
  readonly scene: Scene;
  readonly camera = new ViewCamera();
  readonly selection: Selection;
  readonly containers: EditContainers;
  readonly modes: ModeHost;
  readonly plugins = new SnapPluginRegistry();
  readonly sceneBuilder = new SceneBuilder();
  readonly router: PointerRouter;
  /** Orbiting, turning, panning and zooming the view. */
  readonly navigation: ViewNavigation;
  readonly diagnostics: Diagnostics;
  callbacks: EditorCallbacks = {};
  /** The scene's solid ground without the given elements (ids), when the scene offers one. */
  sceneGround: ((excluded: ReadonlySet<string>) => GroundHeights) | undefined;
  readonly selectionChangeListeners = new Set<(selected: readonly PlanElement[]) => void>();
  readonly contextValues = new Map<string, unknown>();
  state: EditorState = "navigation";
  kind: ViewKind = "2d";
  workPlaneValue = new Plane3(new Vec3(0, 0, 1), 0);
  gridSpacing = DEFAULT_GRID;
  gridLocked = true;
  guidelines: GuidelineLine[] = [];
  guidelineColors: Rgba[] = [];
  /** The element id of each guideline (none for one being created). */
  guidelineIds: (string | undefined)[] = [];
  readonly modifierToggles = new Set<ModifierToggle>();
  selectionEnabled: boolean;
  dragEnabled: boolean;
  strokeColor: Rgba = { r: 0, g: 0, b: 0, a: 1 };
  fillColor: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
  readonly pageRectangle: Box2;
  readonly emptySceneSize: Vec2 | undefined;
  readonly main: boolean;
  readonly container: HTMLElement | undefined;
  drag: ElementDrag | undefined;
  /** The handle being dragged. */
  activeHandle: Handle | undefined;
  private renderTarget: RenderTarget | undefined;
  private frame: ReturnType<EditorClock["requestFrame"]> | undefined;
  private rebuildWanted: "full" | "selection" | undefined;
  private graph: { counter: number; graph: LinkGraph } | undefined;
  private readonly removeListeners: (() => void)[] = [];
  private highlight: RenderObject | undefined;
  private lastFrameTime: number | undefined;
  private destroyed = false;

  constructor(options: VectorEditorOptions) {
    this.model = options.model;
    this.settings = options.settings;
    this.pickColor = options.pickColor;
    this.layers = options.layers;
    // Groups offer the anchors of their members on shown layers only.
    if (this.layers !== undefined) this.model.context.data.set(LAYER_SHOWN_DATA, (layer: string) => this.layers?.get(layer)?.visible !== false);
    this.kinds = options.kinds ?? new ElementKinds();
    this.clock = options.clock ?? pageClock();
    this.ui = options.ui ?? pageUi;
    this.log = options.log ?? consoleLog;
    this.main = options.main ?? true;
    this.selectionEnabled = !(options.preview ?? false);
    this.dragEnabled = !(options.preview ?? false);
    this.container = options.container;
    this.pageRectangle = options.pageRectangle ?? DEFAULT_PAGE;
    this.emptySceneSize = options.emptySceneSize ?? (this.main ? new Vec2(1000, 1000) : undefined);
    this.scene = createEditorScene();
    this.hints = hintSurface(this.scene, "hints", () => this.requestRedraw());
    this.hintsBelow = hintSurface(this.scene, "hints_below", () => this.requestRedraw());
    this.jobs = new MeshJobWatch({
      clock: this.clock,
      notifyFailure: (text) => this.ui.notify("error", text),
      status: (elementId, failure) => this.callbacks.meshJobStatus?.(elementId, failure),
      rebuild: () => this.rebuildSoon(),
    });
    this.camera.extent = () => this.scene.extent(false);
    this.diagnostics = new Diagnostics(this.log);
    this.selection = new Selection({
      find: (id) => this.findElement(id),
      layers: this.layers,
      editContainer: () => this.containers.current(),
      hasMovingPartFrame: (e) => e instanceof PositionedElement && this.kinds.of(e).hasMovingPartFrame(e),
      links: () => this.linkGraph(),
    });
    this.containers = new EditContainers(
      (id) => this.model.find(id),
      (e) => e instanceof PositionedElement && this.kinds.of(e).hasMovingPartFrame(e),
      () => this.container,
    );
    this.containers.onBannerClick = () => this.leaveEditContainerLevel();
    this.modes = new ModeHost(
      modeHostEditor(this),
      {
        actionWindows: !(options.embedded ?? false),
        inDialog: options.inDialog ?? false,
        openToolWindow: (windowOptions) => this.ui.openToolWindow(windowOptions),
        onModeEntered: (name, icon) => this.callbacks.modeEntered?.(name, icon),
        onModeLeft: (name) => this.callbacks.modeLeft?.(name),
        log: (message, error) => this.log.error(message, error),
      },
    );
    this.plugins.register(new PlaneSnapPlugin());
    this.navigation = new ViewNavigation({
      camera: this.camera,
      kind: () => this.kind,
      sceneExtent: () => this.scene.extent(false),
      now: () => this.clock.now(),
      redraw: () => this.requestRedraw(),
      later: (callback, milliseconds) => {
        const timer = this.clock.setTimeout(callback, milliseconds);
        return () => this.clock.clearTimeout(timer);
      },
    });
    this.router = new PointerRouter(this);
    this.removeListeners.push(this.model.onChange((historyMove, record) => this.modelChanged(historyMove, record)));
    this.removeListeners.push(this.settings.addListener(() => this.requestRedraw()));
    this.reloadGuidelines();
    this.readGrid();
    if (this.main && !(options.preview ?? false)) this.installPageProviders();
  }

  private probe: PlanProbe | undefined;

  /** Registers the procedural programs and installs the used-colours and plan-probe providers until `destroy`. */
  private installPageProviders(): void {
    registerProceduralPrograms();
    this.removeListeners.push(installUsedColoursProvider(() => usedColoursOf(this.model.elements, this.kinds)));
    this.removeListeners.push(
      installPlanProbeProvider(() => (this.probe ??= planProbeOf(() => this.groundObjects(new Set()), () => this.sceneBounds(false)))),
    );
    this.removeListeners.push(this.model.onReset(() => (this.probe = undefined)));
  }

  // ---- lifecycle ----

  setRenderTarget(target: RenderTarget | undefined): void {
    this.renderTarget = target;
    this.requestRedraw();
  }

  /** The canvas size in device pixels; the first call frames the plan in 2-D, later ones keep the centre. */
  resize(width: number, height: number, deviceScale = 1): void {
    const first = this.camera.width <= 1 && this.camera.height <= 1;
    const fitted = !first && this.isFitted();
    this.camera.resize(width, height, deviceScale);
    this.renderTarget?.resize?.();
    if (first) this.setViewKind("2d");
    else if (fitted) this.fitView();
    this.requestRedraw();
  }

  private fittedFraming: { center: Vec3; zoom: number } | undefined;

  private isFitted(): boolean {
    const f = this.fittedFraming;
    return f !== undefined && f.center.equals(this.camera.center) && f.zoom === this.camera.zoom;
  }

  /** Shows the scene bounds in the 2-D view. */
  fitView(): void {
    this.camera.fit(this.sceneBounds(false), 20 * this.camera.deviceScale);
    this.fittedFraming = { center: this.camera.center, zoom: this.camera.zoom };
    this.requestRedraw();
  }

  /** Runs the remover when the editor is destroyed (installs that last as long as the editor). */
  untilDestroyed(remove: () => void): void {
    if (this.destroyed) remove();
    else this.removeListeners.push(remove);
  }

  destroy(): void {
    if (this.destroyed) return;
    this.router.stop();
    this.modes.destroy();
    this.destroyed = true;
    try {
      this.meshJobs?.terminate();
    } catch (error) {
      this.log.error("destroy: stopping background CSG failed", error);
    }
    // Last installed, first removed: each remover puts back what was there before it.
    for (const remove of this.removeListeners.splice(0).reverse()) remove();
    this.jobs.destroy();
    if (this.frame !== undefined) this.clock.cancelFrame(this.frame);
    this.frame = undefined;
    this.containers.clear();
  }

  // ---- elements and the level ----

  /** An element of the model (or of the edit container). */
  findElement(id: string): PlanElement | undefined {
    return this.model.find(id);
  }

  /** The elements of the current edit level. */
  levelElements(): readonly PlanElement[] {
    const container = this.containers.current();
    return container === undefined ? this.model.elements : (container.children ?? []);
  }

  /** The member of the edit level an element belongs to. */
  memberOf(id: string): PlanElement | undefined {
    const container = this.containers.current();
    let element = this.findElement(id);
    while (element !== undefined && element.parent !== container) element = element.parent;
    return element;
  }

  linkGraph(): LinkGraph {
    if (this.graph?.counter !== this.model.changeCounter) this.graph = { counter: this.model.changeCounter, graph: new LinkGraph(this.model.elements) };
    return this.graph.graph;
  }

  /** Visible on its layers up to the edit container. */
  isVisible(element: PlanElement): boolean {
    const container = this.containers.current();
    for (let e: PlanElement | undefined = element; e !== undefined && e !== container; e = e.parent) {
      if (!(e instanceof PositionedElement) || e.layer === undefined) continue;
      const layer = this.layers?.get(e.layer);
      if (layer !== undefined && !layer.visible) return false;
    }
    return true;
  }

  // ---- selection ----

  select(elements: readonly PlanElement[], replace = false, silent = false): void {
    this.selection.add(elements, replace);
    this.rebuildScene(false, true);
    if (!silent) this.announceSelection();
  }

  /** Tells the mode chooser and the listeners. */
  announceSelection(): void {
    if (this.modes.active === undefined) this.modes.refreshChooser(this.selectionEnabled);
    const selected = this.selectedElements();
    this.callbacks.selectionListener?.(selected);
    for (const listener of [...this.selectionChangeListeners]) listener(selected);
  }

  selectAll(filter?: (element: PlanElement) => boolean): void {
    const all = this.levelElements().filter((e) => e instanceof PositionedElement && (filter?.(e) ?? true));
    this.select(all, true);
  }

  selectedElements(): PlanElement[] {
    return this.selection.elements();
  }

  isSelected(element: PlanElement): boolean {
    return this.selection.has(element);
  }

  hasSelection(): boolean {
    return this.selection.size > 0;
  }

  clearSelection(): void {
    if (this.selection.size === 0 && this.selection.anchorId === undefined) return;
    this.selection.clear();
    this.rebuildScene(false, true);
    this.announceSelection();
  }

  selectIds(ids: readonly string[]): void {
    this.select(ids.flatMap((id) => this.findElement(id) ?? []), true);
  }

  relatedSet(elements: readonly PlanElement[]): Set<string> {
    return relatedSet(elements, this.linkGraph());
  }

  // ---- modes ----

  enterMode(mode: EditorMode): void {
    this.modes.enter(mode);
    this.rebuildScene(true);
  }

  leaveMode(): void {
    this.modes.leave();
  }

  get mode(): EditorMode | undefined {
    return this.modes.active;
  }

  /** Cancels a running element drag, else leaves the mode, else leaves one edit-container level. */
  escape(): void {
    if (this.drag !== undefined) {
      this.cancelDrag();
      return;
    }
    if (this.modes.active !== undefined) {
      this.modes.leave();
      return;
    }
    this.leaveEditContainerLevel();
  }

  registerSingleElementEditor(provider: SingleElementEditorProvider, options: ProviderOptions = {}): () => void {
    return this.modes.editors.register(provider, options);
  }

  /** A second click on the single selected element: its editor opens. */
  openEditorOf(element: PlanElement, preferred?: string): EditorMode | undefined {
    return this.modes.openEditorOf(element, preferred);
  }

  modeViewKind(): ModeViewKind {
    return this.kind === "2d" ? "2d" : "3d";
  }

  /** Inside the leave's transaction: handles, hints and the snap highlight go with the mode. */
  afterModeLeave(mode: EditorMode): void {
    mode.leave();
    this.setHandles([]);
    this.hints.clear();
    this.hintsBelow.clear();
    this.clearSnapHighlight();
  }

  readonly hints: HintSurface;
  readonly hintsBelow: HintSurface;

  // ---- handles ----

  /** The handles shown for the selection or the mode. */
  readonly handleSet = new HandleSet();

  get handles(): readonly Handle[] {
    return this.handleSet.handles;
  }

  setHandles(handles: readonly Handle[]): void {
    this.handleSet.set(handles);
    this.requestRedraw();
  }

  /** The handle size of the settings, in device pixels. */
  handleSize(): number {
    const value = this.settings.isRegisteredAs("handleSize", "SINGLESELECT") ? this.settings.getSingleSelect("handleSize") : "auto";
    const touch = this.settings.isRegisteredAs("optimizeForTouch", "BOOLEAN") && this.settings.getBoolean("optimizeForTouch");
    return handleSizeSetting(value, touch) * this.camera.deviceScale;
  }

  handleUnder(screen: Vec2): Handle | undefined {
    return this.handleSet.under(screen, this.camera, this.handleSize(), this.state === "dragging_handle");
  }

  // ---- hit testing and snapping ----

  /** The element under the pointer by the hit-test rules. */
  elementAt(ray: Ray, screen: Vec2): ElementHit | undefined {
    return hitTest(hitScene(this), ray, screen);
  }

  snapEnvironment(ray: Ray, screen: Vec2): SnapEnvironment {
    return snapEnvironment(this, ray, screen);
  }

  /** The point snap at a world point (modes and handles). */
  findSnapTarget(point: Vec3 | undefined, excluded: ReadonlySet<string>, screen?: Vec2): ReturnType<typeof snapCandidateSearch> {
    const at = screen ?? (point === undefined ? new Vec2(this.camera.width / 2, this.camera.height / 2) : this.worldToScreen(point));
    const ray = this.camera.ray(at);
    return snapCandidateSearch(this.snapEnvironment(ray, at), point, excluded, ray, at);
  }

  /** The snap point highlight of the selection near the pointer. */
  updateSnapHighlight(ray: Ray, screen: Vec2): void {
    this.clearSnapHighlight();
    const env = this.snapEnvironment(ray, screen);
    if (!env.settings.highlight) return;
    const selected = this.selectedElements().filter((e): e is PositionedElement => e instanceof PositionedElement);
    if (selected.length === 0) return;
    const anchor = highlightedSnapPoint(env, selected, this.kinds);
    if (anchor === undefined) return;
    this.highlight = highlightDrawing(anchor.position, this.camera.unitsPerPixel(anchor.position) * this.camera.deviceScale);
    this.scene.addObject("hints_below", this.highlight);
    this.requestRedraw();
  }

  clearSnapHighlight(): void {
    if (this.highlight === undefined) return;
    this.scene.removeObject("hints_below", this.highlight);
    this.highlight = undefined;
    this.requestRedraw();
  }

  /** The world point under a screen point on the work plane. */
  workPlanePoint(ray: Ray): Vec3 | undefined {
    const t = this.workPlaneValue.intersectRay(ray);
    return t === null ? undefined : ray.at(t);
  }

  // ---- drags (the drag host) ----

  is3d(): boolean {
    return this.kind !== "2d";
  }

  workPlane(): Plane3 {
    return this.workPlaneValue;
  }

  /** The ground surfaces of the plan's visible elements without the excluded ones. */
  groundObjects(excluded: ReadonlySet<string>): RenderObject[] {
    const out: RenderObject[] = [];
    for (const top of this.model.elements) {
      for (const element of top.walk()) {
        if (!(element instanceof PositionedElement) || excluded.has(element.id) || !this.isVisible(element)) continue;
        const ground = this.kinds.of(element).groundObject(element);
        if (ground !== undefined) out.push(ground);
      }
    }
    return out;
  }

  /** What dragged elements stand on: the kinds' ground objects and the scene's solid ground, without the excluded elements. */
  dragGround(excluded: ReadonlySet<string>): GroundHeights {
    const objects = new GroundIndex(this.groundObjects(excluded));
    return this.sceneGround === undefined ? objects : highestGround([objects, this.sceneGround(excluded)]);
  }

  /** Starts dragging elements (existing ones or new ones that enter the model now). */
  startDrag(elements: readonly PlanElement[], existing: boolean, anchorPoint?: Vec3, planeNormal?: Vec3): ElementDrag | undefined {
    if (!this.dragEnabled) return undefined;
    if (this.drag !== undefined) this.finishDrag();
    if (this.state !== "navigation") {
      this.log.trace("Should not start a new drag if the old one is not finished");
      return undefined;
    }
    if (this.modes.active !== undefined) {
      this.modes.active.beforeDragLeave();
      this.modes.leave(false, true);
    }
    this.clearSnapHighlight();
    try {
      this.drag = ElementDrag.start(dragHost(this), elements, existing, anchorPoint, planeNormal);
    } catch (error) {
      this.rebuildScene();
      throw error;
    }
    this.state = "dragging_elements";
    this.rebuildScene(true);
    return this.drag;
  }

  finishDrag(): void {
    const drag = this.drag;
    if (drag === undefined || this.state !== "dragging_elements") {
      this.log.trace("not dragging elements");
      return;
    }
    this.drag = undefined;
    this.state = "navigation";
    this.router.stopAutoPan();
    drag.finish();
    this.rebuildScene();
    this.modes.resumeDeferred();
  }

  cancelDrag(): void {
    const drag = this.drag;
    if (drag === undefined) return;
    this.drag = undefined;
    this.state = "navigation";
    this.router.stopAutoPan();
    drag.cancel();
    this.rebuildScene();
    this.modes.resumeDeferred();
  }

  // ---- edit containers ----

  enterEditContainer(container: PlanElement): void {
    this.containers.enter(container);
    this.selection.clear();
    this.rebuildScene();
    this.announceSelection();
  }

  /** Leaves one level, selecting the container left. */
  leaveEditContainerLevel(): void {
    const left = this.containers.exit();
    if (left === undefined) return;
    this.selection.clear();
    this.select([left], true);
    this.rebuildScene();
  }

  // ---- view ----

  setViewKind(kind: ViewKind): void {
    // Cached drawings belong to the view they were made for; the other view draws anew.
    if ((kind === "2d") !== (this.kind === "2d")) this.forgetDrawings();
    this.kind = kind;
    this.camera.orthographic = kind === "2d";
    this.camera.changed();
    if (kind === "2d") this.fitView();
    this.modes.active?.setViewKind(this.modeViewKind());
    this.rebuildScene();
  }

  private forgetDrawings(): void {
    for (const element of this.model.allElements()) if (element instanceof PositionedElement) element.caches.drawing2d = undefined;
  }

  /** Draws every element anew on the next frame: what their drawings depend on outside the elements changed. */
  redrawAll(): void {
    this.forgetDrawings();
    this.requestRebuild("full");
  }

  /** The view as the plan stores it: kind, 2-D zoom and the camera. */
  viewSettings(): ViewSettings {
    return viewSettingsOf(this.kind, this.camera);
  }

  /** Takes a stored view: its kind, the 2-D zoom and centre, or the 3-D camera. */
  applyViewSettings(settings: ViewSettings): void {
    this.setViewKind(settings.mode);
    applyToCamera(settings, this.camera);
    this.fittedFraming = undefined;
    this.requestRedraw();
  }

  worldToScreen(point: Point3Like): Vec2 {
    return this.camera.worldToScreen(point);
  }

  /** The bounds of the plan; an empty plan answers the page rectangle, else the empty-scene size, else the unit cube. */
  sceneBounds(includeHidden: boolean): Box3 {
    const elements = this.model.elements.filter((e) => includeHidden || this.isVisible(e));
    const box = elementsBounds(elements, this.kinds);
    if (!box.isEmpty()) return box;
    const page = this.pageRectangle;
    if (!page.isEmpty()) return Box3.of([new Vec3(page.lower.x, page.lower.y, 0), new Vec3(page.upper.x, page.upper.y, 0)]);
    const size = this.emptySceneSize;
    if (size !== undefined) return Box3.of([new Vec3(-size.x / 2, -size.y / 2, 0), new Vec3(size.x / 2, size.y / 2, 0)]);
    return Box3.of([new Vec3(0, 0, 0), new Vec3(1, 1, 1)]);
  }

  setContextValue(key: string, value: unknown): void {
    this.contextValues.set(key, value);
    this.model.context.data.set(key, value);
  }

  contextValue(key: string): unknown {
    return this.contextValues.get(key) ?? this.model.context.data.get(key);
  }

  // ---- editing ----

  canPerform(action: EditAction): boolean {
    return canPerform(this, action);
  }

  perform(action: EditAction): boolean {
    return this.diagnostics.run(action, () => {
      if (action === "copy" || action === "cut") {
        if (!this.hasSelection()) return false;
        void copyToClipboard(this, action === "cut", this.clipboardTakesImages);
        return true;
      }
      if (action === "paste") {
        void pasteFromClipboard(this);
        return true;
      }
      return perform(this, action);
    });
  }

  undo(): void {
    undo(this);
  }

  redo(): void {
    redo(this);
  }

  deleteElements(list: readonly PlanElement[]): void {
    deleteElements(this, list);
  }

  deleteSelection(): void {
    deleteElements(this, this.selection.normalised());
  }

  replaceElement(id: string, element: PlanElement, reselect = false): void {
    this.model.inChangeGroup(() => this.model.replace(id, element));
    if (reselect) this.select([element], true);
  }

  addElements(parent: PlanElement | undefined, elements: readonly PlanElement[], select = false): void {
    this.model.inChangeGroup(() => (parent === undefined ? this.model.add(elements) : this.model.addChildren(parent.id, elements)));
    if (select) this.select(elements.flatMap((e) => this.findElement(e.id) ?? []), true);
  }

  /** A new element from a tool, dialog or the quick-pick bar: placed at the view centre on the work plane and dragged. */
  insertElement(element: PlanElement): ElementDrag | undefined {
    if (this.modes.active !== undefined) this.modes.leave();
    element.context = this.model.context;
    if (!(element instanceof PositionedElement)) return this.startDrag([element], false, undefined);
    const pose = insertionPose(this, element);
    element.setPoseParts(pose);
    return this.startDrag([element], false, pose.position);
  }

  /** Whether the host's clipboard takes pictures. */
  clipboardTakesImages = true;

  /** The copy payload of the selection (the mode is left first). */
  copyPayload(): Promise<CopyPayload> {
    return selectionPayload(this, this.clipboardTakesImages);
  }

  /** The payload without picture, for the page's synchronous copy event. */
  copyPayloadNow(): CopyPayload {
    return selectionPayloadNow(this);
  }

  /** Hands the clipboard to the paste handler. */
  pasteClipboard(clipboard: ClipboardInput): Promise<boolean> {
    return pasteInto(this, clipboard);
  }

  readonly jobs: MeshJobWatch;

  get meshJobs(): MeshJobService | undefined {
    return this.jobs.service;
  }

  setMeshJobs(service: MeshJobService | undefined): void {
    this.jobs.setService(service);
  }

  // ---- commands and keyboard ----

  keyboard: KeyboardManager | undefined;
  /** Supplies the rotation and translation modes of the transform commands. */
  transformModes: TransformModeFactory | undefined;

  /** Runs a command from a menu or button: the active mode may consume it, else the mode is left and the command runs. */
  runCommand(id: string): boolean {
    return this.diagnostics.run(id, () => {
      const mode = this.modes.active;
      if (mode?.handleCommand(id)) return true;
      if (mode !== undefined) this.modes.leave();
      return this.keyboard?.run(id) ?? false;
    });
  }

  /** Frame entries, element entries and developer entries of the context menu. */
  menuSources: { frame?: () => MenuTreeEntry[]; element?: (element: PlanElement) => MenuTreeEntry[]; developer?: () => MenuTreeEntry[] } = {};

  contextMenuEntries(): MenuTreeEntry[] {
    return editorMenuEntries(this);
  }

  // ---- plan data ----

  private modelChanged(_historyMove: boolean, record: ChangeRecord): void {
    if (this.destroyed) return;
    if (this.drag !== undefined) {
      this.requestRebuild("selection");
      return;
    }
    this.selection.refresh();
    const types = touchedTypes(record);
    if (types.includes(GUIDELINE_TYPE) || record.t === "saveState") this.reloadGuidelines();
    if (types.includes("Properties") || record.t === "saveState") this.readGrid();
    this.requestRebuild("full");
  }

  /** The plan's guidelines from its "Guideline" elements. */
  reloadGuidelines(): void {
    const read = readGuidelines(this.model.elements);
    this.guidelines = read.lines;
    this.guidelineColors = read.colors;
    this.guidelineIds = read.ids;
    this.requestRedraw();
  }

  /** Grid spacing and lock from the plan's "gridCfg" when it stores one. */
  readGrid(): void {
    const grid = storedGrid(this.model, (message: string, error?: unknown) => this.log.warn(message, error));
    if (grid === undefined) return;
    this.gridSpacing = new Vec2(grid.dx, grid.dy);
    this.gridLocked = grid.locked;
  }

  // ---- drawing ----

  private requestRebuild(kind: "full" | "selection"): void {
    if (this.rebuildWanted !== "full") this.rebuildWanted = kind;
    this.requestRedraw();
  }

  /** A rebuild on the next frame: of the selection and its related set while a drag runs, else of the whole scene. */
  rebuildSoon(): void {
    this.requestRebuild(this.drag !== undefined ? "selection" : "full");
  }

  /** Rebuilds the scene now (a selection-only rebuild draws just the selection and its related set). */
  rebuildScene(keepSelectionSplit = false, selectionOnly = false): void {
    if (this.destroyed) return;
    this.diagnostics.countRebuild(selectionOnly);
    const split = keepSelectionSplit || this.state === "dragging_elements" || this.modes.active !== undefined;
    const inputs = {
      scene: this.scene,
      kinds: this.kinds,
      layers: this.layers,
      elements: this.model.elements,
      find: (id: string) => this.findElement(id),
      selected: this.selectedElements(),
      related: this.selection.related,
      split,
      editContainerChain: this.containers.chain(),
      is3d: this.is3d(),
      overlays: this.modes.active?.selectionOverlays() ?? [],
    };
    if (selectionOnly) {
      if (this.sceneBuilder.rebuildSelection(inputs)) {
        this.requestRedraw();
        return;
      }
      if (split && !this.sceneBuilder.isSelectionSplit) this.log.trace("selection is not split out from scene, fixing this");
    }
    this.sceneBuilder.rebuild(inputs);
    if (this.rebuildWanted === "full" || !selectionOnly) this.rebuildWanted = undefined;
    this.requestRedraw();
  }

  refreshLayer(name: string): void {
    if (name === "handles") this.handleSet.draw(this.scene, this.camera, this.handleSize(), this.state === "dragging_handle");
    this.requestRedraw();
  }

  /** One coalesced redraw on the next animation frame. */
  requestRedraw(): void {
    if (this.frame !== undefined || this.destroyed) return;
    this.frame = this.clock.requestFrame(() => {
      this.frame = undefined;
      this.drawFrame();
    });
  }

  /** Draws now: a pending rebuild, the handles, the overlays and the renderer. */
  drawFrame(): void {
    if (this.destroyed) return;
    const now = this.clock.now();
    this.callbacks.clockTick?.(this.lastFrameTime === undefined ? 0 : now - this.lastFrameTime);
    this.lastFrameTime = now;
    const wanted = this.rebuildWanted;
    this.rebuildWanted = undefined;
    if (wanted === "full") this.rebuildScene();
    else if (wanted === "selection") this.rebuildScene(true, true);
    if (this.frame !== undefined) {
      this.clock.cancelFrame(this.frame);
      this.frame = undefined;
    }
    this.handleSet.draw(this.scene, this.camera, this.handleSize(), this.state === "dragging_handle");
    this.modes.active?.setScale(this.camera.zoom / this.camera.deviceScale);
    for (const overlay of this.overlayPainters) overlay();
    this.diagnostics.countDraw();
    this.renderTarget?.draw(this.scene, this.camera);
  }

  /** Painters of the overlay layers (grid, guidelines, presence), run before every draw. */
  readonly overlayPainters: (() => void)[] = [];
}
