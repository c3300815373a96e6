// The main menu: one tree of menu entries that the in-page menu bar and the
// native application menu both show. Entries register by id: a command entry
// joins the tree only when its command has a handler, any other entry only
// when the window supplies its action, so that no entry does nothing. The
// enabled, checked and shortcut states are read whenever a menu is shown.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { SEPARATOR, tidySeparators, type MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { KeyboardManager } from "../commands/keyboard_manager";
import { displayShortcut } from "../commands/shortcut_keys";
import { isGroup } from "../core/container_commands";
import type { VectorEditor } from "../core/vector_editor";
import { RefExt } from "../../track/placed/ref_ext";
import { addTools, type AddToolGroup } from "../../document/elements/add_tools";
import { transformSvgPath } from "../../document/drawing/svg_path";

export const MENU_NAMESPACE = "app";
export const MENU_GROUP = "menu";

/** A main-menu entry: the raw shortcut beside its display form, for the native accelerators. */
export interface MainMenuEntry extends MenuTreeEntry {
  /** The command's effective key in shortcut form ("mod+s"), read when asked. */
  readonly shortcutKey?: string;
  children?: MainMenuEntry[];
}

/** The actions of the entries that are not commands of the command tables, by entry id. */
export type MenuActionId =
  | "newPlan"
  | "openExamplePlans"
  | "openPlanGallery"
  | "loadPlanLocally"
  | "savePlanLocally"
  | "saveCurrent"
  | "copyImage"
  | "planProperties"
  | "import"
  | "manual"
  | "resetTutorials"
  | "openSourceLicenses"
  | "softwareBillOfMaterials"
  | "localBackups"
  | "allLocalBackups"
  | "feedback";

export type MenuAction = () => void | Promise<void>;

export interface MainMenuContext {
  editor: VectorEditor;
  keyboard: KeyboardManager;
  settings: SettingsRegistry;
  saveSettings(): void;
  developer(): boolean;
  /** The window's own actions; an entry without its action stays out of the tree. */
  actions: Partial<Record<MenuActionId, MenuAction>>;
  /** When the window's own actions are enabled (always when not given). */
  enabled?: Partial<Record<MenuActionId, () => boolean>>;
  /** Entries the start sequence adds to the file menu's server block. */
  extraFileEntries?: MainMenuEntry[];
}

const separator = (id: string): MainMenuEntry => ({ id, title: SEPARATOR });

/** An add tool's icon (24 x 24 box) drawn in the menus' 100 x 100 box; none when its path data does not read. */
function menuIcon(path: string): { icon?: string } {
  const scaled = transformSvgPath(path, { a: 100 / 24, b: 0, c: 0, d: 100 / 24, e: 0, f: 0 });
  return "data" in scaled ? { icon: scaled.data } : {};
}

/** The Insert menu's submenus: the groups of the add tools with their titles (id and text key = the group). */
const INSERT_GROUPS: readonly { group: AddToolGroup; title: string }[] = [
  { group: "railway", title: "Railway" },
  { group: "buildings", title: "Buildings" },
  { group: "parts", title: "Parts" },
  { group: "scenery", title: "Scenery" },
];

interface EntrySpec {
  id: string;
  title: string;
  key: string;
  /** The command run; the entry's id when not given. */
  command?: string;
  hint?: string;
  /** No shortcut shown. */
  noShortcut?: boolean;
  isEnabled?: () => boolean;
  /** SVG path data in the 100 x 100 view box. */
  icon?: string;
}

/**
 * Builds the tree. Called at start and again when commands or the session
 * change; a command that has no handler yet leaves its entry out.
 */
export function buildMainMenu(context: MainMenuContext): MainMenuEntry[] {
  const { editor, keyboard, settings } = context;
  const hasHandler = (id: string) => keyboard.find(id)?.action !== undefined;

  const entry = (spec: EntrySpec, action: MenuAction): MainMenuEntry => {
    const shortcutId = spec.noShortcut ? undefined : (spec.command ?? spec.id);
    const out: MainMenuEntry = {
      id: spec.id,
      title: spec.title,
      namespace: MENU_NAMESPACE,
      prefix: MENU_GROUP,
      key: spec.key,
      action: () => action(),
      ...(spec.hint === undefined ? {} : { hint: spec.hint }),
      ...(spec.icon === undefined ? {} : { icon: spec.icon }),
      ...(spec.isEnabled === undefined ? {} : { isEnabled: spec.isEnabled }),
    };
    if (shortcutId !== undefined) {
      Object.defineProperty(out, "shortcutKey", { enumerable: true, get: () => keyboard.displayKey(shortcutId) || undefined });
      Object.defineProperty(out, "shortcut", {
        enumerable: true,
        get: () => {
          const key = keyboard.displayKey(shortcutId);
          return key === "" ? undefined : displayShortcut(key, keyboard.platform);
        },
      });
    }
    return out;
  };
  /** A command entry, or nothing while the command has no handler. */
  const command = (spec: EntrySpec): MainMenuEntry[] => {
    const id = spec.command ?? spec.id;
    return hasHandler(id) ? [entry(spec, () => void editor.runCommand(id))] : [];
  };
  /** An entry of the window's own actions, or nothing when the window has none for it. */
  const own = (spec: EntrySpec & { id: MenuActionId }): MainMenuEntry[] => {
    const action = context.actions[spec.id];
    const isEnabled = spec.isEnabled ?? context.enabled?.[spec.id];
    return action === undefined ? [] : [entry(isEnabled === undefined ? spec : { ...spec, isEnabled }, action)];
  };
  const toggle = (id: string, title: string, key: string, setting: string): MainMenuEntry[] => {
    if (!settings.isRegisteredAs(setting, "BOOLEAN")) return [];
    return [{
      id,
      title,
      namespace: MENU_NAMESPACE,
      prefix: MENU_GROUP,
      key,
      isChecked: () => settings.getBoolean(setting),
      action: () => {
        settings.setBoolean(setting, !settings.getBoolean(setting));
        settings.notifyListeners();
        context.saveSettings();
      },
    }];
  };

  const selected = () => editor.selectedElements();
  const hasSelection = () => selected().length > 0;
  const canEdit = (action: "undo" | "redo" | "copy" | "cut" | "paste" | "delete" | "selectAll") => () => editor.canPerform(action);

  const appMenu = [
    ...command({ id: "about", title: "About…", key: "about-menu-entry", noShortcut: true }),
    ...command({ id: "settings", title: "Settings…", key: "settings-entry" }),
  ];

  /** A menu of the entries that joined, or nothing when none did. */
  const menu = (id: string, title: string, children: MainMenuEntry[]): MainMenuEntry[] => {
    const kept = tidySeparators(children);
    return kept.length === 0 ? [] : [{ id, title, namespace: MENU_NAMESPACE, prefix: MENU_GROUP, key: id, children: kept }];
  };

  const file = [
    ...own({ id: "newPlan", title: "New Plan", key: "file-new-plan", noShortcut: true }),
    ...own({ id: "openExamplePlans", title: "Example Plans…", key: "file-example-plans", noShortcut: true }),
    ...own({ id: "openPlanGallery", title: "Online Plan Gallery…", key: "file-plan-gallery", noShortcut: true }),
    ...own({ id: "loadPlanLocally", title: "Open…", key: "file-open-plan", command: "loadPlan" }),
    ...own({ id: "saveCurrent", title: "Save", key: "file-save" }),
    ...own({ id: "savePlanLocally", title: "Save As…", key: "file-download-plan", command: "savePlanAs" }),
    separator("file-separator-server"),
    ...(context.extraFileEntries ?? []),
    separator("file-separator-plan"),
    ...own({ id: "planProperties", title: "Plan Properties…", key: "file-plan-properties", noShortcut: true }),
    ...own({ id: "import", title: "Import…", key: "file-import", noShortcut: true }),
    ...menu("file-export", "Export", [
      ...command({ id: "exportHPGL", title: "HPGL…", key: "file-export-hpgl" }),
      ...command({ id: "exportDXF", title: "DXF…", key: "file-export-dxf" }),
      ...command({ id: "exportSVG", title: "SVG…", key: "file-export-svg" }),
      ...command({ id: "exportSTL", title: "STL…", key: "file-export-stl" }),
      ...command({ id: "export3MF", title: "3MF…", key: "file-export-3mf" }),
      ...command({ id: "exportGLTF", title: "glTF…", key: "file-export-gltf" }),
      ...command({ id: "exportVersion4", title: "Version 4…", key: "file-export-version4" }),
    ]),
    ...command({ id: "print", title: "Print…", key: "file-print" }),
  ];

  const containerOpen = () => editor.containers.current() !== undefined;
  const edit = [
    ...command({ id: "undo", title: "Undo", key: "edit-undo", isEnabled: canEdit("undo") }),
    ...command({ id: "redo", title: "Redo", key: "edit-redo", isEnabled: canEdit("redo") }),
    separator("edit-separator-group"),
    ...command({ id: "group", title: "Group", key: "edit-group", isEnabled: () => selected().length > 1 }),
    ...command({ id: "ungroup", title: "Ungroup", key: "edit-ungroup", isEnabled: () => selected().some(isGroup) }),
    ...command({ id: "takeOut", title: "Take out", key: "edit-take-out", isEnabled: () => containerOpen() && hasSelection() }),
    separator("edit-separator-clipboard"),
    ...command({ id: "duplicate", title: "Duplicate", key: "edit-duplicate", isEnabled: hasSelection }),
    ...command({ id: "mirrorHorizontal", title: "Mirror horizontally", key: "edit-mirror-horizontal", isEnabled: hasSelection }),
    ...command({ id: "mirrorVertical", title: "Mirror vertically", key: "edit-mirror-vertical", isEnabled: hasSelection }),
    ...command({ id: "copy", title: "Copy", key: "edit-copy", isEnabled: canEdit("copy") }),
    ...own({ id: "copyImage", title: "Copy Image", key: "copy-image-context-menu", isEnabled: hasSelection }),
    ...command({ id: "cut", title: "Cut", key: "edit-cut", isEnabled: canEdit("cut") }),
    ...command({ id: "paste", title: "Paste", key: "edit-paste", isEnabled: canEdit("paste") }),
    ...command({ id: "delete", title: "Delete", key: "edit-delete", isEnabled: canEdit("delete") }),
    separator("edit-separator-select"),
    ...command({ id: "selectAll", title: "Select all", key: "edit-select-all", isEnabled: canEdit("selectAll") }),
    ...command({
      id: "selectAllOfType",
      title: "Select all of type",
      key: "edit-select-all-of-type",
      noShortcut: true,
      isEnabled: () => selected().length === 1 && selected()[0] instanceof RefExt,
    }),
    separator("edit-separator-layer"),
    ...command({ id: "set-layer", title: "Set Layer…", key: "edit-set-layer", isEnabled: hasSelection }),
    ...command({ id: "editWorkPlane", title: "Edit Workplane…", key: "edit-set-workplane", command: "setWorkPlane", noShortcut: true }),
  ];

  const insert = [
    ...command({ id: "insertTable", title: "Table…", key: "insert-table", command: "newTable" }),
    ...command({ id: "insertAnnotation", title: "Track annotation…", key: "insert-annotation", command: "newTrackAnnotation" }),
    ...command({ id: "insertFromObjectRepository", title: "Object repository…", key: "insert-object-repository", command: "insertObjectRepository" }),
    // One submenu per insert group: its add tools whose command has a handler (developer-only tools with developer features).
    ...INSERT_GROUPS.flatMap(({ group, title }) =>
      menu(
        group,
        title,
        addTools(context.developer(), group).flatMap((tool) =>
          command({ id: tool.commandId, title: tool.menuText, key: tool.commandId, command: tool.command ?? tool.commandId, ...menuIcon(tool.icon) }),
        ),
      ),
    ),
  ];

  const view = [
    ...command({ id: "selectModules", title: "Module selection…", key: "open-module-selection-menu-entry", hint: "Open the module selection" }),
    ...command({ id: "showInventory", title: "Inventory…", key: "view-inventory-menu-entry", hint: "Open inventory dialog" }),
    ...command({ id: "showDisplayOverrides", title: "Display overrides…", key: "display-overrides-menu-entry", hint: "Open display override dialog" }),
    ...(context.developer()
      ? command({ id: "showRenderstats", title: "Renderer stats…", key: "view-renderer-stats-menu-entry", hint: "Open render stats dialog" })
      : []),
    separator("view-separator-toggles"),
    ...toggle("toggleRulers2d", "Rulers in 2D", "view-rulers-menu-entry", "showRulersIn2d"),
    ...toggle("toggleScrollbars2d", "Scrollbars in 2D", "view-scrollbars-menu-entry", "showScrollbarsIn2d"),
  ];

  const tools = [
    ...command({ id: "showLayerTool", title: "Layer tool…", key: "open-layer-tool-menu-entry", hint: "Open the layer tool", command: "layers-tool" }),
    ...command({
      id: "showEnvironmentTool",
      title: "Environment…",
      key: "open-environment-tool-menu-entry",
      hint: "Sky, light, sun position and location",
      command: "environment-tool",
    }),
    ...command({
      id: "refreshTrackAnnotations",
      title: "Track annotations…",
      key: "refresh-track-annotations-menu-entry",
      hint: "Review and refresh the track annotations of this plan",
    }),
    ...command({ id: "openModuleEditor", title: "Module editor…", key: "open-module-editor-menu-entry", hint: "Open the module editor" }),
  ];

  const help = [
    ...own({ id: "manual", title: "Manual", key: "manual", noShortcut: true }),
    ...own({ id: "feedback", title: "Send feedback…", key: "help-send-feedback", noShortcut: true }),
    ...own({ id: "resetTutorials", title: "Reset tutorials", key: "reset-tutorials", noShortcut: true }),
    ...own({ id: "openSourceLicenses", title: "Open Source Licenses", key: "open-source-licenses", noShortcut: true }),
    ...own({ id: "softwareBillOfMaterials", title: "Software Bill of Materials (SBOM)", key: "software-bill-of-materials", noShortcut: true }),
    separator("help-separator-backups"),
    ...own({ id: "localBackups", title: "Versions of This Plan…", key: "file-local-backups", noShortcut: true }),
    ...own({ id: "allLocalBackups", title: "All Backed-Up Plans…", key: "file-all-local-backups", noShortcut: true }),
  ];

  return [
    // The application menu has no title of its own; the platform shaping moves its entries.
    ...(appMenu.length === 0 ? [] : [{ id: "quarn", title: "", namespace: MENU_NAMESPACE, prefix: MENU_GROUP, key: "quarn", children: appMenu }]),
    ...menu("file", "File", file),
    ...menu("edit", "Edit", edit),
    ...menu("insert", "Insert", insert),
    ...menu("view", "View", view),
    ...menu("tools", "Tools", tools),
    ...menu("help", "Help", help),
  ];
}
