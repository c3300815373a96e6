// The application frame: the page's main window content around the plan
// editor. It lays out the top toolbar, the quick-pick bar, the left tool
// panel, the plan view with its view-mode buttons, the right panel and the
// status bar; creates the main `VectorEditor` with its renderer and
// environment; binds the application commands; and adapts the panels to the
// window width.
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { openManualPage } from "../../platform/i18n/help";
import { tr } from "../../platform/i18n/page_translator";
import { promptText } from "../../platform/ui/message_dialogs";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { flyingStyle } from "../../platform/settings/setting_rules";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { addToolForType, createFromTool } from "../../document/elements/add_tools";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { pageMeasuringDevice, type PlanDocument } from "../../document/plan/plan_document";
import { textRectFromText } from "../../document/drawing/legacy_text";
import { TextElement } from "../../document/drawing/text_element";
import type { RendererFactories } from "../../render/viewer/renderer_choice";
import { SceneViewer } from "../../render/viewer/scene_viewer";
import { pageTextureManager } from "../../render/textures/page_texture_manager";
import type { TextureStore } from "../../render/textures/texture_store";
import type { ModuleRegistry } from "../../track/library/module_registry";
import type { RailDisplay } from "../../track/drawing/display_bits";
import { dressNewPiece } from "../../track/placed/new_piece_display";
import { RefExt } from "../../track/placed/ref_ext";
import { attachClipboardEvents } from "../clipboard/clipboard_events";
import { registerTextRectEditor } from "../modes/text_rect_editor";
import { pasteRecords } from "../../io/clipboard/paste_records";
import { attachKeyEvents } from "../commands/key_events";
import { KeyboardManager } from "../commands/keyboard_manager";
import type { CommandHandlers } from "../commands/register_commands";
import type { ShortcutPlatform } from "../commands/shortcut_keys";
import { bindEditorCommands } from "../core/editor_command_handlers";
import { pageUi, viewerTarget } from "../core/editor_services";
import { ElementKinds } from "../core/element_kinds";
import { VectorEditor } from "../core/vector_editor";
import { registerDrawingKinds } from "../kinds/drawing_kinds";
import { registerRefKind } from "../kinds/ref_kind";
import { registerTrackKinds } from "../kinds/ref_ext_kind";
import { showRendererStats } from "./renderer_stats_dialog";
import { followLengthUnit } from "../units/length_format";
import { createCompassEditor } from "../modes/compass_editor";
import { transformModeFactory } from "../modes/transform_modes";
import { ModeChooser } from "../modes/mode_chooser";
import { toolWindowOpener } from "../modes/tool_window";
import { PlanView } from "../overlays/plan_view";
import { FramingMemory } from "../views/view_framing";
import { isRidingView, rendererKind, rendererSetting, type ViewKind } from "../views/view_kinds";
import { RidingView } from "../views/riding_view";
import { sceneSurroundings } from "../views/scene_surroundings";
import type { RenderObject } from "../../render/scene/render_object";
import type { SpotLightRequest } from "../../render/scene/lights";
import { PlanCameras } from "../views/camera_viewpoints";
import type { FollowTarget } from "../views/follow_camera";
import { mirrorTrack } from "../track_modes/mirror_command";
import { SelectedPieceRider } from "../track_modes/riding_track";
import { ViewEnvironment, type ViewEnvironmentOptions } from "../views/view_environment";
import { chooseColor, usedColors } from "./color_choice";
import { dialogColorPicker } from "../../io/widgets/color_dialog";
import { alignSelection, type AlignRules } from "./align";
import { frameMenuEntries, type FlexSplitter } from "./frame_context_menu";
import { FrameModes, type FrameModeName, type InsertTemplate } from "./frame_modes";
import { LEFT_TOOLBAR_STATE, RIGHT_TOOLBAR_VISIBLE, SHOW_QUICK_PICK } from "./frame_settings";
import { FrameStatus } from "./frame_status";
import { MIN_TRACK_RADIUS_SETTING, planSettingRegistry, type PlanSettingFollower } from "./plan_settings";
import { IndefiniteProcessing } from "./indefinite_processing";
import { annotationButton } from "./insert_buttons";
import { newTrackAnnotation } from "./new_element_dialog";
import { insertFromObjectRepository } from "../dialogs/object_repository_dialog";
import { NewElementMemory, pageLifetimeStore } from "./new_element_memory";
import { startDragIn } from "./drag_in";
import { LeftPanel, type DrawingTool } from "./left_panel";
import { Overview } from "./overview";
import { QuickPickBar } from "./quick_pick_bar";
import type { QuickPickItem, QuickPickSource } from "./quick_pick_items";
import { LeftToolbarCycle, panelsForWidth, readLeftToolbarState, type PanelStates } from "./toolbar_rules";
import { TopToolbar, type ToolbarAction } from "./top_toolbar";
import { ViewModeOverlay } from "./view_mode_overlay";
import { touchedTypes } from "../../document/plan/change_record";
import { PROPERTIES_TYPE } from "../../document/plan/properties";

export interface FrameOptions {
  settings: SettingsRegistry;
  plan: PlanDocument;
  /** The track-system libraries of the page. */
  libraries: ModuleRegistry;
  /** The session's plan name and saved-state rows. */
  sessionElement: HTMLElement;
  /** Where the frame goes (the page body). */
  host: HTMLElement;
  platform: ShortcutPlatform;
  rendererFactories?: RendererFactories;
  textures?: TextureStore;
  /** Handlers of the toolbar's file buttons. */
  toolbarHandlers?: Partial<Record<ToolbarAction, () => unknown>>;
  /** The application commands the frame does not serve itself (file commands and the like). */
  commandHandlers?: CommandHandlers;
  overview?: boolean;
  viewModeButtons?: boolean;
  externalStatus?: HTMLElement;
  saveSettings?: () => void;
  /** The user-file collection "new-elements"; without it the last choices last for the page's lifetime. */
  newElementStore?: FileStore;
  /** The sun, moon, planets and stars of the plan's place and time (the sun follows the stored angles without it). */
  astronomy?: ViewEnvironmentOptions["astronomy"];
}

const SET_STROKE_ICON = "M20 80l10-30 40-40 20 20-40 40zM20 80l30-10";
const SET_FILL_ICON = "M25 45l30-30 30 30-30 30zM80 65a6 10 0 1 0 12 0l-6-12z";
const PATH_ICON = "M15 80C30 20 70 80 85 20";
const POLYLINE_ICON = "M15 80l25-50 20 30 25-45";
const RECT_ICON = "M20 25h60v50H20z";
const CSEG_ICON = "M20 75a40 40 0 0 1 60 -40";
const MEASURE_ICON = "M10 60h80v20H10zM25 60v10M40 60v14M55 60v10M70 60v14";
const LINK_ICON = "M40 60l20-20M30 50l-10 10a10 10 0 0 0 20 20l10-10M70 50l10-10a10 10 0 0 0-20-20L50 30";
const TEXT_ICON = "M20 20h60M50 20v65M35 85h30";
const SHAPE_3D_ICON = "M50 8l37 21v42L50 92 13 71V29zM50 50l37-21M50 50v42M50 50L13 29";
const COMPASS_ICON = "M12 50a38 38 0 1 0 76 0a38 38 0 1 0-76 0M50 17l12 33-12 33-12-33z";
const CHIMNEY_ICON = "M33 92V25h34v67M25 25h50V12H25zM8 92l25-17M92 92L67 75";
const LOFT_ICON = "M20 34c0-12 60-12 60 0v32c0 12-60 12-60 0zM20 34c0 12 60 12 60 0";
const BRIDGE_ICON = "M8 38h84M17 38v54M83 38v54M17 92c8-30 58-30 66 0M8 38v-10M92 38v-10";
const BOARD_ICON = "M8 56h84v14H8zM20 70v22M80 70v22";
const TUNNEL_ICON = "M10 90V50a40 40 0 0 1 80 0v40M25 90V52a25 25 0 0 1 50 0v38";
const VIADUCT_ICON = "M5 25h90v10H5zM5 35v55M35 35v55M65 35v55M95 35v55M5 70a15 15 0 0 1 30 0M35 70a15 15 0 0 1 30 0M65 70a15 15 0 0 1 30 0";
const VCUT_ICON = "M5 30l30 40h30l30-40M35 70h30M5 90h90";

export class ApplicationFrame {
  readonly element: HTMLElement;
  readonly editor: VectorEditor;
  readonly view: PlanView;
  readonly viewer: SceneViewer;
  readonly keyboard: KeyboardManager;
  readonly modes: FrameModes;
  readonly quickPick: QuickPickBar;
  readonly status: FrameStatus;
  readonly toolbar: TopToolbar;
  readonly left: LeftPanel;
  readonly overview: Overview | undefined;
  readonly overlay: ViewModeOverlay;
  readonly environment: ViewEnvironment;
  /** The camera of the riding views and the looks that turn it. */
  readonly riding: RidingView;
  readonly rightPanel: HTMLElement;
  readonly quickPickContainer: HTMLElement;
  /** The libraries whose pieces the quick-pick bar offers. */
  readonly activeLibraries = new Set<string>();
  /** The processing dialog of the page (a plan being read). */
  readonly processing = new IndefiniteProcessing();
  /** The last choices of the new-element dialogs. */
  readonly newElementMemory: NewElementMemory;
  /** The page's rail display overrides: every choice they set replaces each track piece's own. */
  private displayOverrides: RailDisplay = {};
  /** The plan-wide settings "Plan Properties" shows; their values are the editor's context values of their names. */
  readonly planSettings = planSettingRegistry();
  /** Hands the plan settings' values to the editor. */
  readonly planSettingValues: PlanSettingFollower;
  /** Splits flex track; the track editing modes supply it. */
  flexSplitter: FlexSplitter | undefined;
  /** What the riding views ride before a point on the selected track: the running train, when the trains supply one. */
  rideTrain: (() => FollowTarget | undefined) | undefined;
  /** The plan's walkers and vehicles the riding views can ride and drive, in plan order, when something supplies them. */
  driveables: (() => readonly (FollowTarget & { element: PlanElement })[]) | undefined;
  /** The lamps that want a dynamic-light slot this frame (the trains' lamps), when something supplies them. */
  lampRequests: (() => readonly SpotLightRequest[]) | undefined;
  private readonly settings: SettingsRegistry;
  private readonly cycle: LeftToolbarCycle;
  private readonly leftHandle: HTMLElement;
  private readonly rightHandle: HTMLElement;
  private readonly templateListeners = new Set<(template: InsertTemplate | undefined) => void>();
  private readonly framing = new FramingMemory();
  private shownLeft: number;
  private rendererShown: string | undefined;
  private rideable: () => FollowTarget | undefined = () => undefined;

  constructor(private readonly options: FrameOptions) {
    const { settings, plan } = options;
    this.settings = settings;
    this.newElementMemory = new NewElementMemory(options.newElementStore ?? pageLifetimeStore());
    // The structure is set on the elements themselves, as the plan view does
    // for its own; frame.css gives the looks.
    this.element = styled("div", "app-frame", { position: "fixed", inset: "0", display: "flex", flexDirection: "column" });
    const top = styled("div", "frame-top", { flex: "none", display: "flex", flexDirection: "column" });
    const middle = styled("div", "frame-middle", { flex: "1", minHeight: "0", display: "flex" });
    const planArea = styled("div", "plan-area", { position: "relative", flex: "1", minWidth: "0", overflow: "hidden" });
    this.rightPanel = document.createElement("div");
    this.rightPanel.className = "right-tool-panel";
    const footer = styled("footer", "footer", { flex: "none", display: "flex", alignItems: "center", minHeight: "24px" });
    footer.id = "status-bar";
    this.element.append(top, middle, footer);
    options.host.append(this.element);

    const kinds = new ElementKinds();
    registerTrackKinds(kinds, { drawing: () => ({ overrides: this.displayOverrides, minTrackRadius: this.minTrackRadius() }) });
    registerRefKind(kinds);
    const savingSettings = options.saveSettings ? { saveSettings: options.saveSettings } : {};
    const pickColor = dialogColorPicker({ settings, ...savingSettings }, () => ({
      stroke: usedColors(this.editor, "color"),
      fill: usedColors(this.editor, "fillcolor"),
    }));
    const openToolWindow = toolWindowOpener({ settings, ...savingSettings });
    this.editor = new VectorEditor({ model: plan.model, settings, pickColor, layers: plan.layers, kinds, container: planArea, main: true, ui: { ...pageUi, openToolWindow } });
    const editor = this.editor;
    registerDrawingKinds(kinds, { model: plan.model, view: () => (editor.kind === "2d" ? "2d" : "3d") });
    if (options.textures) editor.setContextValue("textureManager", pageTextureManager(options.textures));
    followLengthUnit(editor, settings);
    // Drawings made with the earlier values (the marks of tight curves) are made anew.
    this.planSettingValues = this.planSettings.follow(plan.model, (name, value) => editor.setContextValue(name, value), () => editor.redrawAll());
    editor.registerSingleElementEditor((element) => createCompassEditor(editor, element));
    registerTextRectEditor(editor);
    const followTextsIn3d = () => {
      const on = settings.isRegisteredAs("render3dText", "BOOLEAN") && settings.getBoolean("render3dText");
      if (editor.contextValue("render3dText") !== on) editor.setContextValue("render3dText", on);
    };
    followTextsIn3d();
    settings.addListener(followTextsIn3d);

    this.modes = new FrameModes({
      editor,
      insertTemplate: () => this.insertTemplate(),
      quickPickList: () => this.quickPick.shownItems().map(templateOf),
      onTemplateChange: (listener) => {
        this.templateListeners.add(listener);
        return () => this.templateListeners.delete(listener);
      },
      strokeColor: () => editor.strokeColor,
      fillColor: () => editor.fillColor,
    }, () => this.left?.refreshTools());

    this.toolbar = new TopToolbar({
      handlers: options.toolbarHandlers ?? {},
      undo: () => editor.undo(),
      redo: () => editor.redo(),
      toggles: editor.modifierToggles,
      search: {
        changed: (text) => this.quickPick.setSearch(text),
        enter: () => {
          const first = this.quickPick.shownItems()[0];
          if (first === undefined) return false;
          this.quickPick.setTemplate(first);
          return true;
        },
      },
    });
    editor.modes.frameActionContainer = this.toolbar.actionContainer;

    this.quickPickContainer = document.createElement("div");
    this.quickPickContainer.className = "quick-pick-container";
    this.quickPick = new QuickPickBar({
      settings,
      sources: () => this.quickPickSources(),
      templateChanged: (item) => {
        for (const listener of this.templateListeners) listener(item === undefined ? undefined : templateOf(item));
      },
      dragOut: (item, event, image) => this.dragPieceIn(item, event, image),
      // A click on a piece starts laying it: the preview follows the pointer or docks at the selection.
      picked: () => {
        if (this.editor.mode?.name !== "inserting_rails") this.startMode("inserting_rails");
      },
      ...(options.saveSettings ? { saveSettings: options.saveSettings } : {}),
    });
    this.quickPickContainer.append(this.quickPick.element);
    top.append(this.toolbar.element, this.quickPickContainer);

    this.overview = options.overview === false ? undefined : new Overview(editor);
    this.left = new LeftPanel({
      tools: this.drawingTools(),
      startMode: (name) => this.startMode(name),
      hasMode: (name) => this.modes.has(name),
      developer: () => settings.getBoolean("devel"),
      align: (rules) => this.align(rules),
      railTypesChanged: (shown) => this.quickPick.setKinds(shown),
      multiButtons: [annotationButton(editor, () => settings.getBoolean("devel"))],
      openHelp: (topic) => void openManualPage(topic).catch((error: unknown) => console.warn("Could not open the help page", topic, error)),
      ...(this.overview ? { overview: this.overview.element } : {}),
    });
    editor.modes.propertyContainer = this.left.properties;
    editor.transformModes = transformModeFactory(editor);
    editor.modes.transformModes = true;
    editor.modes.chooser = new ModeChooser(
      {
        translate: () => editor.runCommand("translate"),
        rotate: () => editor.runCommand("rotate"),
        enter: (mode) => editor.enterMode(mode),
      },
      this.left.modeChooserContainer,
      openToolWindow,
    );
    middle.append(this.left.element, planArea, this.rightPanel);

    this.view = new PlanView(editor, planArea, { ...(options.saveSettings ? { saveSettings: options.saveSettings } : {}) });
    this.leftHandle = this.handle("expand-handle right", () => this.stepLeftToolbar());
    this.rightHandle = this.handle("expand-handle left", () => this.toggleRightPanel());
    planArea.append(this.leftHandle, this.rightHandle);
    this.overlay = new ViewModeOverlay((kind) => this.setView(kind), (style) => this.riding.camera.setFollowStyle(style));
    if (options.viewModeButtons !== false) planArea.append(this.overlay.element);

    this.rendererShown = this.rendererKindOf(editor.kind);
    this.viewer = new SceneViewer(this.view.pointer.canvas, editor.scene, this.rendererShown, {
      ...(options.rendererFactories ? { factories: options.rendererFactories } : {}),
    });
    if (options.textures) this.viewer.setTextureStore(options.textures);
    this.environment = new ViewEnvironment({
      settings,
      target: this.viewer,
      shared: new Map(),
      paintTexture: (id, width, height, rgba) => paintTexture(options.textures, id, width, height, rgba),
      ...(options.astronomy ? { astronomy: options.astronomy } : {}),
    });
    // An undo or redo that touches the plan's properties (its scale, background, environment) is read
    // back into the view: the records the view keeps are what the next save writes into the plan.
    editor.model.onChange((historyMove, record) => {
      const properties = editor.model.existingProperties();
      if (!historyMove || properties === undefined || !touchedTypes(record).includes(PROPERTIES_TYPE)) return;
      this.environment.readPlan(properties);
      editor.requestRedraw();
    });
    this.viewer.beforeDraw.push(() => {
      const pose = editor.camera.cameraPose();
      this.environment.apply({ kind: editor.kind, eye: pose.position, forward: Vec3.from(pose.direction).negate(), lamps: this.lampRequests?.() ?? [] });
    });
    editor.setRenderTarget(viewerTarget(this.viewer));
    void this.viewer.ready.then(() => editor.requestRedraw());
    this.riding = this.wireRidingView();

    this.status = new FrameStatus(options.sessionElement, options.externalStatus);
    footer.append(this.status.element);

    this.keyboard = new KeyboardManager({ settings, platform: options.platform });
    bindEditorCommands(editor, this.keyboard, { ...this.frameCommandHandlers(), ...(options.commandHandlers ?? {}) });
    attachKeyEvents(this.keyboard);
    attachClipboardEvents(editor);
    editor.callbacks.pasteHandler = (clipboard) => typeof pasteRecords(editor, clipboard.json ?? clipboard.text) !== "string";
    editor.menuSources.frame = () =>
      frameMenuEntries({ editor, run: (id) => void editor.runCommand(id), canPaste: () => editor.canPerform("paste"), flexSplitter: () => this.flexSplitter });
    this.wireEditorCallbacks();
    this.view.pointer.canvas.addEventListener("contextmenu", (event) => this.takeTemplateFromPlan(event), { capture: true });

    this.cycle = new LeftToolbarCycle(readLeftToolbarState(settings.getInteger(LEFT_TOOLBAR_STATE)));
    this.shownLeft = this.cycle.state;
    options.libraries.onModulesChanged(() => this.quickPick.rebuild());
    window.addEventListener("resize", () => this.resize());
    this.applySettings();
    this.setView(editor.kind);
  }

  // ---- editor wiring ----

  private wireEditorCallbacks(): void {
    const editor = this.editor;
    const unit = () => this.settings.getSingleSelect("defaultLengthUnit");
    editor.callbacks.modeEntered = (name) => {
      this.left.setModeActive(true, name);
      this.setInsertingRails(name === "inserting_rails");
    };
    editor.callbacks.modeLeft = () => {
      this.left.setModeActive(false);
      this.setInsertingRails(false);
    };
    editor.callbacks.hover = (position, element) => {
      const piece = element instanceof RefExt ? element.railName : undefined;
      this.status.showPosition(position, unit(), element === undefined ? undefined : { id: element.id, ...(piece ? { pieceName: piece } : {}) });
    };
    editor.callbacks.middleClick = () => {
      if (this.settings.isRegisteredAs("quarn.middleClickAddsTrack", "BOOLEAN") && this.settings.getBoolean("quarn.middleClickAddsTrack")) this.startMode("inserting_rails");
    };
    editor.selectionChangeListeners.add((selected) => this.showSelection(selected));
    editor.callbacks.meshJobStatus = () => this.showJobs();
  }

  private setInsertingRails(inserting: boolean): void {
    this.left.setInsertingRails(inserting);
    this.toolbar.searchField.hidden = inserting;
  }

  private showSelection(selected: readonly PlanElement[]): void {
    const editor = this.editor;
    const positioned = selected.filter((e): e is PositionedElement => e instanceof PositionedElement);
    if (positioned.length === 0) {
      this.status.showSelection(undefined, "mm");
      return;
    }
    const box = new Box3();
    for (const element of positioned) box.addBox(editor.kinds.bounds(element));
    this.status.showSelection(box.isEmpty() ? undefined : box, this.settings.getSingleSelect("defaultLengthUnit"));
  }

  private showJobs(): void {
    const busy = this.editor.meshJobs?.busyElements();
    let active = 0;
    let queued = 0;
    for (const state of busy?.values() ?? []) {
      if (state === "running") active++;
      else queued++;
    }
    this.status.showJobs({ active, queued });
  }

  private frameCommandHandlers(): CommandHandlers {
    return {
      findTrack: () => this.toolbar.focusSearch(),
      addNewRail: () => void this.startMode("inserting_rails"),
      toggle2d3d: () => this.setView(this.editor.kind === "2d" ? "3d_quarn" : "2d"),
      // The page of the active mode, else the manual's index.
      manual: () => void openManualPage(this.left.modeHelpTopic ?? "index").catch((error: unknown) => console.warn("Could not open the manual", error)),
      startCircle: () => void this.startMode("cseg"),
      "add-compass": () => this.addCompass(),
      insertObjectRepository: () => void insertFromObjectRepository(this.editor, this.settings).catch((error: unknown) => console.error("Could not insert from the object repository", error)),
      showRenderstats: () => void showRendererStats(this.viewer.renderer, this.options.textures),
      // "Horizontally" mirrors about the x axis (through the selection's centre), "vertically" about the y axis.
      mirrorHorizontal: () => void mirrorTrack(this.editor, false),
      mirrorVertical: () => void mirrorTrack(this.editor, true),
      // Again in "3d_camera": the next vehicle, avatar or camera of the plan.
      rideCamera: () => (this.editor.kind === "3d_camera" && this.riding.rideNext() ? this.editor.requestRedraw() : this.setView("3d_camera")),
      followCamera: () => this.setView("3d_follow"),
      cockpitLookUp: (held) => this.riding.hold("lookUp", held === true),
      cockpitLookDown: (held) => this.riding.hold("lookDown", held === true),
      cockpitTurnLeft: (held) => this.riding.hold("turnLeft", held === true),
      cockpitTurnRight: (held) => this.riding.hold("turnRight", held === true),
      cockpitLiftUp: (held) => this.riding.hold("liftUp", held === true),
      cockpitLiftDown: (held) => this.riding.hold("liftDown", held === true),
      cockpitSpeedUp: (held) => this.riding.hold("speedUp", held === true),
      cockpitSpeedDown: (held) => this.riding.hold("speedDown", held === true),
      cockpitRun: (held) => this.riding.hold("run", held === true),
    };
  }

  private drawingTools(): DrawingTool[] {
    return [
      { id: "set-stroke-color", hint: "Set stroke color", icon: SET_STROKE_ICON, action: () => void this.chooseColor("color") },
      { id: "set-fill-color", hint: "Set fill color", icon: SET_FILL_ICON, action: () => void this.chooseColor("fillcolor") },
      { id: "mode-path/new", hint: "New Path", icon: PATH_ICON, mode: "path" },
      { id: "mode-polyline/new", hint: "New polyline", icon: POLYLINE_ICON, mode: "polyline" },
      { id: "link-elements", hint: "Link elements", icon: LINK_ICON, developer: true, action: () => void this.editor.runCommand("link") },
      {
        id: "mode-rect/new",
        hint: "New Rectangle",
        icon: RECT_ICON,
        developer: true,
        action: () => {
          this.editor.clearSelection();
          this.startMode("rect");
        },
      },
      { id: "mode-cseg/new", hint: "New circle segment", icon: CSEG_ICON, developer: true, mode: "cseg" },
      { id: "measure-elements", hint: "Measure elements", icon: MEASURE_ICON, developer: true, mode: "measure" },
      { id: "add-text", hint: "Add Text", icon: TEXT_ICON, developer: true, action: () => void this.addText() },
      { id: "add-3d-shape", hint: "Add 3D shape…", icon: SHAPE_3D_ICON, action: () => void this.editor.runCommand("insertPrimitive") },
      { id: "add-compass", hint: "Add compass…", icon: COMPASS_ICON, action: () => void this.editor.runCommand("add-compass") },
      { id: "add-chimney", hint: "Add Chimney…", icon: CHIMNEY_ICON, action: () => void this.editor.runCommand("add-chimney") },
      { id: "add-bridge", hint: "Add Bridge…", icon: BRIDGE_ICON, action: () => void this.editor.runCommand("add-bridge") },
      { id: "add-board", hint: "Add Board…", icon: BOARD_ICON, action: () => void this.editor.runCommand("add-board") },
      { id: "add-tunnel", hint: "Add Tunnel…", icon: TUNNEL_ICON, action: () => void this.editor.runCommand("add-tunnel") },
      { id: "add-viaduct", hint: "Add Viaduct…", icon: VIADUCT_ICON, action: () => void this.editor.runCommand("add-viaduct") },
      { id: "add-vcut", hint: "Add Cut & Fill…", icon: VCUT_ICON, action: () => void this.editor.runCommand("add-vcut") },
      { id: "add-loft", hint: "Add Body…", icon: LOFT_ICON, action: () => void this.editor.runCommand("add-loft") },
    ];
  }

  private startMode(name: FrameModeName): boolean {
    return this.modes.start(name);
  }

  /** The colour dialog of the stroke or fill colour; it becomes the colour of new drawing elements. */
  private async chooseColor(attribute: "color" | "fillcolor"): Promise<void> {
    await chooseColor(this.editor, attribute, this.options.saveSettings);
  }

  /**
   * Asks for the text, then a text box of the text's measured size hangs at
   * the pointer until it is dropped; it is edited in place like every text box.
   */
  private async addText(): Promise<void> {
    const content = await promptText(tr("add-text/label", "Text"), "", tr("drawing-toolbar/add-text", "Add Text"));
    if (content === null || content === "") return;
    const text = elementRegistry.create("Text", this.editor.model.context);
    if (!(text instanceof TextElement)) return;
    text.setAttribute("text", content);
    this.editor.insertElement(textRectFromText(text, pageMeasuringDevice()));
  }

  /** The compass rose of the add tools hangs at the pointer until it is dropped. */
  private addCompass(): void {
    const tool = addToolForType("Compass");
    const compass = tool === undefined ? undefined : createFromTool(tool, this.editor.model.context);
    if (compass !== undefined) this.editor.insertElement(compass);
  }

  /** "New track annotation": the dialog, then the marker hangs at the pointer until dropped. */
  newTrackAnnotation(): Promise<unknown> {
    return newTrackAnnotation(this.editor, this.newElementMemory, this.settings.getBoolean("devel"));
  }

  private align(rules: AlignRules): void {
    const editor = this.editor;
    alignSelection(
      {
        selected: () => editor.selection.normalised().filter((e): e is PositionedElement => e instanceof PositionedElement),
        bounds: (element) => editor.kinds.bounds(element),
        commitPoses: (copies) => {
          editor.model.inChangeGroup(() => editor.model.setPoses(copies));
          editor.rebuildScene();
        },
      },
      rules,
    );
  }

  // ---- quick-pick bar ----

  private quickPickSources(): QuickPickSource[] {
    const sources: QuickPickSource[] = [];
    for (const name of this.activeLibraries) {
      const record = this.options.libraries.record(name);
      if (record?.state === 3) sources.push({ moduleName: name, rails: record.rails.values() });
    }
    return sources;
  }

  /** Activates a library for the quick-pick bar and loads it when needed. */
  activateLibrary(name: string): void {
    if (this.activeLibraries.has(name)) return;
    this.activeLibraries.add(name);
    this.options.libraries.getModule(name, () => this.quickPick.rebuild());
    this.quickPick.rebuild();
  }

  /** Activates the libraries the plan's track uses. */
  activateUsedLibraries(): void {
    for (const element of this.editor.model.allElements()) {
      if (element instanceof RefExt && element.moduleName !== "") this.activateLibrary(element.moduleName);
    }
  }

  /** Alt+right-click on a placed track piece makes its piece the insert template. */
  private takeTemplateFromPlan(event: MouseEvent): void {
    if (!event.altKey) return;
    const canvas = this.view.pointer.canvas;
    const rect = canvas.getBoundingClientRect();
    const scale = canvas.width / Math.max(rect.width, 1);
    const point = new Vec2((event.clientX - rect.left) * scale, (rect.bottom - event.clientY) * scale);
    const hit = this.editor.elementAt(this.editor.camera.ray(point), point);
    if (!(hit?.element instanceof RefExt)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    this.activateLibrary(hit.element.moduleName);
    this.quickPick.setTemplateByName(hit.element.moduleName, hit.element.railName);
  }

  /** The plan's smallest curve radius, as the plan settings hand it to the editor. */
  private minTrackRadius(): number | undefined {
    const radius = this.editor.contextValue(MIN_TRACK_RADIUS_SETTING.name);
    return typeof radius === "number" ? radius : undefined;
  }

  get railDisplayOverrides(): RailDisplay {
    return this.displayOverrides;
  }

  /** Replaces the rail display overrides and draws the plan again. */
  setRailDisplayOverrides(overrides: RailDisplay): void {
    this.displayOverrides = { ...overrides };
    this.editor.rebuildScene();
  }

  insertTemplate(): InsertTemplate | undefined {
    const item = this.quickPick.insertTemplate();
    return item === undefined ? undefined : templateOf(item);
  }

  private dragPieceIn(item: QuickPickItem, event: PointerEvent, image: HTMLCanvasElement | undefined): void {
    startDragIn(event, {
      editor: this.editor,
      canvas: this.view.pointer.canvas,
      deviceScale: () => 1,
      create: () => {
        const piece = new RefExt();
        piece.id = this.editor.model.newId();
        piece.moduleName = item.moduleName;
        piece.railName = item.rail.id;
        return dressNewPiece(piece, (key) => this.editor.contextValue(key));
      },
      ...(image ? { image } : {}),
    });
  }

  // ---- views ----

  private rendererKindOf(kind: ViewKind): string {
    const setting = rendererSetting(kind);
    return rendererKind(kind, this.settings.isRegisteredAs(setting, "SINGLESELECT") ? this.settings.getSingleSelect(setting) : "");
  }

  /** Shows a view kind: the renderer of its setting, the 3-D views framed on the plan the first time. */
  setView(kind: ViewKind, frame = false): void {
    // A riding view with nothing to ride shows the 3-D view framed on the plan.
    if (!this.riding.enter(kind) && isRidingView(kind)) return this.setView("3d_quarn", true);
    const editor = this.editor;
    if (this.framing.shouldFrame(kind, frame)) editor.navigation.frame(editor.sceneBounds(false));
    editor.setViewKind(kind);
    this.showRendererOf(kind);
    this.overlay.show(kind);
  }

  /** Gives the view kind the renderer of its setting. */
  private showRendererOf(kind: ViewKind): void {
    const wanted = this.rendererKindOf(kind);
    if (wanted === this.rendererShown) return;
    this.rendererShown = wanted;
    void this.viewer.setRendererKind(wanted).then(() => this.editor.requestRedraw());
  }

  /**
   * The riding views: the running train (else a rider on the selected placed piece); each animation frame
   * the riding camera places the 3-D camera and asks for the next frame; Shift-
   * and two-finger drags over the plan turn its look.
   */
  private wireRidingView(): RidingView {
    const editor = this.editor;
    const rides = new SelectedPieceRider((id) => editor.findElement(id));
    const cameras = new PlanCameras(() => editor.model.allElements(), (id) => editor.findElement(id));
    // A selected walker or vehicle is ridden first; else the train or a selected piece, else the first walker or vehicle, else the first camera.
    const driveables = () => this.driveables?.() ?? [];
    const selectedDriveable = () => {
      const selected = new Set(editor.selectedElements());
      return driveables().find((target) => selected.has(target.element));
    };
    const trainOrPiece = () => this.rideTrain?.() ?? rides.riderFor(editor.selectedElements(), this.environment.planScale);
    this.rideable = () => selectedDriveable() ?? trainOrPiece() ?? driveables()[0] ?? cameras.list()[0];
    const rideable = this.rideable;
    const viewpoints = () => [...new Set([trainOrPiece(), ...driveables(), ...cameras.list()])].filter((target) => target !== undefined);
    // The follow camera sees past the ridden object's own drawing.
    const ownDrawing = (object: RenderObject) => {
      const id = riding.camera.ridden?.elementId;
      return id !== undefined && object.data === id;
    };
    const riding = new RidingView({ planScale: () => this.environment.planScale, surroundings: sceneSurroundings(editor.scene, ownDrawing), rideable, viewpoints, flyingStyle: () => flyingStyle(this.settings) });
    editor.callbacks.clockTick = (elapsed) => {
      const camera = editor.camera;
      const pose = riding.frame(elapsed, camera.width / camera.height);
      if (pose === undefined) return;
      camera.pose = pose;
      camera.changed();
    };
    this.viewer.afterDraw.push(() => {
      if (riding.riding) editor.requestRedraw();
    });
    const pointer = this.view.pointer;
    pointer.pressHandlers.unshift((positions, _button, details) => riding.press(positions, details.shiftKey));
    pointer.moveHandlers.unshift((positions) => riding.move(positions, editor.camera.width));
    pointer.releaseHandlers.unshift(() => riding.release());
    pointer.gestureHandlers.unshift((_scale, _zoom, centre) => riding.move([centre], editor.camera.width) || riding.riding);
    editor.selectionChangeListeners.add(() => this.offerRiding());
    return riding;
  }

  /** Shows the riding buttons while something can be ridden. */
  offerRiding(): void {
    this.overlay.offerRiding(this.riding.riding || this.rideable() !== undefined);
  }

  /** A new plan: the orbiting views frame it again. */
  resetFraming(): void {
    this.framing.reset();
  }

  // ---- panels ----

  private handle(className: string, action: () => void): HTMLElement {
    const handle = document.createElement("button");
    handle.type = "button";
    handle.className = className;
    Object.assign(handle.style, { position: "absolute", top: "50%", zIndex: "6", ...(className.endsWith("right") ? { left: "0" } : { right: "0" }) });
    handle.addEventListener("click", action);
    return handle;
  }

  private storedPanels(): PanelStates {
    return { left: this.cycle.state, rightVisible: this.settings.getBoolean(RIGHT_TOOLBAR_VISIBLE) };
  }

  private stepLeftToolbar(): void {
    const state = this.cycle.step();
    this.settings.setInteger(LEFT_TOOLBAR_STATE, state);
    this.options.saveSettings?.();
    this.resize();
  }

  private toggleRightPanel(): void {
    this.settings.setBoolean(RIGHT_TOOLBAR_VISIBLE, !this.settings.getBoolean(RIGHT_TOOLBAR_VISIBLE));
    this.options.saveSettings?.();
    this.resize();
  }

  /** The panels the window width allows (the stored states stay as they are). */
  resize(width = window.innerWidth): PanelStates {
    const shown = panelsForWidth(width, this.storedPanels());
    const wasHidden = this.shownLeft === 0;
    this.left.show(shown.left);
    this.shownLeft = shown.left;
    this.rightPanel.hidden = !shown.rightVisible;
    const hint = this.cycle.hint();
    this.leftHandle.title = tr(hint.key, hint.text);
    this.rightHandle.title = this.settings.getBoolean(RIGHT_TOOLBAR_VISIBLE) ? tr("frame/collapse-object-panel", "Collapse object panel") : tr("frame/show-object-panel", "Show object panel");
    if (wasHidden && shown.left !== 0) this.overview?.refit();
    this.view.pointer.resize();
    this.editor.requestRedraw();
    return shown;
  }

  /** Sets the texts of the toolbars, the left panel, the view buttons and the panel handles again in the page language. */
  relabel(): void {
    this.toolbar.relabel();
    this.quickPick.relabel();
    this.left.relabel();
    this.overlay.relabel();
    this.resize();
  }

  /** The settings the frame follows: the quick-pick bar, scroll bars and renderers, the touch layout. */
  applySettings(): void {
    const settings = this.settings;
    this.quickPickContainer.hidden = !settings.getBoolean(SHOW_QUICK_PICK);
    const touch = settings.isRegisteredAs("optimizeForTouch", "BOOLEAN") && settings.getBoolean("optimizeForTouch");
    this.toolbar.setTouchMode(touch);
    document.documentElement.classList.toggle("touch-layout", touch);
    this.left.refreshTools();
    this.showRendererOf(this.editor.kind);
    this.resize();
  }
}

function styled<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, style: Partial<CSSStyleDeclaration>): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  element.className = className;
  Object.assign(element.style, style);
  return element;
}

function templateOf(item: QuickPickItem): InsertTemplate {
  return { moduleName: item.moduleName, railName: item.rail.id };
}

function paintTexture(store: TextureStore | undefined, id: string, width: number, height: number, rgba: Uint8ClampedArray): void {
  if (store === undefined) return;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return;
  const image = context.createImageData(width, height);
  image.data.set(rgba);
  context.putImageData(image, 0, 0);
  store.setCanvasTexture(id, canvas);
}
