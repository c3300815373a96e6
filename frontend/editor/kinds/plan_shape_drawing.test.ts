import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import type { PlanShape } from "../../objects/framework/parametric_type";
import { LINES, TRIANGLES, type RenderMesh } from "../../render/scene/render_mesh";
import { PLAN_SHAPE_LIFT, planShapeDrawing } from "./plan_shape_drawing";

const GREY = { r: 0.2, g: 0.2, b: 0.2, a: 1 };
const SQUARE = [
  { x: 0, y: 0 },
  { x: 10, y: 0 },
  { x: 10, y: 10 },
  { x: 0, y: 10 },
];

/** Each triangle's upward normal component (positive: it faces up). */
function facingUp(mesh: RenderMesh): number[] {
  const p = mesh.positions;
  const up: number[] = [];
  for (let t = 0; t < mesh.triangleCount; t++) {
    const [a, b, c] = [mesh.indices[3 * t]!, mesh.indices[3 * t + 1]!, mesh.indices[3 * t + 2]!];
    up.push((p[3 * b]! - p[3 * a]!) * (p[3 * c + 1]! - p[3 * a + 1]!) - (p[3 * b + 1]! - p[3 * a + 1]!) * (p[3 * c]! - p[3 * a]!));
  }
  return up;
}

describe("plan shape drawing", () => {
  it.each<[string, PlanShape, number, number]>([
    // name, shape, fill triangles, outline lines
    ["a closed shape is filled and outlined", { points: SQUARE, color: GREY }, 2, 4],
    ["a clockwise one as well", { points: [...SQUARE].reverse(), color: GREY }, 2, 4],
    ["an open shape is a line only", { points: SQUARE, color: GREY, open: true }, 0, 3],
    // 40 around in dashes of 3 on, 1 off: ten dashes, the two over a corner (at 10 and 30) in two lines.
    ["a dashed shape is its dashes, unfilled", { points: SQUARE, color: GREY, dash: [3, 1] }, 0, 10 + 2],
    ["an open dashed shape", { points: SQUARE.slice(0, 2), color: GREY, open: true, dash: [2, 3] }, 0, 2],
  ])("%s", (_name, shape, triangles, lines) => {
    const meshes = planShapeDrawing([shape], Mat4.identity(), 5);
    const fill = meshes.find((m) => m.primitive === TRIANGLES);
    const outline = meshes.find((m) => m.primitive === LINES)!;
    expect([fill?.triangleCount ?? 0, outline.lineCount]).toEqual([triangles, lines]);
    if (fill) expect(facingUp(fill).every((up) => up > 0)).toBe(true);
  });

  it("later fills lie above earlier ones and the outlines above all fills; a mirrored frame still fills facing up", () => {
    const mirror = Mat4.fromRows([
      [-1, 0, 0, 0],
      [0, 1, 0, 0],
      [0, 0, 1, 0],
      [0, 0, 0, 1],
    ]);
    const small = SQUARE.map((p) => ({ x: p.x / 2, y: p.y / 2 }));
    const [fill, outline] = planShapeDrawing([{ points: SQUARE, color: GREY }, { points: small, color: GREY }], mirror, 5);
    const heights = (mesh: RenderMesh) => Array.from({ length: mesh.vertexCount }, (_, i) => mesh.positions[3 * i + 2]!);
    expect(new Set(heights(fill!).map((z) => z.toFixed(3)))).toEqual(new Set([5, 5 + PLAN_SHAPE_LIFT].map((z) => z.toFixed(3))));
    expect(Math.min(...heights(outline!))).toBeCloseTo(5 + 2 * PLAN_SHAPE_LIFT, 5);
    expect(facingUp(fill!).every((up) => up > 0)).toBe(true);
  });

  it("draws nothing for shapes without points", () => {
    expect(planShapeDrawing([{ points: [], color: GREY }], Mat4.identity(), 0)).toEqual([]);
  });
});
