// The "Inventory" dialog: what the plan uses against what the user owns,
// with rail previews, editable counts and prices, the footer's sums, loading
// and saving the inventory as JSON, importing the old ".inv" format, the
// printout and the data export; on closing the edited inventory is saved,
// and a failed save is told, not hidden.
import { tr } from "../../platform/i18n/page_translator";
import { platformBridge } from "../../platform/platform_bridge";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { JsonStore } from "../../platform/settings/json_store";
import { RefExt } from "../../track/placed/ref_ext";
import {
  inventoryExportText,
  latin1Text,
  loadInventory,
  parseInventory,
  parseOldInventory,
  sameItems,
  saveInventory,
  type Inventory,
  type InventoryStores,
} from "../../track/library/inventory";
import { inventoryAfterEditing, inventoryPrintHtml, inventoryRail, inventoryRows, inventorySums, planUsage, type InventoryRow, type LibraryRails } from "../../track/library/inventory_rows";
import { railPreviewSvg } from "../../track/library/rail_preview";
import type { VectorEditor } from "../core/vector_editor";
import { openDataExportDialog, downloadBytes } from "../dialogs/data_export_dialog";
import { PRINT_INVENTORY_DATE, PRINT_INVENTORY_FILENAME, PRINT_INVENTORY_SIGNATURE, PRINT_INVENTORY_TIME, SHOW_INVENTORY_PRICE, SHOW_UNUSED_INVENTORY } from "../frame/frame_settings";
import { convert, unitById } from "../units/units";
import { librariesOf } from "./track_mode_support";
import type { ModuleSource } from "./close_gap_command";
import { element } from "../../platform/ui/element";

const PREFIX = "inventory";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

/** The device's JSON store "inventory". */
export function deviceInventoryStores(store: JsonStore = new JsonStore()): InventoryStores {
  return { device: { read: () => store.read("inventory"), write: (text) => store.write("inventory", text) }, now: () => Date.now(), log: console };
}

function setting(editor: VectorEditor, key: string, fallback: boolean): boolean {
  return editor.settings.isRegisteredAs(key, "BOOLEAN") ? editor.settings.getBoolean(key) : fallback;
}

function numberInput(value: number | undefined, step: string, className: string, onChange: (value: number | undefined) => void): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "number";
  input.min = "0";
  input.step = step;
  input.className = className;
  input.value = value === undefined ? "" : String(value);
  input.addEventListener("change", () => {
    const parsed = input.value.trim() === "" ? undefined : Number(input.value);
    onChange(parsed !== undefined && Number.isFinite(parsed) && parsed >= 0 ? parsed : undefined);
  });
  return input;
}

/** Reads a file the user picks (text, or bytes for the old format). */
function pickFile(accept: string): Promise<File | undefined> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.className = "inventory-file-input";
    input.hidden = true;
    input.addEventListener("change", () => {
      resolve(input.files?.[0]);
      input.remove();
    });
    document.body.append(input);
    input.click();
  });
}

/** The length in the unit of `defaultLengthUnit`, with its symbol. */
function lengthText(editor: VectorEditor, mm: number): string {
  const id = editor.settings.isRegisteredAs("defaultLengthUnit", "SINGLESELECT") ? editor.settings.getSingleSelect("defaultLengthUnit") : "mm";
  const unit = unitById(id);
  return unit === undefined ? `${mm.toFixed(1)} mm` : `${convert(mm, "mm", unit.id).toFixed(unit.id === "mm" ? 1 : 3)} ${unit.symbol}`;
}

/** The local date, with the time when asked. */
function printedDate(withTime: boolean, now: Date): string {
  return withTime ? now.toLocaleString() : now.toLocaleDateString();
}

export interface InventoryDialogOptions {
  stores?: InventoryStores;
  /** The plan's name for the printout. */
  planName?: () => string;
  /** The window's table print dialog; without it the printout goes straight to the print window. */
  printTable?: (html: string, name: string, fileName: string) => Promise<void>;
}

/** Opens the dialog; answers when it is closed and the inventory saved. */
export async function openInventoryDialog(editor: VectorEditor, options: InventoryDialogOptions = {}): Promise<void> {
  const stores = options.stores ?? deviceInventoryStores();
  let loaded: Inventory;
  try {
    loaded = await loadInventory(stores);
  } catch (error) {
    console.error("Failed to load inventory:", error);
    loaded = { savedAt: 0, items: [] };
  }
  const usage = planUsage(editor.model.allElements().filter((e): e is RefExt => e instanceof RefExt));
  let showUnused = setting(editor, SHOW_UNUSED_INVENTORY, false);
  let showPrice = setting(editor, SHOW_INVENTORY_PRICE, true);
  let printDate = setting(editor, PRINT_INVENTORY_DATE, false);
  let printTime = printDate && setting(editor, PRINT_INVENTORY_TIME, false);
  let printFilename = setting(editor, PRINT_INVENTORY_FILENAME, false);
  let printSignature = setting(editor, PRINT_INVENTORY_SIGNATURE, false);
  const libraries = librariesOf(editor);
  const registry = editor.model.context.data.get("modules") as Partial<ModuleSource> & { onModulesChanged?: (listener: () => void) => () => void } | undefined;
  const rails: LibraryRails = (module) => {
    const record = typeof registry?.record === "function" ? registry.record(module) : undefined;
    return record?.state === 3 ? record.rails.values() : [];
  };
  const preview = (row: InventoryRow) => railPreviewSvg(inventoryRail(rails, row.module, row.name) ?? libraries?.findRail(row.module, row.name));
  let source = loaded;
  let rows: InventoryRow[] = inventoryRows(usage, source, showUnused, rails);
  const content = element("div", "inventory-dialog");
  const tools = element("div", "inventory-tools");
  const table = element("table", "inventory-table");
  const footer = element("div", "inventory-footer");
  const updateFooter = () => {
    const sums = inventorySums(rows);
    const parts = [`${t("total-length", "total length")} = ${lengthText(editor, usage.totalLength)}`];
    if (showPrice) parts.push(`${t("inventory-value", "inventory value")} = ${sums.value.toFixed(2)}, ${t("missing-price", "missing elements price")} = ${sums.missing.toFixed(2)}`);
    footer.textContent = parts.join(", ");
  };
  const render = () => {
    table.replaceChildren();
    const head = table.insertRow();
    const headings = [t("element", "Element"), t("module", "Module"), t("preview", "Preview"), t("used", "Used"), t("available", "Available"), t("remaining", "Remaining"), ...(showPrice ? [t("price", "Price")] : [])];
    for (const heading of headings) {
      const th = document.createElement("th");
      th.textContent = heading;
      head.append(th);
    }
    for (const row of rows) {
      const tr = table.insertRow();
      tr.className = "inventory-row";
      tr.dataset.key = row.key;
      tr.insertCell().textContent = row.name;
      tr.insertCell().textContent = row.module;
      const picture = tr.insertCell();
      picture.className = "inventory-preview";
      picture.innerHTML = preview(row);
      tr.insertCell().textContent = String(row.used);
      const remaining = element("td", "inventory-remaining", String(row.available - row.used));
      tr.insertCell().append(
        numberInput(row.available, "1", "inventory-available", (value) => {
          row.available = Math.round(value ?? 0);
          remaining.textContent = String(row.available - row.used);
          updateFooter();
        }),
      );
      tr.append(remaining);
      if (showPrice) {
        tr.insertCell().append(
          numberInput(row.price, "0.01", "inventory-price", (value) => {
            row.price = value === undefined ? undefined : Math.round(value * 100) / 100;
            updateFooter();
          }),
        );
      }
    }
    updateFooter();
  };
  const replaceInventory = (next: Inventory) => {
    source = next;
    rows = inventoryRows(usage, source, showUnused, rails);
    render();
  };
  const button = (className: string, label: string, action: () => unknown) => {
    const b = element("button", className, label);
    b.addEventListener("click", () => void action());
    tools.append(b);
  };
  button("inventory-load", t("load-json", "Load inventory from JSON"), async () => {
    const file = await pickFile(".json");
    if (file === undefined) return;
    const read = parseInventory(await file.text());
    if (read === undefined) editor.ui.notify("warning", t("load-failed", "Inventory load failed: Invalid format"));
    else {
      replaceInventory(read);
      editor.ui.notify("info", t("loaded", "Successfully loaded inventory"));
    }
  });
  button("inventory-save", t("save-json", "Save inventory as JSON"), () => downloadBytes("inventory.json", new TextEncoder().encode(inventoryExportText(rows)), "application/json"));
  button("inventory-import", t("import-inv", "Import Quarn 2/3/4 inventory"), async () => {
    const file = await pickFile(".inv");
    if (file === undefined) return;
    const items = parseOldInventory(latin1Text(new Uint8Array(await file.arrayBuffer())));
    if (items === undefined) editor.ui.notify("warning", t("import-failed", "Inventory import failed."));
    else {
      replaceInventory({ savedAt: 0, items });
      editor.ui.notify("info", t("imported", "Successfully imported inventory"));
    }
  });
  button("inventory-print", t("print", "Print inventory"), () => {
    const html = inventoryPrintHtml(rows, {
      showPrice,
      fileName: printFilename ? options.planName?.() : undefined,
      date: printDate ? printedDate(printTime, new Date()) : undefined,
      signature: printSignature,
      totalLength: lengthText(editor, usage.totalLength),
      preview,
      texts: t,
    });
    return (options.printTable?.(html, t("title", "Inventory"), "inventory.html") ?? platformBridge().printHtml(html))
      .catch((error: unknown) => editor.ui.notify("error", `${t("print-failed", "The inventory could not be printed:")} ${String(error)}`));
  });
  button("inventory-export", t("export-data", "Export inventory data"), () => {
    const columns = [t("element", "Element"), t("module", "Module"), t("used", "Used"), t("available", "Available"), t("remaining", "Remaining"), ...(showPrice ? [t("price", "Price")] : [])].map((title) => ({ title }));
    const values = rows.map((row) => [row.name, row.module, row.used, row.available, row.available - row.used, ...(showPrice ? [Number((row.price ?? 0).toFixed(2))] : [])]);
    return openDataExportDialog("inventory", columns, values);
  });
  const popup = element("div", "inventory-settings");
  popup.hidden = true;
  button("inventory-settings-button", t("settings", "Settings"), () => {
    popup.hidden = !popup.hidden;
  });
  const toggle = (className: string, label: string, checked: boolean, change: (on: boolean) => void): HTMLInputElement => {
    const box = document.createElement("label");
    const input = document.createElement("input");
    input.type = "checkbox";
    input.className = className;
    input.checked = checked;
    input.addEventListener("change", () => change(input.checked));
    box.append(input, document.createTextNode(label));
    popup.append(box);
    return input;
  };
  toggle("inventory-show-unused", t("show-unused", "Show unused available items"), showUnused, (on) => {
    showUnused = on;
    recompute();
  });
  toggle("inventory-show-price", t("show-price", "Show price"), showPrice, (on) => {
    showPrice = on;
    render();
  });
  toggle("inventory-print-filename", t("print-filename", "Print filename"), printFilename, (on) => (printFilename = on));
  let timeBox: HTMLInputElement | undefined;
  toggle("inventory-print-date", t("print-date", "Print date"), printDate, (on) => {
    printDate = on;
    if (!on) printTime = false;
    if (timeBox !== undefined) {
      timeBox.disabled = !on;
      timeBox.checked = printTime;
    }
  });
  timeBox = toggle("inventory-print-time", t("print-time", "Include time"), printTime, (on) => (printTime = on && printDate));
  timeBox.disabled = !printDate;
  toggle("inventory-print-signature", t("print-signature", "Printed with Quarn 5"), printSignature, (on) => (printSignature = on));
  tools.append(popup);
  // Rows (their entries found through the library's rails) and previews follow the library store while the dialog is open.
  const recompute = () => {
    rows = inventoryRows(usage, inventoryAfterEditing(source, rows, source.savedAt), showUnused, rails);
    render();
  };
  const stopListening = typeof registry?.onModulesChanged === "function" ? registry.onModulesChanged(recompute) : () => undefined;
  content.append(tools, table, footer);
  render();
  await openDialog(t("title", "Inventory"), content, ["CLOSE"], { titleKey: `${PREFIX}/title`, sizePercent: 80, headerIcons: [manualHeaderIcon("inventory-dialog")] });
  stopListening();
  const stored = [
    [SHOW_UNUSED_INVENTORY, showUnused],
    [SHOW_INVENTORY_PRICE, showPrice],
    [PRINT_INVENTORY_DATE, printDate],
    [PRINT_INVENTORY_TIME, printTime && printDate],
    [PRINT_INVENTORY_FILENAME, printFilename],
    [PRINT_INVENTORY_SIGNATURE, printSignature],
  ] as const;
  for (const [key, value] of stored) {
    if (editor.settings.isRegisteredAs(key, "BOOLEAN")) editor.settings.setBoolean(key, value);
  }
  const edited = inventoryAfterEditing(source, rows, stores.now());
  if (sameItems(edited, loaded)) return;
  const outcome = await saveInventory(stores, edited);
  if (!outcome.device) editor.ui.notify("error", t("save-failed", "The inventory could not be saved on this device; your changes were not kept."));
  else if (!outcome.account) editor.ui.notify("warning", t("account-failed", "The inventory was saved on this device, but not in your account."));
}
