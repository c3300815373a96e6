// SVG writing: the golden drawing, merged polylines and what the reader
// makes of it again; SVG reading: shapes with their styles and transforms mirrored to plan y up,
// colours in every accepted form, line patterns as hatches, and hostile
// documents (scripts, external references, entity bombs) read inertly.
import { describe, expect, it } from "vitest";
import { nodeItems, type DocumentNode } from "../../../document/syntax/document_node";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Vec2 } from "../../../platform/core/vec2";
import { parseSvgColor, parseTransformList, readSvg } from "./svg_read";
import { DEFAULT_SVG_OPTIONS, SvgWriter } from "./svg_write";

const GOLDEN = join(import.meta.dirname, "testdata", "drawing.svg");

const svg = (body: string, attributes = "") => `<svg xmlns="http://www.w3.org/2000/svg"${attributes}>${body}</svg>`;
const shapes = (text: string): DocumentNode[] => {
  const { group } = readSvg(text, "t");
  const walk = (node: DocumentNode): DocumentNode[] => (node._type === "Group" ? nodeItems(node).flatMap(walk) : [node]);
  return group ? walk(group) : [];
};

describe("SVG reading", () => {
  it.each([
    ["rect", '<rect x="1" y="2" width="3" height="4"/>', "M1 -2 L4 -2 L4 -6 L1 -6 Z"],
    ["line", '<line x1="0" y1="0" x2="5" y2="5"/>', "M0 0 L5 -5"],
    ["polyline", '<polyline points="0,0 1,1 2,0"/>', "M0 0 L1 -1 L2 0"],
    ["polygon", '<polygon points="0 0 1 1 2 0"/>', "M0 0 L1 -1 L2 0 Z"],
    ["translated path", '<path transform="translate(10 20)" d="M0 0 L1 0"/>', "M10 -20 L11 -20"],
    ["scaled group", '<g transform="scale(2)"><path d="M1 1 L2 1"/></g>', "M2 -2 L4 -2"],
    ["rotated about a centre", '<path transform="rotate(90 1 0)" d="M2 0 L3 0"/>', "M1 -1 L1 -2"],
  ])("reads a %s mirrored in y", (_, body, path) => {
    expect(shapes(svg(body))[0]!["path"]).toBe(path);
  });

  it("applies attributes and style declarations, inherited from groups, with widths scaled", () => {
    const [path] = shapes(
      svg('<g stroke="red" transform="scale(2)"><path d="M0 0 L1 1" style="fill:none; stroke-width:1.5; stroke-linecap:round; stroke-dasharray:1 2" stroke-linejoin="bevel" stroke-miterlimit="6"/></g>'),
    );
    expect(path).toMatchObject({ color: "ff0000ff", fillcolor: "00000000", width: "3", cap: "round", join: "bevel", "miter-limit": "6", dash: "2 4" });
  });

  it.each([
    ["#0f0", "00ff00ff"],
    ["#11223344", "11223344"],
    ["rgb(255, 0, 0)", "ff0000ff"],
    ["rgba(0,0,255,0.5)", "0000ff80"],
    ["rgb(100%, 50%, 0%)", "ff8000ff"],
    ["RebeccaPurple", "663399ff"],
    ["lightgoldenrodyellow", "fafad2ff"],
    ["transparent", "00000000"],
    ["none", "00000000"],
    ["null", "00000000"],
  ])("reads the colour %s", (text, hex) => {
    const color = parseSvgColor(text)!;
    const byte = (v: number) => Math.round(v * 255).toString(16).padStart(2, "0");
    expect(byte(color.r) + byte(color.g) + byte(color.b) + byte(color.a)).toBe(hex);
  });

  it("logs unsupported transforms and keeps the rest", () => {
    const log: string[] = [];
    expect(parseTransformList("skewX(30) translate(1)", (line) => log.push(line))).toEqual([1, 0, 0, 1, 1, 0]);
    expect(log).toEqual(["unsupported skewX(30)"]);
  });

  it("imports a fill of a pattern with a horizontal and a vertical line as a cross hatch", () => {
    const pattern =
      '<defs><pattern id="p" patternUnits="userSpaceOnUse" width="4" height="4" patternTransform="rotate(45)">' +
      '<rect width="4" height="4" fill="yellow"/><line x1="0" y1="0" x2="4" y2="0" stroke="blue" stroke-width="0.5"/><line x1="0" y1="0" x2="0" y2="4" stroke="blue"/></pattern></defs>';
    const [path] = shapes(svg(`${pattern}<rect width="10" height="10" fill="url(#p)"/>`));
    expect(path).toMatchObject({ "hatch-cross": "true", "hatch-spacing": "4", "hatch-width": "0.5", "hatch-color": "0000ff", fillcolor: "ffff00ff", "hatch-angle": "-45" });
    const [single] = shapes(svg(pattern.replace('<line x1="0" y1="0" x2="0" y2="4" stroke="blue"/>', "") + '<rect width="10" height="10" fill="url(#p)"/>'));
    expect(single!["hatch-cross"]).toBeUndefined();
  });

  it.each([
    ["a script", svg('<script>globalThis.ran = true</script><rect width="1" height="1"/>'), 1, "script ignored"],
    ["external references", svg('<image href="http://example.invalid/x.png"/><use href="other.svg#a"/><rect width="1" height="1"/>'), 1, "image ignored"],
    [
      "an entity bomb",
      '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>' +
        svg('<rect width="1" height="1"/><text>&c;&c;&c;&c;</text>'),
      1,
      undefined,
    ],
    ["no shapes", svg("<title>empty</title>"), 0, "no shapes"],
    ["another document", "<html><body/></html>", 0, "not an SVG document: <html>"],
    ["broken XML", "<svg><rect", 0, undefined],
  ])("reads %s inertly", (_, text, count, logged) => {
    const { group, log } = readSvg(text, "t");
    expect(group === undefined ? 0 : shapes(text).length).toBe(count);
    expect((globalThis as { ran?: boolean }).ran).toBeUndefined();
    if (logged !== undefined) expect(log).toContain(logged);
    if (count === 0) expect(log.length).toBeGreaterThan(0);
  });
});

/** A small drawing: two red polylines (merged), a blue one, a filled polygon and a hatched path in a group. */
function drawing(writer: SvgWriter): SvgWriter {
  const red = { color: { r: 1, g: 0, b: 0, a: 1 }, width: 0.5 };
  writer.beginElement();
  writer.polyline([new Vec2(0, 0), new Vec2(10, 0)], red);
  writer.polyline([new Vec2(10, 0), new Vec2(10, 5)], red);
  writer.polyline([new Vec2(0, 5), new Vec2(3, 8)], { color: { r: 0, g: 0, b: 1, a: 0.5 } });
  writer.endElement();
  writer.beginElement();
  writer.polygon([new Vec2(1, 1), new Vec2(4, 1), new Vec2(4, 3)], true, { r: 0, g: 0.5, b: 0, a: 1 });
  writer.path([[new Vec2(5, 1), new Vec2(9, 1), new Vec2(9, 4), new Vec2(5, 4)]], { r: 1, g: 1, b: 0, a: 1 }, { color: { r: 0, g: 0, b: 0, a: 1 } }, { lines: [[new Vec2(5, 2), new Vec2(9, 2)]], color: { r: 0, g: 0, b: 0, a: 1 } });
  writer.picture("https://example.invalid/x.png", new Vec2(0, 0), new Vec2(1, 1));
  writer.endElement();
  return writer;
}

describe("SVG writing", () => {
  it("writes the golden drawing, merging polylines of one stroke, leaving out foreign pictures", () => {
    const text = drawing(new SvgWriter({ ...DEFAULT_SVG_OPTIONS, title: "Plan & more" })).document();
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(GOLDEN, text);
    expect(existsSync(GOLDEN)).toBe(true);
    expect(text).toBe(readFileSync(GOLDEN, "utf8"));
    expect(text.match(/<path /g)).toHaveLength(6);
    expect(text).not.toContain("example.invalid");
  });

  it("reads back what it wrote at the same places, the box's top left at the origin", () => {
    const paths = shapes(drawing(new SvgWriter()).document());
    expect(paths[0]!["path"]).toBe("M0 -8 L10 -8 M10 -8 L10 -3");
    expect(paths[2]).toMatchObject({ path: "M1 -7 L4 -7 L4 -5 Z", fillcolor: "008000ff" });
  });

  it.each([
    ["a texture name with its data address", "yard photo", new Map([["yard photo", "data:image/png;base64,iVBORw0KGgo="]]), "data:image/png;base64,iVBORw0KGgo="],
    ["a data address", "data:image/jpeg;base64,/9j/", new Map<string, string>(), "data:image/jpeg;base64,/9j/"],
    ["a texture name without one", "yard photo", new Map<string, string>(), undefined],
    ["a texture name whose address is no PNG or JPEG data", "yard photo", new Map([["yard photo", "data:image/gif;base64,R0lG"]]), undefined],
  ])("draws a picture given as %s by what the file can carry", (_, source, pictures, href) => {
    const writer = new SvgWriter(DEFAULT_SVG_OPTIONS, pictures);
    writer.picture(source, new Vec2(0, 0), new Vec2(30, 20));
    const images = [...writer.document().matchAll(/<image [^>]*xlink:href="([^"]*)"/g)].map((match) => match[1]);
    expect(images).toEqual(href === undefined ? [] : [href]);
  });

  it("gives a lone text a view box as wide as its estimated advance", () => {
    const writer = new SvgWriter();
    writer.text("Yard", new Vec2(100, 50), 10);
    expect(writer.document()).toContain('viewBox="0 0 24 10"');
  });

  it("writes relative coordinates and wraps the drawing in a page that pans and zooms", () => {
    const relative = drawing(new SvgWriter({ ...DEFAULT_SVG_OPTIONS, absoluteCoordinates: false, precision: 2 })).document();
    expect(relative).toContain('d="M0 8l10 0M10 8l0 -5"');
    const page = drawing(new SvgWriter({ ...DEFAULT_SVG_OPTIONS, wrapInHtml: true, zoomPanScript: true, title: "Yard" })).document();
    expect(page).toMatch(/^<!DOCTYPE html>\n<html>/);
    expect(page).toContain("<title>Yard</title>");
    expect(page).toContain('addEventListener("wheel"');
    expect(shapes(page.slice(page.indexOf("<svg"), page.indexOf("</svg>") + 6))).toHaveLength(6);
  });
});
