// `SkyBackdrop`: the sky behind the 3-D views, as backdrops of the renderer: a
// dome coloured from the horizon (the view's background) to the zenith with the
// twilight glow and band, the ground below the horizon, the sun's glow and
// disc, stars, planets and the moon where their positions are known, and three
// drifting cloud layers. Rebuilt only when what it shows changed.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Backdrop } from "../../render/scene/renderer";
import { RenderMesh, TEXTURED, TRIANGLES } from "../../render/scene/render_mesh";
import { mulberry32 } from "../../platform/core/mulberry32";
import { smoothstep, ValueGrid } from "../../render/textures/generators/noise";
import type { SkySetting, SunMode } from "./environment_properties";
import { mixColor, type MoonPosition, type SkyPosition } from "./simulated_sun";

const hex = (value: number): Rgba => ({ r: ((value >> 16) & 255) / 255, g: ((value >> 8) & 255) / 255, b: (value & 255) / 255, a: 1 });
const SUNSET = hex(0xff8a50);
const ANTI_TWILIGHT = hex(0xd4899b);
const EARTH_SHADOW = hex(0x4a5b78);
const SUN_LIGHT = hex(0xfff6d8);
const MOON_GLOW = hex(0xf2f0e6);
const UMBRA = hex(0x5a2413);
const GRASS = hex(0x4c6b3c);
const DUSK_GROUND = hex(0x57544a);

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));
const radians = (deg: number) => (deg * Math.PI) / 180;

const RINGS = 33;
const RING_POINTS = 96;
const GROUND_BLEND_DEG = 3;

/** An altitude corrected for refraction (above -1.5°): + 1.02 / tan(alt + 10.3/(alt + 5.11)) / 60, in degrees. */
export function refracted(altitudeDeg: number): number {
  if (altitudeDeg <= -1.5) return altitudeDeg;
  return altitudeDeg + 1.02 / Math.tan(radians(altitudeDeg + 10.3 / (altitudeDeg + 5.11))) / 60;
}

export interface SkyLight {
  /** The horizon colour: the view's background. */
  horizon: Rgba;
  sun: SkyPosition;
  /** 1 - the eclipse darkening factor (0 without eclipse). */
  eclipse: number;
}

/** The sky's colour at elevation a and azimuth b (degrees) with the twilight glow towards the sun and the band opposite it. */
export function skyColor(light: SkyLight, elevationDeg: number, azimuthDeg: number): Rgba {
  const h = light.horizon;
  const zenith: Rgba = { r: 0.55 * h.r, g: 0.7 * h.g, b: h.b, a: 1 };
  let color = mixColor(h, zenith, Math.sqrt(clamp01(elevationDeg / 90)));
  color = mixColor(color, SUNSET, 0.35 * light.eclipse * clamp01(1 - elevationDeg / 20) ** 2);
  const sunAltitude = light.sun.altitudeDeg;
  const e = clamp01(1 - Math.abs(sunAltitude) / 8);
  if (e > 0) {
    const c = Math.cos(radians(azimuthDeg - light.sun.azimuthDeg));
    if (c > 0) color = mixColor(color, SUNSET, 0.55 * e * c ** 3 * clamp01(1 - elevationDeg / 35) ** 2);
    else {
      const w = clamp01(1 - Math.abs(sunAltitude + 3.5) / 5.5);
      const band = 3 + Math.max(0, -sunAltitude) * 1.2;
      color = mixColor(color, ANTI_TWILIGHT, 0.3 * w * c * c * Math.exp(-(((elevationDeg - band) / 3) ** 2)));
      color = mixColor(color, EARTH_SHADOW, 0.3 * w * c * c * clamp01((band - 2 - elevationDeg) / 4));
    }
  }
  return { ...color, a: 1 };
}

/** The ground: its colour, else grass turning dusky by night, a quarter towards the horizon; darker at night. */
export function groundColor(sky: SkySetting, horizon: Rgba, daylight: number): Rgba {
  const base = sky.groundColor ?? mixColor(mixColor(GRASS, DUSK_GROUND, (1 - daylight) * 0.6), horizon, 0.25);
  const light = 0.12 + 0.88 * daylight;
  return { r: base.r * light, g: base.g * light, b: base.b * light, a: 1 };
}

/** The unit direction of a sky position (azimuth from north towards east, turned by the north angle). */
export function skyDirection(azimuthDeg: number, elevationDeg: number, northAngleDeg: number): Vec3 {
  const a = radians(azimuthDeg + northAngleDeg);
  const e = radians(elevationDeg);
  return new Vec3(Math.sin(a) * Math.cos(e), Math.cos(a) * Math.cos(e), Math.sin(e));
}

/** Adds the triangle so that it faces the dome's centre. */
function inwardTriangle(mesh: RenderMesh, a: number, b: number, c: number): void {
  const p = (i: number) => mesh.position(i);
  const normal = p(b).sub(p(a)).cross(p(c).sub(p(a)));
  if (normal.dot(p(a).add(p(b)).add(p(c))) > 0) mesh.addTriangle(a, c, b);
  else mesh.addTriangle(a, b, c);
}

export interface DomeInputs {
  sky: SkySetting;
  light: SkyLight;
  daylight: number;
  northAngleDeg: number;
}

/** 33 rings at 90° x s x |s| (s = k/16 - 1) of 96 points (one at each pole); the sky above the horizon only with a gradient backdrop. */
export function domeMesh({ sky, light, daylight, northAngleDeg }: DomeInputs): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  const ground = sky.ground ? groundColor(sky, light.horizon, daylight) : light.horizon;
  const showSky = sky.backdrop === "gradient";
  const rings: number[][] = [];
  for (let k = 0; k < RINGS; k++) {
    const s = k / 16 - 1;
    const elevation = 90 * s * Math.abs(s);
    if (elevation > 0 && !showSky) break;
    const count = k === 0 || k === RINGS - 1 ? 1 : RING_POINTS;
    const ring: number[] = [];
    for (let j = 0; j < count; j++) {
      const azimuth = (360 * j) / RING_POINTS;
      let color: Rgba;
      if (elevation >= 0) color = skyColor(light, elevation, azimuth);
      else color = mixColor(light.horizon, ground, clamp01(-elevation / GROUND_BLEND_DEG));
      const d = skyDirection(azimuth, elevation, northAngleDeg);
      ring.push(mesh.addColoredVertex(d.x, d.y, d.z, color));
    }
    rings.push(ring);
  }
  for (let k = 0; k + 1 < rings.length; k++) {
    const lower = rings[k]!;
    const upper = rings[k + 1]!;
    for (let j = 0; j < RING_POINTS; j++) {
      const j1 = (j + 1) % RING_POINTS;
      if (lower.length === 1) inwardTriangle(mesh, lower[0]!, upper[j]!, upper[j1]!);
      else if (upper.length === 1) inwardTriangle(mesh, lower[j]!, lower[j1]!, upper[0]!);
      else {
        inwardTriangle(mesh, lower[j]!, lower[j1]!, upper[j1]!);
        inwardTriangle(mesh, lower[j]!, upper[j1]!, upper[j]!);
      }
    }
  }
  return mesh;
}

/** A disc of the given angular diameter at a direction: a fan whose centre and rim take their own colours. */
export function discMesh(direction: Vec3, diameterDeg: number, segments: number, centre: Rgba, rim: Rgba = centre): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  mesh.transparent = centre.a < 1 || rim.a < 1;
  const d = direction.normalize();
  const helper = Math.abs(d.z) > 0.9 ? new Vec3(1, 0, 0) : new Vec3(0, 0, 1);
  const u = d.cross(helper).normalize();
  const v = d.cross(u);
  const spread = Math.tan(radians(diameterDeg / 2));
  const middle = mesh.addColoredVertex(d.x, d.y, d.z, centre);
  const edge: number[] = [];
  for (let i = 0; i < segments; i++) {
    const angle = (2 * Math.PI * i) / segments;
    const p = d.addScaled(u, Math.cos(angle) * spread).addScaled(v, Math.sin(angle) * spread).normalize();
    edge.push(mesh.addColoredVertex(p.x, p.y, p.z, rim));
  }
  for (let i = 0; i < segments; i++) inwardTriangle(mesh, middle, edge[i]!, edge[(i + 1) % segments]!);
  return mesh;
}

/** A star of the catalogue where it stands now (altitude before refraction). */
export interface StarPosition extends SkyPosition {
  magnitude: number;
  /** B-V colour index. */
  colorIndex: number;
}

export interface PlanetPosition extends SkyPosition {
  name: "Mercury" | "Venus" | "Mars" | "Jupiter" | "Saturn";
  magnitude: number;
}

export interface MoonView extends MoonPosition {
  /** Unit direction from the moon towards the sun (x east, y north, z up; the disc turns it by the north angle). */
  towardsSun: Vec3;
  /** The Earth's shadow at the moon's distance seen from the place: its centre's direction (as `towardsSun`) and radii. */
  shadow?: { centre: Vec3; umbraDeg: number; penumbraDeg: number };
}

const PLANETS: Record<PlanetPosition["name"], { color: Rgba; size: number }> = {
  Mercury: { color: hex(0xc8c0b4), size: 0.22 },
  Venus: { color: hex(0xfff4d6), size: 0.34 },
  Mars: { color: hex(0xff9e70), size: 0.26 },
  Jupiter: { color: hex(0xffe9b0), size: 0.3 },
  Saturn: { color: hex(0xf0dda8), size: 0.26 },
};

/** The colour of a star from its B-V index, interpolated between the stops of blue-white through white and yellow to orange. */
export function starColor(colorIndex: number): Rgba {
  const stops: [number, number, number, number][] = [
    [-0.4, 0.61, 0.69, 1],
    [0, 0.79, 0.85, 1],
    [0.4, 1, 0.98, 0.95],
    [0.8, 1, 0.93, 0.83],
    [1.2, 1, 0.86, 0.71],
    [2, 1, 0.74, 0.52],
  ];
  const rgb = ([, r, g, b]: [number, number, number, number]): Rgba => ({ r, g, b, a: 1 });
  const x = Math.min(2, Math.max(-0.4, colorIndex));
  for (let i = 1; i < stops.length; i++) {
    const upper = stops[i]!;
    const lower = stops[i - 1]!;
    if (x <= upper[0]) return mixColor(rgb(lower), rgb(upper), (x - lower[0]) / (upper[0] - lower[0]));
  }
  return rgb(stops[stops.length - 1]!);
}

export interface BodyInputs {
  sky: SkySetting;
  sunMode: SunMode;
  sun: SkyPosition;
  northAngleDeg: number;
  stars?: readonly StarPosition[];
  planets?: readonly PlanetPosition[];
  moon?: MoonView;
}

/** The sun's glow and disc, stars, planets and the moon as backdrop meshes, in drawing order. */
export function bodyMeshes(inputs: BodyInputs): RenderMesh[] {
  const { sky, sun, northAngleDeg } = inputs;
  const out: RenderMesh[] = [];
  const sunAltitude = refracted(sun.altitudeDeg);
  const dark = sun.altitudeDeg <= 2.5;
  if (sky.backdrop === "gradient" && dark && sky.stars && inputs.stars) {
    const limit = Math.min(sky.starLimit, (-3 - sun.altitudeDeg) / 1.6 - 1.5);
    for (const star of [...inputs.stars].sort((a, b) => a.magnitude - b.magnitude)) {
      if (star.magnitude > limit) break;
      const altitude = refracted(star.altitudeDeg);
      if (altitude < 0) continue;
      const fade = clamp01((-3 - (star.magnitude + 1.5) * 1.6 - sun.altitudeDeg) / 2.5);
      const r = clamp01((limit - star.magnitude) / (limit + 1));
      const alpha = clamp01(altitude / 5) * fade * (0.12 + 0.88 * r);
      if (alpha <= 0) continue;
      const color = { ...starColor(star.colorIndex), a: alpha };
      out.push(discMesh(skyDirection(star.azimuthDeg, altitude, northAngleDeg), 0.22 * (0.5 + 2 * r), 4, color));
    }
  }
  if (sky.backdrop === "gradient" && dark && sky.planets && inputs.planets) {
    for (const planet of inputs.planets) {
      const altitude = refracted(planet.altitudeDeg);
      if (altitude < 0) continue;
      const { color, size } = PLANETS[planet.name];
      const alpha = clamp01(altitude / 5) * clamp01((-3 - (planet.magnitude + 1.5) * 1.6 - sun.altitudeDeg) / 2.5);
      if (alpha <= 0) continue;
      const diameter = size * (0.8 + 0.06 * Math.min(6, Math.max(0, 2 - planet.magnitude)));
      out.push(discMesh(skyDirection(planet.azimuthDeg, altitude, northAngleDeg), diameter, 8, { ...color, a: alpha }));
    }
  }
  if (sky.backdrop === "gradient" && sky.sun && inputs.sunMode !== "manual" && sunAltitude > -0.53) {
    const h = clamp01(1 - sunAltitude / 12);
    const direction = skyDirection(sun.azimuthDeg, sunAltitude, northAngleDeg);
    const glow = mixColor(SUN_LIGHT, SUNSET, 0.75 * h);
    out.push(discMesh(direction, 6 + 8 * h, 32, { ...glow, a: 0.85 }, { ...glow, a: 0 }));
    out.push(discMesh(direction, 1.59, 24, SUN_LIGHT));
  }
  const moon = inputs.moon;
  if (sky.backdrop === "gradient" && sky.moon && moon && refracted(moon.altitudeDeg) > -0.52) {
    const direction = skyDirection(moon.azimuthDeg, refracted(moon.altitudeDeg), northAngleDeg);
    if (sun.altitudeDeg < -6) out.push(discMesh(direction, 3.5, 24, { ...MOON_GLOW, a: 0.35 }, { ...MOON_GLOW, a: 0 }));
    const n = radians(northAngleDeg);
    const turned = (v: Vec3) => new Vec3(v.x * Math.cos(n) + v.y * Math.sin(n), v.y * Math.cos(n) - v.x * Math.sin(n), v.z);
    const shadow = moon.shadow && { ...moon.shadow, centre: turned(moon.shadow.centre) };
    out.push(moonDisc(direction, (384_400 / moon.distanceKm) * 0.52 * 3, { ...moon, towardsSun: turned(moon.towardsSun), ...(shadow ? { shadow } : {}) }));
  }
  return out;
}

/** The moon's disc: each point lit or dark by the terminator seen from the sun's direction, dimmed by the unlit fraction. */
function moonDisc(direction: Vec3, diameterDeg: number, moon: MoonView): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  const d = direction.normalize();
  const helper = Math.abs(d.z) > 0.9 ? new Vec3(1, 0, 0) : new Vec3(0, 0, 1);
  const u = d.cross(helper).normalize();
  const v = d.cross(u);
  const spread = Math.tan(radians(diameterDeg / 2));
  const brightness = 0.35 + 0.65 * clamp01(moon.illuminatedFraction);
  const shadow = moon.shadow;
  const degreesFrom = (a: Vec3, b: Vec3) => Math.acos(Math.min(1, Math.max(-1, a.dot(b) / (a.length() * b.length())))) / radians(1);
  // Near a lunar eclipse the disc gets 7 rings of cells, each darkened by the penumbra and reddened in the umbra.
  const eclipsed = shadow !== undefined && degreesFrom(d, shadow.centre) < shadow.penumbraDeg + diameterDeg / 6;
  const shade = (x: number, y: number, p: Vec3) => {
    const normal = d.negate().scale(Math.sqrt(Math.max(0, 1 - x * x - y * y))).addScaled(u, x).addScaled(v, y);
    const lit = smoothstep(-0.08, 0.08, normal.dot(moon.towardsSun));
    const color = mixColor(hex(0x2a2c33), MOON_GLOW, lit * brightness);
    if (!eclipsed) return color;
    const from = degreesFrom(p, shadow.centre);
    if (from <= shadow.umbraDeg) return mixColor(color, UMBRA, 0.85);
    return mixColor(color, hex(0x2a2c33), 0.6 * clamp01((shadow.penumbraDeg - from) / (shadow.penumbraDeg - shadow.umbraDeg)));
  };
  const rings = eclipsed ? 7 : 4;
  const segments = 24;
  const index: number[][] = [];
  for (let r = 0; r <= rings; r++) {
    const row: number[] = [];
    const radius = r / rings;
    for (let s = 0; s < (r === 0 ? 1 : segments); s++) {
      const angle = (2 * Math.PI * s) / segments;
      const x = radius * Math.cos(angle);
      const y = radius * Math.sin(angle);
      const p = d.addScaled(u, x * spread).addScaled(v, y * spread).normalize();
      row.push(mesh.addColoredVertex(p.x, p.y, p.z, shade(x, y, p)));
    }
    index.push(row);
  }
  for (let r = 0; r < rings; r++) {
    for (let s = 0; s < segments; s++) {
      const s1 = (s + 1) % segments;
      if (r === 0) inwardTriangle(mesh, index[0]![0]!, index[1]![s]!, index[1]![s1]!);
      else {
        inwardTriangle(mesh, index[r]![s]!, index[r + 1]![s]!, index[r + 1]![s1]!);
        inwardTriangle(mesh, index[r]![s]!, index[r + 1]![s1]!, index[r]![s1]!);
      }
    }
  }
  return mesh;
}

/** (height, scale, coverage factor, opacity, drift speed) of the three cloud layers. */
export const CLOUD_LAYERS: readonly (readonly [number, number, number, number, number])[] = [
  [7, 30, 0.6, 0.45, 9],
  [3, 15, 0.84, 0.75, 25],
  [1.4, 8, 0.72, 1, 62],
];

/**
 * A cloud layer's texture: five octaves of seeded value noise (frequencies 4 to
 * 64, weights 1/2^i), thresholded at (1 - coverage) x 0.85 with softness 0.28;
 * grey 255 - 38 h², blue 6 higher, alpha 255 x smoothstep(h). RGBA bytes.
 */
export function cloudTexture(seed: number, coverage: number, size: number): Uint8ClampedArray {
  const grids = [4, 8, 16, 32, 64].map((frequency, i) => new ValueGrid(frequency, mulberry32(seed + i * 7717)));
  const weights = grids.map((_, i) => 1 / 2 ** i);
  const total = weights.reduce((a, b) => a + b, 0);
  const threshold = (1 - coverage) * 0.85;
  const out = new Uint8ClampedArray(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let n = 0;
      for (let i = 0; i < grids.length; i++) n += grids[i]!.sample(x / size, y / size) * weights[i]!;
      const h = clamp01((n / total - threshold) / 0.28);
      const grey = 255 - 38 * h * h;
      const o = (y * size + x) * 4;
      out[o] = grey;
      out[o + 1] = grey;
      out[o + 2] = grey + 6;
      out[o + 3] = 255 * smoothstep(0, 1, h);
    }
  }
  return out;
}

/** A cloud dome of 29 rings (elevation 2.2° + 87.8° t²) mapping the texture by horizontal projection at the layer height. */
export function cloudDome(textureId: string, height: number, scale: number): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES, TEXTURED);
  mesh.transparent = true;
  const segments = 48;
  const rings: number[][] = [];
  for (let k = 0; k < 29; k++) {
    const t = k / 28;
    const elevation = 2.2 + 87.8 * t * t;
    const ring: number[] = [];
    for (let j = 0; j < (k === 28 ? 1 : segments); j++) {
      const azimuth = (360 * j) / segments;
      const d = skyDirection(azimuth, elevation, 0);
      const reach = height / Math.tan(radians(elevation));
      const i = mesh.addColoredVertex(d.x, d.y, d.z, { r: 1, g: 1, b: 1, a: 1 });
      const horizontal = Math.hypot(d.x, d.y) || 1;
      mesh.setTexture(i, ((d.x / horizontal) * reach) / scale, ((d.y / horizontal) * reach) / scale, textureId);
      ring.push(i);
    }
    rings.push(ring);
  }
  for (let k = 0; k < 28; k++) {
    const lower = rings[k]!;
    const upper = rings[k + 1]!;
    for (let j = 0; j < segments; j++) {
      const j1 = (j + 1) % segments;
      if (upper.length === 1) inwardTriangle(mesh, lower[j]!, lower[j1]!, upper[0]!);
      else {
        inwardTriangle(mesh, lower[j]!, lower[j1]!, upper[j1]!);
        inwardTriangle(mesh, lower[j]!, upper[j1]!, upper[j]!);
      }
    }
  }
  return mesh;
}

export interface SkyInputs {
  sky: SkySetting;
  sunMode: SunMode;
  /** The view's background: the horizon colour. */
  horizon: Rgba;
  sun: SkyPosition;
  eclipse: number;
  daylight: number;
  northAngleDeg: number;
  latitude: number;
  longitude: number;
  clockMs: number;
  /** Catalogue stars available (0 before the catalogue is loaded). */
  catalogueStars: number;
  stars?: readonly StarPosition[];
  planets?: readonly PlanetPosition[];
  moon?: MoonView;
  /** The renderer takes 512 x 512 textures (else clouds are 256 x 256). */
  largeTextures: boolean;
}

/** Gives a texture its pixels (the clouds' "sky-cloud-" textures). */
export type TexturePainter = (id: string, width: number, height: number, rgba: Uint8ClampedArray) => void;

function quantised(c: Rgba): string {
  return [c.r, c.g, c.b].map((v) => Math.round(clamp01(v) * 7)).join(",");
}

export class SkyBackdrop {
  private key: string | undefined;
  private cloudKey: string | undefined;
  private backdrops: Backdrop[] = [];
  private clouds: { backdrop: Backdrop; scale: number; speed: number }[] = [];
  private windDeg = 0;

  constructor(private readonly paintTexture: TexturePainter) {}

  /** What the sky looks like now; none while nothing it shows changed. An empty list clears the backdrop. */
  update(inputs: SkyInputs): Backdrop[] | undefined {
    const { sky } = inputs;
    if (sky.backdrop === "none" && !sky.ground) {
      if (this.key === "none") return undefined;
      this.key = "none";
      this.backdrops = [];
      this.clouds = [];
      return [];
    }
    const key = this.rebuildKey(inputs);
    if (key === this.key) return undefined;
    this.key = key;
    const light: SkyLight = { horizon: inputs.horizon, sun: inputs.sun, eclipse: inputs.eclipse };
    const dome: Backdrop = { mesh: domeMesh({ sky, light, daylight: inputs.daylight, northAngleDeg: inputs.northAngleDeg }) };
    const bodies = bodyMeshes(inputs).map((mesh) => ({ mesh }));
    this.buildClouds(inputs, light);
    this.backdrops = [dome, ...bodies, ...this.clouds.map((c) => c.backdrop)];
    this.moveClouds(inputs.clockMs);
    return this.backdrops;
  }

  /** The backdrops of the last update. */
  current(): Backdrop[] {
    return this.backdrops;
  }

  /** Moves the cloud textures with the clock (hours x speed / scale along the wind); every frame. */
  moveClouds(clockMs: number): void {
    const hours = clockMs / 3_600_000;
    const towards = radians(this.windDeg);
    for (const cloud of this.clouds) {
      const travelled = (hours * cloud.speed) / cloud.scale;
      const offset = new Vec2(Math.sin(towards) * travelled, Math.cos(towards) * travelled);
      cloud.backdrop.uvOffset = new Vec2(offset.x - Math.floor(offset.x), offset.y - Math.floor(offset.y));
    }
  }

  private rebuildKey(inputs: SkyInputs): string {
    const s = inputs.sky;
    const time = s.smoothAstronomy ? inputs.clockMs : Math.floor(inputs.clockMs / 60_000);
    const horizon = s.smoothAstronomy ? [inputs.horizon.r, inputs.horizon.g, inputs.horizon.b].join(",") : quantised(inputs.horizon);
    return JSON.stringify([
      s.backdrop,
      s.ground,
      s.groundColor,
      inputs.sunMode === "manual" ? false : s.sun,
      s.moon,
      s.planets,
      s.stars,
      s.starLimit,
      s.cloudCoverage,
      s.cloudSeed,
      s.cloudWindFrom,
      inputs.catalogueStars,
      inputs.latitude,
      inputs.longitude,
      inputs.northAngleDeg,
      time,
      horizon,
    ]);
  }

  private buildClouds(inputs: SkyInputs, light: SkyLight): void {
    const { sky } = inputs;
    this.windDeg = sky.cloudWindFrom + 180 + inputs.northAngleDeg;
    if (!(sky.cloudCoverage > 0)) {
      this.clouds = [];
      this.cloudKey = undefined;
      return;
    }
    const size = inputs.largeTextures ? 512 : 256;
    const cloudKey = JSON.stringify([sky.cloudCoverage, sky.cloudSeed, size]);
    const brightness = 0.16 + 0.84 * inputs.daylight;
    const topTint = skyColor(light, 10, inputs.sun.azimuthDeg + 180);
    this.clouds = CLOUD_LAYERS.map(([height, scale, factor, opacity, speed], i) => {
      const id = `sky-cloud-${i}`;
      if (cloudKey !== this.cloudKey) this.paintTexture(id, size, size, cloudTexture(sky.cloudSeed + i * 7717, clamp01(sky.cloudCoverage * factor), size));
      const tint = i === 0 ? { r: brightness * topTint.r, g: brightness * topTint.g, b: brightness * topTint.b, a: opacity } : { r: brightness, g: brightness, b: brightness, a: opacity };
      return { backdrop: { mesh: cloudDome(id, height, scale), texture: id, tint, uvOffset: new Vec2() }, scale, speed };
    });
    this.cloudKey = cloudKey;
  }
}
