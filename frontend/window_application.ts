// The application of one window as far as it is built: the window's plan
// document under its document session, the file flows, the application frame
// with the plan editor and its views, the track libraries, the texture store,
// the backups, toasts, themes, external links and the help opener. Start-up step 12 builds
// it; the later steps use what it offers.
import { decodeLegacyPlan } from "./document/legacy/legacy_decoder";
import type { LegacyTrackFactory } from "./document/legacy/legacy_plan";
import { openLegacyPlan } from "./document/plan/legacy_plan_open";
import { PlanDocument, encodePlanDocument, encodePlanDocumentSliced, pageMeasuringDevice, readPlanDocument, writePlanDocument } from "./document/plan/plan_document";
import { PlanModel } from "./document/plan/plan_model";
import type { MeshCachePolicy, PlanElement, WriteOptions } from "./document/elements/plan_element";
import { elementRegistry } from "./document/elements/element_registry";
import { ApplicationFrame } from "./editor/frame/application_frame";
import { EXAMPLE_PLANS_FOLDER, OPEN_MODULE_DIALOG_AT_START, registerFrameSettings, SHOW_DISCONTINUED } from "./editor/frame/frame_settings";
import { openModuleEditor } from "./editor/module_editor/module_editor_dialog";
import { diffOptionStore, registerModuleEditorSettings } from "./editor/module_editor/module_editor_settings";
import { setUpLoadedPlan, setUpNewPlan, writeViewRecords } from "./editor/frame/plan_setup";
import { loadPlanInProcessing } from "./editor/frame/indefinite_processing";
import { installTrackModes } from "./editor/frame/track_mode_hookup";
import { installElementEditors } from "./editor/element_editors/register_element_editors";
import { AccountMirror } from "./editor/frame/account_mirror";
import { AssetPackLoader } from "./document/libraries/asset_pack_loader";
import { openExamplePlansDialog } from "./editor/dialogs/example_plans_dialog";
import { openPlanGalleryDialog } from "./platform/server/plan_gallery_dialog";
import { deviceInventoryStores } from "./editor/track_modes/inventory_dialog";
import { installClock } from "./editor/frame/clock_hookup";
import { RailInfoPanel } from "./editor/frame/rail_info_panel";
import { ArrangePanel } from "./editor/controls/arrange_panel";
import { installTrains } from "./sim/train_hookup";
import { windowSky } from "./sim/sky/sky_hookup";
import { registerTrainSettings } from "./sim/train_settings";
import type { TrainSession } from "./sim/train_session";
import { csgCommandHandlers, insertPrimitive } from "./objects/solids/solid_commands";
import type { VectorEditor } from "./editor/core/vector_editor";
import { copySelectionImage } from "./editor/core/editor_clipboard";
import { installSolids } from "./objects/solids/install_solids";
import { addParametricObject, installParametricObjects } from "./objects/framework/install_parametric";
import { BRIDGE_TYPE } from "./objects/bridges/bridge";
import { LOFT_TYPE } from "./objects/loft/loft_kinds";
import { CHASSIS_TYPE } from "./sim/vehicles/vehicle_files";
import { DOORS_TYPE } from "./objects/types/doors";
import { CANOPY } from "./objects/types/canopy";
import { ENGINE_SHED } from "./objects/types/engine_shed";
import { WATER_TOWER } from "./objects/types/water_tower";
import { TOWER_TYPE } from "./objects/types/tower";
import { STATION } from "./objects/types/station";
import { TRAIN_HALL } from "./objects/types/train_hall";
import { TELESCOPE_TYPE } from "./objects/types/telescope";
import { CONNECTOR_TYPE } from "./objects/types/connector";
import { PLATFORM } from "./objects/types/platform";
import { STAIRS } from "./objects/types/stairs";
import { SEATS_TYPE } from "./objects/types/seats";
import { AWNING_TYPE } from "./objects/types/awning";
import { BALCONY_TYPE } from "./objects/types/balcony";
import { BLINDS_TYPE } from "./objects/types/blinds";
import { LADDER_TYPE } from "./objects/types/ladder";
import { ACTION_BUTTON } from "./objects/props/action_button";
import { CLOCK_TYPE } from "./objects/props/clock";
import { LAMP_TYPE } from "./objects/props/lamp";
import { CAMERA_TYPE } from "./objects/props/camera";
import { BASIN_TYPE } from "./objects/props/water_treatment_basin";
import { WIND_TURBINE } from "./objects/props/wind_turbine";
import { CAROUSEL_TYPE } from "./objects/props/carousel";
import { SOLAR_ROOF_TYPE } from "./objects/props/solar_roof";
import { SLIDER_TYPE } from "./objects/props/slider";
import { QUADRUPED } from "./objects/props/quadruped";
import { installLampLights } from "./objects/props/lamp_lights";
import { lightSignals } from "./objects/props/light_signals";
import { LIGHT_STATE_KEY, LightStateTracker } from "./editor/views/light_state";
import { WINDOWS_TYPE } from "./objects/types/windows";
import { installLoftEditor } from "./objects/loft/loft_editor";
import { installMultipartEditor } from "./objects/multipart/multipart_editor";
import { insertBridge } from "./objects/bridges/insert_bridge";
import { installParametricAnimation } from "./objects/framework/parametric_animation";
import { installParametricClicks } from "./objects/framework/parametric_clicks";
import { installAnnotations } from "./objects/annotations/install_annotations";
import { CHIMNEY_TYPE } from "./objects/types/chimney";
import { legacyObjectConversion, legacyObjectExport } from "./objects/types/legacy_objects";
import { insertOfKind, type KindDialog } from "./objects/types/insert_of_kind";
import { TREE } from "./objects/types/tree";
import { installTerrain, terrainCommandHandlers } from "./sim/terrain/install_terrain";
import { fetchCutout } from "./sim/terrain/cutout_dialog";
import { TerrainService } from "./sim/terrain/terrain_service";
import { readLocationSettings } from "./editor/views/view_properties";
import { BUILDING } from "./objects/types/building";
import { POLE } from "./objects/trackside/pole";
import { installTrackside, tracksideCommandHandlers } from "./objects/trackside/install_trackside";
import { addPathObject, PATH_OBJECT_COMMANDS } from "./objects/paths/insert_path_objects";
import { installSceneRayIndex } from "./objects/scene/install_scene_ray_index";
import { chainRespawn, installDriving } from "./sim/driven/driveables";
import { CAR } from "./sim/driven/car";
import { DRONE_TYPE } from "./sim/flyers/drone";
import { WALKER_TYPE } from "./sim/driven/walker";
import { installTextureClipboard } from "./objects/scene/install_texture_clipboard";
import { planTextureHooks } from "./objects/scene/texture_library";
import { BUILD_DATE, BUILD_NUMBER, WORKER_FILES } from "./platform/build_info";
import { createWindowMenus } from "./editor/menu/window_menus";
import { pageLayerPosition } from "./editor/commands/key_events";
import { registerDialogSettings, registerRailDisplaySettings } from "./editor/dialogs/dialog_settings";
import { installRailDisplay } from "./editor/dialogs/rail_display_hookup";
import { installScaleTool } from "./editor/dialogs/scale_dialog";
import { DISPLAY_OVERRIDES_COLLECTION, RAIL_DISPLAY_COLLECTION } from "./editor/dialogs/rail_display_store";
import { showAboutDialog } from "./editor/dialogs/about_dialog";
import { openModuleSelection } from "./editor/dialogs/module_selection";
import { openBackupDialog } from "./editor/dialogs/backup_dialog";
import { createPageBackupManager } from "./platform/backups/backup_manager";
import { installPageBackups, type PageBackups } from "./platform/backups/page_backups";
import { backupsFolder } from "./platform/backups/desktop_backup_store";
import { changePlanScale, editPlanProperties, editPropertiesOf } from "./editor/frame/plan_properties";
import { ScaleMismatchQuestion, scaleMismatchTexts } from "./editor/frame/scale_mismatch";
import { notInLibraryTexts, reconcileCarriedModules } from "./document/libraries/module_reconcile";
import { LibContainer } from "./document/plan/lib_container";
import { manualHeaderIcon } from "./platform/ui/dialog";
import { environmentToolToggle } from "./editor/frame/environment_tool";
import { editWorkPlaneOf } from "./editor/dialogs/workplane_editor";
import { recordToJson } from "./document/plan/change_json";
import { markTeachingTargets, QUICK_PICK_TEACHING, resetTutorials, runTeaching, SELECT_MODULES_TEACHING } from "./editor/dialogs/teaching";
import { hostInterface } from "./platform/host_interface";
import { notify } from "./platform/notices";
import { tr } from "./platform/i18n/page_translator";
import { openSettingsDialog, registerSettingsDialogSettings } from "./editor/settings_dialog/settings_dialog";
import { GraphicsQualityRule, registerViewSettings } from "./editor/views/graphics_quality";
import { createPageTextureStore } from "./render/textures/page_textures";
import { rendererFactories } from "./render/webgl/webgl_factories";
import { fetchPageAsset } from "./track/library/library_services";
import { ModuleRegistry } from "./track/library/module_registry";
import { SyncedModuleStorage } from "./track/library/module_storage";
import { UserVehicles } from "./sim/vehicles/user_vehicles";
import { ReconcileDecisions } from "./document/libraries/reconcile_decisions";
import { PlanLibraryStore } from "./track/library/plan_library_store";
import { ConnectionWatch } from "./track/placed/connection_watch";
import { RefExt } from "./track/placed/ref_ext";
import { legacyTrackFactory } from "./track/placed/legacy_pieces";
import { nodeItems, type DocumentNode } from "./document/syntax/document_node";
import { readDocument } from "./document/syntax/layout_reader";
import { writeDocument } from "./document/syntax/layout_writer";
import type { PlanFormat } from "./platform/document_loader";
import { hasLoadFromParentFlag } from "./platform/window_role";
import { LICENSES_WINDOW, openHelp, openManualPage, registerHelpOpener, SBOM_WINDOW, shellHelpOpener } from "./platform/i18n/help";
import { fillLanguageChoices, followLanguageChanges, LANGUAGE_SETTING } from "./platform/i18n/language_choice";
import type { Translator } from "./platform/i18n/translator";
import type { PlatformBridge } from "./platform/platform_bridge";
import { DocumentFiles, registerLoadInNewTabSetting, type WindowDocument } from "./platform/session/document_files";
import { DocumentSession } from "./platform/session/document_session";
import type { FileHandle } from "./platform/session/file_handle";
import { SessionStatus } from "./platform/session/status_elements";
import type { JsonStore } from "./platform/settings/json_store";
import { UserFileCollection } from "./platform/settings/user_file_collection";
import { saveSettings } from "./platform/settings/settings_storage";
import type { SettingsRegistry } from "./platform/settings/settings_registry";
import type { StateSource } from "./platform/state_probe";
import type { PageApplication } from "./platform/startup_hooks";
import { installExternalLinks, registerExternalLinkSettings } from "./platform/ui/external_link";
import { followThemeSetting, followWindowHeight } from "./platform/ui/theme";
import { confirmDialog } from "./platform/ui/message_dialogs";
import { presentNoticesAsToasts, presentReportedErrorsAsToasts, setToastHost } from "./platform/ui/toasts";
import { solidBodyWait } from "./io/export/export_meshes";
import { windowExports } from "./io/export/window_exports";
import { registerPrintSettings } from "./io/print/page_settings";
import { openPlanPrintDialog } from "./io/print/plan_print_dialog";
import { clipboardSvg } from "./io/export/clipboard_svg";
import { windowImport } from "./io/import/window_import";
import { installWindowPaste } from "./io/clipboard/window_paste";
import { openTablePrintDialog } from "./io/print/table_print_dialog";
import { saveOption } from "./io/import/save_option";
import { meshCacheCost } from "./document/plan/mesh_cache_cost";
import type { AccountSession } from "./platform/server/account_session";
import { ServerPlanFiles } from "./platform/server/server_plan_files";
import { feedbackOpener } from "./platform/server/feedback_dialog";
import type { MainMenuEntry } from "./editor/menu/main_menu";
import { openPublishPlanDialog, previewPng, writePublishedProperties, type SubmissionKind } from "./editor/dialogs/publish_plan_dialog";

/** What the frame does around reading, writing and emptying the plan. */
export interface PlanDocumentHooks {
  /** Runs the reading of a plan (inside the processing dialog, once the track libraries know their own versions). */
  aroundLoad?(read: () => Promise<void>): Promise<void>;
  beforeWrite?(): void;
  afterLoad?(): void;
  afterReset?(): void;
}

/** The window's plan as the session's flows see it: the plan reader and writer over one `PlanDocument`. */
export class PlanWindowDocument implements WindowDocument {
  hooks: PlanDocumentHooks = {};
  /** Which computed meshes a save keeps (the setting "csgStoreCache"); a caller's own policy wins. */
  meshCachePolicy: () => MeshCachePolicy = () => "time";

  constructor(
    readonly plan: PlanDocument,
    /** Makes the placed pieces of binary plans of versions 1 to 3. */
    private readonly legacyTracks: LegacyTrackFactory,
  ) {}

  serialize(options: WriteOptions = {}): Uint8Array {
    this.hooks.beforeWrite?.();
    return encodePlanDocument(this.plan, { meshCachePolicy: this.meshCachePolicy(), ...options });
  }

  async prepare(bytes: Uint8Array, _name: string, format: PlanFormat): Promise<() => Promise<void>> {
    if (format === "legacy") {
      // Binary plans are decoded in full before the window's plan is touched.
      const decoded = await decodeLegacyPlan(bytes, {
        tracks: this.legacyTracks,
        device: pageMeasuringDevice(),
        ...(this.plan.services.registry ? { registry: this.plan.services.registry } : {}),
        ...(this.plan.services.fromLegacyElement ? { fromLegacyElement: this.plan.services.fromLegacyElement } : {}),
      });
      return () => this.fillIn(() => openLegacyPlan(this.plan, decoded));
    }
    let root: ReturnType<typeof readDocument>;
    try {
      root = readDocument(bytes);
    } catch (error) {
      throw new Error(`${tr("loader/not-a-layout-document", "The file is no plan document")} (${error instanceof Error ? error.message : String(error)})`);
    }
    if (root === undefined) throw new Error(tr("loader/not-a-layout-document", "The file is no plan document"));
    if (root._type !== "Plan") throw new Error(tr("loader/not-a-plan", "The file is a layout document but no plan (its root element is {type})").replace("{type}", root._type));
    const plan = root;
    return () => this.readIn(plan);
  }

  private readIn(root: DocumentNode): Promise<void> {
    return this.fillIn(() => readPlanDocument(root, this.plan));
  }

  /** Fills the plan inside the frame's reading hooks. */
  private async fillIn(fill: () => void): Promise<void> {
    const read = async () => {
      fill();
      this.hooks.afterLoad?.();
    };
    await (this.hooks.aroundLoad ? this.hooks.aroundLoad(read) : read());
  }

  keep(): () => Promise<void> {
    const bytes = encodePlanDocument(this.plan);
    return async () => {
      const root = readDocument(bytes);
      if (root !== undefined) await this.readIn(root);
    };
  }

  reset(): void {
    this.plan.model.reset();
    this.plan.layers.clear();
    this.hooks.afterReset?.();
  }

  /** The plan's document text (plan form). */
  documentText(): string {
    return writeDocument(writePlanDocument(this.plan));
  }
}

/** What the state probe reads of the window. */
function stateSource(document: PlanWindowDocument, session: DocumentSession, frame: ApplicationFrame): StateSource {
  const model = document.plan.model;
  return {
    modified: () => session.isModified,
    fileName: () => session.nameShown,
    elementCount: () => model.elements.length,
    types: () => {
      const counts: Record<string, number> = {};
      for (const node of nodeItems(writePlanDocument(document.plan))) counts[node._type] = (counts[node._type] ?? 0) + 1;
      return counts;
    },
    selectionCount: () => frame.editor.selection.idList.length,
    canUndo: () => model.canUndo(),
    canRedo: () => model.canRedo(),
    mode: () => frame.editor.mode?.name ?? frame.editor.state,
    documentText: () => document.documentText(),
  };
}

export interface WindowParts {
  settings: SettingsRegistry;
  store: JsonStore;
  bridge: PlatformBridge;
  translator: () => Translator | null;
  /** The web-service session of the page. */
  account?: AccountSession;
}

/** The application object of the window, with its debug handles (`window.quarn`). */
export interface WindowApplication extends PageApplication {
  settings: SettingsRegistry;
  plan: PlanDocument;
  session: DocumentSession;
  files: DocumentFiles;
  status: SessionStatus;
  frame: ApplicationFrame;
  libraries: ModuleRegistry;
  /** The backups, with the feedback attachments the feedback report takes. */
  backups: PageBackups;
  /** The running trains of the open plan. */
  trains: TrainSession;
}

/** The insertion commands that ask for the kind first: command id → the dialog (its memory entry and type). */
const KIND_DIALOGS: Readonly<Record<string, KindDialog>> = {
  newTree: { dialogType: "tree", type: TREE },
  "add-tree": { dialogType: "tree", type: TREE },
  newBuilding: { dialogType: "building", type: BUILDING },
  "add-building": { dialogType: "building", type: BUILDING },
  "add-canopy": { dialogType: "canopy", type: CANOPY },
  "add-platform": { dialogType: "platform", type: PLATFORM },
  "add-stairs": { dialogType: "stairs", type: STAIRS },
  "add-station": { dialogType: "station", type: STATION },
  "add-train-hall": { dialogType: "train_hall", type: TRAIN_HALL },
  "add-engine-shed": { dialogType: "engine_shed", type: ENGINE_SHED },
  "add-water-tower": { dialogType: "water_tower", type: WATER_TOWER },
  "add-switch": { dialogType: "switch", type: ACTION_BUTTON },
  "add-wind-turbine": { dialogType: "wind_turbine", type: WIND_TURBINE, title: { key: "wind_turbine", text: "New wind turbine" } },
  "add-walking-figure": { dialogType: "walking_figure", type: QUADRUPED, title: { key: "walking_figure", text: "New walking figure" } },
  "Car/add": { dialogType: "car", type: CAR, title: { key: "car", text: "New road vehicle" } },
  "add-pole": { dialogType: POLE.typeName, type: POLE, title: { key: "add-pole", text: "Add Pole…" } },
};

function kindDialogHandlers(frame: () => ApplicationFrame): Record<string, () => void> {
  return Object.fromEntries(Object.entries(KIND_DIALOGS).map(([id, dialog]) => [id, (): void => void insertOfKind(frame().editor, frame().newElementMemory, dialog)]));
}

/** Opens a plan of the shipped examples or the gallery here or in a new window (as `loadInNewTabBehavior` says); here it is marked saved under `handle`. */
async function openFetchedPlan(files: DocumentFiles, bytes: Uint8Array, handle: FileHandle): Promise<void> {
  try {
    await files.loadHereOrInNewWindow({ name: handle.name, bytes, path: "" }, async () => {
      await files.loadHere(bytes, handle.name, "layout");
      files.session.setHandle(handle);
      files.session.markUnmodified();
    });
  } catch (error) {
    console.error("Failed to open the plan:", error);
    notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: `${handle.name}: ${error instanceof Error ? error.message : String(error)}` });
  }
}

/** The file menu's web-service block: sign in while signed out; load, save, publish and sign out while signed in; nothing while the service is not reached. */
function serverMenuEntries(account: AccountSession, plans: ServerPlanFiles, developer: () => boolean, publish: (kind: SubmissionKind) => Promise<void>): MainMenuEntry[] {
  const entry = (id: string, title: string, key: string, action: () => void): MainMenuEntry => ({ id, title, namespace: "app", prefix: "menu", key, action });
  if (account.state === "logged_out") return [entry("signIn", "Sign in…", "file-sign-in", () => void account.signIn())];
  if (account.state !== "logged_in") return [];
  // Publishing and share links need the account: offered only while signed in, and checked again when chosen.
  const signedIn = () => account.isLoggedIn;
  const submit = (kind: SubmissionKind) => () => void (signedIn() ? publish(kind) : notify("warning", tr("menu/file-publish-not-logged-in", "Not logged in")));
  return [
    entry("loadFromServer", "Load from Server…", "file-load-from-server", () => void plans.open(developer())),
    entry("saveToServer", "Save to Server…", "file-save-to-server", () => void plans.saveAs()),
    {
      id: "publishMenu",
      title: "Publish",
      namespace: "app",
      prefix: "menu",
      key: "file-publish-menu",
      children: [
        { ...entry("publishPlan", "Publish Plan…", "file-publish-plan", submit("publish")), isEnabled: signedIn },
        { ...entry("createShareLink", "Create Share Link…", "file-create-share-link", submit("share")), isEnabled: signedIn },
      ],
    },
    entry("signOut", "Sign out", "file-sign-out", () => void account.signOut()),
  ];
}

function canRename(bridge: PlatformBridge, handle: FileHandle | null, loggedIn: () => boolean): boolean {
  if (handle?.serviceId === "localfs") return bridge.capabilities().renameLocalFiles;
  return handle?.serviceId !== "server" || loggedIn();
}

/** Start-up step 12: the settings of these parts, the window's document and its session, the status elements. */
export function buildWindowApplication(parts: WindowParts): WindowApplication {
  const { settings, store, bridge } = parts;
  registerExternalLinkSettings(settings);
  registerLoadInNewTabSetting(settings);
  presentNoticesAsToasts();
  presentReportedErrorsAsToasts();
  setToastHost({ duration: () => settings.getFloat("toastDuration") });
  followWindowHeight();
  registerHelpOpener(shellHelpOpener(() => settings.getSingleSelect(LANGUAGE_SETTING)));
  const saveTheSettings = () => saveSettings(settings, store, bridge);
  installExternalLinks(settings, saveTheSettings);

  registerFrameSettings(settings);
  registerPrintSettings(settings);
  registerDialogSettings(settings);
  registerModuleEditorSettings(settings);
  registerRailDisplaySettings(settings);
  registerSettingsDialogSettings(settings);
  registerViewSettings(settings);
  registerTrainSettings(settings);
  new GraphicsQualityRule(settings, () => void saveTheSettings()).follow();
  const textures = createPageTextureStore();
  textures.catalogueLoaded.catch((error: unknown) => console.warn("The texture catalogue could not be loaded:", error));

  const moduleStorage = new SyncedModuleStorage();
  const libraries: ModuleRegistry = new ModuleRegistry({
    fetchAsset: fetchPageAsset,
    storage: moduleStorage,
    ui: {
      confirm: async ({ title, text, note, button }) => (await confirmDialog(text, { title, secondLine: note, okText: button })) === "OK",
      notify: (level, message) => notify(level, message),
    },
    planUsesModule: (name: string): boolean => model.allElements().some((element: PlanElement) => element instanceof RefExt && element.moduleName === name),
  });
  const librariesStarted = libraries.start().catch((error: unknown) => console.error("The track libraries could not be started:", error));
  const planModel: PlanModel = new PlanModel({ data: new Map([["modules", libraries]]) });
  const windowDocument = new PlanWindowDocument(new PlanDocument(planModel, { libraries: new PlanLibraryStore(libraries), textures: planTextureHooks(textures.store), fromLegacyElement: legacyObjectConversion(elementRegistry), toLegacyElement: legacyObjectExport(elementRegistry) }), legacyTrackFactory(libraries));
  const model = windowDocument.plan.model;
  const backupManager = createPageBackupManager(settings);
  const session = new DocumentSession({
    modifiedSource: { isModified: () => model.isModified(), markUnmodified: () => model.markSaved() },
    contentVersion: () => model.changeCounter,
    canRename: (handle) => canRename(bridge, handle, () => parts.account?.isLoggedIn ?? false),
    backups: backupManager,
  });
  model.onChange(() => session.contentChanged());
  const connections = new ConnectionWatch(model);
  model.onChange(() => connections.planChanged());
  const files = new DocumentFiles({ session, document: windowDocument, settings, bridge, checkBackupRescue: () => backups.checkRescue() });
  const status = new SessionStatus(session, settings, () => void files.rename());
  const examplePlans = new AssetPackLoader();
  const showExamplePlans = () =>
    openExamplePlansDialog({
      loader: examplePlans,
      folder: () => settings.getString(EXAMPLE_PLANS_FOLDER),
      setFolder: (category) => {
        settings.setString(EXAMPLE_PLANS_FOLDER, category);
        void saveTheSettings();
      },
      open: (plan, bytes) => openFetchedPlan(files, bytes, { serviceId: "example", path: plan.id, name: plan.planName }),
    });
  const account = parts.account;
  windowDocument.meshCachePolicy = () => settings.getSingleSelect("csgStoreCache") as MeshCachePolicy;
  const inventoryOnDevice = deviceInventoryStores(store);
  const userVehicles = new UserVehicles();
  const reconcileDecisions = new ReconcileDecisions();
  // The module library, the vehicles, the reconcile answers and the inventory in the account while signed in.
  const accountMirror =
    account === undefined
      ? null
      : new AccountMirror({
          session: account,
          modules: { mirrorTo: (side) => moduleStorage.mirrorTo(side), stopMirroring: (side) => moduleStorage.stopMirroring(side), rescan: () => librariesStarted.then(() => libraries.scanUserModules()) },
          vehicles: userVehicles,
          decisions: reconcileDecisions,
          inventory: inventoryOnDevice,
          notify,
        });
  void accountMirror?.follow();
  const serverPlans =
    account === undefined
      ? null
      : new ServerPlanFiles({
          client: () => account.client,
          files,
          bridge,
          serialize: (withMeshes) => windowDocument.serialize(withMeshes ? {} : { meshCachePolicy: "none" }),
          meshesOnServer: () => settings.getBoolean("cloudSaveStoreCache"),
          saveOption: () => {
            const option = saveOption(settings.getBoolean("cloudSaveStoreCache") && settings.getSingleSelect("csgStoreCache") !== "none", () => meshCacheCost(windowDocument.plan, { meshCachePolicy: windowDocument.meshCachePolicy() }));
            return { element: option.element, withMeshes: () => option.policy() === undefined };
          },
        });
  if (serverPlans !== null) {
    files.serverSave = (handle) => serverPlans.save(handle);
    files.serverRename = (handle, name) => serverPlans.rename(handle, name);
  }
  const backups = installPageBackups({
    manager: backupManager,
    settings,
    session,
    files,
    // Without the view records a save writes: a backup leaves the plan exactly as it is.
    serialize: () => encodePlanDocument(windowDocument.plan),
    serializeInSlices: (slices) => encodePlanDocumentSliced(windowDocument.plan, slices),
    flash: () => status.backup.flash(),
    journalSource: {
      saveState: () => recordToJson({ t: "saveState", elements: [...model.elements] }),
      onRecord: (listener) => model.onRecord((_record, json) => listener(json)),
      onUndoRedo: (listener) => model.onUndoRedo(listener),
    },
    openDialog: openBackupDialog,
  });
  let importCommand = async () => {};
  let toggleEnvironmentTool: (openOnly?: boolean) => void = () => {};
  let showOverrides = async () => {};
  let exports: ReturnType<typeof windowExports> | undefined;
  const sky = windowSky();
  const frame: ApplicationFrame = new ApplicationFrame({
    astronomy: sky.astronomy,
    settings,
    plan: windowDocument.plan,
    libraries,
    sessionElement: status.element(),
    host: document.body,
    platform: bridge.isMac ? "mac" : "other",
    rendererFactories: rendererFactories(),
    textures: textures.store,
    toolbarHandlers: {
      "example plans": () => showExamplePlans(),
      load: () => files.openPlan(),
      save: () => files.save(),
    },
    commandHandlers: {
      saveCurrent: () => void files.save(),
      savePlanAs: () => void files.saveAs(),
      loadPlan: () => void files.openPlan(),
      import: () => void importCommand(),
      insertPrimitive: (): void => void insertPrimitive(frame.editor, frame.newElementMemory),
      "add-chimney": (): void => void addParametricObject(frame.editor, CHIMNEY_TYPE),
      ...tracksideCommandHandlers((): VectorEditor => frame.editor),
      "add-bridge": (): void => void addParametricObject(frame.editor, BRIDGE_TYPE),
      "add-loft": (): void => void addParametricObject(frame.editor, LOFT_TYPE),
      "add-chassis": (): void => void addParametricObject(frame.editor, CHASSIS_TYPE),
      "add-door": (): void => void addParametricObject(frame.editor, DOORS_TYPE),
      "add-window": (): void => void addParametricObject(frame.editor, WINDOWS_TYPE),
      "add-seats": (): void => void addParametricObject(frame.editor, SEATS_TYPE),
      "add-awning": (): void => void addParametricObject(frame.editor, AWNING_TYPE),
      "add-balcony": (): void => void addParametricObject(frame.editor, BALCONY_TYPE),
      "add-blinds": (): void => void addParametricObject(frame.editor, BLINDS_TYPE),
      "add-ladder": (): void => void addParametricObject(frame.editor, LADDER_TYPE),
      "add-clock": (): void => void addParametricObject(frame.editor, CLOCK_TYPE),
      "add-lamp": (): void => void addParametricObject(frame.editor, LAMP_TYPE),
      "add-camera": (): void => void addParametricObject(frame.editor, CAMERA_TYPE),
      "add-walker": (): void => void addParametricObject(frame.editor, WALKER_TYPE),
      "add-drone": (): void => void addParametricObject(frame.editor, DRONE_TYPE),
      "new/round-bassin": (): void => void addParametricObject(frame.editor, BASIN_TYPE, "round_basin"),
      "new/box-bassin": (): void => void addParametricObject(frame.editor, BASIN_TYPE, "box_basin"),
      "add-solar-roof": (): void => void addParametricObject(frame.editor, SOLAR_ROOF_TYPE),
      "add-carousel": (): void => void addParametricObject(frame.editor, CAROUSEL_TYPE),
      "add-slider": (): void => void addParametricObject(frame.editor, SLIDER_TYPE),
      "add-tower": (): void => void addParametricObject(frame.editor, TOWER_TYPE),
      "add-telescopic-stick": (): void => void addParametricObject(frame.editor, TELESCOPE_TYPE),
      "add-connector": (): void => void addParametricObject(frame.editor, CONNECTOR_TYPE),
      ...kindDialogHandlers((): ApplicationFrame => frame),
      ...terrainCommandHandlers((): VectorEditor => frame.editor),
      newBridge: (): void => void insertBridge(frame.editor, frame.newElementMemory),
      ...Object.fromEntries(PATH_OBJECT_COMMANDS.map(({ command, typeName }) => [command, (): void => void addPathObject(frame.editor, typeName)])),
      ...csgCommandHandlers((): VectorEditor => frame.editor),
      selectModules: () => void selectModules(),
      openModuleEditor: () =>
        void openModuleEditor({
          libraries,
          showDiscontinued: () => settings.isRegisteredAs(SHOW_DISCONTINUED, "BOOLEAN") && settings.getBoolean(SHOW_DISCONTINUED),
          diffOptions: diffOptionStore(settings, saveTheSettings),
          developer: () => settings.getBoolean("devel"),
        }),
      "environment-tool": () => toggleEnvironmentTool(),
      setWorkPlane: () => void editWorkPlaneOf(frame.editor),
      showDisplayOverrides: () => void showOverrides(),
      about: () =>
        void showAboutDialog({
          settings,
          saveSettings: saveTheSettings,
          storage: {
            configFolder: () => bridge.configFolder(),
            backupsFolder: async () => (bridge.fileApi === null ? null : backupsFolder(bridge.fileApi)),
            userFilesFolder: (collection) => bridge.userFilesFolder(collection),
            ...(hostInterface()?.opener === undefined ? {} : { revealInFileManager: (path: string) => bridge.revealInFileManager(path) }),
            copyText: (text) => bridge.writeClipboard({ text }),
          },
        }),
      settings: () =>
        void openSettingsDialog({ settings, keyboard: frame.keyboard, bridge, saveSettings: saveTheSettings, developer: () => settings.getBoolean("devel") }).then((result) => {
          if (result === "OK") settings.notifyListeners();
        }),
      exportDXF: () => void exports?.exportDXF(),
      exportHPGL: () => void exports?.exportHPGL(),
      exportSTL: () => void exports?.exportSTL(),
      export3MF: () => void exports?.export3MF(),
      exportGLTF: () => void exports?.exportGLTF(),
      exportSVG: () => void exports?.exportSVG(),
      exportVersion4: () => void exports?.exportVersion4(),
      print: () =>
        void openPlanPrintDialog({ editor: frame.editor, bridge, settings, saveSettings: () => void saveTheSettings(), planName: () => session.nameShown, pictureAddress: (texture) => textures.store.srcOf(texture) }),
    },
    saveSettings: () => void saveTheSettings(),
    newElementStore: new UserFileCollection("new-elements"),
  });
  installTrackModes(
    frame,
    () => session.nameShown,
    () => accountMirror?.inventoryStores() ?? inventoryOnDevice,
    (html, name, fileName) => openTablePrintDialog({ bridge, settings, saveSettings: () => void saveTheSettings() }, { html, name, fileName }),
  );
  installElementEditors(frame, new UserFileCollection("regular-polygon"));
  showOverrides = installRailDisplay({
    frame,
    settings,
    saveSettings: () => void saveTheSettings(),
    defaultsStore: new UserFileCollection(RAIL_DISPLAY_COLLECTION),
    overridesStore: new UserFileCollection(DISPLAY_OVERRIDES_COLLECTION),
  }).showDisplayOverrides;
  installScaleTool(frame.editor);
  // The walkers and flyers before the trains, whose panel lists them too.
  const sceneRays = installSceneRayIndex(frame.editor);
  const driveables = installDriving(frame.editor, () => sceneRays, frame.viewer.afterDraw);
  frame.driveables = () => driveables.list();
  const trains = installTrains(frame, settings, userVehicles, driveables, () => void saveTheSettings());
  // B riding a walker or flyer puts it back; riding a train, the trains' own action runs.
  chainRespawn(frame.keyboard, () => (frame.riding.riding ? frame.riding.camera.ridden : undefined), driveables);
  const clock = installClock(frame, () => toggleEnvironmentTool(true));
  sky.catalogue.onChange(() => frame.editor.requestRedraw());
  // The software renderers read a texture's pixels when they draw: once loading ends, the views draw again with them.
  textures.store.whenAllLoaded(() => frame.editor.requestRedraw());
  toggleEnvironmentTool = environmentToolToggle({ frame, settings, saveSettings: () => void saveTheSettings(), clockChanged: () => clock.refresh(), sky: sky.environment });
  const railInfo = new RailInfoPanel(frame.editor);
  frame.rightPanel.append(railInfo.element);
  frame.left.tools.append(new ArrangePanel(frame.editor).element);
  const solids = installSolids(frame.editor, WORKER_FILES["tesseloperations_worker"]);
  const imports = windowImport({ editor: frame.editor, files, textures: textures.store, libraries, bridge, analyzer: solids.jobs });
  importCommand = imports.importCommand;
  installWindowPaste({ editor: frame.editor, importFiles: imports.target.importFiles });
  installParametricObjects(frame.editor, solids.evaluator);
  installTerrain(frame.editor, settings, {
    loadPicture: () => bridge.loadFile([{ name: "PNG", extensions: ["png"] }], false),
    cutoutFetcher: () => {
      const client = account?.connectedClient();
      if (client === undefined) return undefined;
      return () => {
        const { latLon } = readLocationSettings(frame.editor.model.properties());
        return fetchCutout({
          service: new TerrainService(client),
          place: { latitude: latLon.x, longitude: latLon.y },
          pickPlace: (current) => sky.environment.pickLocation({ ...current, height: 0 }),
        });
      };
    },
    registerPicture: (id, dataUrl) => textures.store.loadUrl(id, dataUrl),
  });
  installLoftEditor(frame.editor);
  installMultipartEditor(frame.editor);
  installLampLights(frame);
  // The page's conditions: the trains' sources and the light state of the view's sun.
  const daylight = new LightStateTracker();
  const pageConditions = {
    refresh: () => {
      trains.session.refreshConditions();
      trains.session.conditions.set(LIGHT_STATE_KEY, lightSignals(daylight.update(frame.environment.sun().elevationDeg)));
    },
    holds: (condition: string) => trains.session.conditions.evaluate(condition),
  };
  installTrackside(frame.editor, solids.evaluator, pageConditions, frame.viewer.afterDraw);
  installAnnotations(frame.editor, frame.keyboard, () => settings.getBoolean("devel"));
  installParametricAnimation(frame.editor, pageConditions, frame.viewer.afterDraw, () => frame.environment.clock.time());
  installParametricClicks(frame.editor);
  // A click taken in 3-D may change what an element stores (a toggle switch's "on"): the overview draws the plan again.
  const clickedBefore = frame.editor.callbacks.click3d;
  frame.editor.callbacks.click3d = (ray) => {
    const taken = clickedBefore?.(ray) === true;
    if (taken) frame.overview?.refit();
    return taken;
  };
  installTextureClipboard(frame.editor, textures.store);
  // A plan opened with track libraries the user does not have: use them for this plan only, or add them to the library.
  const reconcileOpenedPlan = () =>
    reconcileCarriedModules({
      carried: () => {
        const lib = model.libContainer(false);
        return lib instanceof LibContainer ? lib.carriedLibraries().map((carried) => ({ name: carried.libraryName, document: carried.toNode() })) : [];
      },
      hasOwnVersion: (name) => windowDocument.plan.services.libraries?.hasOwnVersion(name) ?? true,
      decisions: reconcileDecisions,
      askNotInLibrary: async (name) => {
        const texts = notInLibraryTexts(name);
        const answer = await confirmDialog(texts.message, { title: texts.title, okText: texts.install, cancelText: texts.planOnly, dialog: { headerIcons: [manualHeaderIcon("advanced-tools")] } });
        return answer === "OK" ? "install-from-plan" : "use-plan";
      },
      installFromPlan: async (name) => void (await libraries.saveUserModule(name)),
    }).catch((error: unknown) => console.error("The plan's track libraries could not be reconciled:", error));
  // Track of another scale added to the plan: offer the track's scale as the plan's.
  const scaleMismatch = new ScaleMismatchQuestion({
    ask: async (libraryScale, planScale) => {
      const texts = scaleMismatchTexts(libraryScale, planScale);
      return (await confirmDialog(texts.message, { title: texts.title, okText: texts.change, cancelText: texts.keep })) === "OK";
    },
    changePlanScale: (scale) => changePlanScale(frame, scale),
  });
  /** Whether a plan was read into this window (then it does not start as a new plan). */
  let planLoaded = false;
  const selectModules = () =>
    openModuleSelection({
      frame,
      libraries,
      settings,
      saveSettings: () => void saveTheSettings(),
      notify: (kind, text) => frame.editor.ui.notify(kind, text),
      dialogTutorial: (root) => void runTeaching({ ...SELECT_MODULES_TEACHING, root }, settings, () => void saveTheSettings()),
      activated: () => requestAnimationFrame(() => void runTeaching({ ...QUICK_PICK_TEACHING, root: frame.element }, settings, () => void saveTheSettings())),
      librariesAdded: async (names) => {
        await scaleMismatch.libraryAdded(names.map((name) => libraries.allModuleInfos().get(name)?.scale), model.properties().scale());
      },
    });
  markTeachingTargets(frame.element, { ".quick-pick-cells": "quick-pick-box", ".quick-pick-archive": "quick-pick-archive", ".rail-type-filter": "rail-type-filter" });
  exports = windowExports({
    editor: frame.editor,
    bridge,
    textures: textures.store,
    settings,
    saveSettings: saveTheSettings,
    planName: () => session.nameShown,
    plan: windowDocument.plan,
    beforeWrite: () => writeViewRecords(frame, model),
    viewer: frame.viewer,
    waitForBody: solidBodyWait({ request: (solid, kind) => solids.evaluator.request(solid, kind), cancelOwner: (owner) => solids.jobs.cancelOwner(owner) }),
  });
  frame.editor.callbacks.selectionSvg = clipboardSvg;
  windowDocument.hooks = {
    aroundLoad: (read) =>
      loadPlanInProcessing(frame.processing, async () => {
        await librariesStarted;
        await read();
      }),
    beforeWrite: () => writeViewRecords(frame, model),
    afterLoad: () => {
      planLoaded = true;
      setUpLoadedPlan(frame, model);
      connections.planRead();
      clock.refresh();
      void reconcileOpenedPlan();
    },
    afterReset: () => {
      setUpNewPlan(frame, model, settings);
      clock.refresh();
    },
  };
  setUpNewPlan(frame, model, settings);
  // "Publish Plan" and "Create Share Link": one dialog at a time, over the plan as it is now.
  let publishing = false;
  const publishPlan = async (kind: SubmissionKind): Promise<void> => {
    if (account === undefined || publishing) return;
    publishing = true;
    try {
      const displayName = account.client.accountInfo?.displayName;
      await openPublishPlanDialog(
        {
          client: account.client,
          properties: () => model.properties(),
          planName: session.nameShown,
          displayName: typeof displayName === "string" ? displayName : "",
          preview: async () => previewPng(await frame.viewer.renderer.toDataUrl()),
          store: (values) => editPropertiesOf(frame, (copy) => writePublishedProperties(copy, values)),
          planBytes: () => windowDocument.serialize(settings.getBoolean("cloudSaveStoreCache") ? {} : { meshCachePolicy: "none" }),
          copyText: (text) => bridge.writeClipboard({ text }),
          colorSettings: { settings, saveSettings: () => void saveTheSettings() },
        },
        kind,
      );
    } finally {
      publishing = false;
    }
  };
  const clipboard = hostInterface()?.clipboardManager;
  const clipboardImages = clipboard === undefined ? undefined : (png: Uint8Array) => clipboard.writeImage(png);
  const menus = createWindowMenus({
    frame,
    settings,
    system: bridge.system,
    saveSettings: () => void saveTheSettings(),
    actions: {
      newPlan: () => files.newPlan(),
      openExamplePlans: () => showExamplePlans(),
      ...(account === undefined ? {} : { openPlanGallery: () => openPlanGalleryDialog(account.client, { open: (bytes, name) => openFetchedPlan(files, bytes, { serviceId: "local", path: name, name }) }) }),
      loadPlanLocally: () => files.openPlan(),
      saveCurrent: () => void files.save(),
      savePlanLocally: () => void files.saveAs(),
      planProperties: () => void editPlanProperties(frame, settings, () => void saveTheSettings()),
      import: () => void importCommand(),
      // Only a host whose clipboard takes pictures gets "Copy Image".
      ...(clipboardImages === undefined ? {} : { copyImage: () => copySelectionImage(frame.editor, clipboardImages) }),
      manual: () => openManualPage(),
      resetTutorials: () => {
        resetTutorials(settings);
        void saveTheSettings();
        notify("info", tr("menu/reset-tutorials-done", "Tutorials reset - they will start again the next time you open Quarn."));
      },
      openSourceLicenses: () => openHelp(LICENSES_WINDOW),
      softwareBillOfMaterials: () => openHelp(SBOM_WINDOW),
      localBackups: () => backups.showVersionsOfThisPlan(),
      allLocalBackups: () => backups.showAllBackedUpPlans(),
      ...(account === undefined
        ? {}
        : {
            feedback: feedbackOpener({
              client: () => account.client,
              attachments: () => backups.feedbackAttachments(),
              diagnostics: () => [`Build: ${BUILD_NUMBER}, ${BUILD_DATE}`, `Platform: ${bridge.system}`],
              screenshot: () => bridge.grabScreenshot(),
            }),
          }),
    },
    enabled: {
      localBackups: () => backups.canShowVersionsOfThisPlan(),
      allLocalBackups: () => backups.canShowAllBackedUpPlans(),
    },
    ...(account === undefined || serverPlans === null
      ? {}
      : { loggedIn: () => account.isLoggedIn, serverEntries: () => serverMenuEntries(account, serverPlans, () => settings.getBoolean("devel"), publishPlan) }),
  });
  frame.element.querySelector(".frame-top")?.prepend(menus.bar.element);
  // Shortcuts stay with a dialog or menu open above the plan (only the edit commands pass a non-modal one).
  frame.keyboard.layerPosition = () => pageLayerPosition();
  void libraries.ready.then(() => {
    if (frame.activeLibraries.size > 0) return;
    const first = libraries.allModuleInfos().keys().next();
    if (first.done !== true) frame.activateLibrary(first.value);
  });

  return {
    settings,
    plan: windowDocument.plan,
    session,
    files,
    status,
    frame,
    libraries,
    backups,
    trains: trains.session,
    stateSource: stateSource(windowDocument, session, frame),
    trackCatalogReady: () => libraries.ready,
    resize: () => void frame.resize(),
    markUnmodified: () => session.markUnmodified(),
    documentLoader: files.documentLoaderDeps(),
    importTarget: imports.target,
    createDrawingEditor: () => {
      followThemeSetting(settings);
      const translator = parts.translator();
      if (translator) {
        followLanguageChanges(settings, translator, {
          relabel: () => {
            frame.relabel();
            trains.relabel();
            status.fileName.refresh();
            railInfo.show(frame.editor.selectedElements());
          },
          rebuildMenus: () => menus.rebuildMenus(),
        });
      }
      settings.addListener(() => frame.applySettings());
    },
    buildMenus: () => menus.buildMenus(),
    menuTarget: menus.menuTarget,
    installNativeMenu: () => menus.installNativeMenu(),
    refreshMenuStates: () => menus.refreshMenuStates(),
    onStateChange: (listener) => menus.onStateChange(listener),
    startBackups: () => backups.start(),
    offerBackupRecovery: () => backups.offerRecovery(),
    hasDocumentHandle: () => session.handle !== null,
    ...(account === undefined || serverPlans === null ? {} : { isLoggedIn: () => account.isLoggedIn, openServerPlan: (path: string) => serverPlans.openHere(path) }),
    isModified: () => session.isModified,
    completeSettings: async () => {
      const translator = parts.translator();
      if (translator) fillLanguageChoices(settings, await translator.languages());
      settings.notifyListeners();
      // A window that starts with a new, empty plan offers the track libraries first.
      if (settings.getBoolean(OPEN_MODULE_DIALOG_AT_START) && !hasLoadFromParentFlag() && session.handle === null && !planLoaded) {
        void libraries.ready.then(() => selectModules());
      }
    },
  };
}
