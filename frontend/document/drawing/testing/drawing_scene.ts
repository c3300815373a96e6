// Test support: the world drawings of drawing elements as render buffers in a
// scene, and a texture source with one checkered picture, for the golden
// pictures of the software 2-D renderer.
import { LINES, RenderMesh, TEXTURED, TRIANGLES } from "../../../render/scene/render_mesh";
import { RenderGroup } from "../../../render/scene/render_object";
import { Scene } from "../../../render/scene/scene";
import type { TexturePixels, TextureSource } from "../../../render/scene/texture_source";
import type { PlanElement } from "../../elements/plan_element";
import type { Drawing } from "../drawing_data";
import { isDrawingElement, worldDrawing } from "../drawing_element";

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
    const corners = quad.corners.map((p, i) => {
      const v = mesh.addColoredVertex(p.x, p.y, p.z, quad.color);
      mesh.setTexture(v, quad.uvs[i]!.x, quad.uvs[i]!.y, quad.texture);
      mesh.setNormal(v, 0, 0, 1);
      return v;
    });
    mesh.addTriangle(corners[0]!, corners[1]!, corners[2]!);
    mesh.addTriangle(corners[0]!, corners[2]!, corners[3]!);
    mesh.transparent = quad.transparent;
    meshes.push(mesh);
  }
  return meshes;
}

/** A scene of the plan drawings of every drawing element among the given ones, in order. */
export function drawingScene(elements: readonly PlanElement[]): Scene {
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: false });
  for (const element of elements) {
    if (!isDrawingElement(element)) continue;
    scene.addObject("plan", new RenderGroup(drawingMeshes(worldDrawing(element, "2d"))));
  }
  return scene;
}

/** A texture source whose every texture is an 8 x 8 checkerboard of two colours. */
export function checkerTextures(): TextureSource {
  const size = 8;
  const data = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const dark = (x + y) % 2 === 0;
      data.set(dark ? [40, 90, 160, 255] : [240, 200, 60, 255], (y * size + x) * 4);
    }
  }
  const pixels: TexturePixels = { width: size, height: size, data };
  return { buildPixelCopies: () => undefined, pixels: () => pixels, textureInfos: () => [] };
}
