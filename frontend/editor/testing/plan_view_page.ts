// A page with one plan editor for the browser tests: the plan view on a real
// canvas drawn by the software 2-D renderer (texts through the page's texture
// manager), the keyboard with both command tables, the page's clipboard
// events and a plan of track pieces of the shipped H0 library (whose files
// the test hands over).
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { registerGeneralSettings, registerSettingGroups } from "../../platform/settings/general_settings";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { elementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { LayerSet } from "../../document/plan/layers";
import { PlanModel } from "../../document/plan/plan_model";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { pageTextureManager } from "../../render/textures/page_texture_manager";
import { TextureStore } from "../../render/textures/texture_store";
import { SceneViewer } from "../../render/viewer/scene_viewer";
import { ModuleRegistry } from "../../track/library/module_registry";
import { RefExt } from "../../track/placed/ref_ext";
import { registerTrackElementTypes } from "../../track/register";
import { attachClipboardEvents } from "../clipboard/clipboard_events";
import { TextRect } from "../../document/drawing/text_rect";
import { RichText } from "../../document/richtext/rich_text";
import { registerTextRectEditor } from "../modes/text_rect_editor";
import { pasteRecords } from "../../io/clipboard/paste_records";
import { attachKeyEvents } from "../commands/key_events";
import { KeyboardManager } from "../commands/keyboard_manager";
import { bindEditorCommands } from "../core/editor_command_handlers";
import { viewerTarget } from "../core/editor_services";
import { ElementKinds } from "../core/element_kinds";
import { VectorEditor } from "../core/vector_editor";
import { registerDrawingKinds } from "../kinds/drawing_kinds";
import { registerTrackKinds } from "../kinds/ref_ext_kind";
import { PlanView } from "../overlays/plan_view";

export const H0 = "Quillmore H0";
export const STRAIGHT = "QH 2230 Straight 230 mm";

export interface PlanViewPage {
  editor: VectorEditor;
  view: PlanView;
  /** The client point of a world point. */
  client(x: number, y: number): { x: number; y: number };
  /** The ids, positions and joins of the plan's pieces. */
  pieces(): { id: string; x: number; y: number; connections: Record<string, string | undefined> }[];
  selection(): string[];
  state(): string;
  canUndo(): boolean;
  frame(): void;
  /** The runs of the text box's text with their main character styles. */
  textRuns(): { text: string; bold: boolean; italic: boolean; size: number }[];
  mode(): string | undefined;
}

/** The text box of the page: its id and its box in world units. */
export const TEXT_BOX = { id: "10", x: 450, y: 320, width: 200, height: 80 };

/** Builds the page from the library files (path -> text). */
export async function startPlanViewPage(files: Record<string, string>): Promise<PlanViewPage> {
  registerElementTypes(elementRegistry);
  registerTrackElementTypes(elementRegistry);
  registerPlanTypes(elementRegistry);
  const settings = new SettingsRegistry();
  registerSettingGroups(settings);
  registerGeneralSettings(settings, { languages: [{ id: "en", title: "English" }] });
  registerApplicationSettings(settings, { platform: "linux" });
  const modules = new ModuleRegistry({
    fetchAsset: async (path) => {
      const text = files[path];
      if (text === undefined) throw new Error(`${path}: HTTP 404`);
      return Uint8Array.from(text, (c) => c.charCodeAt(0));
    },
  });
  await modules.start();
  await new Promise<void>((resolve) => {
    if (modules.getModule(H0, () => resolve()).state >= 2) resolve();
  });
  const model = new PlanModel({ data: new Map([["modules", modules]]) });
  const kinds = new ElementKinds();
  registerTrackKinds(kinds);
  document.body.style.margin = "0";
  const host = document.createElement("div");
  Object.assign(host.style, { position: "absolute", left: "0", top: "0", width: "900px", height: "640px" });
  document.body.append(host);
  const editor = new VectorEditor({ model, settings, layers: new LayerSet(), kinds, container: host });
  registerDrawingKinds(kinds, { model, view: () => (editor.kind === "2d" ? "2d" : "3d") });
  const view = new PlanView(editor, host);
  const viewer = new SceneViewer(view.pointer.canvas, editor.scene, "software-2d", { log: { log() {}, warn() {}, error() {} } });
  await viewer.ready;
  const textures = new TextureStore();
  viewer.setTextureStore(textures);
  model.context.data.set("textureManager", pageTextureManager(textures));
  editor.setRenderTarget(viewerTarget(viewer));
  const keyboard = new KeyboardManager({ settings, platform: "other" });
  bindEditorCommands(editor, keyboard, {});
  attachKeyEvents(keyboard);
  attachClipboardEvents(editor);
  editor.callbacks.pasteHandler = (clipboard) => {
    const pasted = pasteRecords(editor, clipboard.json ?? clipboard.text);
    return typeof pasted !== "string";
  };
  const place = (id: string, x: number, y: number) => {
    const piece = new RefExt();
    piece.id = id;
    piece.moduleName = H0;
    piece.railName = STRAIGHT;
    piece.setPoseParts(new Pose(new Vec3(x, y, 0), new Vec3(1, 0, 0)));
    return piece;
  };
  const textBox = new TextRect();
  textBox.id = TEXT_BOX.id;
  textBox.width = TEXT_BOX.width;
  textBox.height = TEXT_BOX.height;
  textBox.setPoseParts(new Pose(new Vec3(TEXT_BOX.x, TEXT_BOX.y, 0), new Vec3(1, 0, 0)));
  textBox.parameters.set("text", "text", RichText.plain("Notes").toStyledRuns());
  model.add([place("1", 0, 0), place("2", 400, 0), place("3", 0, 250), textBox]);
  const actions = document.createElement("div");
  actions.className = "test-action-area";
  Object.assign(actions.style, { position: "absolute", left: "0", top: "650px", width: "900px", height: "40px" });
  document.body.append(actions);
  editor.modes.frameActionContainer = actions;
  registerTextRectEditor(editor);
  model.resetHistory(true);
  editor.camera.center = new Vec3(300, 100, 0);
  editor.camera.zoom = 1;
  editor.camera.changed();
  editor.drawFrame();
  return {
    editor,
    view,
    client: (x, y) => {
      const screen = editor.worldToScreen(new Vec3(x, y, 0));
      const rect = view.pointer.canvas.getBoundingClientRect();
      return { x: rect.left + screen.x, y: rect.top + (view.pointer.canvas.height - screen.y) };
    },
    pieces: () =>
      model.elements
        .filter((e): e is RefExt => e instanceof RefExt)
        .map((piece) => {
          const p = (piece as PositionedElement).worldTransform(true).applyToPoint(new Vec3());
          return { id: piece.id, x: Math.round(p.x * 1000) / 1000, y: Math.round(p.y * 1000) / 1000, connections: Object.fromEntries(piece.connections) };
        }),
    selection: () => [...editor.selection.idList],
    state: () => editor.state,
    canUndo: () => model.canUndo(),
    frame: () => editor.drawFrame(),
    textRuns: () => {
      const element = model.find(TEXT_BOX.id);
      const runs = element instanceof TextRect ? (element.parameters.get("text", "text") ?? []) : [];
      return runs.map((run) => ({ text: run.text, bold: run.character.bold, italic: run.character.italic, size: run.character.size }));
    },
    mode: () => editor.mode?.name,
  };
}
