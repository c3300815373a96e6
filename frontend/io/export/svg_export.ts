// The "Export SVG" dialog: wrapping in HTML with the pan and zoom script, and
// the advanced choices kept as settings (precision, absolute coordinates).
// Elements draw in plan coordinates, so every transform is already baked in.
import { openDialog } from "../../platform/ui/dialog";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { SvgWriteOptions } from "../formats/vector/svg_write";
import { element } from "../../platform/ui/element";
import { exportText } from "./export_texts";

const PRECISION = "svgExportPrecision";
const ABSOLUTE = "svgExportAbsoluteCoords";

function checkBox(text: string, checked: boolean): { label: HTMLLabelElement; box: HTMLInputElement } {
  const label = element("label", "export-dialog-option");
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = checked;
  label.append(box, text);
  return { label, box };
}

/** The writer's options chosen in the dialog; none when it is cancelled. */
export async function svgExportDialog(settings: SettingsRegistry, saveSettings: () => void, title: string): Promise<SvgWriteOptions | undefined> {
  const content = document.createElement("div");
  content.className = "export-svg-dialog";
  const html = checkBox(exportText("svg-wrap-html", "Wrap in HTML"), false);
  const script = checkBox(exportText("svg-zoom-pan", "Include Zoom/Pan Script"), true);
  script.box.disabled = true;
  html.box.addEventListener("change", () => (script.box.disabled = !html.box.checked));
  const advanced = document.createElement("details");
  const summary = document.createElement("summary");
  summary.textContent = exportText("svg-advanced", "Advanced");
  const precisionLabel = document.createElement("label");
  precisionLabel.className = "export-dialog-option";
  const precision = document.createElement("input");
  precision.type = "number";
  precision.min = "0";
  precision.max = "10";
  precision.step = "1";
  precision.value = String(settings.getInteger(PRECISION));
  precisionLabel.append(exportText("svg-precision", "Precision (digits)"), " ", precision);
  const absolute = checkBox(exportText("svg-absolute", "Absolute Coordinates"), settings.getBoolean(ABSOLUTE));
  advanced.append(summary, precisionLabel, absolute.label);
  content.append(html.label, script.label, advanced);
  const answer = await openDialog(exportText("svg-title", "Export SVG"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer !== "OK") return undefined;
  const digits = Math.min(10, Math.max(0, Math.round(Number(precision.value) || 0)));
  settings.setInteger(PRECISION, digits);
  settings.setBoolean(ABSOLUTE, absolute.box.checked);
  saveSettings();
  return { title, wrapInHtml: html.box.checked, zoomPanScript: html.box.checked && script.box.checked, precision: digits, absoluteCoordinates: absolute.box.checked };
}
