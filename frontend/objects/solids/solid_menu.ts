// The solids' entries of the plan editor's context menu: "Export glTF…" for a
// selection of solids writes them (the export takes the selection).
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { isCombinableSolid } from "./solid_commands";

export function solidMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  const selected = editor.selection.normalised();
  if (selected.length === 0 || !selected.every(isCombinableSolid)) return [];
  return [{ id: "export-gltf-selection", title: "Export glTF…", key: "export-gltf-selection", action: () => void editor.runCommand("exportGLTF") }];
}
