// "Software2DRenderer": the fallback of the 2-D plan view. A top-down orthographic
// drawing in painter's order (opaque buffers, then transparent ones), unlit and
// without depth, with anti-aliased lines.
import type { CameraPose, CameraState } from "../scene/camera";
import { LINES, TEXTURED, type RenderMesh } from "../scene/render_mesh";
import { drawingList, type DrawItem } from "./drawing_list";
import { PixelRenderer } from "./pixel_renderer";
import { rasterTarget, type RasterTarget } from "./raster_target";
import { drawLine2d, fillTriangle2d } from "./raster_2d";

export class Software2DRenderer extends PixelRenderer {
  override get rendererName() {
    return "Software2DRenderer" as const;
  }

  override render(pose: CameraPose): void {
    this.syncIfNeeded();
    const camera = this.frameCamera(pose, true);
    const buffer = this.frameBuffer();
    buffer.fill(this.clearColor);
    const target = rasterTarget(buffer);
    const items = drawingList(this.scene, this.painterOrder2d);
    for (const item of items) if (!item.mesh.transparent) this.drawItem(target, camera, item, false);
    for (const item of items) if (item.mesh.transparent) this.drawItem(target, camera, item, true);
    this.present();
  }

  private drawItem(target: RasterTarget, camera: CameraState, item: DrawItem, transparentPass: boolean): void {
    const mesh = item.mesh;
    const m = (item.model ? camera.matrix.multiply(item.model) : camera.matrix).m;
    const { width, height } = target;
    const screen = new Float64Array(mesh.vertexCount * 2);
    const p = mesh.positions;
    for (let i = 0; i < mesh.vertexCount; i++) {
      const x = p[i * 3]!, y = p[i * 3 + 1]!, z = p[i * 3 + 2]!;
      const w = m[3]! * x + m[7]! * y + m[11]! * z + m[15]!;
      screen[i * 2] = width / 2 + ((width / 2) * (m[0]! * x + m[4]! * y + m[8]! * z + m[12]!)) / w;
      screen[i * 2 + 1] = height / 2 - ((height / 2) * (m[1]! * x + m[5]! * y + m[9]! * z + m[13]!)) / w;
    }
    if (mesh.primitive === LINES) this.drawLines(target, mesh, screen);
    else this.drawTriangles(target, mesh, screen, transparentPass);
  }

  private drawLines(target: RasterTarget, mesh: RenderMesh, screen: Float64Array): void {
    const color = [0, 0, 0, 255];
    for (let k = 0; k + 1 < mesh.indexCount; k += 2) {
      const a = mesh.indices[k]!;
      const b = mesh.indices[k + 1]!;
      colorOf(mesh, a, color, 0);
      drawLine2d(target, screen[a * 2]!, screen[a * 2 + 1]!, screen[b * 2]!, screen[b * 2 + 1]!, color);
    }
  }

  private drawTriangles(target: RasterTarget, mesh: RenderMesh, screen: Float64Array, transparentPass: boolean): void {
    const color = [255, 255, 255, 255];
    const xy = [0, 0, 0, 0, 0, 0];
    const uv = [0, 0, 0, 0, 0, 0];
    const textured = mesh.textureMode === TEXTURED && this.textureStore !== undefined;
    for (let k = 0; k + 2 < mesh.indexCount; k += 3) {
      const corners = [mesh.indices[k]!, mesh.indices[k + 1]!, mesh.indices[k + 2]!];
      corners.forEach((v, j) => {
        xy[j * 2] = screen[v * 2]!;
        xy[j * 2 + 1] = screen[v * 2 + 1]!;
        uv[j * 2] = textured ? mesh.uvs[v * 2]! : 0;
        uv[j * 2 + 1] = textured ? mesh.uvs[v * 2 + 1]! : 0;
      });
      colorOf(mesh, corners[0]!, color, 255);
      const id = textured && corners.every((v) => mesh.textureIds[v] !== undefined) ? mesh.textureIds[corners[0]!] : undefined;
      const texture = id === undefined ? undefined : this.textureStore?.pixels(id);
      fillTriangle2d(target, { xy, uv: texture ? uv : undefined, color, texture, transparentPass });
    }
  }
}

/** The vertex colour as 0..255 channels; a vertex without colour gets `missing` in r, g and b, alpha 255. */
function colorOf(mesh: RenderMesh, i: number, out: number[], missing: number): void {
  if (!mesh.colorSet[i]) {
    out[0] = out[1] = out[2] = missing;
    out[3] = 255;
    return;
  }
  for (let k = 0; k < 4; k++) out[k] = Math.round(Math.min(1, Math.max(0, mesh.colors[i * 4 + k]!)) * 255);
}
