// The plan view's drawing of a parametric object's plan shapes: each closed
// shape without dashes is filled in its colour (later shapes a little above
// earlier ones, so that the chimney's pots lie on its outline), and every
// shape gets its outline above all fills, dashed by its pattern and left
// open where the shape says so. The fills are triangles, so a pick ray into
// a shape hits the object.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { dashPolyline } from "../../document/drawing/drawing_data";
import { triangulateRegion } from "../../objects/builders/planar_triangulation";
import type { PlanShape } from "../../objects/framework/parametric_type";
import { LINES, RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";

/** World units (plan millimetres) between the fills of successive shapes, and between the last fill and the outlines. */
export const PLAN_SHAPE_LIFT = 0.02;

function isFilled(shape: PlanShape): boolean {
  return shape.open !== true && (shape.dash === undefined || shape.dash.length === 0) && shape.points.length >= 3;
}

function addFill(mesh: RenderMesh, shape: PlanShape, frame: Mat4, z: number, lift: number): void {
  const region = triangulateRegion(shape.points);
  const at = region.points.map((p) => {
    const q = frame.applyToPoint(new Vec3(p.x, p.y, z));
    return mesh.addColoredVertex(q.x, q.y, q.z + lift, shape.color);
  });
  for (let i = 0; i + 2 < region.triangles.length; i += 3) {
    const [a, b, c] = [at[region.triangles[i]!]!, at[region.triangles[i + 1]!]!, at[region.triangles[i + 2]!]!];
    // Facing up in the world, also in a mirrored frame.
    const p = mesh.positions;
    const cross = (p[3 * b]! - p[3 * a]!) * (p[3 * c + 1]! - p[3 * a + 1]!) - (p[3 * b + 1]! - p[3 * a + 1]!) * (p[3 * c]! - p[3 * a]!);
    if (cross >= 0) mesh.addTriangle(a, b, c);
    else mesh.addTriangle(a, c, b);
  }
}

function addOutline(mesh: RenderMesh, shape: PlanShape, frame: Mat4, z: number, lift: number): void {
  if (shape.points.length < 2) return;
  const path = shape.points.map((p) => new Vec2(p.x, p.y));
  if (shape.open !== true) path.push(path[0]!);
  const pieces = shape.dash !== undefined && shape.dash.length > 0 ? dashPolyline(path, shape.dash) : [path];
  for (const piece of pieces) {
    const at = piece.map((p) => {
      const q = frame.applyToPoint(new Vec3(p.x, p.y, z));
      return mesh.addColoredVertex(q.x, q.y, q.z + lift, shape.color);
    });
    for (let i = 0; i + 1 < at.length; i++) mesh.addLine(at[i]!, at[i + 1]!);
  }
}

/**
 * The plan shapes (element frame, `frame` to the world) drawn at height `z`
 * of the element frame: the fills, then the outlines; buffers without
 * content are left out.
 */
export function planShapeDrawing(shapes: readonly PlanShape[], frame: Mat4, z: number): RenderMesh[] {
  const fills = new RenderMesh(TRIANGLES);
  const lines = new RenderMesh(LINES);
  let filled = 0;
  for (const shape of shapes) if (isFilled(shape)) addFill(fills, shape, frame, z, PLAN_SHAPE_LIFT * filled++);
  for (const shape of shapes) addOutline(lines, shape, frame, z, PLAN_SHAPE_LIFT * filled);
  return [fills, lines].filter((mesh) => mesh.indexCount > 0);
}
