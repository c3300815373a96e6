import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import {
  inventoryExportText,
  latin1Text,
  loadInventory,
  parseInventory,
  parseOldInventory,
  saveInventory,
  type Inventory,
  type InventoryStore,
} from "./inventory";
import { inventoryAfterEditing, inventoryPrintHtml, inventoryRail, inventoryRows, inventorySums, planUsage } from "./inventory_rows";
import { railPreviewSvg } from "./rail_preview";
import type { Rail } from "../model/rail";

const silent = { error: () => undefined, warn: () => undefined };

class MemoryStore implements InventoryStore {
  writes: string[] = [];
  constructor(
    public text: string | null,
    private readonly failing = false,
  ) {}
  async read(): Promise<string | null> {
    if (this.failing) throw new Error("offline");
    return this.text;
  }
  async write(text: string): Promise<void> {
    if (this.failing) throw new Error("offline");
    this.writes.push(text);
    this.text = text;
  }
}

const item = (name: string, available: number, price?: number) => ({ module: "Quillmore H0", name, available, ...(price === undefined ? {} : { price }) });

describe("inventory records", () => {
  it.each([
    ['[{"module":"M","name":"A","available":3}]', { savedAt: 0, items: [{ module: "M", name: "A", available: 3 }] }],
    ['{"savedAt":5,"items":[{"module":"M","name":"A","available":"2","price":"x"},{"name":"B","available":1},{"module":"M","name":"C","available":"many"}]}', { savedAt: 5, items: [{ module: "M", name: "A", available: 2 }] }],
    ["not json", undefined],
    ['{"items":"none"}', undefined],
    ['"text"', undefined],
  ])("reads %s", (text, expected) => {
    expect(parseInventory(text, silent)).toEqual(expected);
  });

  it("imports the old format decoded as ISO-8859-1, in groups of four lines", () => {
    const text = latin1Text(new Uint8Array(readFileSync(new URL("./testdata/old_format.inv", import.meta.url))));
    expect(parseOldInventory(text)).toEqual([item("QH 2230 Straight 230 mm", 12, 4.5), item("QH 2301 Curve R1 30°", 8, 5.25)]);
    expect(parseOldInventory("only one line")).toBeUndefined();
    expect(parseOldInventory("head\nA\nB\nx\ny")).toBeUndefined();
  });

  it("keeps 0x80..0x9f as the C1 code points, not as windows-1252", () => {
    expect(latin1Text(new Uint8Array([0x80, 0x9f, 0xe9]))).toBe("\u0080\u009f\u00e9");
  });

  it("exports rows with available or price as an indented array", () => {
    const text = inventoryExportText([item("A", 2), item("B", 0), item("C", 0, 3)]);
    expect(JSON.parse(text)).toEqual([item("A", 2, 0), item("C", 0, 3)]);
    expect(text).toContain('\n  {\n    "module"');
  });
});

describe("inventory load and save", () => {
  const device = (inventory: Inventory | null) => new MemoryStore(inventory === null ? null : JSON.stringify(inventory));

  it("merges an undated device copy with the account's, the account winning", async () => {
    const deviceStore = device({ savedAt: 0, items: [item("A", 1), item("B", 2)] });
    const account = device({ savedAt: 10, items: [item("B", 5)] });
    const loaded = await loadInventory({ device: deviceStore, account, now: () => 99, log: silent });
    expect(loaded.savedAt).toBe(99);
    expect(loaded.items).toEqual([item("A", 1), item("B", 5)]);
    expect(account.writes.length).toBe(1);
    expect(deviceStore.writes.length).toBe(1);
  });

  it("takes a newer account copy onto the device", async () => {
    const deviceStore = device({ savedAt: 5, items: [item("A", 1)] });
    const loaded = await loadInventory({ device: deviceStore, account: device({ savedAt: 10, items: [item("A", 4)] }), now: () => 99, log: silent });
    expect(loaded.items).toEqual([item("A", 4)]);
    expect(JSON.parse(deviceStore.text!).items).toEqual([item("A", 4)]);
  });

  it("uploads a newer device copy; an unreadable account leaves the device copy", async () => {
    const account = device({ savedAt: 1, items: [] });
    expect((await loadInventory({ device: device({ savedAt: 5, items: [item("A", 1)] }), account, now: () => 9, log: silent })).items).toEqual([item("A", 1)]);
    expect(account.writes.length).toBe(1);
    const offline = new MemoryStore(null, true);
    expect((await loadInventory({ device: device({ savedAt: 5, items: [item("A", 1)] }), account: offline, now: () => 9, log: silent })).items).toEqual([item("A", 1)]);
  });

  it("tells a failed device write apart from a failed account write", async () => {
    const inventory = { savedAt: 1, items: [item("A", 1)] };
    expect(await saveInventory({ device: new MemoryStore(null, true), now: () => 1, log: silent }, inventory)).toEqual({ device: false, account: true });
    expect(await saveInventory({ device: new MemoryStore(null), account: new MemoryStore(null, true), now: () => 1, log: silent }, inventory)).toEqual({ device: true, account: false });
  });
});

describe("inventory rows", () => {
  it("counts the plan's pieces, sums and prints them escaped", async () => {
    const modules = await shippedRegistry();
    await modules.whenLoaded("Quillmore H0");
    const plan = new TrackPlan(modules);
    plan.place("Quillmore H0", "QH 2230 Straight 230 mm");
    plan.place("Quillmore H0", "QH 2230 Straight 230 mm", new Pose(new Vec3(230, 0, 0)));
    const usage = planUsage(plan.pieces);
    expect(usage.totalLength).toBeCloseTo(460, 9);
    const inventory = { savedAt: 0, items: [item("QH 2230 Straight 230 mm", 1, 2), { module: "<b>M</b>", name: "X & Y", available: 3, price: 1 }] };
    const rows = inventoryRows(usage, inventory, true);
    expect(rows.map((r) => [r.name, r.used, r.available])).toEqual([["QH 2230 Straight 230 mm", 2, 1], ["X & Y", 0, 3]]);
    expect(inventorySums(rows)).toEqual({ value: 5, missing: 2 });
    const html = inventoryPrintHtml(rows, { showPrice: true, fileName: "a<b>.qzf", date: "1.1.2027", signature: true, totalLength: "460 mm", texts: (_k, f) => f });
    expect(html).toContain('<p class="meta">File: a&lt;b&gt;.qzf | Date: 1.1.2027</p>');
    expect(html).toContain("&lt;b&gt;M&lt;/b&gt;");
    expect(html).toContain("X &amp; Y");
    expect(html).toContain('<p class="signature">Printed with Quarn 5</p>');
    expect(html.match(/class="list-entry"/g)?.length).toBe(2);
    const after = inventoryAfterEditing(inventory, rows.map((r) => (r.used === 2 ? { ...r, available: 0, price: undefined } : r)), 7);
    expect(after.items.map((i) => i.name)).toEqual(["X & Y"]);
  });
});

describe("inventory rows by rail id", () => {
  const STRAIGHT = "QH 2230 Straight 230 mm";
  /** The shipped rails and a rail of another id shown under the straight's name (its article). */
  async function library() {
    const modules = await shippedRegistry();
    const record = await modules.whenLoaded("Quillmore H0");
    const twin = record.rails.get("QH 2172 Straight 172.5 mm")!.clone() as Rail;
    twin.id = "QH 2230 (2019)";
    twin.texts = { ...twin.texts, article: STRAIGHT };
    twin.catalogStatus = "discontinued";
    const rails = (module: string) => (module === "Quillmore H0" ? [...record.rails.values(), twin] : []);
    return { modules, record, twin, rails };
  }

  it.each([
    ["the rail name", [item(STRAIGHT, 4), item("QH 2230 (2019)", 9)], 4, undefined, ["QH 2230 (2019)"]],
    ["the id of a rail shown under that name", [item("QH 2230 (2019)", 5, 1.5)], 5, "Quillmore H0/QH 2230 (2019)", []],
    ["no key", [item("other", 6)], 0, undefined, ["other"]],
  ] as const)("finds a used row's entry under %s", async (_, items, available, foundUnder, unused) => {
    const { modules, rails } = await library();
    const plan = new TrackPlan(modules);
    plan.place("Quillmore H0", STRAIGHT);
    const usage = planUsage(plan.pieces);
    expect([...usage.rows.values()][0]!.railId).toBe(STRAIGHT);
    const inventory = { savedAt: 0, items: [...items] };
    const rows = inventoryRows(usage, inventory, true, rails);
    const row = rows.find((r) => r.used > 0)!;
    expect([row.available, row.foundUnder]).toEqual([available, foundUnder]);
    // An entry found under another key is not listed again as unused, and is kept under the row's key afterwards.
    expect(rows.filter((r) => r.used === 0).map((r) => r.name)).toEqual(unused);
    if (foundUnder !== undefined) expect(inventoryAfterEditing(inventory, [row], 1).items).toEqual([{ module: "Quillmore H0", name: STRAIGHT, available: 5, price: 1.5 }]);
  });

  it("previews a row with the active rail of its name, else the rail of that id", async () => {
    const { record, twin, rails } = await library();
    expect(inventoryRail(rails, "Quillmore H0", STRAIGHT)).toBe(record.rails.get(STRAIGHT));
    expect(inventoryRail(rails, "Quillmore H0", "QH 2230 (2019)")).toBe(twin);
    expect(inventoryRail(rails, "Quillmore H0", "no such rail")).toBeUndefined();
  });
});

describe("rail preview", () => {
  it("draws a rail's routes in the foreground colour and a red cross for a rail with nothing to draw", async () => {
    const modules = await shippedRegistry();
    await modules.whenLoaded("Quillmore H0");
    const svg = railPreviewSvg(modules.findRail("Quillmore H0", "QH 2230 Straight 230 mm"));
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" width="50" height="50" viewBox="-2 -17 234 34"><path d="M/);
    expect(svg).toContain('fill="currentColor"');
    expect(railPreviewSvg(undefined)).toContain('stroke="red"');
  });
});
