// @vitest-environment happy-dom
// A written SVG read by three's SVGLoader (an outside reader) covers the same
// box as the drawing, and the shapes our reader makes of it match the loader's.
import { SVGLoader } from "three/examples/jsm/loaders/SVGLoader.js";
import { Box2 as ThreeBox, Vector2 } from "three";
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { nodeItems, type DocumentNode } from "../../../document/syntax/document_node";
import { parseSvgPath } from "../../../document/drawing/svg_path";
import { readSvg } from "./svg_read";
import { SvgWriter } from "./svg_write";

describe("a written SVG in three's SVGLoader", () => {
  it("spans the drawing's box and holds as many paths as our reader reads", () => {
    const writer = new SvgWriter();
    writer.beginElement();
    writer.polyline([new Vec2(-20, 5), new Vec2(30, 5), new Vec2(30, 45)], { color: { r: 1, g: 0, b: 0, a: 1 } });
    writer.polygon([new Vec2(0, 10), new Vec2(10, 10), new Vec2(5, 20)], true, { r: 0, g: 0, b: 1, a: 1 });
    writer.endElement();
    const text = writer.document();
    const loaded = new SVGLoader().parse(text);
    const box = new ThreeBox();
    for (const path of loaded.paths) for (const sub of path.subPaths) for (const p of sub.getPoints()) box.expandByPoint(new Vector2(p.x, p.y));
    expect([box.min.x, box.min.y, box.max.x, box.max.y]).toEqual([0, 0, 50, 40]);
    const { group } = readSvg(text, "t");
    const walk = (node: DocumentNode): DocumentNode[] => (node._type === "Group" ? nodeItems(node).flatMap(walk) : [node]);
    const ours = walk(group!);
    expect(ours).toHaveLength(loaded.paths.length);
    const points = ours.flatMap((node) => {
      const subPaths = parseSvgPath(String(node["path"]));
      return typeof subPaths === "string" ? [] : subPaths.flatMap((s) => s.points);
    });
    // Our reader mirrors y: the loader's y = -ours.
    expect([Math.min(...points.map((p) => p.x)), Math.min(...points.map((p) => -p.y)) + 0, Math.max(...points.map((p) => p.x)), Math.max(...points.map((p) => -p.y))]).toEqual([0, 0, 50, 40]);
  });
});
