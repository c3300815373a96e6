// The clipboard's SVG copies come from the SVG writer: one document of the
// copied elements of visible layers, their records URI-encoded in data-qzf.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { PositionedElement } from "../../document/elements/positioned_element";
import { joinedStraights } from "../../editor/testing/track_fixture";
import { clipboardSvg } from "./clipboard_svg";

describe("the clipboard's SVG copy", () => {
  it("is the SVG writer's drawing of the visible copied elements, carrying their records", async () => {
    const driver = await joinedStraights();
    driver.editor.callbacks.selectionSvg = clipboardSvg;
    driver.settings.setBoolean("clipboardCopySvg", true);
    driver.click(new Vec3(100, 0, 0)).click(new Vec3(300, 0, 0), { ctrl: true });
    const both = await driver.editor.copyPayload();
    expect(both.text).toBe(both.svg);
    expect(both.svg).toMatch(/^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www.w3.org\/2000\/svg" xmlns:xlink="http:\/\/www.w3.org\/1999\/xlink" id="src" viewBox="0 0 [0-9.]+ [0-9.]+"/);
    const carried = /data-qzf="([^"]*)"/.exec(both.svg!)![1]!;
    expect(decodeURIComponent(carried.replaceAll("&amp;", "&"))).toBe(both.json);
    const groups = (svg: string) => svg.split("<g>").length - 1;
    expect(groups(both.svg!)).toBe(2);

    // An element on a hidden layer stays in the records but is not drawn.
    driver.layers.add({ name: "hidden", alias: "Hidden", visible: false, locked: false, display: "normal" });
    const second = driver.editor.selectedElements()[1] as PositionedElement;
    second.layer = "hidden";
    const one = await driver.editor.copyPayload();
    expect(groups(one.svg!)).toBe(1);
    expect(JSON.parse(one.json)).toHaveLength(3);
    const width = (svg: string) => Number(/viewBox="0 0 ([0-9.]+)/.exec(svg)![1]);
    expect(width(one.svg!)).toBeLessThan(width(both.svg!));
  });
});
