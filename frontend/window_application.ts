// The application of one window as far as it is built: the window's plan
// document under its document session, the file flows, the application frame
// with the plan editor and its views, the track libraries, the texture store,
// toasts, themes, external links and the help opener. Start-up step 12 builds
// it; the later steps use what it offers.
import { PlanDocument, encodePlanDocument, readPlanDocument, writePlanDocument } from "./document/plan/plan_document";
import { PlanModel } from "./document/plan/plan_model";
import { ApplicationFrame } from "./editor/frame/application_frame";
import { registerFrameSettings } from "./editor/frame/frame_settings";
import { setUpLoadedPlan, setUpNewPlan, writeViewRecords } from "./editor/frame/plan_setup";
import { loadPlanInProcessing } from "./editor/frame/indefinite_processing";
import { installTrackModes } from "./editor/frame/track_mode_hookup";
import { GraphicsQualityRule, registerViewSettings } from "./editor/views/graphics_quality";
import { createPageTextureStore } from "./render/textures/page_textures";
import { rendererFactories } from "./render/webgl/webgl_factories";
import { fetchPageAsset } from "./track/library/library_services";
import { ModuleRegistry } from "./track/library/module_registry";
import { PlanLibraryStore } from "./track/library/plan_library_store";
import { nodeItems } from "./document/syntax/document_node";
import { readDocument } from "./document/syntax/layout_reader";
import { writeDocument } from "./document/syntax/layout_writer";
import type { PlanFormat } from "./platform/document_loader";
import { registerHelpOpener, shellHelpOpener } from "./platform/i18n/help";
import { fillLanguageChoices, followLanguageSetting, LANGUAGE_SETTING } from "./platform/i18n/language_choice";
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
import { presentNoticesAsToasts, setToastHost } from "./platform/ui/toasts";
import { windowExports } from "./io/export/window_exports";
import { windowImport } from "./io/import/window_import";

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

  constructor(readonly plan: PlanDocument = new PlanDocument()) {}

  serialize(): Uint8Array {
    this.hooks.beforeWrite?.();
    return encodePlanDocument(this.plan);
  }

  async load(bytes: Uint8Array, name: string, format: PlanFormat): Promise<void> {
    if (format === "legacy") throw new Error(`${name}: plans of product versions 1 to 3 cannot be opened in this version yet`);
    const root = readDocument(bytes);
    if (root === undefined) throw new Error(`${name} is not a layout document`);
    if (root._type !== "Plan") throw new Error(`${name} is not a plan (its root element is ${root._type})`);
    const read = async () => {
      readPlanDocument(root, this.plan);
      this.hooks.afterLoad?.();
    };
    await (this.hooks.aroundLoad ? this.hooks.aroundLoad(read) : read());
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
}

function canRename(bridge: PlatformBridge, handle: FileHandle | null): boolean {
  if (handle?.serviceId === "localfs") return bridge.capabilities().renameLocalFiles;
  return handle?.serviceId !== "server";
}

/** Start-up step 12: the settings of these parts, the window's document and its session, the status elements. */
export function buildWindowApplication(parts: WindowParts): WindowApplication {
  const { settings, store, bridge } = parts;
  registerExternalLinkSettings(settings);
  registerLoadInNewTabSetting(settings);
  presentNoticesAsToasts();
  setToastHost({ duration: () => settings.getFloat("toastDuration") });
  followWindowHeight();
  registerHelpOpener(shellHelpOpener(() => settings.getSingleSelect(LANGUAGE_SETTING)));
  const saveTheSettings = () => saveSettings(settings, store, bridge);
  installExternalLinks(settings, saveTheSettings);

  registerFrameSettings(settings);
  registerViewSettings(settings);
  new GraphicsQualityRule(settings, () => void saveTheSettings()).follow();
  const textures = createPageTextureStore();
  textures.catalogueLoaded.catch((error: unknown) => console.warn("The texture catalogue could not be loaded:", error));

  const libraries = new ModuleRegistry({ fetchAsset: fetchPageAsset });
  const librariesStarted = libraries.start().catch((error: unknown) => console.error("The track libraries could not be started:", error));
  const planModel = new PlanModel({ data: new Map([["modules", libraries]]) });
  const windowDocument = new PlanWindowDocument(new PlanDocument(planModel, { libraries: new PlanLibraryStore(libraries) }));
  const model = windowDocument.plan.model;
  const session = new DocumentSession({
    modifiedSource: { isModified: () => model.isModified(), markUnmodified: () => model.markSaved() },
    contentVersion: () => model.changeCounter,
    canRename: (handle) => canRename(bridge, handle),
  });
  model.onChange(() => session.contentChanged());
  const files = new DocumentFiles({ session, document: windowDocument, settings, bridge });
  const status = new SessionStatus(session, settings, () => void files.rename());
  let importCommand = async () => {};
  let exports: ReturnType<typeof windowExports> | undefined;
  const frame = new ApplicationFrame({
    settings,
    plan: windowDocument.plan,
    libraries,
    sessionElement: status.element(),
    host: document.body,
    platform: bridge.isMac ? "mac" : "other",
    rendererFactories: rendererFactories(),
    textures: textures.store,
    toolbarHandlers: { load: () => files.openPlan(), save: () => files.save() },
    commandHandlers: {
      saveCurrent: () => void files.save(),
      savePlanAs: () => void files.saveAs(),
      loadPlan: () => void files.openPlan(),
      import: () => void importCommand(),
      exportDXF: () => void exports?.exportDXF(),
      exportHPGL: () => void exports?.exportHPGL(),
      exportSTL: () => void exports?.exportSTL(),
    },
    saveSettings: () => void saveTheSettings(),
    newElementStore: new UserFileCollection("new-elements"),
  });
  installTrackModes(frame);
  const imports = windowImport({ editor: frame.editor, files, textures: textures.store, libraries, bridge });
  importCommand = imports.importCommand;
  exports = windowExports({ editor: frame.editor, bridge, planName: () => session.nameShown });
  windowDocument.hooks = {
    aroundLoad: (read) =>
      loadPlanInProcessing(frame.processing, async () => {
        await librariesStarted;
        await read();
      }),
    beforeWrite: () => writeViewRecords(frame, model),
    afterLoad: () => setUpLoadedPlan(frame, model),
    afterReset: () => setUpNewPlan(frame, model, settings),
  };
  setUpNewPlan(frame, model, settings);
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
    stateSource: stateSource(windowDocument, session, frame),
    trackCatalogReady: () => libraries.ready,
    resize: () => void frame.resize(),
    markUnmodified: () => session.markUnmodified(),
    documentLoader: files.documentLoaderDeps(),
    importTarget: imports.target,
    createDrawingEditor: () => {
      followThemeSetting(settings);
      settings.addListener(() => {
        const translator = parts.translator();
        if (translator) void followLanguageSetting(settings, translator);
        frame.applySettings();
      });
    },
    hasDocumentHandle: () => session.handle !== null,
    isModified: () => session.isModified,
    completeSettings: async () => {
      const translator = parts.translator();
      if (translator) fillLanguageChoices(settings, await translator.languages());
      settings.notifyListeners();
    },
  };
}
