// Lights of a view: `Light`, `LightSet` with its defaults, the choice of the spot
// lights that get the renderer's few dynamic-light slots (nearest win, with
// hysteresis), and their packing into shader vectors.
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";

export const AMBIENT = 0;
export const POINT = 1;
export const DIRECTIONAL = 2;
export const SPOT = 3;
export type LightType = typeof AMBIENT | typeof POINT | typeof DIRECTIONAL | typeof SPOT;

export interface Light {
  type: LightType;
  intensity: number;
  color: Rgba;
  /** Point and spot lights. */
  position?: Vec3;
  /** Directional and spot lights: the unit direction the light travels. */
  direction?: Vec3;
  /** Spot lights: reach. */
  range?: number;
  /** Spot lights: cone angles in degrees. */
  innerAngle?: number;
  outerAngle?: number;
}

const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

export function makeSpotLight(position: Point3Like, direction: Point3Like, range: number, intensity = 1, color: Rgba = WHITE): Light {
  return {
    type: SPOT,
    intensity,
    color: { ...color },
    position: Vec3.from(position),
    direction: Vec3.from(direction).normalize(),
    range,
    innerAngle: 12,
    outerAngle: 25,
  };
}

export class LightSet {
  readonly lights: Light[];

  constructor(lights: readonly Light[] = []) {
    this.lights = lights.slice();
  }

  private first(type: LightType): Light | undefined {
    return this.lights.find((l) => l.type === type);
  }

  ambientLight(): Light | undefined {
    return this.first(AMBIENT);
  }

  /** The first ambient light, else intensity 0.5 white. */
  ambient(): Light {
    return this.ambientLight() ?? { type: AMBIENT, intensity: 0.5, color: { ...WHITE } };
  }

  /** The first point light; none by default. */
  pointLight(): Light | undefined {
    return this.first(POINT);
  }

  /** The point light, else intensity 0.5 white at (100, 100, 1000), for where a colour is needed. */
  pointLightOrDefault(): Light {
    return this.pointLight() ?? { type: POINT, intensity: 0.5, color: { ...WHITE }, position: new Vec3(100, 100, 1000) };
  }

  sunLight(): Light | undefined {
    return this.first(DIRECTIONAL);
  }

  /** The first directional light, else intensity 0.5 white travelling along (-1, -1, -1). */
  sun(): Light {
    return this.sunLight() ?? { type: DIRECTIONAL, intensity: 0.5, color: { ...WHITE }, direction: new Vec3(-1, -1, -1).normalize() };
  }

  spotLights(): Light[] {
    return this.lights.filter((l) => l.type === SPOT);
  }

  /** A set with these spot lights in place of the old ones; other entries kept. */
  withSpotLights(spots: readonly Light[]): LightSet {
    return new LightSet([...this.lights.filter((l) => l.type !== SPOT), ...spots]);
  }
}

export type SpotPriority = "high" | "normal" | "low";
const PRIORITY_ORDER: Record<SpotPriority, number> = { high: 0, normal: 1, low: 2 };

export interface SpotLightRequest {
  light: Light;
  priority: SpotPriority;
  mayCastShadow: boolean;
  /** The intensity to use when it is the shadowed light. */
  shadowIntensity?: number;
}

/** Chooses the spot lights for the dynamic-light slots ("the nearest ones win"), remembering the last choice. */
export class SpotLightSelector {
  private previous = new Set<Light>();

  /**
   * Up to `maximum` lights by priority, then score; with `wantShadow` the first chosen
   * light that may cast a shadow moves to the front (taking its shadow intensity).
   */
  select(requests: readonly SpotLightRequest[], maximum: number, eye: Point3Like, forward: Point3Like, wantShadow: boolean): Light[] {
    if (maximum <= 0) {
      this.previous.clear();
      return [];
    }
    const e = Vec3.from(eye);
    const f = Vec3.from(forward);
    const scored = requests.map((request) => ({ request, score: this.score(request.light, e, f) }));
    scored.sort((a, b) => PRIORITY_ORDER[a.request.priority] - PRIORITY_ORDER[b.request.priority] || a.score - b.score);
    const chosen = scored.slice(0, maximum).map((s) => s.request);
    if (wantShadow && chosen.length > 0 && !chosen[0]!.mayCastShadow) {
      const index = chosen.findIndex((r) => r.mayCastShadow);
      if (index > 0) chosen.unshift(...chosen.splice(index, 1));
    }
    const lights = chosen.map((r, i) =>
      i === 0 && wantShadow && r.mayCastShadow && r.shadowIntensity !== undefined ? { ...r.light, intensity: r.shadowIntensity } : r.light,
    );
    this.previous = new Set(chosen.map((r) => r.light));
    return lights;
  }

  /** Distance beyond the reach sphere, up to four times for lights behind the camera; 0.9 of it for last frame's choice. */
  private score(light: Light, eye: Vec3, forward: Vec3): number {
    const range = light.range ?? 0;
    const direction = light.direction ?? new Vec3();
    const center = (light.position ?? new Vec3()).addScaled(direction, range / 2);
    const r = range / 2;
    const v = center.sub(eye);
    const behind = Math.min(1, Math.max(0, -v.dot(forward) / Math.max(r, 1e-4)));
    const score = Math.max(0, v.length() - r) * (1 + 3 * behind);
    return this.previous.has(light) ? score * 0.9 : score;
  }
}

/**
 * Three vec4 per light for the first min(count, maximum) lights: position and range;
 * transformed colour times intensity and 1 / max(cos inner - cos outer, 1e-4); direction and cos outer.
 */
export function packSpotLights(
  lights: readonly Light[],
  maximum: number,
  out: Float32Array,
  colorTransform: (channel: number) => number = (c) => c,
): number {
  const count = Math.min(lights.length, maximum);
  for (let i = 0; i < count; i++) {
    const l = lights[i]!;
    const o = i * 12;
    const p = l.position ?? new Vec3();
    const d = l.direction ?? new Vec3();
    const cosInner = Math.cos(((l.innerAngle ?? 12) * Math.PI) / 180);
    const cosOuter = Math.cos(((l.outerAngle ?? 25) * Math.PI) / 180);
    out.set([p.x, p.y, p.z, l.range ?? 0], o);
    out.set(
      [colorTransform(l.color.r) * l.intensity, colorTransform(l.color.g) * l.intensity, colorTransform(l.color.b) * l.intensity, 1 / Math.max(cosInner - cosOuter, 1e-4)],
      o + 4,
    );
    out.set([d.x, d.y, d.z, cosOuter], o + 8);
  }
  return count;
}
