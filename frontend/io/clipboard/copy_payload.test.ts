import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import type { TextureElement } from "../../document/elements/texture_element";
import { registerElementTypes } from "../../document/elements/element_types";
import { registerTrackElementTypes } from "../../track/register";
import { joinedStraights } from "../../editor/testing/track_fixture";
import { MATERIALS_RECORD } from "./copy_payload";
import { pasteRecords, readElementRecords } from "./paste_records";

registerElementTypes(elementRegistry);
registerTrackElementTypes(elementRegistry);

describe("the copy payload", () => {
  it("holds element records at their world places with links among them kept, others cut, and a materials record", async () => {
    const driver = await joinedStraights();
    driver.click(new Vec3(100, 0, 0)).click(new Vec3(300, 0, 0), { ctrl: true });
    const payload = await driver.editor.copyPayload();
    const records = JSON.parse(payload.json) as { _type: string; id?: string; pos?: string; _items?: { _type: string; id: string; to?: string }[] }[];
    expect(records.map((r) => r._type)).toEqual(["RefExt", "RefExt", MATERIALS_RECORD]);
    expect(records[1]!.pos).toBe("230,0,0");
    const joins = (r: (typeof records)[number]) => (r._items ?? []).filter((i) => i._type === "Con").map((c) => [c.id, c.to]);
    expect([joins(records[0]!), joins(records[1]!)]).toEqual([[["c1", "2"]], [["c0", "1"]]]);
    expect(payload.text).toBe(payload.json);
    expect(payload.svg).toBeUndefined();
  });

  it("adds the window's SVG drawing when the setting asks, as the text, made with the JSON", async () => {
    const driver = await joinedStraights();
    driver.click(new Vec3(100, 0, 0));
    const asked: [number, string][] = [];
    driver.editor.callbacks.selectionSvg = (elements, _kinds, json) => {
      asked.push([elements.length, json]);
      return "<svg/>";
    };
    expect((await driver.editor.copyPayload()).svg).toBeUndefined();
    driver.settings.setBoolean("clipboardCopySvg", true);
    const payload = await driver.editor.copyPayload();
    expect([payload.svg, payload.text]).toEqual(["<svg/>", "<svg/>"]);
    expect(asked).toEqual([[1, payload.json]]);
  });

  it("pastes the records back with new ids, joined to each other only, and selects them", async () => {
    const driver = await joinedStraights();
    driver.click(new Vec3(100, 0, 0)).click(new Vec3(300, 0, 0), { ctrl: true });
    const payload = await driver.editor.copyPayload();
    const pasted = pasteRecords(driver.editor, payload.json);
    expect(typeof pasted).not.toBe("string");
    const ids = (pasted as { id: string }[]).map((e) => e.id);
    expect(ids.some((id) => ["1", "2", "3"].includes(id))).toBe(false);
    driver.expectSelection(ids);
    const [first, second] = ids as [string, string];
    driver.expectElement(first, { position: new Vec3(0, 0, 0), connections: { c1: second } }).expectElement(second, { connections: { c0: first } });
    driver.expectElement("2", { connections: { c0: "1", c1: "3" } });
    driver.keyDown("z", { ctrl: true });
    expect(driver.model.elements).toHaveLength(3);
  });

  it("carries the library record the window gives for the copied elements; a pasted one is handed over, not inserted", async () => {
    const driver = await joinedStraights();
    driver.click(new Vec3(100, 0, 0));
    const library = { _type: "Lib", id: "Lib", _items: [{ _type: "Texture", id: "bark", name: "bark", dataUrl: "data:image/png;base64,iVBORw0KGgo=" }] };
    const asked: number[] = [];
    driver.editor.callbacks.copiedLibrary = (elements) => (asked.push(elements.length), library);
    const payload = await driver.editor.copyPayload();
    expect((JSON.parse(payload.json) as { _type: string }[]).map((r) => r._type)).toEqual(["RefExt", "Lib", MATERIALS_RECORD]);
    expect(JSON.parse(driver.editor.copyPayloadNow().json)[1]).toEqual(library);
    expect(asked).toEqual([1, 1]);
    const handed: string[][] = [];
    driver.editor.callbacks.pastedLibrary = (lib) => handed.push([lib.type, ...(lib.children ?? []).map((child) => (child as TextureElement).name)]);
    const pasted = pasteRecords(driver.editor, payload.json);
    expect(handed).toEqual([["Lib", "bark"]]);
    expect((pasted as PlanElement[]).map((e) => e.type)).toEqual(["RefExt"]);
    expect(driver.model.elements.map((e) => e.type)).toEqual(["RefExt", "RefExt", "RefExt", "RefExt"]);
    expect(pasteRecords(driver.editor, JSON.stringify([library]))).toMatch(/no element records/);
  });

  it.each([
    ["not JSON", "{", /^paste: the clipboard holds no element data/],
    ["not a list", "{}", /not a list/],
    ["a list without element records", "[1, {\"a\": 2}]", /no element records/],
    ["more records than one paste inserts", JSON.stringify(Array.from({ length: 100_000 }, () => ({ _type: "Group" }))), /holds 100000 element records, more than the 20000/],
  ])("refuses a paste that is %s", (_name, text, message) => {
    expect(readElementRecords(text)).toMatch(message);
  });
});
