// The "Inventory" dialog: what the plan uses against what the user owns,
// with editable counts and prices, the footer's sums, loading and saving the
// inventory as JSON and importing the old ".inv" format; on closing the
// edited inventory is saved, and a failed save is told, not hidden.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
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
import { inventoryAfterEditing, inventoryRows, inventorySums, planUsage, type InventoryRow } from "../../track/library/inventory_rows";
import type { VectorEditor } from "../core/vector_editor";
import { SHOW_INVENTORY_PRICE, SHOW_UNUSED_INVENTORY } from "../frame/frame_settings";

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

function download(name: string, text: string): void {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

/** Opens the dialog; answers when it is closed and the inventory saved. */
export async function openInventoryDialog(editor: VectorEditor, stores: InventoryStores = deviceInventoryStores()): Promise<void> {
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
  let source = loaded;
  let rows: InventoryRow[] = inventoryRows(usage, source, showUnused);
  const content = document.createElement("div");
  content.className = "inventory-dialog";
  const tools = document.createElement("div");
  tools.className = "inventory-tools";
  const table = document.createElement("table");
  table.className = "inventory-table";
  const footer = document.createElement("div");
  footer.className = "inventory-footer";
  const updateFooter = () => {
    const sums = inventorySums(rows);
    const parts = [`${t("total-length", "total length")} = ${usage.totalLength.toFixed(1)} mm`];
    if (showPrice) parts.push(`${t("inventory-value", "inventory value")} = ${sums.value.toFixed(2)}, ${t("missing-price", "missing elements price")} = ${sums.missing.toFixed(2)}`);
    footer.textContent = parts.join(", ");
  };
  const render = () => {
    table.replaceChildren();
    const head = table.insertRow();
    const headings = [t("element", "Element"), t("module", "Module"), t("used", "Used"), t("available", "Available"), t("remaining", "Remaining"), ...(showPrice ? [t("price", "Price")] : [])];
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
      tr.insertCell().textContent = String(row.used);
      const remaining = document.createElement("td");
      remaining.className = "inventory-remaining";
      remaining.textContent = String(row.available - row.used);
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
    rows = inventoryRows(usage, source, showUnused);
    render();
  };
  const button = (className: string, label: string, action: () => unknown) => {
    const b = document.createElement("button");
    b.className = className;
    b.textContent = label;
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
  button("inventory-save", t("save-json", "Save inventory as JSON"), () => download("inventory.json", inventoryExportText(rows)));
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
  const toggle = (className: string, label: string, checked: boolean, change: (on: boolean) => void) => {
    const box = document.createElement("label");
    const input = document.createElement("input");
    input.type = "checkbox";
    input.className = className;
    input.checked = checked;
    input.addEventListener("change", () => change(input.checked));
    box.append(input, document.createTextNode(label));
    tools.append(box);
  };
  toggle("inventory-show-unused", t("show-unused", "Show unused available items"), showUnused, (on) => {
    showUnused = on;
    rows = inventoryRows(usage, inventoryAfterEditing(source, rows, source.savedAt), showUnused);
    render();
  });
  toggle("inventory-show-price", t("show-price", "Show price"), showPrice, (on) => {
    showPrice = on;
    render();
  });
  content.append(tools, table, footer);
  render();
  await openDialog(t("title", "Inventory"), content, ["CLOSE"], { titleKey: `${PREFIX}/title`, sizePercent: 80 });
  for (const [key, value] of [[SHOW_UNUSED_INVENTORY, showUnused], [SHOW_INVENTORY_PRICE, showPrice]] as const) {
    if (editor.settings.isRegisteredAs(key, "BOOLEAN")) editor.settings.setBoolean(key, value);
  }
  const edited = inventoryAfterEditing(source, rows, stores.now());
  if (sameItems(edited, loaded)) return;
  const outcome = await saveInventory(stores, edited);
  if (!outcome.device) editor.ui.notify("error", t("save-failed", "The inventory could not be saved on this device; your changes were not kept."));
  else if (!outcome.account) editor.ui.notify("warning", t("account-failed", "The inventory was saved on this device, but not in your account."));
}
