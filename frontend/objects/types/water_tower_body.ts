// The parts of a water tower standing on z = 0 around the vertical axis:
// its stand (a masonry shaft with corbel and door, steel legs with struts and
// bracing under a ring girder, or a timber trestle under a deck), the tank
// (riveted bands, hooped staves or a masonry drum with windows), the roof
// with its finial, and the spout.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges, centredBox } from "../builders/box_forms";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import { cylinder, frustum, lyingCylinder, sphere } from "../builders/revolved_solids";
import { lathe } from "../builders/sweep/lathe";
import { doorSurround } from "./building_kit";

export type StandKind = "masonry_tower" | "steel_legs" | "timber_trestle";
export type TankStyle = "riveted_steel" | "timber_staves" | "masonry_drum";
export type TowerRoof = "cone" | "pyramid" | "dome" | "flat" | "none";

export interface WaterTowerInput {
  stand: StandKind;
  tank: TankStyle;
  roof: TowerRoof;
  /** Tank radius, tank height, stand height, roof height, roof radius. */
  rt: number;
  ht: number;
  hs: number;
  R: number;
  re: number;
  shaftDiameter: number;
  shaftTaper: number;
  legCount: number;
  legSpread: number;
  legWidth: number;
  postWidth: number;
  bracing: boolean;
  hoopCount: number;
  windowCount: number;
  spout: { length: number; height: number; pipeDiameter: number } | undefined;
  materials: Record<"tank" | "stave" | "drum" | "shaft" | "leg" | "post" | "roof" | "door" | "iron" | "glass", Material>;
}

export const SEGMENTS = 24;
const LEVEL_SPACING = 3000;
const BAND = { proud: 20, height: 60, spacing: 1500 };
const HOOP = { proud: 30, height: 60 };
const CORNICE = { proud: 80, height: 200 };
const DOME_STEPS = 8;
const FINIAL_STEPS = 8;

/** Levels of struts over a stand k high, and the height of level l. */
export function standLevels(k: number): number {
  return Math.max(1, Math.round(k / LEVEL_SPACING));
}

function masonryStand(input: WaterTowerInput): TriMesh[] {
  const { hs, rt } = input;
  const material = input.materials.shaft;
  const f = Math.max(1, input.shaftDiameter) / 2;
  const g = Math.min(0.4 * f, Math.max(0, input.shaftTaper));
  const hc = Math.min(0.15 * hs, 1.2 * Math.max(rt - (f - g), 0) + 300);
  const hk = Math.max(1, hs - hc);
  const hp = Math.min(600, 0.2 * hk);
  const q = Math.min(1100, 0.9 * f);
  const hd = Math.min(2100, 0.5 * hk);
  const head = Math.max(160, 0.2 * q);
  const front = f + 0.25 * hp + 150;
  return [
    cylinder(f + 150, hp, SEGMENTS, undefined, material),
    frustum(f, hk, f - g, SEGMENTS, material),
    frustum(f - g, Math.max(1, hs - hk), Math.max(f - g, rt), SEGMENTS, material).transformed(Mat4.translation(0, 0, hk)),
    ...doorSurround({
      centre: 0,
      width: q,
      height: hd,
      back: f - g * Math.min(1, (hd + head) / hk) - 100,
      surroundFront: front,
      leafFront: front - 90,
      jamb: Math.min(0.25 * f, Math.max(120, 0.16 * q)),
      head,
      leafMaterial: input.materials.door,
      surroundMaterial: material,
    }),
  ];
}

/** Feet, bars, level struts and crossed braces between neighbouring uprights; `at(i, z)` is upright i's centre at height z. */
function framedStand(uprights: number, k: number, w: number, at: (i: number, z: number) => Vec3, strut: number, brace: number, bracing: boolean, material: Material, levelsFrom: number, levelsTo: number): TriMesh[] {
  const parts: TriMesh[] = [];
  const add = (mesh: TriMesh | undefined) => mesh !== undefined && parts.push(mesh);
  const levels = standLevels(k);
  const level = (l: number) => (l === 0 ? 0.4 * w : (k * l) / levels);
  for (let i = 0; i < uprights; i++) {
    const foot = at(i, 0);
    parts.push(centredBox(1.6 * w, 1.6 * w, 0.5 * w, { x: foot.x, y: foot.y, z: 0.25 * w }, material));
    add(bar(at(i, 0.4 * w), at(i, k), w, w, material));
    const j = (i + 1) % uprights;
    for (let l = levelsFrom; l <= levelsTo; l++) add(bar(at(i, level(l)), at(j, level(l)), strut, strut, material));
    if (!bracing) continue;
    for (let l = 0; l < levels; l++) {
      add(bar(at(i, level(l)), at(j, level(l + 1)), brace, brace, material));
      add(bar(at(j, level(l)), at(i, level(l + 1)), brace, brace, material));
    }
  }
  return parts;
}

function steelStand(input: WaterTowerInput): TriMesh[] {
  const { hs, rt } = input;
  const m = Math.max(3, Math.round(input.legCount));
  const w = Math.max(1, input.legWidth);
  const f = 0.8 * rt;
  const foot = f + Math.max(0, input.legSpread);
  const hr = Math.min(300, 0.05 * hs);
  const k = hs - hr;
  const at = (i: number, z: number) => {
    const radius = foot + ((f - foot) * z) / k;
    const angle = (2 * Math.PI * i) / m;
    return new Vec3(radius * Math.cos(angle), radius * Math.sin(angle), z);
  };
  const material = input.materials.leg;
  return [...framedStand(m, k, w, at, 0.7 * w, Math.max(30, 0.4 * w), input.bracing, material, 1, standLevels(k)), cylinder(f + w, hr, SEGMENTS, { x: 0, y: 0, z: k }, material)];
}

const TRESTLE_CORNERS: readonly [number, number][] = [
  [-1, -1],
  [1, -1],
  [1, 1],
  [-1, 1],
];

function trestleStand(input: WaterTowerInput): TriMesh[] {
  const { hs, rt } = input;
  const w = Math.max(1, input.postWidth);
  const hd = Math.min(250, 0.05 * hs);
  const hb = Math.min(w, 0.05 * hs);
  const k = hs - hd - hb;
  const g = 0.62 * rt;
  const at = (i: number, z: number) => {
    const half = g + 0.1 * k * (1 - z / k);
    const [sx, sy] = TRESTLE_CORNERS[i]!;
    return new Vec3(sx * half, sy * half, z);
  };
  const material = input.materials.post;
  const parts = framedStand(4, k, w, at, 0.8 * w, Math.max(30, 0.5 * w), true, material, 1, standLevels(k) - 1);
  for (let i = 0; i < 4; i++) {
    const cap = bar(at(i, k).add(new Vec3(0, 0, hb / 2)), at((i + 1) % 4, k).add(new Vec3(0, 0, hb / 2)), w, hb, material);
    if (cap !== undefined) parts.push(cap);
  }
  const side = 2 * Math.max(g + w, 0.95 * rt);
  parts.push(centredBox(side, side, hd, { x: 0, y: 0, z: k + hb + hd / 2 }, material));
  return parts;
}

/** The heights of the timber hoops' lower edges above the tank's foot, crowding towards the bottom. */
export function hoopHeights(count: number, ht: number): number[] {
  if (count <= 0) return [];
  if (count === 1) return [0.1 * ht];
  return Array.from({ length: count }, (_, i) => ht * (0.08 + 0.8 * (i / (count - 1)) ** 1.4));
}

/** The heights of the riveted bands' lower edges above the tank's foot: one per 1500 of height and one more, the last ending at the top. */
export function bandHeights(ht: number): number[] {
  const e = Math.max(1, Math.round(ht / BAND.spacing));
  return Array.from({ length: e + 1 }, (_, i) => (ht * i) / e - (i === e ? BAND.height : 0));
}

function tankParts(input: WaterTowerInput): TriMesh[] {
  const { rt, ht, hs } = input;
  const ring = (radius: number, height: number, z: number, material: Material) => cylinder(radius, height, SEGMENTS, { x: 0, y: 0, z }, material);
  switch (input.tank) {
    case "riveted_steel":
      return [ring(rt, ht, hs, input.materials.tank), ...bandHeights(ht).map((z) => ring(rt + BAND.proud, BAND.height, hs + z, input.materials.tank))];
    case "timber_staves":
      return [ring(rt, ht, hs, input.materials.stave), ...hoopHeights(Math.max(0, Math.round(input.hoopCount)), ht).map((z) => ring(rt + HOOP.proud, HOOP.height, hs + z, input.materials.iron))];
    case "masonry_drum": {
      const parts = [ring(rt, ht, hs, input.materials.drum), ring(rt + CORNICE.proud, CORNICE.height, hs + ht - CORNICE.height, input.materials.drum)];
      const count = Math.max(0, Math.round(input.windowCount));
      const hw = Math.min(1200, 0.5 * ht);
      const ww = Math.min(600, (0.35 * 2 * Math.PI * rt) / Math.max(count, 1));
      for (let i = 0; i < count; i++) {
        const angle = ((i + 0.5) / count) * 2 * Math.PI;
        const panel = boxFromRanges(rt - 30, rt + 30, -ww / 2, ww / 2, hs + ht / 2 - hw / 2, hs + ht / 2 + hw / 2, input.materials.glass);
        parts.push(panel.transformed(Mat4.rotationZ(angle)));
      }
      return parts;
    }
  }
}

function roofParts(input: WaterTowerInput): TriMesh[] {
  const { re, R } = input;
  const top = input.hs + input.ht;
  const material = input.materials.roof;
  const lift = Mat4.translation(0, 0, top);
  const finial = () => {
    const c = Math.min(200, 0.06 * re);
    return sphere(c, FINIAL_STEPS, undefined, input.materials.iron).transformed(Mat4.translation(0, 0, top + R + 0.6 * c));
  };
  switch (input.roof) {
    case "cone":
      return [frustum(re, R, 0, SEGMENTS, material).transformed(lift), finial()];
    case "pyramid":
      return [pyramidFrustum(2 * re, 2 * re, 1, 1, R, material).transformed(lift), finial()];
    case "dome": {
      const profile = [new Vec2(0, 0), new Vec2(re, 0)];
      for (let i = 1; i <= DOME_STEPS; i++) {
        const f = ((i / DOME_STEPS) * Math.PI) / 2;
        profile.push(new Vec2(i === DOME_STEPS ? 0 : re * Math.cos(f), R * Math.sin(f)));
      }
      const dome = lathe([{ outer: profile }], { segments: SEGMENTS, material });
      return dome.ok ? [dome.mesh.transformed(lift)] : [];
    }
    case "flat":
      return [cylinder(re, 120, SEGMENTS, { x: 0, y: 0, z: top }, material), cylinder(Math.max(1, re - 250), 80, SEGMENTS, { x: 0, y: 0, z: top + 120 }, material)];
    case "none":
      return [];
  }
}

/** Where the spout's riser stands: against the shaft of a masonry tower, on the axis otherwise. */
export function spoutFoot(input: Pick<WaterTowerInput, "stand" | "shaftDiameter">, pipeRadius: number): number {
  return input.stand === "masonry_tower" ? -(Math.max(1, input.shaftDiameter) / 2 + pipeRadius) : 0;
}

function spoutParts(input: WaterTowerInput): TriMesh[] {
  if (input.spout === undefined) return [];
  const iron = input.materials.iron;
  const q = Math.max(1, input.spout.pipeDiameter) / 2;
  const e = Math.min(input.hs + input.ht, Math.max(1, input.spout.height));
  const l = Math.max(1, input.spout.length);
  const y0 = spoutFoot(input, q);
  const g = Math.max(e + 2 * q, input.hs + 200);
  const b = 1.4 * q;
  const k = 0.85 * q;
  const m = Math.min(900, Math.max(400, 0.25 * e));
  const end = y0 - l;
  const parts = [
    cylinder(q, g - (e - b), SEGMENTS, { x: 0, y: y0, z: e - b }, iron),
    cylinder(b, 2.2 * b, SEGMENTS, { x: 0, y: y0, z: e - 1.1 * b }, iron),
    lyingCylinder(k, l + b, SEGMENTS, { x: 0, y: end, z: e }, iron),
    sphere(k, undefined, SEGMENTS, iron).transformed(Mat4.translation(0, end, e)),
    frustum(1.7 * q, m, k, SEGMENTS, iron).transformed(Mat4.translation(0, end, e - m)),
    cylinder(1.95 * q, 0.6 * q, SEGMENTS, { x: 0, y: end, z: e - m }, iron),
  ];
  const stayTop = Math.min(g - q, e + 0.45 * l);
  if (stayTop > e + 1.5 * b) {
    const stay = bar(new Vec3(0, y0, stayTop), new Vec3(0, y0 - 0.8 * l, e), Math.max(30, 0.4 * q), Math.max(30, 0.4 * q), iron);
    if (stay !== undefined) parts.push(stay);
  }
  return parts;
}

export function waterTowerParts(input: WaterTowerInput): TriMesh[] {
  const stand = input.stand === "masonry_tower" ? masonryStand(input) : input.stand === "steel_legs" ? steelStand(input) : trestleStand(input);
  return [...stand, ...tankParts(input), ...roofParts(input), ...spoutParts(input)];
}
