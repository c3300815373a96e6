// The application of one window as far as it is built: the window's plan
// document under its document session, the file flows, the session's status
// elements, toasts, themes, external links and the help opener. Start-up
// step 12 builds it; the later steps use what it offers.
import { PlanDocument, encodePlanDocument, readPlanDocument, writePlanDocument } from "./document/plan/plan_document";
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
import { saveSettings } from "./platform/settings/settings_storage";
import type { SettingsRegistry } from "./platform/settings/settings_registry";
import type { StateSource } from "./platform/state_probe";
import type { PageApplication } from "./platform/startup_hooks";
import { installExternalLinks, registerExternalLinkSettings } from "./platform/ui/external_link";
import { followThemeSetting, followWindowHeight } from "./platform/ui/theme";
import { presentNoticesAsToasts, setToastHost } from "./platform/ui/toasts";

/** The window's plan as the session's flows see it: the plan reader and writer over one `PlanDocument`. */
export class PlanWindowDocument implements WindowDocument {
  constructor(readonly plan: PlanDocument = new PlanDocument()) {}

  serialize(): Uint8Array {
    return encodePlanDocument(this.plan);
  }

  async load(bytes: Uint8Array, name: string, format: PlanFormat): Promise<void> {
    if (format === "legacy") throw new Error(`${name}: plans of product versions 1 to 3 cannot be opened in this version yet`);
    const root = readDocument(bytes);
    if (root === undefined) throw new Error(`${name} is not a layout document`);
    if (root._type !== "Plan") throw new Error(`${name} is not a plan (its root element is ${root._type})`);
    readPlanDocument(root, this.plan);
  }

  reset(): void {
    this.plan.model.reset();
    this.plan.layers.clear();
  }

  /** The plan's document text (plan form). */
  documentText(): string {
    return writeDocument(writePlanDocument(this.plan));
  }
}

/** What the state probe reads of the window. */
function stateSource(document: PlanWindowDocument, session: DocumentSession): StateSource {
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
    selectionCount: () => 0,
    canUndo: () => model.canUndo(),
    canRedo: () => model.canRedo(),
    mode: () => "",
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

  const windowDocument = new PlanWindowDocument();
  const model = windowDocument.plan.model;
  const session = new DocumentSession({
    modifiedSource: { isModified: () => model.isModified(), markUnmodified: () => model.markSaved() },
    contentVersion: () => model.changeCounter,
    canRename: (handle) => canRename(bridge, handle),
  });
  model.onChange(() => session.contentChanged());
  const files = new DocumentFiles({ session, document: windowDocument, settings, bridge });
  const status = new SessionStatus(session, settings, () => void files.rename());
  const footer = document.createElement("footer");
  footer.id = "status-bar";
  footer.className = "status-bar";
  footer.append(status.element());
  document.body.append(footer);

  return {
    settings,
    plan: windowDocument.plan,
    session,
    files,
    status,
    stateSource: stateSource(windowDocument, session),
    markUnmodified: () => session.markUnmodified(),
    documentLoader: files.documentLoaderDeps(),
    createDrawingEditor: () => {
      followThemeSetting(settings);
      settings.addListener(() => {
        const translator = parts.translator();
        if (translator) void followLanguageSetting(settings, translator);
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
