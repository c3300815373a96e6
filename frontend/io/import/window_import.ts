// The import of a window: `importFiles` with the window's plan, editor,
// texture store, document files and track libraries as its services, the
// "import" command's file picker, and the `ImportTarget` the start sequence
// hands the files of the command line and of later launches to.
import { fileHandleFor } from "../../platform/document_loader";
import { notify } from "../../platform/notices";
import { openInNewTab } from "../../platform/new_tab";
import type { ImportTarget } from "../../platform/open_files";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { DocumentFiles } from "../../platform/session/document_files";
import { confirmDialog } from "../../platform/ui/message_dialogs";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { isLegacyForm } from "../../document/syntax/document_form";
import { nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { TextureStore } from "../../render/textures/texture_store";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { askPlanAction, placementDialog, stlDialog } from "./import_dialogs";
import type { MeshAnalyzer } from "./mesh_analysis";
import { moduleChanges, showModuleChanges } from "./module_changes";
import { meshImportDialog } from "./mesh_import_dialog";
import { importFiles, type DroppedFile, type ImportServices } from "./import_files";
import { IMPORT_EXTENSIONS } from "./import_rank";
import { fillIn, importText } from "./import_texts";

export interface WindowImportParts {
  editor: VectorEditor;
  files: DocumentFiles;
  textures: TextureStore;
  libraries: ModuleRegistry;
  bridge: PlatformBridge;
  /** The analysis client of the "Import mesh" dialog. */
  analyzer?: MeshAnalyzer;
}

async function pictureSize(bytes: Uint8Array, mimeType: string): Promise<{ width: number; height: number } | undefined> {
  if (typeof createImageBitmap !== "function") return undefined;
  try {
    const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: mimeType }));
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return undefined;
  }
}

/** The element names of a known library, none when it is not known or cannot be loaded. */
async function knownElementNames(libraries: ModuleRegistry, name: string): Promise<string[] | undefined> {
  if (!libraries.hasModule(name)) return undefined;
  try {
    return [...(await libraries.whenLoaded(name)).rails.keys()];
  } catch {
    return undefined;
  }
}

async function importModule(libraries: ModuleRegistry, root: DocumentNode, fileName: string): Promise<void> {
  const name = String(root["name"] ?? fileName);
  const before = await knownElementNames(libraries, name);
  const record = libraries.installSessionModule(root);
  if (record === undefined) throw new Error(`${fileName} names no track-system library`);
  const changes = before === undefined ? undefined : moduleChanges(before, [...record.rails.keys()]);
  if (changes !== undefined && (changes.added.length > 0 || changes.removed.length > 0)) await showModuleChanges(changes);
  else notify("info", fillIn(importText("module-loaded", 'Module "{0}" loaded'), name));
  const answer = await confirmDialog(
    fillIn(importText("install-module-message", 'Install module "{0}" permanently? It is stored in your module library and stays available after a restart.'), name),
    { title: importText("install-module-title", "Install module?"), okText: importText("install", "Install"), cancelText: importText("session-only", "This session only") },
  );
  if (answer !== "OK") return;
  // Storing tells the user how it went.
  await libraries.saveUserModule(name);
}

function services(parts: WindowImportParts): ImportServices {
  const { editor, files, textures, libraries } = parts;
  const model = editor.model;
  const loader = files.documentLoaderDeps();
  return {
    canEdit: () => true,
    report: (kind, text) => notify(kind, text),
    pictureSize,
    registerPicture: (id, dataUrl) => void textures.register(id, dataUrl),
    askPlanAction: (question) => askPlanAction(question, true),
    replacePlan: async (file) => {
      if (await loader.openPlan(file.bytes, file.name, file.name.toLowerCase().endsWith(".qln") ? "legacy" : "layout")) {
        loader.setFileHandle(fileHandleFor(file.name));
        loader.setModified(false);
      }
    },
    openInNewTab: (file) => openInNewTab({ name: file.name, data: file.bytes }),
    planElements: (root) => {
      const legacy = isLegacyForm(root);
      const elements = nodeItems(root)
        .filter((node) => node._type !== "Layers")
        .map((node) => elementRegistry.build(node, legacy, model.context));
      model.renumber(elements);
      return elements;
    },
    importModule: (root, name) => importModule(libraries, root, name),
    stlDialog,
    meshDialog: (mesh, title) => meshImportDialog(mesh, title, parts.analyzer),
    placementDialog,
    build: (node) => {
      const element = elementRegistry.build(node, false, model.context);
      model.renumber([element]);
      return element;
    },
    addElements: (elements: PlanElement[]) => editor.addElements(undefined, elements, true),
    refreshView: () => editor.requestRedraw(),
  };
}

/** The window's import: the start sequence's target and the "import" command. */
export function windowImport(parts: WindowImportParts): { target: ImportTarget; importCommand: () => Promise<void> } {
  const run = (batch: readonly DroppedFile[]) => importFiles(batch, services(parts));
  return {
    target: { importFiles: run },
    importCommand: async () => {
      const chosen = await parts.bridge.loadFile([{ name: importText("files-filter", "Files"), extensions: [...IMPORT_EXTENSIONS] }], true);
      if (chosen.length > 0) await run(chosen.map((file) => ({ name: file.name, bytes: file.bytes })));
    },
  };
}
