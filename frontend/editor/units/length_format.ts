// Lengths that plan elements show (dimension labels) follow the user's length
// unit: the editor's element context gets the formatter, and a change of the
// setting draws the dimensions anew (their kept drawings show the old unit).
import { DimensionLine } from "../../document/drawing/dimension_line";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { VectorEditor } from "../core/vector_editor";
import { lengthText } from "./length_text";
import { MODEL_LENGTH_UNIT } from "./units";

export const LENGTH_UNIT_SETTING = "defaultLengthUnit";

export function userLengthUnit(settings: SettingsRegistry): string {
  return settings.isRegisteredAs(LENGTH_UNIT_SETTING, "SINGLESELECT") ? settings.getSingleSelect(LENGTH_UNIT_SETTING) : MODEL_LENGTH_UNIT;
}

/** Gives the editor's elements the formatter of the user's unit and redraws them when the unit changes. */
export function followLengthUnit(editor: VectorEditor, settings: SettingsRegistry): void {
  let unit = userLengthUnit(settings);
  editor.setContextValue("formatLength", (millimetres: number) => lengthText(millimetres, unit));
  settings.addListener(() => {
    const now = userLengthUnit(settings);
    if (now === unit) return;
    unit = now;
    for (const element of editor.model.allElements()) if (element instanceof DimensionLine) element.dropCachedDrawings();
    editor.rebuildScene();
  });
}
