// @vitest-environment happy-dom
// The "Inventory" dialog: one row per used piece with its count and rail
// preview; an edited "Available" is saved on closing; a device store that
// refuses the write is reported as edits not kept instead of passing for
// success; "Print inventory" hands over the printout with the chosen meta
// line; the print settings are kept on closing.
import { describe, expect, it } from "vitest";
import { closeTopDialog } from "../../platform/ui/dialog";
import type { InventoryStore, InventoryStores } from "../../track/library/inventory";
import { registerFrameSettings } from "../frame/frame_settings";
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
  const closed = openInventoryDialog(d.editor, { stores: stores(device) });
  await new Promise((resolve) => setTimeout(resolve, 0));
  const rows = [...document.querySelectorAll(".inventory-row")].map((r) => [0, 1, 3].map((i) => r.children[i]!.textContent));
  const preview = document.querySelector(".inventory-preview svg path")?.getAttribute("fill");
  const input = document.querySelector<HTMLInputElement>(".inventory-available")!;
  input.value = "5";
  input.dispatchEvent(new Event("change"));
  const remaining = document.querySelector(".inventory-remaining")!.textContent;
  await closeTopDialog("CLOSE");
  await closed;
  return { d, rows, remaining, preview };
}

describe("inventory dialog", () => {
  it("lists the used pieces and saves the edited count on closing", async () => {
    const device = new MemoryStore(null);
    const { rows, remaining, preview } = await editAvailable(device);
    expect(rows).toEqual([[STRAIGHT, H0, "2"]]);
    expect(preview).toBe("currentColor");
    expect(remaining).toBe("3");
    expect(JSON.parse(device.text!)).toEqual({ savedAt: 42, items: [{ module: H0, name: STRAIGHT, available: 5 }] });
  });

  it("says so when the device refuses the save", async () => {
    const { d } = await editAvailable(new MemoryStore(null, true));
    expect(d.ui.notices.at(-1)).toEqual(["error", "The inventory could not be saved on this device; your changes were not kept."]);
  });

  it("prints the rows with the file name and signature asked for, and keeps the print settings", async () => {
    const d = await trackDriver();
    registerFrameSettings(d.editor.settings);
    d.place(H0, STRAIGHT, at(0, 0), "1");
    const closed = openInventoryDialog(d.editor, { stores: stores(new MemoryStore(null)), planName: () => "Yard <1>.qzf" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    const click = (selector: string) => document.querySelector<HTMLElement>(selector)!.click();
    click(".inventory-print-filename");
    click(".inventory-print-signature");
    expect(document.querySelector<HTMLInputElement>(".inventory-print-time")!.disabled).toBe(true);
    click(".inventory-print");
    await new Promise((resolve) => setTimeout(resolve, 0));
    const html = window.__quarn_print_html!;
    expect(html).toContain('<p class="meta">File: Yard &lt;1&gt;.qzf</p>');
    expect(html).toContain('<p class="signature">Printed with Quarn 5</p>');
    expect(html).toContain(`<tr class="list-entry"><td>${STRAIGHT}</td><td>${H0}</td><td><svg`);
    expect(html).toContain("<title>Quarn - Inventory</title>");
    await closeTopDialog("CLOSE");
    await closed;
    expect(["PrintFilename", "PrintSignatureQuarn5", "PrintDate"].map((key) => d.editor.settings.getBoolean(key))).toEqual([true, true, false]);
  });
});
