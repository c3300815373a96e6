// @vitest-environment happy-dom
// The "Inventory" dialog: one row per used piece with its count; an edited
// "Available" is saved on closing; a device store that refuses the write is
// reported as edits not kept instead of passing for success.
import { describe, expect, it } from "vitest";
import { closeTopDialog } from "../../platform/ui/dialog";
import type { InventoryStore, InventoryStores } from "../../track/library/inventory";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { openInventoryDialog } from "./inventory_dialog";

class MemoryStore implements InventoryStore {
  constructor(
    public text: string | null,
    private readonly failing = false,
  ) {}
  async read(): Promise<string | null> {
    return this.text;
  }
  async write(text: string): Promise<void> {
    if (this.failing) throw new Error("disk full");
    this.text = text;
  }
}

const stores = (device: InventoryStore): InventoryStores => ({ device, now: () => 42, log: { error: () => undefined, warn: () => undefined } });

async function editAvailable(device: MemoryStore) {
  const d = await trackDriver();
  d.place(H0, STRAIGHT, at(0, 0), "1");
  d.place(H0, STRAIGHT, at(300, 0), "2");
  const closed = openInventoryDialog(d.editor, stores(device));
  await new Promise((resolve) => setTimeout(resolve, 0));
  const rows = [...document.querySelectorAll(".inventory-row")].map((r) => [...r.children].slice(0, 3).map((c) => c.textContent));
  const input = document.querySelector<HTMLInputElement>(".inventory-available")!;
  input.value = "5";
  input.dispatchEvent(new Event("change"));
  const remaining = document.querySelector(".inventory-remaining")!.textContent;
  await closeTopDialog("CLOSE");
  await closed;
  return { d, rows, remaining };
}

describe("inventory dialog", () => {
  it("lists the used pieces and saves the edited count on closing", async () => {
    const device = new MemoryStore(null);
    const { rows, remaining } = await editAvailable(device);
    expect(rows).toEqual([[STRAIGHT, H0, "2"]]);
    expect(remaining).toBe("3");
    expect(JSON.parse(device.text!)).toEqual({ savedAt: 42, items: [{ module: H0, name: STRAIGHT, available: 5 }] });
  });

  it("says so when the device refuses the save", async () => {
    const { d } = await editAvailable(new MemoryStore(null, true));
    expect(d.ui.notices.at(-1)).toEqual(["error", "The inventory could not be saved on this device; your changes were not kept."]);
  });
});
