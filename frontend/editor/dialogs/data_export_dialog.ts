// "Export Data": a table's rows as CSV or JSON with their options, a preview
// of the first rows, a download as "export-<name>.csv" or ".json" and a copy
// to the clipboard.
import { tr } from "../../platform/i18n/page_translator";
import { platformBridge } from "../../platform/platform_bridge";
import { openDialog } from "../../platform/ui/dialog";
import { DEFAULT_EXPORT_OPTIONS, exportBytes, exportText, type ExportColumn, type ExportOptions, type ExportValue } from "./data_export";
import { element } from "../../platform/ui/element";

const PREFIX = "data-export";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

/** Saves bytes as a download of the page. */
export function downloadBytes(name: string, bytes: Uint8Array, type: string): void {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function select(className: string, options: readonly [string, string][], value: string, change: (value: string) => void): HTMLSelectElement {
  const menu = element("select", className);
  for (const [id, text] of options) {
    const option = document.createElement("option");
    option.value = id;
    option.textContent = text;
    menu.append(option);
  }
  menu.value = value;
  menu.addEventListener("change", () => change(menu.value));
  return menu;
}

function checkbox(className: string, label: string, checked: boolean, change: (on: boolean) => void): HTMLLabelElement {
  const box = document.createElement("label");
  const input = document.createElement("input");
  input.type = "checkbox";
  input.className = className;
  input.checked = checked;
  input.addEventListener("change", () => change(input.checked));
  box.append(input, document.createTextNode(label));
  return box;
}

function field(label: string, control: HTMLElement): HTMLLabelElement {
  const row = element("label", "data-export-field");
  const text = document.createElement("span");
  text.textContent = label;
  row.append(text, control);
  return row;
}

/** Opens the dialog over the rows; `name` makes the download's file name. */
export async function openDataExportDialog(name: string, columns: readonly ExportColumn[], rows: readonly (readonly ExportValue[])[]): Promise<void> {
  const options: ExportOptions = { ...DEFAULT_EXPORT_OPTIONS };
  let previewRows = 3;
  const content = element("div", "data-export-dialog");
  const csvOptions = element("div", "data-export-csv");
  const jsonOptions = element("div", "data-export-json");
  const preview = element("pre", "data-export-preview");
  const update = () => {
    csvOptions.hidden = options.format !== "csv";
    jsonOptions.hidden = options.format !== "json";
    preview.textContent = exportText(columns, rows.slice(0, previewRows), options);
  };
  const set = <K extends keyof ExportOptions>(key: K) => (value: ExportOptions[K]) => {
    options[key] = value;
    update();
  };
  csvOptions.append(
    field(t("separator", "Separator"), select("data-export-separator", [["comma", t("comma", "comma")], ["semicolon", t("semicolon", "semicolon")], ["tab", t("tab", "tab")]], options.separator, (v) => set("separator")(v as ExportOptions["separator"]))),
    field(t("encoding", "Encoding"), select("data-export-encoding", [["utf-8", "UTF-8"], ["ascii", "ASCII"]], options.encoding, (v) => set("encoding")(v as ExportOptions["encoding"]))),
    checkbox("data-export-title-row", t("title-row", "Include title row"), options.titleRow, set("titleRow")),
    checkbox("data-export-quote", t("quote", "Quote values"), options.quote, set("quote")),
  );
  jsonOptions.append(checkbox("data-export-pretty", t("pretty", "Pretty print"), options.pretty, set("pretty")));
  const count = document.createElement("input");
  count.type = "number";
  count.min = "0";
  count.step = "1";
  count.className = "data-export-preview-rows";
  count.value = String(previewRows);
  count.addEventListener("input", () => {
    const value = Number(count.value);
    previewRows = Number.isFinite(value) && value >= 0 ? Math.floor(value) : 3;
    update();
  });
  const actions = element("div", "data-export-actions");
  const download = element("button", "data-export-download", t("download", "Download"));
  download.addEventListener("click", () => {
    const text = exportText(columns, rows, options);
    downloadBytes(`export-${name}.${options.format}`, exportBytes(text, options), options.format === "csv" ? "text/csv" : "application/json");
  });
  const copy = element("button", "data-export-copy", t("copy", "Copy to clipboard"));
  copy.addEventListener("click", () => {
    platformBridge()
      .writeClipboard({ text: exportText(columns, rows, options) })
      .catch((error: unknown) => console.error("Failed to copy the export data:", error));
  });
  actions.append(download, copy);
  content.append(
    field(t("format", "Format"), select("data-export-format", [["csv", "CSV"], ["json", "JSON"]], options.format, (v) => set("format")(v as ExportOptions["format"]))),
    csvOptions,
    jsonOptions,
    field(t("preview-rows", "Number of rows:"), count),
    preview,
    actions,
  );
  update();
  await openDialog(t("title", "Export Data"), content, ["CLOSE"], { titleKey: `${PREFIX}/title` });
}
