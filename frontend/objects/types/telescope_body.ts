// The parts of a telescopic stick (`ParamTelescope`) printed collapsed in
// one piece: a cup, nested polygonal tubes with a flange at the foot and a
// collar at the top, a solid core, and the print aids that hold them while
// printing (break-off tacks or soluble filler). Profiles give (apothem, z)
// and are turned about z with one segment per side, the apothem scaled so
// that the flats stand at it. Model millimetres.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { cylinder } from "../builders/revolved_solids";
import { lathe } from "../builders/sweep/lathe";

export type PrintAid = "dots" | "soluble" | "none";

export interface Telescope {
  n: number;
  A: number;
  g: number;
  f: number;
  z0: number;
  T: number;
  s: number;
  c: number;
  w: number;
  N: number;
  hf: number;
  hc: number;
  aid: PrintAid;
  dotCount: number;
  dotDiameter: number;
  material: Material;
  filler: Material;
}

const TACK_SEGMENTS = 8;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface TelescopeValues {
  width: number;
  length: number;
  stages: number;
  sides: number;
  wall: number;
  clearance: number;
  stop: number;
  aid: PrintAid;
  dotCount: number;
  dotDiameter: number;
  layerGap: number;
  base: number;
  flangeHeight: number;
  lipHeight: number;
  material: Material;
  filler: Material;
}

/** The derived measures: walls, catches and clearances held to what the width allows, and the stages that fit. */
export function telescopeOf(v: TelescopeValues): Telescope {
  const n = clamp(Math.round(v.sides), 3, 64);
  const A = Math.max(1, v.width / 2);
  const g = Math.max(0.02, v.layerGap);
  const f = Math.max(0.2, v.base);
  const z0 = f + g;
  const T = Math.max(z0 + 2, v.length);
  const q = (T - z0) / 4;
  const s = clamp(v.stop, 0.05, Math.min(q, A / 4));
  const c = clamp(v.clearance, 0, A / 4);
  const w = clamp(v.wall, 0.05, (A - s - c) / 2);
  const N = clamp(Math.round(v.stages), 2, Math.max(2, Math.floor((A - w) / (w + s + c)) + 1));
  return { n, A, g, f, z0, T, s, c, w, N, hf: clamp(v.flangeHeight, 0.2, q), hc: clamp(v.lipHeight, 0.2, q), aid: v.aid, dotCount: v.dotCount, dotDiameter: v.dotDiameter, material: v.material, filler: v.filler };
}

/** Stage i's outer apothem. */
export function stageApothem(t: Telescope, i: number): number {
  return t.A - i * (t.w + t.s + t.c);
}

/** The profile turned about z with one segment per side, apothems scaled to the corners and doubled where they are off the axis. */
function turned(t: Telescope, profile: readonly [number, number][], material: Material): TriMesh {
  const corner = 1 / Math.cos(Math.PI / t.n);
  const points = profile.flatMap(([a, z]) => (a > 0 ? [new Vec2(a * corner, z), new Vec2(a * corner, z)] : [new Vec2(0, z)]));
  const result = lathe([{ outer: points }], { segments: t.n, material });
  return result.ok ? result.mesh : new TriMesh();
}

function stageProfile(t: Telescope, i: number): [number, number][] {
  const { w, s, T, f, z0, hf, hc } = t;
  const a = stageApothem(t, i);
  if (i === 0) return [[0, 0], [a, 0], [a, T], [a - w - s, T], [a - w - s, T - hc], [a - w, T - hc - s], [a - w, f], [0, f]];
  if (i === t.N - 1) return [[0, z0], [a + s, z0], [a + s, z0 + hf], [a, z0 + hf], [a, T], [0, T]];
  const k = a - w;
  return [[k, z0], [a + s, z0], [a + s, z0 + hf], [a, z0 + hf], [a, T], [k - s, T], [k - s, T - hc], [k, T - hc - s]];
}

/** The filler under the stages and in every gap between neighbours, following their shapes. */
function soluble(t: Telescope): TriMesh[] {
  const { w, s, T, f, z0, hf, hc } = t;
  const parts = [turned(t, [[0, f], [stageApothem(t, 0) - w, f], [stageApothem(t, 0) - w, z0], [0, z0]], t.filler)];
  for (let i = 0; i + 1 < t.N; i++) {
    const [ai, aj] = [stageApothem(t, i), stageApothem(t, i + 1)];
    parts.push(turned(t, [[aj + s, z0], [ai - w, z0], [ai - w, T - hc - s], [ai - w - s, T - hc], [ai - w - s, T], [aj, T], [aj, z0 + hf], [aj + s, z0 + hf]], t.filler));
  }
  return parts;
}

/** dotCount tacks per inner stage from the cup floor through the layer gap to the stage's foot, at the middle of the foot's ring. */
function tacks(t: Telescope): TriMesh[] {
  const m = clamp(Math.round(t.dotCount), 1, 24);
  const parts: TriMesh[] = [];
  for (let i = 1; i < t.N; i++) {
    const a = stageApothem(t, i);
    const l = i === t.N - 1 ? 0 : a - t.w;
    const k = (l + a + t.s) / 2;
    const e = Math.min(t.dotDiameter, (a + t.s - l) / 2, (Math.PI * k) / m);
    if (!(e > 0)) continue;
    const tack = cylinder(e / 2, t.g, TACK_SEGMENTS, undefined, t.material);
    for (let j = 0; j < m; j++) {
      const angle = (360 * j) / m + 180 / t.n;
      const off = angle - (360 / t.n) * (Math.floor((angle * t.n) / 360) + 0.5);
      const r = k / Math.cos((off * Math.PI) / 180);
      const radians = (angle * Math.PI) / 180;
      parts.push(tack.transformed(Mat4.translation(r * Math.cos(radians), r * Math.sin(radians), t.f)));
    }
  }
  return parts;
}

export function telescopeParts(t: Telescope): TriMesh[] {
  const stages = Array.from({ length: t.N }, (_, i) => turned(t, stageProfile(t, i), t.material));
  return [...stages, ...(t.aid === "soluble" ? soluble(t) : t.aid === "dots" ? tacks(t) : [])];
}
