// "CanvasWireframeRenderer": draws the edges of every buffer with 2-D canvas paths,
// one path per run of equal colours; perspective views skip what lies outside the frustum.
import type { Mat4 } from "../../platform/core/mat4";
import type { CameraPose, CameraState } from "../scene/camera";
import { frustumPlanes, sphereOutsideFrustum } from "../scene/frustum";
import { LINES, type RenderMesh } from "../scene/render_mesh";
import type { RenderObject } from "../scene/render_object";
import { Renderer } from "../scene/renderer";

const byte = (c: number) => Math.floor(Math.min(1, Math.max(0, c)) * 255);

/** The CSS colour of a vertex: "rgba(r, g, b, a)", "#000" without a colour. */
function strokeColor(mesh: RenderMesh, i: number): string {
  if (!mesh.colorSet[i]) return "#000";
  const c = mesh.colors;
  return `rgba(${Math.round(Math.min(1, Math.max(0, c[i * 4]!)) * 255)}, ${Math.round(Math.min(1, Math.max(0, c[i * 4 + 1]!)) * 255)}, ${Math.round(
    Math.min(1, Math.max(0, c[i * 4 + 2]!)) * 255,
  )}, ${Math.min(1, Math.max(0, c[i * 4 + 3]!)).toFixed(3)})`;
}

/** Outcode bits: x < -w, x > w, y < -w, y > w, z < -w (nearer than the near plane), z > w. */
function outcode(x: number, y: number, z: number, w: number): number {
  return (x < -w ? 1 : 0) | (x > w ? 2 : 0) | (y < -w ? 4 : 0) | (y > w ? 8 : 0) | (z < -w ? 16 : 0) | (z > w ? 32 : 0);
}

export class CanvasWireframeRenderer extends Renderer {
  private context: CanvasRenderingContext2D | null = null;

  override get rendererName() {
    return "CanvasWireframeRenderer" as const;
  }

  override async initialize(canvas: HTMLCanvasElement): Promise<boolean> {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    return this.context !== null;
  }

  override render(pose: CameraPose): void {
    this.syncIfNeeded();
    const camera = this.frameCamera(pose);
    const ctx = this.context;
    if (!ctx || !this.canvas) return;
    const { width, height } = this.canvas;
    const clear = this.clearColor;
    if (clear.a < 1) ctx.clearRect(0, 0, width, height);
    if (clear.a > 0) {
      ctx.globalAlpha = clear.a;
      ctx.fillStyle = `rgb(${byte(clear.r)},${byte(clear.g)},${byte(clear.b)})`;
      ctx.fillRect(0, 0, width, height);
      ctx.globalAlpha = 1;
    }
    const scene = this.scene;
    if (!scene) return;
    // Perspective views skip objects whose world bounding sphere lies outside the frustum.
    const planes = camera.settings.orthographic ? [] : frustumPlanes(camera.matrix);
    const draw = (object: RenderObject, model: Mat4 | undefined) => {
      const { center, radius } = object.boundingSphere();
      if (sphereOutsideFrustum(planes, center, radius)) return;
      const matrix = model ? camera.matrix.multiply(model) : camera.matrix;
      for (const mesh of object.meshes()) this.drawMesh(ctx, camera, matrix, mesh);
    };
    for (const instance of scene.instances) {
      if (instance.hiddenFromCamera || !scene.layers.get(instance.layerId ?? "")?.visible) continue;
      draw(instance, instance.transform);
    }
    for (const layer of scene.layers.values()) if (layer.visible) for (const object of layer.objects) draw(object, undefined);
  }

  private drawMesh(ctx: CanvasRenderingContext2D, camera: CameraState, matrix: Mat4, mesh: RenderMesh): void {
    const m = matrix.m;
    const clip = new Float64Array(mesh.vertexCount * 4);
    const codes = new Uint8Array(mesh.vertexCount);
    const p = mesh.positions;
    for (let i = 0; i < mesh.vertexCount; i++) {
      const x = p[i * 3]!, y = p[i * 3 + 1]!, z = p[i * 3 + 2]!;
      const cx = m[0]! * x + m[4]! * y + m[8]! * z + m[12]!;
      const cy = m[1]! * x + m[5]! * y + m[9]! * z + m[13]!;
      const cz = m[2]! * x + m[6]! * y + m[10]! * z + m[14]!;
      const cw = m[3]! * x + m[7]! * y + m[11]! * z + m[15]!;
      clip.set([cx, cy, cz, cw], i * 4);
      codes[i] = outcode(cx, cy, cz, cw);
    }
    const perspective = !camera.settings.orthographic;
    const { width, height } = camera.settings;
    const segment = (a: number, b: number) => {
      let ax = clip[a * 4]!, ay = clip[a * 4 + 1]!, az = clip[a * 4 + 2]!, aw = clip[a * 4 + 3]!;
      let bx = clip[b * 4]!, by = clip[b * 4 + 1]!, bz = clip[b * 4 + 2]!, bw = clip[b * 4 + 3]!;
      if (perspective) {
        const da = az + aw;
        const db = bz + bw;
        if (da < 0 && db < 0) return;
        if (da < 0 || db < 0) {
          const t = da / (da - db);
          const cx = ax + (bx - ax) * t, cy = ay + (by - ay) * t, cz = az + (bz - az) * t, cw = aw + (bw - aw) * t;
          if (da < 0) [ax, ay, az, aw] = [cx, cy, cz, cw];
          else [bx, by, bz, bw] = [cx, cy, cz, cw];
        }
      }
      ctx.moveTo(width / 2 + ((width / 2) * ax) / aw, height / 2 - ((height / 2) * ay) / aw);
      ctx.lineTo(width / 2 + ((width / 2) * bx) / bw, height / 2 - ((height / 2) * by) / bw);
    };
    let current = "#000";
    ctx.strokeStyle = current;
    ctx.beginPath();
    const corners = mesh.primitive === LINES ? 2 : 3;
    for (let k = 0; k + corners - 1 < mesh.indexCount; k += corners) {
      const first = mesh.indices[k]!;
      let common = codes[first]!;
      for (let j = 1; j < corners; j++) common &= codes[mesh.indices[k + j]!]!;
      if (perspective && common !== 0) continue;
      const color = strokeColor(mesh, first);
      if (color !== current) {
        ctx.stroke();
        ctx.beginPath();
        current = color;
        ctx.strokeStyle = color;
      }
      const edges = corners === 2 ? 1 : 3;
      for (let j = 0; j < edges; j++) segment(mesh.indices[k + j]!, mesh.indices[k + ((j + 1) % corners)]!);
    }
    ctx.stroke();
  }

  override destroy(): void {
    this.context = null;
    super.destroy();
  }
}
