// The editor command table: the 39 editing and transform commands the plan
// editor binds. The "rotation" and "translate" commands have no handler of
// the editor's; they are forwarded to those modes.
import type { CommandDefinition } from "./command_definition";

const command = (id: string, mode: string | undefined, keys: string[], description: string): CommandDefinition =>
  mode === undefined ? { id, keys, description } : { id, mode, keys, description };

export const EDITOR_COMMANDS: readonly CommandDefinition[] = [
  command("delete", undefined, ["Delete", "Backspace"], "Delete selection"),
  command("undo", undefined, ["mod+z"], "Undo"),
  command("redo", undefined, ["mod+shift+z", "mod+y"], "Redo"),
  command("duplicate", undefined, ["mod+d"], "Duplicate selection"),
  command("selectAll", "navigation", ["mod+a"], "Select all"),
  command("group", "navigation", ["mod+g"], "Group selection"),
  command("ungroup", "navigation", ["mod+shift+g"], "Ungroup selection"),
  command("enterGroup", "navigation", ["i"], "Enter Group"),
  command("exitGroup", "navigation", ["o"], "Exit Group"),
  command("takeOut", "navigation", ["shift+o"], "Take out of the container being edited"),
  command("createRef", "navigation", ["mod+shift+d"], "Create Reference"),
  command("rotate", undefined, ["r"], "Rotate selection"),
  command("rotateObject", undefined, ["shift+r"], "Rotate object"),
  command("translate", undefined, ["t"], "Move selection"),
  command("translateObject", undefined, ["shift+t"], "Move object"),
  command("rotateXPos", "rotation", ["arrowup"], "Rotate +1° about X"),
  command("rotateXPosBig", "rotation", ["shift+arrowup"], "Rotate +15° about X"),
  command("rotateXNeg", "rotation", ["arrowdown"], "Rotate -1° about X"),
  command("rotateXNegBig", "rotation", ["shift+arrowdown"], "Rotate -15° about X"),
  command("rotateZNeg", "rotation", ["arrowleft"], "Rotate -1° about Z"),
  command("rotateZNegBig", "rotation", ["shift+arrowleft"], "Rotate -15° about Z"),
  command("rotateZPos", "rotation", ["arrowright"], "Rotate +1° about Z"),
  command("rotateZPosBig", "rotation", ["shift+arrowright"], "Rotate +15° about Z"),
  command("rotateYNeg", "rotation", ["alt+arrowleft"], "Rotate -1° about Y"),
  command("rotateYNegBig", "rotation", ["alt+shift+arrowleft"], "Rotate -15° about Y"),
  command("rotateYPos", "rotation", ["alt+arrowright"], "Rotate +1° about Y"),
  command("rotateYPosBig", "rotation", ["alt+shift+arrowright"], "Rotate +15° about Y"),
  command("translateLeft", "translate", ["arrowleft"], "Move left"),
  command("translateLeftBig", "translate", ["shift+arrowleft"], "Move left (large step)"),
  command("translateRight", "translate", ["arrowright"], "Move right"),
  command("translateRightBig", "translate", ["shift+arrowright"], "Move right (large step)"),
  command("translateUp", "translate", ["arrowup"], "Move up"),
  command("translateUpBig", "translate", ["shift+arrowup"], "Move up (large step)"),
  command("translateDown", "translate", ["arrowdown"], "Move down"),
  command("translateDownBig", "translate", ["shift+arrowdown"], "Move down (large step)"),
  command("translateZUp", "translate", ["alt+arrowup"], "Raise"),
  command("translateZUpBig", "translate", ["alt+shift+arrowup"], "Raise (large step)"),
  command("translateZDown", "translate", ["alt+arrowdown"], "Lower"),
  command("translateZDownBig", "translate", ["alt+shift+arrowdown"], "Lower (large step)"),
];
