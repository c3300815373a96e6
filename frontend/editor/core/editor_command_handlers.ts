// The plan editor's command handlers: the editor table and the application
// commands the editor itself serves (escape, copy, cut, paste, the 2-D/3-D
// switch, the docking connector of a drag), the forwarder that passes scoped
// commands to the active mode, and the keyboard manager's view of the
// editor's scope.
import type { PlanElement } from "../../document/elements/plan_element";
import { tr } from "../../platform/i18n/page_translator";
import { routedEditCommand } from "../clipboard/clipboard_events";
import { APPLICATION_COMMANDS } from "../commands/application_commands";
import { EDITOR_COMMANDS } from "../commands/editor_commands";
import type { KeyboardManager } from "../commands/keyboard_manager";
import { registerCommands, type CommandHandlers } from "../commands/register_commands";
import type { EditorMode } from "../modes/editor_mode";
import { createReference, duplicateSelection, enterGroup, groupSelection, takeOut, ungroupSelection } from "./container_commands";
import type { EditAction } from "./edit_actions";
import type { VectorEditor } from "./vector_editor";

/** Supplies the rotation and move modes; `single` asks for the single-object form. */
export interface TransformModeFactory {
  rotate(elements: readonly PlanElement[], single: boolean): EditorMode | undefined;
  translate(elements: readonly PlanElement[], single: boolean): EditorMode | undefined;
}

/** A handler that offers the command to the active mode first. */
function offered(editor: VectorEditor, id: string, action: () => void): () => void {
  return () => {
    if (editor.mode?.handleCommand(id)) return;
    action();
  };
}

function transform(editor: VectorEditor, kind: "rotate" | "translate", single: boolean): void {
  const factory = editor.transformModes;
  const elements = editor.selection.normalised();
  if (factory === undefined || elements.length === 0 || (single && elements.length !== 1)) return;
  const mode = factory[kind](elements, single);
  if (mode !== undefined) editor.enterMode(mode);
}

/** The handlers of the editor table; the "rotation" and "translate" commands have none. */
export function editorHandlers(editor: VectorEditor): CommandHandlers {
  const edit = (action: EditAction) => () => routedEditCommand(editor, action);
  return {
    delete: edit("delete"),
    undo: edit("undo"),
    redo: edit("redo"),
    selectAll: edit("selectAll"),
    duplicate: offered(editor, "duplicate", () => duplicateSelection(editor, editor.router.pointerWorldPoint())),
    group: offered(editor, "group", () => {
      const refused = groupSelection(editor);
      if (refused !== undefined) editor.ui.notify("warning", tr("menu/edit-group-refused", refused));
    }),
    ungroup: offered(editor, "ungroup", () => ungroupSelection(editor)),
    enterGroup: offered(editor, "enterGroup", () => void enterGroup(editor)),
    exitGroup: offered(editor, "exitGroup", () => editor.leaveEditContainerLevel()),
    takeOut: offered(editor, "takeOut", () => takeOut(editor)),
    createRef: offered(editor, "createRef", () => createReference(editor)),
    rotate: offered(editor, "rotate", () => transform(editor, "rotate", false)),
    rotateObject: offered(editor, "rotateObject", () => transform(editor, "rotate", true)),
    translate: offered(editor, "translate", () => transform(editor, "translate", false)),
    translateObject: offered(editor, "translateObject", () => transform(editor, "translate", true)),
  };
}

/** The application commands the editor serves itself. */
export function editorApplicationHandlers(editor: VectorEditor): CommandHandlers {
  return {
    escape: () => editor.escape(),
    copy: () => routedEditCommand(editor, "copy"),
    cut: () => routedEditCommand(editor, "cut"),
    paste: () => routedEditCommand(editor, "paste"),
    toggle2d3d: () => editor.setViewKind(editor.kind === "2d" ? "3d_quarn" : "2d"),
    switchDragConnector: () => editor.drag?.switchSource(),
  };
}

/**
 * Binds the editor table (and, for a page without an application frame, the
 * application table with the editor's own handlers plus the frame's) to the
 * manager, and makes the manager see the editor's scope.
 */
export function bindEditorCommands(editor: VectorEditor, manager: KeyboardManager, frameHandlers?: CommandHandlers): void {
  editor.keyboard = manager;
  manager.scope = () => editor.mode?.name ?? editor.state;
  manager.onClipboardKey = () => {
    if (editor.mode !== undefined) editor.leaveMode();
  };
  manager.setForwarder((id, scope) => {
    const mode = editor.mode;
    if (mode === undefined || (scope !== undefined && mode.name !== scope)) return false;
    try {
      return mode.handleCommand(id);
    } catch (error) {
      editor.log.error("VectorEditor forwarding failed", error);
      return false;
    }
  });
  registerCommands(manager, EDITOR_COMMANDS, editorHandlers(editor));
  if (frameHandlers !== undefined) registerCommands(manager, APPLICATION_COMMANDS, { ...editorApplicationHandlers(editor), ...frameHandlers });
}
