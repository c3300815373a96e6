// The inventory dialog's rows: what the plan uses (count and length per
// library and rail), the inventory entry of each row, the sums of the
// footer, and the printout as an HTML document.
import { escapeHtml } from "../../platform/core/html_text";
import type { Rail } from "../model/rail";
import { CATALOG_STATES, fixRailName } from "../model/rail_kinds";
import type { RefExt } from "../placed/ref_ext";
import { inventoryKey, type Inventory, type InventoryItem } from "./inventory";

export interface InventoryRow {
  /** The key of the rail name: where the row's entry is stored. */
  key: string;
  /** The other key its entry was found under (the representative's rail id, or the id of a rail of that name); dropped when the row is stored. */
  foundUnder?: string | undefined;
  module: string;
  name: string;
  used: number;
  length: number;
  available: number;
  price: number | undefined;
}

export interface UsageRow {
  module: string;
  name: string;
  used: number;
  length: number;
  /** The rail id of the representative piece (its library rail in the earliest catalogue state, then the smallest id). */
  railId: string | undefined;
}

export interface PlanUsage {
  rows: Map<string, UsageRow>;
  totalLength: number;
}

/** The rails of a library by module name (none when it is not loaded). */
export type LibraryRails = (module: string) => Iterable<Rail>;

function cleanName(name: string): string {
  return fixRailName(name).replace(/&lt;/g, "<").replace(/&gt;/g, ">");
}

/** Rank of a piece's library rail: its catalogue state's place (active first), pieces without a rail last. */
function stateRank(rail: Rail | undefined): number {
  return rail === undefined ? CATALOG_STATES.length : CATALOG_STATES.indexOf(rail.catalogStatus);
}

/** Rail ids in order: numerically when both are numbers, else as texts. */
function idOrder(a: string, b: string): number {
  const na = Number(a);
  const nb = Number(b);
  if (a.trim() !== "" && b.trim() !== "" && Number.isFinite(na) && Number.isFinite(nb) && na !== nb) return na - nb;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Count and summed path length of the placed pieces, per library and rail, with each key's representative rail id. */
export function planUsage(pieces: readonly RefExt[]): PlanUsage {
  const rows = new Map<string, UsageRow>();
  const ranks = new Map<string, number>();
  let totalLength = 0;
  for (const piece of pieces) {
    const name = cleanName(piece.railName);
    const key = inventoryKey(piece.moduleName, name);
    const length = piece.totalPathLength();
    totalLength += length;
    const rail = piece.libraryRail();
    const rank = stateRank(rail);
    const row = rows.get(key);
    if (row === undefined) {
      rows.set(key, { module: piece.moduleName, name, used: 1, length, railId: rail?.id });
      ranks.set(key, rank);
      continue;
    }
    row.used++;
    row.length += length;
    const kept = ranks.get(key)!;
    if (rank < kept || (rank === kept && rail !== undefined && (row.railId === undefined || idOrder(rail.id, row.railId) < 0))) {
      row.railId = rail?.id;
      ranks.set(key, rank);
    }
  }
  return { rows, totalLength };
}

/** Whether a rail goes by a name: its own, or the article it is shown as. */
function railCalled(rail: Rail, name: string): boolean {
  return cleanName(rail.name) === name || cleanName(rail.displayName()) === name;
}

/**
 * The library rail of an inventory row: the active rail of that name, else
 * the rail whose id is the row's name (entries kept under a rail id), else
 * the rail of that name in any state.
 */
export function inventoryRail(rails: LibraryRails, module: string, name: string): Rail | undefined {
  let named: Rail | undefined;
  let byId: Rail | undefined;
  for (const rail of rails(module)) {
    if (railCalled(rail, name)) {
      if (rail.catalogStatus === "active") return rail;
      named ??= rail;
    }
    if (rail.id === name) byId ??= rail;
  }
  return byId ?? named;
}

/**
 * One row per used key (and, with `showUnused`, per unused entry with
 * available > 0), sorted by element name. A row's entry is the one under the
 * key of its rail name, else under its representative's rail id, else under
 * the id of a library rail going by that name (its own or its article).
 */
export function inventoryRows(usage: PlanUsage, inventory: Inventory, showUnused: boolean, rails: LibraryRails = () => []): InventoryRow[] {
  const entries = new Map<string, InventoryItem>(inventory.items.map((item) => [inventoryKey(item.module, item.name), item]));
  const taken = new Set<string>();
  const fallbackKey = (u: UsageRow): string | undefined => {
    if (u.railId !== undefined) {
      const key = inventoryKey(u.module, u.railId);
      if (entries.has(key)) return key;
    }
    for (const rail of rails(u.module)) {
      if (!railCalled(rail, u.name)) continue;
      const key = inventoryKey(u.module, rail.id);
      if (entries.has(key)) return key;
    }
    return undefined;
  };
  const rows: InventoryRow[] = [...usage.rows].map(([key, u]) => {
    const foundUnder = entries.has(key) ? undefined : fallbackKey(u);
    const entry = entries.get(foundUnder ?? key);
    taken.add(foundUnder ?? key);
    return { key, foundUnder, module: u.module, name: u.name, used: u.used, length: u.length, available: entry?.available ?? 0, price: entry?.price };
  });
  if (showUnused) {
    for (const [key, entry] of entries) {
      if (usage.rows.has(key) || taken.has(key) || !(entry.available > 0)) continue;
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

/**
 * The inventory after the dialog: the loaded entries with available > 0,
 * overwritten by every row (rows with nothing set removed); entries a row
 * found under a rail id are stored under the row's key instead.
 */
export function inventoryAfterEditing(loaded: Inventory, rows: readonly InventoryRow[], savedAt: number): Inventory {
  const byKey = new Map<string, InventoryItem>();
  for (const item of loaded.items) if (item.available > 0) byKey.set(inventoryKey(item.module, item.name), item);
  for (const row of rows) {
    // An entry found under another key now lives under the row's key.
    if (row.foundUnder !== undefined) byKey.delete(row.foundUnder);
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
