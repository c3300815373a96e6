// Small render buffers for the editor's overlays: line paths, filled polygons
// and rectangles, circles and rings, all in world coordinates.
import { Box3 } from "../../platform/core/box";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { LINES, RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { triangulatePolygon } from "../../platform/core/triangulate";
import { Vec2 } from "../../platform/core/vec2";

export const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

/** Lines through the points (closed when asked). */
export function linePath(points: readonly Point3Like[], color: Rgba = BLACK, closed = false, into = new RenderMesh(LINES)): RenderMesh {
  const indices = points.map((p) => into.addColoredVertex(p.x, p.y, p.z, color));
  for (let i = 0; i + 1 < indices.length; i++) into.addLine(indices[i]!, indices[i + 1]!);
  if (closed && indices.length > 2) into.addLine(indices[indices.length - 1]!, indices[0]!);
  return into;
}

/** A filled simple polygon in a plane of constant z. */
export function filledPolygon(points: readonly Point3Like[], color: Rgba, into = new RenderMesh(TRIANGLES)): RenderMesh {
  if (points.length < 3) return into;
  const z = points[0]!.z;
  const flat = points.map((p) => new Vec2(p.x, p.y));
  const triangles = triangulatePolygon(flat) ?? [];
  const indices = points.map((p) => {
    const v = into.addColoredVertex(p.x, p.y, z, color);
    into.setNormal(v, 0, 0, 1);
    return v;
  });
  for (let t = 0; t + 2 < triangles.length; t += 3) into.addTriangle(indices[triangles[t]!]!, indices[triangles[t + 1]!]!, indices[triangles[t + 2]!]!);
  if (color.a < 1) into.transparent = true;
  return into;
}

/** The rectangle of a box's x-y extent at height z. */
export function rectangleCorners(box: Box3, z = box.isEmpty() ? 0 : box.upper.z): Vec3[] {
  return [new Vec3(box.lower.x, box.lower.y, z), new Vec3(box.upper.x, box.lower.y, z), new Vec3(box.upper.x, box.upper.y, z), new Vec3(box.lower.x, box.upper.y, z)];
}

export function filledRectangle(box: Box3, color: Rgba, z?: number): RenderMesh {
  return filledPolygon(rectangleCorners(box, z), color);
}

/** A circle of line segments around the centre in the x-y plane. */
export function circlePoints(center: Point3Like, radius: number, segments = 32): Vec3[] {
  const out: Vec3[] = [];
  for (let i = 0; i < segments; i++) {
    const a = (i / segments) * 2 * Math.PI;
    out.push(new Vec3(center.x + radius * Math.cos(a), center.y + radius * Math.sin(a), center.z));
  }
  return out;
}

/** A filled ring between two radii in the x-y plane. */
export function ring(center: Point3Like, inner: number, outer: number, color: Rgba, segments = 64, into = new RenderMesh(TRIANGLES)): RenderMesh {
  const first = into.vertexCount;
  for (let i = 0; i <= segments; i++) {
    const a = (i / segments) * 2 * Math.PI;
    const c = Math.cos(a);
    const s = Math.sin(a);
    for (const r of [inner, outer]) {
      const v = into.addColoredVertex(center.x + r * c, center.y + r * s, center.z, color);
      into.setNormal(v, 0, 0, 1);
    }
  }
  for (let i = 0; i < segments; i++) {
    const a = first + i * 2;
    into.addTriangle(a, a + 1, a + 3);
    into.addTriangle(a, a + 3, a + 2);
  }
  if (color.a < 1) into.transparent = true;
  return into;
}

/** A group that is never picked. */
export function overlayGroup(...meshes: RenderMesh[]): RenderGroup {
  const group = new RenderGroup(meshes.filter((mesh) => mesh.indexCount > 0));
  group.pickable = false;
  return group;
}
