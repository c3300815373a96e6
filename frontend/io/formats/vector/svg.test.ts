// SVG reading: shapes with their styles and transforms mirrored to plan y up,
// colours in every accepted form, line patterns as hatches, and hostile
// documents (scripts, external references, entity bombs) read inertly.
import { describe, expect, it } from "vitest";
import { nodeItems, type DocumentNode } from "../../../document/syntax/document_node";
import { parseSvgColor, parseTransformList, readSvg } from "./svg_read";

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
