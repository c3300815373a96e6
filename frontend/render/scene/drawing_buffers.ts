// The render buffers of a neutral `Drawing` of the drawing elements: one
// buffer of coloured triangles, one of coloured lines and one textured buffer
// per picture quad, ready for any renderer.
import type { Drawing } from "../../document/drawing/drawing_data";
import { Vec3 } from "../../platform/core/vec3";
import { LINES, RenderMesh, TEXTURED, TRIANGLES } from "./render_mesh";
import { addTexturedQuad } from "./render_mesh_builders";

/** Drawings lie in the plan: their pictures face up whichever way their corners turn. */
const UP = new Vec3(0, 0, 1);

/** The render buffers of one drawing: its triangles (opaque or transparent), its lines and its pictures. */
export function drawingMeshes(drawing: Drawing): RenderMesh[] {
  const meshes: RenderMesh[] = [];
  const triangles = new RenderMesh(TRIANGLES);
  for (let i = 0; i < drawing.positions.length / 3; i++) {
    const c = drawing.colors;
    const v = triangles.addColoredVertex(drawing.positions[i * 3]!, drawing.positions[i * 3 + 1]!, drawing.positions[i * 3 + 2]!, { r: c[i * 4]!, g: c[i * 4 + 1]!, b: c[i * 4 + 2]!, a: c[i * 4 + 3]! });
    triangles.setNormal(v, 0, 0, 1);
  }
  for (let k = 0; k + 2 < drawing.triangles.length; k += 3) triangles.addTriangle(drawing.triangles[k]!, drawing.triangles[k + 1]!, drawing.triangles[k + 2]!);
  triangles.transparent = drawing.transparent;
  if (triangles.indexCount > 0) meshes.push(triangles);
  const lines = new RenderMesh(LINES);
  for (let i = 0; i < drawing.linePositions.length / 3; i += 2) {
    const c = drawing.lineColors;
    const color = { r: c[i * 4]!, g: c[i * 4 + 1]!, b: c[i * 4 + 2]!, a: c[i * 4 + 3]! };
    const a = lines.addColoredVertex(drawing.linePositions[i * 3]!, drawing.linePositions[i * 3 + 1]!, drawing.linePositions[i * 3 + 2]!, color);
    const b = lines.addColoredVertex(drawing.linePositions[i * 3 + 3]!, drawing.linePositions[i * 3 + 4]!, drawing.linePositions[i * 3 + 5]!, color);
    lines.addLine(a, b);
  }
  if (lines.indexCount > 0) meshes.push(lines);
  for (const quad of drawing.quads) {
    const mesh = new RenderMesh(TRIANGLES, TEXTURED);
    addTexturedQuad(mesh, quad.corners, quad.uvs.map((uv) => [uv.x, uv.y] as const), quad.texture, quad.color, UP);
    mesh.transparent = quad.transparent;
    meshes.push(mesh);
  }
  return meshes;
}
