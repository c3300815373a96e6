// Drawing laid-out handles into render buffers (filled shapes, outlines, and
// the bar and arrowhead that lead a fanned-out handle back to its true
// position) and finding the handle under a screen point.
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import { LINES, RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { triangulatePolygon } from "../../platform/core/triangulate";
import type { Handle } from "./handle";
import type { HandleLayout, HandlePlacement } from "./handle_layout";
import { BASE_SIZE, insidePolygon } from "./handle_shapes";

/** Turns a screen point (device pixels) at the depth of a world point into a world point. */
export type ScreenToWorld = (screen: Vec2, depthOf: Vec3) => Vec3;

const NESTED_OUTLINES = 3;
const NESTED_LIMIT = 0.7;

function shapeScale(layout: HandleLayout, handle: Handle): number {
  return (layout.drawnSize / BASE_SIZE) * handle.scaleFactor;
}

export function drawHandles(layout: HandleLayout, toScreen: (p: Vec3) => Vec2, toWorld: ScreenToWorld, unitsPerPixel: number): RenderGroup {
  const fills = new RenderMesh(TRIANGLES);
  const lines = new RenderMesh(LINES);
  for (const placement of layout.placements) drawOne(placement, layout, fills, lines, toScreen, toWorld, unitsPerPixel);
  const group = new RenderGroup([fills, lines].filter((mesh) => mesh.indexCount > 0));
  group.pickable = false;
  return group;
}

function drawOne(
  placement: HandlePlacement,
  layout: HandleLayout,
  fills: RenderMesh,
  lines: RenderMesh,
  toScreen: (p: Vec3) => Vec2,
  toWorld: ScreenToWorld,
  unitsPerPixel: number,
): void {
  const handle = placement.handle;
  const { stroke, fill } = handle.drawColors();
  const anchor = handle.position();
  const world = (p: Vec2) => toWorld(p, anchor);
  const path = handle.worldPath(unitsPerPixel);
  if (path !== undefined) {
    const indices = path.map((p) => lines.addColoredVertex(p.x, p.y, p.z, stroke));
    for (let i = 0; i + 1 < indices.length; i++) lines.addLine(indices[i]!, indices[i + 1]!);
    handle.dirty = false;
    return;
  }
  const scale = shapeScale(layout, handle);
  const shape = handle.shape().transformed(handle.screenAngle(toScreen), scale);
  const center = placement.drawn;
  for (const outline of shape.fills) {
    const screen = outline.map((p) => center.add(p));
    const triangles = triangulatePolygon(screen) ?? [];
    const vertices = screen.map((p) => {
      const w = world(p);
      const v = fills.addColoredVertex(w.x, w.y, w.z, fill);
      fills.setNormal(v, 0, 0, 1);
      return v;
    });
    for (let t = 0; t + 2 < triangles.length; t += 3) fills.addTriangle(vertices[triangles[t]!]!, vertices[triangles[t + 1]!]!, vertices[triangles[t + 2]!]!);
    loop(lines, screen.map(world), stroke, true);
    const radius = Math.max(...outline.map((p) => p.length()));
    for (let i = 1; i <= NESTED_OUTLINES && radius > 0; i++) {
      const factor = 1 - (i * scale) / radius;
      if (factor < NESTED_LIMIT) break;
      loop(lines, outline.map((p) => world(center.add(p.scale(factor)))), stroke, true);
    }
  }
  for (const polyline of shape.strokes) loop(lines, polyline.map((p) => world(center.add(p))), stroke, false);
  if (placement.fanned) {
    const back = placement.screen.sub(center);
    const length = back.length();
    if (length > 0) {
      const unit = back.scale(1 / length);
      const tip = placement.screen;
      const head = layout.drawnSize / 3;
      const side = new Vec2(-unit.y, unit.x).scale(head / 2);
      loop(lines, [world(center), world(tip)], stroke, false);
      loop(lines, [world(tip.sub(unit.scale(head)).add(side)), world(tip), world(tip.sub(unit.scale(head)).sub(side))], stroke, false);
    }
  }
  fills.transparent = fill.a < 1;
  handle.dirty = false;
}

function loop(mesh: RenderMesh, points: readonly Vec3[], color: { r: number; g: number; b: number; a: number }, closed: boolean): void {
  const indices = points.map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  for (let i = 0; i + 1 < indices.length; i++) mesh.addLine(indices[i]!, indices[i + 1]!);
  if (closed && indices.length > 2) mesh.addLine(indices[indices.length - 1]!, indices[0]!);
}

/** The handle whose drawing lies under the screen point, nearest first. */
export function handleAt(layout: HandleLayout | undefined, point: Vec2, toScreen: (p: Vec3) => Vec2, unitsPerPixel: number): Handle | undefined {
  if (layout === undefined) return undefined;
  let best: { handle: Handle; distance: number } | undefined;
  for (const placement of layout.placements) {
    const handle = placement.handle;
    const path = handle.worldPath(unitsPerPixel);
    let distance: number;
    if (path !== undefined) {
      distance = pathDistance(path.map(toScreen), point);
      if (distance > layout.drawnSize / 2) continue;
    } else {
      const shape = handle.shape().transformed(handle.screenAngle(toScreen), shapeScale(layout, handle));
      const local = point.sub(placement.drawn);
      if (!shape.clickPolygons.some((polygon) => insidePolygon(local, polygon))) continue;
      distance = local.length();
    }
    if (best === undefined || distance < best.distance) best = { handle, distance };
  }
  return best?.handle;
}

function pathDistance(points: readonly Vec2[], p: Vec2): number {
  let best = Infinity;
  for (let i = 0; i + 1 < points.length; i++) {
    const a = points[i]!;
    const ab = points[i + 1]!.sub(a);
    const t = ab.lengthSquared() === 0 ? 0 : Math.min(1, Math.max(0, p.sub(a).dot(ab) / ab.lengthSquared()));
    best = Math.min(best, a.addScaled(ab, t).distance(p));
  }
  return best;
}
