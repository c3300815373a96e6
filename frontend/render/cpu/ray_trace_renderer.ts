// "RayTraceRenderer": still images by tracing one ray per pixel through the scene's
// pick hierarchy, with ambient, point, spot and sun light, shadow rays, a Fresnel
// specular term and one bounce of mirror reflection.
import { Vec3 } from "../../platform/core/vec3";
import { screenRay, type CameraPose } from "../scene/camera";
import { AMBIENT, DIRECTIONAL, POINT, SPOT, type Light } from "../scene/lights";
import { PICK_NORMAL, PICK_SOLID, type PickRay } from "../scene/pick";
import { toneMappingOperator } from "../scene/render_features";
import { EnvironmentProfile } from "../shading/environment_profile";
import { linearToSrgb, luminance, srgbToLinear, toneMap } from "../shading/color_space";
import { BackdropIndex } from "./backdrop_index";
import { PerfTimer } from "./perf_timer";
import { packBytes, packColor } from "./pixel_buffer";
import { PixelRenderer } from "./pixel_renderer";
import { sampleNearest } from "./triangle_raster";

const OFFSET = 5e-4;
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

type Rgb = [number, number, number];

export class RayTraceRenderer extends PixelRenderer {
  readonly preparation = new PerfTimer("Preparation");
  readonly rendering = new PerfTimer("Rendering");
  private backdropIndex: BackdropIndex | undefined;
  private environment: EnvironmentProfile | undefined;
  private environmentKey = "";
  private readonly texel = new Float64Array(4);

  override get rendererName() {
    return "RayTraceRenderer" as const;
  }

  override async initialize(canvas: HTMLCanvasElement): Promise<boolean> {
    this.canvas = canvas;
    if (!canvas.getContext("2d")) return false;
    this.frameBuffer();
    this.textureStore?.buildPixelCopies();
    return true;
  }

  override render(pose: CameraPose): void {
    this.syncIfNeeded();
    const camera = this.frameCamera(pose);
    const buffer = this.frameBuffer();
    const prepareStart = performance.now();
    this.scene?.preparePicking();
    const backdrops = camera.settings.orthographic ? [] : (this.backdrops ?? []);
    this.backdropIndex = backdrops.length > 0 ? new BackdropIndex(backdrops, this.textureStore) : undefined;
    this.preparation.add(performance.now() - prepareStart);
    console.log(this.preparation.line());
    const renderStart = performance.now();
    const operator = toneMappingOperator(this.toneMapping.operator);
    const exposure = this.toneMapping.exposure;
    const clear = packColor({ ...this.clearColor, a: 1 });
    const shown = new Float64Array(3);
    for (let y = 0; y < buffer.height; y++) {
      for (let x = 0; x < buffer.width; x++) {
        const ray = screenRay(camera, x, buffer.height - 1 - y);
        const color = this.trace(ray, 2);
        const index = y * buffer.width + x;
        if (!color) {
          const backdrop = this.backdropIndex?.colorIn(ray.direction.x, ray.direction.y, ray.direction.z);
          buffer.pixels[index] = backdrop
            ? packBytes(Math.round(clamp01(backdrop.r) * 255), Math.round(clamp01(backdrop.g) * 255), Math.round(clamp01(backdrop.b) * 255), 255)
            : clear;
          continue;
        }
        for (let k = 0; k < 3; k++) shown[k] = color[k]! * exposure;
        toneMap(operator, shown);
        buffer.pixels[index] = packBytes(
          Math.round(linearToSrgb(shown[0]!) * 255),
          Math.round(linearToSrgb(shown[1]!) * 255),
          Math.round(linearToSrgb(shown[2]!) * 255),
          255,
        );
      }
    }
    this.rendering.add(performance.now() - renderStart);
    console.log(this.rendering.line());
    this.present();
  }

  private environmentProfile(): EnvironmentProfile {
    const { sky, ground } = this.environmentColors;
    const key = JSON.stringify([sky, ground]);
    if (!this.environment || key !== this.environmentKey) {
      this.environment = new EnvironmentProfile(sky, ground);
      this.environmentKey = key;
    }
    return this.environment;
  }

  /** The linear colour along the ray, or none for a miss. */
  private trace(ray: PickRay, depth: number): Rgb | undefined {
    const scene = this.scene;
    const hit = scene?.pick(ray, true, PICK_NORMAL);
    if (!scene || !hit) return undefined;
    const base = this.baseColor(hit.color, hit.texture, hit.uv?.x, hit.uv?.y);
    const m = clamp01(hit.metalness ?? 0);
    const r = clamp01(hit.roughness ?? 0.5);
    const e = Math.max(0, hit.emission ?? 0);
    const F = (1 - m) * 0.04 + m * luminance(base[0], base[1], base[2]);
    const shininess = 2 + (1 - r) ** 4 * 100;
    const V = ray.direction.negate();
    let N = hit.normal ?? new Vec3(0, 0, 1);
    if (N.dot(V) < 0) N = N.negate();
    const origin = hit.position.addScaled(N, OFFSET);
    const A: Rgb = [0, 0, 0];
    const D: Rgb = [0, 0, 0];
    const S: Rgb = [0, 0, 0];
    for (const light of this.lights.lights) {
      const color: Rgb = [srgbToLinear(light.color.r) * light.intensity, srgbToLinear(light.color.g) * light.intensity, srgbToLinear(light.color.b) * light.intensity];
      if (light.type === AMBIENT) {
        for (let k = 0; k < 3; k++) A[k]! += color[k]!;
        continue;
      }
      const towards = this.towardsLight(light, hit.position);
      if (!towards || towards.falloff <= 0) continue;
      const L = towards.direction;
      const n = N.dot(L);
      if (n <= 0) continue;
      const blocker = scene.pick({ origin, direction: L }, false, PICK_SOLID);
      if (blocker && (light.type === DIRECTIONAL || blocker.distance < towards.distance)) continue;
      const H = L.add(V).normalize();
      const specular = Math.max(0, N.dot(H)) ** shininess * (F + (1 - F) * (1 - Math.max(0, V.dot(H))) ** 5);
      for (let k = 0; k < 3; k++) {
        D[k]! += color[k]! * towards.falloff * n;
        S[k]! += color[k]! * towards.falloff * specular;
      }
    }
    const metalSpecular = clamp01(m + (1 - m) * F);
    const out: Rgb = [0, 0, 0];
    for (let k = 0; k < 3; k++) {
      S[k]! += A[k]! * F * (1 - 0.5 * r);
      out[k] = base[k]! * (D[k]! + A[k]!) * (1 - m) + metalSpecular * S[k]! * (1 - m + m * base[k]!) + base[k]! * e;
    }
    if (depth <= 0) return out;
    const k = clamp01(metalSpecular * (1 - r));
    if (k < 0.001) return out;
    const R = ray.direction.sub(N.scale(2 * ray.direction.dot(N))).normalize();
    const reflected = this.trace({ origin, direction: R }, depth - 1) ?? this.missColor(R, r);
    for (let c = 0; c < 3; c++) out[c] = out[c]! * (1 - k) + reflected[c]! * (1 - m + m * base[c]!) * k;
    return out;
  }

  /** A reflected ray that hits nothing: the backdrop (linearised), else the blurred environment profile. */
  private missColor(direction: Vec3, roughness: number): Rgb {
    const backdrop = this.backdropIndex?.colorIn(direction.x, direction.y, direction.z);
    if (backdrop) return [srgbToLinear(backdrop.r), srgbToLinear(backdrop.g), srgbToLinear(backdrop.b)];
    const profile = this.environmentProfile();
    const ambient = this.lights.ambient();
    const intensity = profile.intensity(this.environmentStrength, ambient.intensity, ambient.color);
    const sample = [0, 0, 0];
    profile.sample(Math.round(roughness * 3), direction.z, sample);
    return [sample[0]! * intensity, sample[1]! * intensity, sample[2]! * intensity];
  }

  private baseColor(color: { r: number; g: number; b: number } | undefined, texture: string | undefined, u?: number, v?: number): Rgb {
    const pixels = texture !== undefined ? this.textureStore?.pixels(texture) : undefined;
    if (pixels && u !== undefined && v !== undefined) {
      sampleNearest(pixels, u, v, this.texel);
      return [srgbToLinear(this.texel[0]! / 255), srgbToLinear(this.texel[1]! / 255), srgbToLinear(this.texel[2]! / 255)];
    }
    const c = color ?? { r: 1, g: 1, b: 1 };
    return [srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)];
  }

  /** Direction, distance and falloff towards a point, spot or directional light. */
  private towardsLight(light: Light, point: Vec3): { direction: Vec3; distance: number; falloff: number } | undefined {
    if (light.type === DIRECTIONAL) {
      const direction = (light.direction ?? new Vec3(0, 0, -1)).negate().normalize();
      return { direction, distance: Infinity, falloff: 1 };
    }
    if (!light.position) return undefined;
    const to = light.position.sub(point);
    const distance = to.length();
    if (distance === 0) return undefined;
    const direction = to.scale(1 / distance);
    if (light.type === POINT) return { direction, distance, falloff: 1 / Math.max(1e-6, distance * distance) };
    if (light.type !== SPOT) return undefined;
    const range = Math.max(light.range ?? 0, 1e-4);
    const axis = (light.direction ?? new Vec3(0, 0, -1)).normalize();
    const cosOuter = Math.cos(((light.outerAngle ?? 25) * Math.PI) / 180);
    const cosInner = Math.cos(((light.innerAngle ?? 12) * Math.PI) / 180);
    const width = 1 / Math.max(cosInner - cosOuter, 1e-4);
    const reach = clamp01(1 - distance / range) ** 2;
    const cone = clamp01((axis.dot(direction.negate()) - cosOuter) * width) ** 2;
    return { direction, distance, falloff: reach * cone };
  }
}
