// The user's inventory of track pieces: the record and its JSON text, the
// old ".inv" import, the "inventory.json" export, and loading and saving
// with the device store and, when logged in, the account's copy.
import type { FileStore } from "../../platform/settings/user_file_collection";
import { fixRailName } from "../model/rail_kinds";

export interface InventoryItem {
  module: string;
  name: string;
  available: number;
  price?: number;
}

export interface Inventory {
  /** Milliseconds since the Unix epoch, 0 when unknown. */
  savedAt: number;
  items: InventoryItem[];
}

export const EMPTY_INVENTORY: Inventory = Object.freeze({ savedAt: 0, items: [] }) as Inventory;

export function inventoryKey(module: string, name: string): string {
  return `${module}/${fixRailName(name)}`;
}

function readItem(value: unknown): InventoryItem | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const raw = value as Record<string, unknown>;
  if (typeof raw["module"] !== "string" || raw["module"] === "" || typeof raw["name"] !== "string" || raw["name"] === "") return undefined;
  const available = typeof raw["available"] === "number" ? raw["available"] : typeof raw["available"] === "string" && raw["available"].trim() !== "" ? Number(raw["available"]) : Number.NaN;
  if (!Number.isFinite(available)) return undefined;
  const item: InventoryItem = { module: raw["module"], name: fixRailName(raw["name"]), available };
  const price = typeof raw["price"] === "number" ? raw["price"] : typeof raw["price"] === "string" && raw["price"].trim() !== "" ? Number(raw["price"]) : Number.NaN;
  if (Number.isFinite(price)) item.price = price;
  return item;
}

/** The inventory of a stored text, or undefined when it is not one (logged). A bare array reads with savedAt 0. */
export function parseInventory(text: string, log: Pick<Console, "error"> = console): Inventory | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    log.error("Failed to parse inventory JSON:", error);
    return undefined;
  }
  const list = Array.isArray(value) ? value : typeof value === "object" && value !== null && Array.isArray((value as { items?: unknown }).items) ? (value as { items: unknown[] }).items : undefined;
  if (list === undefined) {
    log.error("Invalid inventory format:", typeof value);
    return undefined;
  }
  const savedAt = Array.isArray(value) ? 0 : Number((value as { savedAt?: unknown }).savedAt);
  return { savedAt: Number.isFinite(savedAt) ? savedAt : 0, items: list.flatMap((item) => readItem(item) ?? []) };
}

export function inventoryText(inventory: Inventory): string {
  return JSON.stringify({ savedAt: inventory.savedAt, items: inventory.items.map((i) => ({ module: i.module, name: i.name, available: i.available, ...(i.price === undefined ? {} : { price: i.price }) })) });
}

/** The comparable form: the sorted list of [module, name, available, price or null]. */
function comparable(inventory: Inventory): string {
  return JSON.stringify(inventory.items.map((i) => [i.module, i.name, i.available, i.price ?? null]).sort((a, b) => (JSON.stringify(a) < JSON.stringify(b) ? -1 : 1)));
}

export function sameItems(a: Inventory, b: Inventory): boolean {
  return comparable(a) === comparable(b);
}

/** Items of both by key, those of `winner` replacing the others'. */
export function mergeInventories(base: Inventory, winner: Inventory, savedAt: number): Inventory {
  const byKey = new Map<string, InventoryItem>();
  for (const item of base.items) byKey.set(inventoryKey(item.module, item.name), item);
  for (const item of winner.items) byKey.set(inventoryKey(item.module, item.name), item);
  return { savedAt, items: [...byKey.values()] };
}

/** Where an inventory is kept: the device's JSON store, or the account's user file. */
export interface InventoryStore {
  read(): Promise<string | null>;
  write(text: string): Promise<void>;
}

/** The account's copy: the file "inventory.json" of the account store's collection "inventory". */
export function accountInventoryStore(inventory: FileStore): InventoryStore {
  return {
    read: async () => {
      const bytes = await inventory.read(INVENTORY_FILE);
      return bytes === null ? null : new TextDecoder().decode(bytes);
    },
    write: (text) => inventory.write(INVENTORY_FILE, new TextEncoder().encode(text)),
  };
}

export const INVENTORY_COLLECTION = "inventory";
const INVENTORY_FILE = "inventory.json";

export interface InventoryStores {
  device: InventoryStore;
  /** Present when logged in. */
  account?: InventoryStore;
  now: () => number;
  log: Pick<Console, "error" | "warn">;
}

async function readFrom(store: InventoryStore, log: Pick<Console, "error">): Promise<Inventory | undefined> {
  const text = await store.read();
  return text === null ? undefined : parseInventory(text, log);
}

/** Loads the inventory, merging the device's and the account's copies. */
export async function loadInventory(stores: InventoryStores): Promise<Inventory> {
  const { log } = stores;
  let device: Inventory | undefined;
  try {
    device = await readFrom(stores.device, log);
  } catch (error) {
    log.error("Could not read the inventory on this device", error);
  }
  if (stores.account === undefined) return device ?? { savedAt: 0, items: [] };
  let account: Inventory | undefined;
  try {
    account = await readFrom(stores.account, log);
  } catch (error) {
    log.error("Could not read the inventory from the account", error);
    return device ?? { savedAt: 0, items: [] };
  }
  if (device !== undefined && account !== undefined && device.savedAt === 0) {
    const merged = mergeInventories(device, account, stores.now());
    if (!sameItems(merged, account)) {
      await saveInventory(stores, merged);
      return merged;
    }
    return account;
  }
  if (account !== undefined && (device === undefined || account.savedAt >= device.savedAt)) {
    if (device === undefined || device.savedAt !== account.savedAt || !sameItems(device, account)) {
      try {
        await stores.device.write(inventoryText(account));
      } catch (error) {
        log.error("Could not store the inventory on this device", error);
      }
    }
    return account;
  }
  if (device !== undefined && (device.savedAt > 0 || device.items.length > 0)) {
    try {
      await stores.account.write(inventoryText(device));
    } catch (error) {
      log.error("Could not store the inventory in the account", error);
    }
    return device;
  }
  return { savedAt: 0, items: [] };
}

export interface SaveOutcome {
  device: boolean;
  account: boolean;
}

/**
 * Writes the device store, then the account file. Unlike a bare "saved",
 * the outcome tells apart a device write that failed (the edits were not
 * kept) from an account write that failed.
 */
export async function saveInventory(stores: InventoryStores, inventory: Inventory): Promise<SaveOutcome> {
  const text = inventoryText(inventory);
  const outcome: SaveOutcome = { device: true, account: true };
  try {
    await stores.device.write(text);
  } catch (error) {
    stores.log.error("Failed to save inventory:", error);
    outcome.device = false;
  }
  if (stores.account !== undefined) {
    try {
      await stores.account.write(text);
    } catch (error) {
      stores.log.error("Could not store the inventory in the account", error);
      outcome.account = false;
    }
  }
  return outcome;
}

/** The bytes of an old ".inv" file as ISO-8859-1 text: every byte is the code point of the same value. */
export function latin1Text(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x2000) text += String.fromCharCode(...bytes.subarray(i, i + 0x2000));
  return text;
}

/** Items of an old ".inv" text: after the first line, groups of four lines (library, rail, available, price); undefined when none is taken. */
export function parseOldInventory(text: string): InventoryItem[] | undefined {
  const lines = text.split(/\r\n|\r|\n/).filter((line) => line.trim() !== "");
  if (lines.length < 2) return undefined;
  const items: InventoryItem[] = [];
  for (let i = 1; i + 3 < lines.length; i += 4) {
    const module = lines[i]!.trim();
    const name = lines[i + 1]!.trim();
    const availableText = lines[i + 2]!.trim();
    const priceText = lines[i + 3]!.trim().replace(",", ".");
    const available = /^[+-]?\d+$/.test(availableText) ? Number(availableText) : Number.NaN;
    const price = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(priceText) ? Number(priceText) : Number.NaN;
    if (module === "" || name === "" || !Number.isFinite(available) || !Number.isFinite(price)) continue;
    items.push({ module, name: fixRailName(name), available, price });
  }
  return items.length === 0 ? undefined : items;
}

/** The "inventory.json" download: rows with available > 0 or price > 0, price 0 when none, indented by 2. */
export function inventoryExportText(rows: readonly { module: string; name: string; available: number; price?: number | undefined }[]): string {
  const kept = rows.filter((r) => r.available > 0 || (r.price ?? 0) > 0).map((r) => ({ module: r.module, name: r.name, available: r.available, price: r.price ?? 0 }));
  return JSON.stringify(kept, null, 2);
}
