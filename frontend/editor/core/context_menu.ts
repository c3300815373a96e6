// The editor's context menu: the active mode's entries, or the editor's own —
// the name command of a single element, "Take out" inside a container, the
// frame's entries and, with developer features, the developer entries —
// each in the namespace "app" and group "vector-editor" unless it has its own,
// with the display form of its command's shortcut.
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { SEPARATOR } from "../../platform/ui/menu_tree";
import { displayShortcut } from "../commands/shortcut_keys";
import type { KeyboardManager } from "../commands/keyboard_manager";
import { PositionedElement } from "../../document/elements/positioned_element";
import { takeOut } from "./container_commands";
import { nameEntry } from "./element_name";
import type { VectorEditor } from "./vector_editor";

export const EDITOR_MENU_GROUP = "vector-editor";
export const DEVELOPER_SEPARATOR = "developer_tools_separator";

export interface ContextMenuSources {
  modeEntries: MenuTreeEntry[] | undefined;
  elementEntries: MenuTreeEntry[];
  takeOut: MenuTreeEntry | undefined;
  frameEntries: MenuTreeEntry[];
  developerEntries: MenuTreeEntry[] | undefined;
  keyboard: KeyboardManager | undefined;
  /** The scope shortcuts are shown for: the mode's name or the editor state. */
  scope: string;
}

function dressed(entry: MenuTreeEntry, sources: ContextMenuSources): MenuTreeEntry {
  const out: MenuTreeEntry = { ...entry };
  if (out.namespace === undefined) {
    out.namespace = "app";
    out.prefix ??= EDITOR_MENU_GROUP;
  }
  const keyboard = sources.keyboard;
  if (keyboard !== undefined && out.shortcut === undefined && out.title !== SEPARATOR) {
    const key = keyboard.displayKey(entry.id, sources.scope);
    if (key !== "") out.shortcut = displayShortcut(key, keyboard.platform);
  }
  if (out.children !== undefined) out.children = out.children.map((child) => dressed(child, sources));
  return out;
}

export function contextMenuEntries(sources: ContextMenuSources): MenuTreeEntry[] {
  let entries: MenuTreeEntry[];
  if (sources.modeEntries !== undefined) {
    entries = sources.modeEntries;
  } else {
    entries = [...sources.elementEntries];
    if (sources.takeOut !== undefined) entries.push(sources.takeOut);
    entries.push(...sources.frameEntries);
    if (sources.developerEntries !== undefined && sources.developerEntries.length > 0) {
      entries.push({ id: DEVELOPER_SEPARATOR, title: SEPARATOR }, ...sources.developerEntries);
    }
  }
  return entries.map((entry) => dressed(entry, sources));
}

/** The editor's context menu now: the mode's entries, else the name command, "Take out", the frame's and the developer entries. */
export function editorMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  const mode = editor.mode;
  const single = editor.selection.single();
  const elementEntries: MenuTreeEntry[] = [];
  if (single !== undefined) {
    elementEntries.push(...(editor.menuSources.element?.(single) ?? []));
    if (single instanceof PositionedElement) elementEntries.push(nameEntry(single, editor.model, editor.ui));
  }
  const container = editor.containers.current();
  const devel = editor.settings.isRegisteredAs("devel", "BOOLEAN") && editor.settings.getBoolean("devel");
  return contextMenuEntries({
    modeEntries: mode === undefined ? undefined : mode.contextMenuEntries(),
    elementEntries,
    takeOut: container !== undefined && editor.hasSelection() ? { id: "takeOut", key: "takeOut", title: "Take out", action: () => takeOut(editor) } : undefined,
    frameEntries: editor.menuSources.frame?.() ?? [],
    developerEntries: devel ? (editor.menuSources.developer?.() ?? []) : undefined,
    keyboard: editor.keyboard,
    scope: mode?.name ?? editor.state,
  });
}
