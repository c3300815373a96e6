// The plan view's drawing of a parametric object's plan shapes: each closed
// shape without dashes is filled in its colour (later shapes a little above
// earlier ones, so that the chimney's pots lie on its outline), and every
// shape gets its outline above all fills, dashed by its pattern and left
// open where the shape says so. A shape with a texture is a picture laid over
// its four corners. The fills are triangles, so a pick ray into
// a shape hits the object.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { dashPolyline } from "../../document/drawing/drawing_data";
import { triangulateRegion } from "../../objects/builders/planar_triangulation";
import type { PlanShape } from "../../objects/framework/parametric_type";
import { LINES, RenderMesh, TEXTURED, TRIANGLES } from "../../render/scene/render_mesh";
import { addTexturedQuad } from "../../render/scene/render_mesh_builders";

const WHITE = { r: 1, g: 1, b: 1, a: 1 };
const UP = { x: 0, y: 0, z: 1 };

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

function addPicture(mesh: RenderMesh, shape: PlanShape, frame: Mat4, z: number, lift: number): void {
  const texture = shape.texture!;
  const corners = shape.points.slice(0, 4).map((p) => {
    const q = frame.applyToPoint(new Vec3(p.x, p.y, z));
    return new Vec3(q.x, q.y, q.z + lift);
  }) as [Vec3, Vec3, Vec3, Vec3];
  // Facing up in the world, also in a mirrored frame.
  const [a, b, c] = corners;
  if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) {
    addTexturedQuad(mesh, [corners[0], corners[3], corners[2], corners[1]], [texture.uvs[0]!, texture.uvs[3]!, texture.uvs[2]!, texture.uvs[1]!], texture.id, WHITE, UP);
  } else addTexturedQuad(mesh, corners, texture.uvs, texture.id, WHITE, UP);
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
  const pictures = new RenderMesh(TRIANGLES, TEXTURED);
  const lines = new RenderMesh(LINES);
  let filled = 0;
  for (const shape of shapes) {
    if (shape.texture !== undefined && shape.points.length === 4) addPicture(pictures, shape, frame, z, PLAN_SHAPE_LIFT * filled++);
    else if (isFilled(shape)) addFill(fills, shape, frame, z, PLAN_SHAPE_LIFT * filled++);
  }
  for (const shape of shapes) if (shape.texture === undefined) addOutline(lines, shape, frame, z, PLAN_SHAPE_LIFT * filled);
  return [fills, pictures, lines].filter((mesh) => mesh.indexCount > 0);
}
