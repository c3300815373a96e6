// "Rail display" (context menu "Edit Rail Display…" on a selection holding
// track pieces): the form over the choices common to the selected pieces,
// each choice marked "overridden" where the display overrides force it, and
// "Use for new track elements". OK gives every piece the answered choices in
// one undo step and, when asked, stores them as the defaults for new pieces.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { RailDisplay } from "../../track/drawing/display_bits";
import { RefExt } from "../../track/placed/ref_ext";
import type { VectorEditor } from "../core/vector_editor";
import { railDisplayForm, type FormSection } from "./rail_display_form";
import { storedTextHeight } from "../../track/placed/new_piece_display";
import { applyRailDisplay, commonDisplay, RAIL_DISPLAY_KEYS } from "./rail_display_record";
import { storeNewPieceDefaults } from "./rail_display_store";

export const RAIL_DISPLAY_MANUAL_PAGE = "rail-display-settings";

/** The dialog's sections in the group "rail-display". */
function railDisplaySections(): FormSection[] {
  const unchanged = tr("rail-display/leave-unchanged", "leave unchanged");
  return [
    {
      id: "rendering",
      title: tr("rail-display/rendering", "Rendering"),
      rows: [
        { kind: "flag", key: "real3d", label: tr("rail-display/real3d", "3D") },
        { kind: "flag", key: "railRusty", label: tr("rail-display/rusty-rails", "Rusty rails"), hint: tr("rail-display/rusty-rails-hint", "Flanks, web and foot in rust instead of the profile material") },
        {
          kind: "flag",
          key: "railTopRusty",
          label: tr("rail-display/rusty-running-surface", "Rusty running surface"),
          hint: tr("rail-display/rusty-running-surface-hint", "For disused track -- wheels keep a used rail bright on top"),
        },
      ],
    },
    {
      id: "lines",
      title: tr("rail-display/lines", "Lines"),
      rows: [
        { kind: "flag", key: "centerLine", label: tr("rail-display/center-line", "Center line") },
        { kind: "flag", key: "trackLines", label: tr("rail-display/track-lines", "Track lines") },
        { kind: "flag", key: "beddingLines", label: tr("rail-display/bedding-lines", "Bedding lines") },
        { kind: "flag", key: "separatorLines", label: tr("rail-display/separators", "Separators") },
        { kind: "flag", key: "connectionLines", label: tr("rail-display/connections", "Connections") },
        { kind: "color", key: "color", label: tr("rail-display/line-color", "Line color") },
        { kind: "number", key: "lineWidth", label: tr("rail-display/line-width", "Line width"), minimum: 0, step: 0.1, read: (value) => value },
        {
          kind: "choice",
          key: "lineStyle",
          label: tr("rail-display/line-style", "Line style"),
          choices: [
            ["", unchanged],
            ["solid", tr("rail-display/solid", "solid")],
            ["dashed", tr("rail-display/dashed", "dashed")],
            ["dotted", tr("rail-display/dotted", "dotted")],
          ],
        },
      ],
    },
    {
      id: "filling",
      title: tr("rail-display/filling", "Filling"),
      rows: [
        { kind: "flag", key: "bedding", label: tr("rail-display/bedding", "Bedding"), color: "beddingColor" },
        { kind: "flag", key: "sleepers", label: tr("rail-display/sleepers", "Sleepers"), color: "sleeperColor" },
        { kind: "flag", key: "markings", label: tr("rail-display/markings", "Markings") },
      ],
    },
    {
      id: "name",
      title: tr("rail-display/name", "Name"),
      rows: [
        {
          kind: "choice",
          key: "showElementName",
          label: tr("rail-display/show", "Show"),
          choices: [
            ["", unchanged],
            ["none", tr("rail-display/name-none", "none")],
            ["short", tr("rail-display/name-short", "short")],
            ["long", tr("rail-display/name-long", "long")],
          ],
        },
        { kind: "flag", key: "textHorizontal", label: tr("rail-display/horizontal-text", "horizontal text") },
        { kind: "number", key: "textHeight", label: tr("rail-display/text-height", "Text height"), minimum: 1, step: 1, read: storedTextHeight },
      ],
    },
  ];
}

export interface RailDisplayAnswer {
  display: RailDisplay;
  forNewElements: boolean;
}

export interface RailDisplayDialogOptions {
  /** The keys the display overrides force. */
  overridden: ReadonlySet<keyof RailDisplay>;
  settings: SettingsRegistry;
  saveSettings?: () => void;
}

/** Opens the dialog on the choices; answers them on OK (text height whole, at least 1), nothing on Cancel. */
export async function openRailDisplayDialog(start: RailDisplay, options: RailDisplayDialogOptions): Promise<RailDisplayAnswer | undefined> {
  const form = railDisplayForm({
    start,
    sections: railDisplaySections(),
    flagTexts: [tr("rail-display/leave-unchanged", "leave unchanged"), tr("rail-display/yes", "yes"), tr("rail-display/no", "no")],
    marked: { keys: options.overridden, text: tr("rail-display/overridden", "overridden") },
    settings: options.settings,
    ...(options.saveSettings ? { saveSettings: options.saveSettings } : {}),
  });
  const forNew = element("input", "rail-display-for-new");
  forNew.type = "checkbox";
  const forNewRow = element("label", "rail-display-for-new-row");
  forNewRow.append(forNew, element("span", "", tr("rail-display/use-for-new", "Use for new track elements")));
  const content = element("div", "rail-display-dialog");
  content.append(form.element, forNewRow);
  const result = await openDialog(tr("rail-display/title", "Rail display"), content, ["CLOSE", "OK"], { headerIcons: [manualHeaderIcon(RAIL_DISPLAY_MANUAL_PAGE)] });
  if (result !== "OK") return undefined;
  const display = form.value();
  if (display.textHeight !== undefined) display.textHeight = storedTextHeight(display.textHeight);
  return { display, forNewElements: forNew.checked };
}

/** What the context menu entry needs of the page around it. */
export interface RailDisplayHookup {
  overrides: () => RailDisplay;
  settings: SettingsRegistry;
  saveSettings?: () => void;
  /** The collection "rail-display", and where the defaults for new pieces are kept while the page runs. */
  defaultsStore: FileStore;
  setNewPieceDefaults: (display: RailDisplay) => void;
}

/** Edits the display of the selected track pieces. */
export async function editRailDisplay(editor: VectorEditor, pieces: readonly RefExt[], hookup: RailDisplayHookup): Promise<void> {
  const overrides = hookup.overrides();
  const overridden = new Set(RAIL_DISPLAY_KEYS.filter((key) => overrides[key] !== undefined));
  const answer = await openRailDisplayDialog(commonDisplay(pieces), {
    overridden,
    settings: hookup.settings,
    ...(hookup.saveSettings ? { saveSettings: hookup.saveSettings } : {}),
  });
  if (answer === undefined) return;
  const current = pieces.map((piece) => editor.model.find(piece.id)).filter((e): e is RefExt => e instanceof RefExt);
  if (applyRailDisplay(editor.model, current, answer.display)) editor.rebuildScene();
  if (answer.forNewElements) {
    hookup.setNewPieceDefaults(answer.display);
    await storeNewPieceDefaults(hookup.defaultsStore, answer.display);
  }
}

/** The context menu entry "Edit Rail Display…" (text group "rail-display-settings") when the selection holds track pieces. */
export function railDisplayMenuEntries(editor: VectorEditor, hookup: RailDisplayHookup): MenuTreeEntry[] {
  const pieces = editor.selectedElements().filter((e): e is RefExt => e instanceof RefExt);
  if (pieces.length === 0) return [];
  const run = () => editRailDisplay(editor, pieces, hookup).catch((error: unknown) => console.error("Could not edit the rail display", error));
  return [{ id: "edit-rail-display", key: "edit-rail-display", prefix: "rail-display-settings", namespace: "app", title: "Edit Rail Display…", action: () => void run() }];
}
