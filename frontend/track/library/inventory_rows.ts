// The inventory dialog's rows: what the plan uses (count and length per
// library and rail), the inventory entry of each row, the sums of the
// footer, and the printout as an HTML document.
import { escapeHtml } from "../../platform/core/html_text";
import { fixRailName } from "../model/rail_kinds";
import type { RefExt } from "../placed/ref_ext";
import { inventoryKey, type Inventory, type InventoryItem } from "./inventory";

export interface InventoryRow {
  key: string;
  module: string;
  name: string;
  used: number;
  length: number;
  available: number;
  price: number | undefined;
}

export interface PlanUsage {
  rows: Map<string, { module: string; name: string; used: number; length: number }>;
  totalLength: number;
}

function cleanName(name: string): string {
  return fixRailName(name).replace(/&lt;/g, "<").replace(/&gt;/g, ">");
}

/** Count and summed path length of the placed pieces, per library and rail. */
export function planUsage(pieces: readonly RefExt[]): PlanUsage {
  const rows = new Map<string, { module: string; name: string; used: number; length: number }>();
  let totalLength = 0;
  for (const piece of pieces) {
    const name = cleanName(piece.railName);
    const key = inventoryKey(piece.moduleName, name);
    const length = piece.totalPathLength();
    totalLength += length;
    const row = rows.get(key);
    if (row === undefined) rows.set(key, { module: piece.moduleName, name, used: 1, length });
    else {
      row.used++;
      row.length += length;
    }
  }
  return { rows, totalLength };
}

/** One row per used key (and, with `showUnused`, per unused entry with available > 0), sorted by element name. */
export function inventoryRows(usage: PlanUsage, inventory: Inventory, showUnused: boolean): InventoryRow[] {
  const entries = new Map<string, InventoryItem>(inventory.items.map((item) => [inventoryKey(item.module, item.name), item]));
  const rows: InventoryRow[] = [...usage.rows].map(([key, u]) => {
    const entry = entries.get(key);
    return { key, module: u.module, name: u.name, used: u.used, length: u.length, available: entry?.available ?? 0, price: entry?.price };
  });
  if (showUnused) {
    for (const [key, entry] of entries) {
      if (usage.rows.has(key) || !(entry.available > 0)) continue;
      rows.push({ key, module: entry.module, name: entry.name, used: 0, length: 0, available: entry.available, price: entry.price });
    }
  }
  return rows.sort((a, b) => a.name.localeCompare(b.name) || a.module.localeCompare(b.module));
}

export interface InventorySums {
  value: number;
  missing: number;
}

/** Σ available × price, and Σ |remaining| × price over the rows short of pieces. */
export function inventorySums(rows: readonly InventoryRow[]): InventorySums {
  let value = 0;
  let missing = 0;
  for (const row of rows) {
    const price = row.price ?? 0;
    value += row.available * price;
    const remaining = row.available - row.used;
    if (remaining < 0) missing += -remaining * price;
  }
  return { value, missing };
}

/** The inventory after the dialog: the loaded entries with available > 0, overwritten by every row (rows with nothing set removed). */
export function inventoryAfterEditing(loaded: Inventory, rows: readonly InventoryRow[], savedAt: number): Inventory {
  const byKey = new Map<string, InventoryItem>();
  for (const item of loaded.items) if (item.available > 0) byKey.set(inventoryKey(item.module, item.name), item);
  for (const row of rows) {
    if (row.available > 0 || row.price !== undefined) byKey.set(row.key, { module: row.module, name: row.name, available: row.available, ...(row.price === undefined ? {} : { price: row.price }) });
    else byKey.delete(row.key);
  }
  return { savedAt, items: [...byKey.values()] };
}

export interface PrintOptions {
  showPrice: boolean;
  fileName?: string | undefined;
  /** The local date (and time) text when printed. */
  date?: string | undefined;
  signature: boolean;
  totalLength: string;
  /** Inline SVG of a row's rail, by key. */
  preview?: (row: InventoryRow) => string;
  texts: (key: string, fallback: string) => string;
}

/** The printout: heading, meta line, the table of rows, the sums and the signature. */
export function inventoryPrintHtml(rows: readonly InventoryRow[], options: PrintOptions): string {
  const t = options.texts;
  const meta: string[] = [];
  if (options.fileName) meta.push(`${escapeHtml(t("file", "File"))}: ${escapeHtml(options.fileName)}`);
  if (options.date) meta.push(`${escapeHtml(t("date", "Date"))}: ${escapeHtml(options.date)}`);
  const headings = [t("element", "Element"), t("module", "Module"), t("preview", "Preview"), t("used", "Used"), t("available", "Available"), t("remaining", "Remaining"), ...(options.showPrice ? [t("price", "Price")] : [])];
  const number = (value: number | string) => `<td style="text-align:right">${value}</td>`;
  const body = rows.map((row) => {
    const cells = [
      `<td>${escapeHtml(row.name)}</td>`,
      `<td>${escapeHtml(row.module)}</td>`,
      `<td>${options.preview?.(row) ?? ""}</td>`,
      number(row.used),
      number(row.available),
      number(row.available - row.used),
      ...(options.showPrice ? [number((row.price ?? 0).toFixed(2))] : []),
    ];
    return `<tr class="list-entry">${cells.join("")}</tr>`;
  });
  const sums = inventorySums(rows);
  const totals = [`${escapeHtml(t("total-length", "total length"))} = ${escapeHtml(options.totalLength)}`];
  if (options.showPrice) totals.push(`${escapeHtml(t("inventory-value", "inventory value"))} = ${sums.value.toFixed(2)}, ${escapeHtml(t("missing-price", "missing elements price"))} = ${sums.missing.toFixed(2)}`);
  return [
    "<!doctype html>",
    `<html><head><meta charset="utf-8"><title>${escapeHtml(t("print-title", "Quarn - Inventory"))}</title></head><body>`,
    `<h1>${escapeHtml(t("title", "Inventory"))}</h1>`,
    meta.length > 0 ? `<p class="meta">${meta.join(" | ")}</p>` : "",
    `<table class="list"><thead><tr>${headings.map((h) => `<th>${escapeHtml(h)}</th>`).join("")}</tr></thead><tbody>${body.join("")}</tbody></table>`,
    `<p>${totals.join(", ")}</p>`,
    options.signature ? `<p class="signature">${escapeHtml(t("signature", "Printed with Quarn 5"))}</p>` : "",
    "</body></html>",
  ].join("\n");
}
