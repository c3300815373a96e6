// "SoftwareRenderer": the software 3-D rasteriser, the last fallback of the 3-D views.
// Backdrops, then an opaque pass (lines and opaque triangles with depth) and a
// transparent pass (sorted far to near, depth-tested, not depth-written).
import { Mat4 } from "../../platform/core/mat4";
import { cameraAxes, perspectiveMatrix, viewMatrix, type CameraPose, type CameraState } from "../scene/camera";
import { LINES, TEXTURED, type RenderMesh } from "../scene/render_mesh";
import { toneMappingOperator } from "../scene/render_features";
import { Vec3 } from "../../platform/core/vec3";
import { drawingList, type DrawItem } from "./drawing_list";
import { drawLine3d } from "./line_raster";
import { PixelRenderer } from "./pixel_renderer";
import type { PixelBuffer } from "./pixel_buffer";
import { rasterTarget, type RasterTarget } from "./raster_target";
import { CLIP_STRIDE, SCREEN_STRIDE, TriangleRaster, type TriangleStyle } from "./triangle_raster";
import { lightVertex, vertexLight, type VertexLight } from "./vertex_lighting";

/** How a buffer's vertex colours are made. */
type Shading = { kind: "lit"; light: VertexLight } | { kind: "raw" };

export class SoftwareRenderer extends PixelRenderer {
  private depth: Float32Array | undefined;
  private clip = new Float64Array(0);
  private screen = new Float64Array(0);
  private inside = new Uint8Array(0);
  private raster: TriangleRaster | undefined;

  override get rendererName() {
    return "SoftwareRenderer" as const;
  }

  /** The depth buffer of the last frame. */
  get depthBuffer(): Float32Array | undefined {
    return this.depth;
  }

  protected override sizeChanged(buffer: PixelBuffer): void {
    this.depth = new Float32Array(buffer.width * buffer.height);
  }

  override render(pose: CameraPose): void {
    this.syncIfNeeded();
    const camera = this.frameCamera(pose);
    const buffer = this.frameBuffer();
    const target = rasterTarget(buffer, this.depth);
    this.raster ??= new TriangleRaster(target);
    this.raster.target = target;
    this.depth!.fill(1);
    const backdrops = !camera.settings.orthographic ? (this.backdrops ?? []) : [];
    if (backdrops.length === 0) buffer.fill(this.clearColor);
    if (backdrops.length > 0) this.drawBackdrops(target, pose, camera);
    const light = vertexLight(this.lights, this.toneMapping.exposure, toneMappingOperator(this.toneMapping.operator));
    const items = drawingList(this.scene);
    const lit: Shading = { kind: "lit", light };
    for (const item of items) if (!item.mesh.transparent || item.mesh.primitive === LINES) this.drawItem(target, camera, item, lit, false);
    const transparent = items.filter((item) => item.mesh.transparent && item.mesh.primitive !== LINES);
    const depthOf = new Map(transparent.map((item) => [item, viewDistance(camera, item)]));
    transparent.sort((a, b) => depthOf.get(b)! - depthOf.get(a)!);
    for (const item of transparent) this.drawItem(target, camera, item, lit, true);
    this.present();
  }

  private drawBackdrops(target: RasterTarget, pose: CameraPose, camera: CameraState): void {
    const { right, up, back } = cameraAxes(pose);
    const rotation = viewMatrix(new Vec3(), right, up, back);
    const projection = perspectiveMatrix(this.fieldOfView, camera.settings.width / Math.max(1, camera.settings.height), 0.01, 4);
    const matrix = projection.multiply(rotation);
    for (const backdrop of this.backdrops ?? []) {
      if (backdrop.texture !== undefined || backdrop.mesh.primitive === LINES) continue;
      this.drawTriangles(target, matrix, undefined, backdrop.mesh, { kind: "raw" }, false, false);
    }
  }

  private drawItem(target: RasterTarget, camera: CameraState, item: DrawItem, shading: Shading, transparentPass: boolean): void {
    const matrix = item.model ? camera.matrix.multiply(item.model) : camera.matrix;
    if (item.mesh.primitive === LINES) this.drawLines(target, matrix, item.mesh);
    else this.drawTriangles(target, matrix, item.model, item.mesh, shading, transparentPass, this.depthTest);
  }

  private ensureScratch(vertices: number): void {
    if (this.inside.length >= vertices) return;
    let size = Math.max(64, this.inside.length);
    while (size < vertices) size *= 2;
    this.clip = new Float64Array(size * CLIP_STRIDE);
    this.screen = new Float64Array(size * SCREEN_STRIDE);
    this.inside = new Uint8Array(size);
  }

  /** Clip coordinates of every vertex into the scratch (x y z w, then colour and uv slots). */
  private transformVertices(matrix: Mat4, mesh: RenderMesh): void {
    const m = matrix.m;
    const p = mesh.positions;
    const clip = this.clip;
    for (let i = 0; i < mesh.vertexCount; i++) {
      const x = p[i * 3]!, y = p[i * 3 + 1]!, z = p[i * 3 + 2]!;
      const o = i * CLIP_STRIDE;
      const cx = m[0]! * x + m[4]! * y + m[8]! * z + m[12]!;
      const cy = m[1]! * x + m[5]! * y + m[9]! * z + m[13]!;
      const cz = m[2]! * x + m[6]! * y + m[10]! * z + m[14]!;
      const cw = m[3]! * x + m[7]! * y + m[11]! * z + m[15]!;
      clip[o] = cx;
      clip[o + 1] = cy;
      clip[o + 2] = cz;
      clip[o + 3] = cw;
      this.inside[i] =
        (cx < -cw ? 1 : 0) | (cx > cw ? 2 : 0) | (cy < -cw ? 4 : 0) | (cy > cw ? 8 : 0) | (cz < -cw ? 16 : 0) | (cz > cw ? 32 : 0);
    }
  }

  private drawTriangles(
    target: RasterTarget,
    matrix: Mat4,
    model: Mat4 | undefined,
    mesh: RenderMesh,
    shading: Shading,
    transparentPass: boolean,
    depthTest: boolean,
  ): void {
    const count = mesh.vertexCount;
    if (count === 0 || mesh.indexCount === 0) return;
    this.ensureScratch(count);
    this.transformVertices(matrix, mesh);
    const clip = this.clip;
    const normalMatrix = model ? (model.inverse() ?? model).transpose().m : undefined;
    const n = mesh.normals;
    const c = mesh.colors;
    for (let i = 0; i < count; i++) {
      const o = i * CLIP_STRIDE;
      const set = mesh.colorSet[i] === 1;
      const r = set ? c[i * 4]! : 1, g = set ? c[i * 4 + 1]! : 1, b = set ? c[i * 4 + 2]! : 1;
      clip[o + 7] = (set ? c[i * 4 + 3]! : 1) * 255;
      if (shading.kind === "raw") {
        clip[o + 4] = r * 255;
        clip[o + 5] = g * 255;
        clip[o + 6] = b * 255;
      } else {
        let nx = n[i * 3]!, ny = n[i * 3 + 1]!, nz = n[i * 3 + 2]!;
        if (normalMatrix && (nx !== 0 || ny !== 0 || nz !== 0)) {
          const tx = normalMatrix[0]! * nx + normalMatrix[4]! * ny + normalMatrix[8]! * nz;
          const ty = normalMatrix[1]! * nx + normalMatrix[5]! * ny + normalMatrix[9]! * nz;
          const tz = normalMatrix[2]! * nx + normalMatrix[6]! * ny + normalMatrix[10]! * nz;
          const length = Math.hypot(tx, ty, tz) || 1;
          nx = tx / length;
          ny = ty / length;
          nz = tz / length;
        }
        lightVertex(shading.light, r, g, b, nx, ny, nz, clip, o + 4);
      }
      if (mesh.textureMode === TEXTURED) {
        clip[o + 8] = mesh.uvs[i * 2]!;
        clip[o + 9] = mesh.uvs[i * 2 + 1]!;
      } else {
        clip[o + 8] = 0;
        clip[o + 9] = 0;
      }
    }
    const raster = this.raster!;
    const screen = this.screen;
    for (let i = 0; i < count; i++) if (this.inside[i] === 0) raster.project(clip, i * CLIP_STRIDE, screen, i * SCREEN_STRIDE);
    const style: TriangleStyle = { cull: this.cullFaces, depthTest, transparentPass, texture: undefined };
    const indices = mesh.indices;
    const textured = mesh.textureMode === TEXTURED && this.textureStore !== undefined;
    for (let t = 0; t + 2 < mesh.indexCount; t += 3) {
      const a = indices[t]!, b = indices[t + 1]!, cc = indices[t + 2]!;
      const ca = this.inside[a]!, cb = this.inside[b]!, cd = this.inside[cc]!;
      if ((ca & cb & cd) !== 0) continue;
      style.texture = textured ? this.textureOf(mesh, a, b, cc) : undefined;
      const alpha = clip[a * CLIP_STRIDE + 7]!;
      if ((ca | cb | cd) === 0) raster.drawScreen(screen, a * SCREEN_STRIDE, b * SCREEN_STRIDE, cc * SCREEN_STRIDE, alpha, style);
      else raster.drawClipped(clip, a * CLIP_STRIDE, b * CLIP_STRIDE, cc * CLIP_STRIDE, alpha, style);
    }
  }

  /** The pixel copy of the triangle's texture when all three corners have one. */
  private textureOf(mesh: RenderMesh, a: number, b: number, c: number) {
    const id = mesh.textureIds[a];
    if (id === undefined || mesh.textureIds[b] === undefined || mesh.textureIds[c] === undefined) return undefined;
    return this.textureStore?.pixels(id);
  }

  private drawLines(target: RasterTarget, matrix: Mat4, mesh: RenderMesh): void {
    const m = matrix.m;
    const p = mesh.positions;
    const clipOf = (i: number) => {
      const x = p[i * 3]!, y = p[i * 3 + 1]!, z = p[i * 3 + 2]!;
      return [
        m[0]! * x + m[4]! * y + m[8]! * z + m[12]!,
        m[1]! * x + m[5]! * y + m[9]! * z + m[13]!,
        m[2]! * x + m[6]! * y + m[10]! * z + m[14]!,
        m[3]! * x + m[7]! * y + m[11]! * z + m[15]!,
      ];
    };
    const color: [number, number, number, number] = [255, 255, 255, 255];
    for (let k = 0; k + 1 < mesh.indexCount; k += 2) {
      const a = mesh.indices[k]!;
      const b = mesh.indices[k + 1]!;
      if (mesh.colorSet[a]) for (let j = 0; j < 4; j++) color[j] = Math.round(mesh.colors[a * 4 + j]! * 255);
      else color.fill(255);
      drawLine3d(target, clipOf(a), clipOf(b), color, this.depthTest);
    }
  }

  override destroy(): void {
    this.depth = undefined;
    this.raster = undefined;
    super.destroy();
  }
}

/** Distance along the view direction of the buffer's vertex centroid. */
function viewDistance(camera: CameraState, item: DrawItem): number {
  const mesh = item.mesh;
  let x = 0, y = 0, z = 0;
  for (let i = 0; i < mesh.vertexCount; i++) {
    x += mesh.positions[i * 3]!;
    y += mesh.positions[i * 3 + 1]!;
    z += mesh.positions[i * 3 + 2]!;
  }
  const count = Math.max(1, mesh.vertexCount);
  let centroid = new Vec3(x / count, y / count, z / count);
  if (item.model) centroid = item.model.applyToPoint(centroid);
  return -camera.back.dot(centroid.sub(camera.eye));
}
