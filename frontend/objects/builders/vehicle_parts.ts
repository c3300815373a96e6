// Railway vehicle parts in the caller's units (wheel radius r, gauge g; x
// along the vehicle, y across, z up): wheelsets, axle positions, frames,
// coupling rods and cranks, buffers, head lamps, pantographs, gangway pieces
// and couplers. "simple" halves segment counts and drops details.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { Material } from "../../render/materials/material";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "./box_forms";
import { cylinder, lyingCylinder } from "./revolved_solids";

export function vehicleMetal(): Material {
  return new Material({ r: 0.25, g: 0.25, b: 0.26, a: 1 }, undefined, 0.3, 0.7);
}

const BLACK = new Material({ r: 0.05, g: 0.05, b: 0.05, a: 1 }, undefined, 0, 0.9);
const INSULATOR = new Material({ r: 0.75, g: 0.75, b: 0.78, a: 1 });
const ARM = new Material({ r: 0.32, g: 0.33, b: 0.35, a: 1 }, undefined, 0.3, 0.7);
const COUPLER = new Material({ r: 0.18, g: 0.18, b: 0.19, a: 1 }, undefined, 0.6, 0.5);

/** The box of the size with its lower corner at the point. */
function boxAt(size: Point3Like, corner: Point3Like, material: Material): TriMesh {
  return boxFromRanges(corner.x, corner.x + size.x, corner.y, corner.y + size.y, corner.z, corner.z + size.z, material);
}

/** A disc of radius r from y0 to y1 about the line x = 0, z = height. */
function discAcross(r: number, y0: number, y1: number, height: number, segments: number, material: Material, x = 0): TriMesh {
  return lyingCylinder(r, y1 - y0, segments, { x, y: y0, z: height }, material);
}

export interface WheelsetOptions {
  simple?: boolean;
  spoked?: boolean;
  material?: Material;
}

export function treadWidth(r: number): number {
  return Math.max(0.2, 0.22 * r);
}

/** The axle across the gauge at height r, treads outside the gauge, flanges on their inner sides, hub discs (or spokes and hubs) outside. */
export function wheelset(r: number, g: number, options: WheelsetOptions = {}): TriMesh {
  const material = options.material ?? vehicleMetal();
  const segments = options.simple ? 12 : 24;
  const tread = treadWidth(r);
  const flange = Math.max(0.1, 0.07 * r);
  const half = g / 2;
  const parts: TriMesh[] = [discAcross(Math.max(0.1, 0.1 * r), -half - tread, half + tread, r, segments, material)];
  for (const side of [-1, 1]) {
    const inner = side > 0 ? half : -half - tread;
    parts.push(discAcross(r, inner, inner + tread, r, segments, material));
    if (!options.simple) parts.push(discAcross(1.07 * r, side > 0 ? half - flange : -half, side > 0 ? half : -half + flange, r, segments, material));
    const outerFace = side > 0 ? half + tread : -half - tread;
    const hubDepth = 0.05 * r;
    if (options.spoked && !options.simple) {
      parts.push(discAcross(0.25 * r, side > 0 ? outerFace : outerFace - hubDepth, side > 0 ? outerFace + hubDepth : outerFace, r, segments, BLACK));
      for (let k = 0; k < 6; k++) {
        const a = (k * Math.PI) / 3;
        const y = outerFace + (side * hubDepth) / 2;
        const spoke = bar({ x: 0, y, z: r }, { x: 0.84 * r * Math.cos(a), y, z: r + 0.84 * r * Math.sin(a) }, 0.06 * r, 0.06 * r, BLACK);
        if (spoke) parts.push(spoke);
      }
    } else {
      parts.push(discAcross(0.84 * r, side > 0 ? outerFace : outerFace - hubDepth, side > 0 ? outerFace + hubDepth : outerFace, r, segments, material));
    }
  }
  return mergeMeshes(parts);
}

/** One axle at 0, else max(1, round(count)) axles evenly from -wheelbase/2 to +wheelbase/2. */
export function axlePositions(count: number, wheelbase: number): number[] {
  const n = Math.max(1, Math.round(Number.isFinite(count) ? Math.min(count, 64) : 1));
  if (n === 1) return [0];
  return Array.from({ length: n }, (_, i) => -wheelbase / 2 + (wheelbase * i) / (n - 1));
}

export type FrameStyle = "none" | "plain" | "coach" | "freight" | "loco";

/** The top height of a frame: 2.05 r for "coach", 1.45 r for the others, 0 for "none". */
export function frameTop(style: FrameStyle, r: number): number {
  return style === "none" ? 0 : style === "coach" ? 2.05 * r : 1.45 * r;
}

/** The running gear's frame; a larger frame height is filled up by a block. */
export function vehicleFrame(style: FrameStyle, r: number, g: number, wheelbase: number, frameHeight = 0, material: Material = vehicleMetal()): TriMesh {
  if (style === "none") return mergeMeshes([]);
  const top = frameTop(style, r);
  const length = wheelbase + 2.4 * r;
  const beam = Math.max(0.2, 0.15 * r);
  const y = g / 2 + treadWidth(r) * 0.5;
  const parts: TriMesh[] = [];
  const sideBeam = (z0: number, z1: number) => {
    for (const side of [-1, 1]) parts.push(boxFromRanges(-length / 2, length / 2, side * y - beam / 2, side * y + beam / 2, z0, z1, material));
  };
  const axles = axlePositions(Math.max(2, Math.round(wheelbase / (2.5 * r)) + 1), wheelbase);
  switch (style) {
    case "plain":
      sideBeam(top - 0.4 * r, top);
      parts.push(boxFromRanges(-0.3 * r, 0.3 * r, -y, y, top - 0.3 * r, top, material));
      break;
    case "coach":
      sideBeam(1.25 * r, 1.65 * r);
      parts.push(boxFromRanges(-0.4 * r, 0.4 * r, -y, y, 1.65 * r, top, material));
      for (const x of axles) {
        for (const side of [-1, 1]) {
          parts.push(boxFromRanges(x - 0.3 * r, x + 0.3 * r, side * y - beam, side * y + beam, 0.7 * r, 1.25 * r, material));
          parts.push(cylinder(0.15 * r, 0.4 * r, 8, { x, y: side * y, z: 1.65 * r }, material));
        }
      }
      break;
    case "freight":
      for (const side of [-1, 1]) {
        const [first, last] = [axles[0]!, axles[axles.length - 1]!];
        const low = bar({ x: first, y: side * y, z: 0.8 * r }, { x: last, y: side * y, z: 0.8 * r }, beam, 0.2 * r, material);
        const up = bar({ x: first, y: side * y, z: r }, { x: 0, y: side * y, z: top - 0.1 * r }, beam, 0.2 * r, material);
        const down = bar({ x: 0, y: side * y, z: top - 0.1 * r }, { x: last, y: side * y, z: r }, beam, 0.2 * r, material);
        for (const piece of [low, up, down]) if (piece) parts.push(piece);
        parts.push(cylinder(0.15 * r, 0.35 * r, 8, { x: 0, y: side * y, z: 0.9 * r }, material));
      }
      parts.push(boxFromRanges(-0.3 * r, 0.3 * r, -y, y, top - 0.3 * r, top, material));
      break;
    case "loco":
      sideBeam(0.6 * r, top);
      for (const x of axles) for (const side of [-1, 1]) parts.push(boxFromRanges(x - 0.35 * r, x + 0.35 * r, side * y - beam, side * y + beam, 0.3 * r, 0.6 * r, material));
      break;
  }
  if (frameHeight > top) parts.push(boxFromRanges(-length / 2, length / 2, -y - beam / 2, y + beam / 2, top, frameHeight, material));
  return mergeMeshes(parts);
}

/** Crank points are (x, z) at the wheel faces; consecutive points are joined by rods, runs at one height by one rod. */
export function couplingRods(r: number, g: number, cranks: readonly { x: number; z: number }[], material: Material = vehicleMetal()): TriMesh {
  const width = Math.max(0.15, 0.1 * r);
  const height = Math.max(0.2, 0.16 * r);
  const parts: TriMesh[] = [];
  const level = (p: { z: number }, q: { z: number }) => Math.abs(p.z - q.z) < 1e-9;
  const rods: { x: number; z: number }[][] = [];
  for (let i = 1; i < cranks.length; i++) {
    const last = rods[rods.length - 1];
    if (last && level(last[0]!, last[1]!) && level(cranks[i - 1]!, cranks[i]!) && level(last[1]!, cranks[i]!)) last[1] = cranks[i]!;
    else rods.push([cranks[i - 1]!, cranks[i]!]);
  }
  for (const side of [-1, 1]) {
    const y = side * (g / 2 + 1.1 * treadWidth(r));
    for (const [p, q] of rods) {
      const rod = bar({ x: p!.x, y, z: p!.z }, { x: q!.x, y, z: q!.z }, width, height, material);
      if (rod) parts.push(rod);
    }
    const face = side * (g / 2 + treadWidth(r));
    for (const c of cranks) {
      parts.push(discAcross(0.25 * r, Math.min(face, face + side * 0.05 * r), Math.max(face, face + side * 0.05 * r), c.z, 12, material, c.x));
      parts.push(discAcross(width / 2, Math.min(face, y + side * width), Math.max(face, y + side * width), c.z, 8, material, c.x));
    }
  }
  return mergeMeshes(parts);
}

/** Turns a part built along +z to point along +x. */
const ALONG_X = Mat4.rotationY(Math.PI / 2);

/** A buffer of head radius a: a plunger of radius max(0.55 a, 0.001) and the head, pointing outward along x. */
export function buffer(a: number, material: Material = vehicleMetal()): TriMesh {
  const plunger = cylinder(Math.max(0.55 * a, 0.001), 1.2 * a, 12, undefined, material);
  const head = cylinder(a, 0.2 * a, 16, { x: 0, y: 0, z: 1.2 * a }, material);
  return mergeMeshes([plunger, head], ALONG_X);
}

/** A head lamp of lens radius a pointing along x: housing 1.08 a by 0.8 a deep, lens a by 0.25 a, emissive in the colour when lit. */
export function headLamp(a: number, lit: boolean, color = { r: 1, g: 0.95, b: 0.8, a: 1 }, material: Material = vehicleMetal()): TriMesh {
  const lens = lit ? new Material(color, undefined, 0, 0.3, 1) : new Material({ r: 0.1, g: 0.1, b: 0.1, a: 1 }, undefined, 0, 0.3);
  return mergeMeshes([cylinder(1.08 * a, 0.8 * a, 14, undefined, material), cylinder(a, 0.25 * a, 14, { x: 0, y: 0, z: 0.8 * a }, lens)], ALONG_X);
}

export type PantographStyle = "single" | "diamond";

/** A pantograph from the base height to the raised contact height (the top of its contact strip), half width w: insulators, arms, collector head and contact strip. */
export function pantograph(style: PantographStyle, baseHeight: number, contactHeight: number, w: number): TriMesh {
  const head = { x: 0.18 * w, y: 2 * w, z: 0.06 * w };
  const parts: TriMesh[] = [];
  for (const x of [-0.6 * w, 0.6 * w]) for (const y of [-0.5 * w, 0.5 * w]) parts.push(cylinder(0.06 * w, 0.15 * w, 8, { x, y, z: baseHeight }, INSULATOR));
  const base = baseHeight + 0.15 * w;
  // The contact strip's top is the contact height; the arms meet under the collector head.
  const top = Math.max(contactHeight - 1.5 * head.z, base + 0.1 * w);
  const knee = { x: style === "single" ? 0.7 * w : 0.5 * w, z: (base + top) / 2 };
  const arms: [Vec3, Vec3][] = [];
  for (const y of [-0.4 * w, 0.4 * w]) {
    arms.push([new Vec3(-0.6 * w, y, base), new Vec3(knee.x, y, knee.z)], [new Vec3(knee.x, y, knee.z), new Vec3(0, y, top)]);
    if (style === "diamond") arms.push([new Vec3(0.6 * w, y, base), new Vec3(-knee.x, y, knee.z)], [new Vec3(-knee.x, y, knee.z), new Vec3(0, y, top)]);
  }
  for (const [p, q] of arms) {
    const arm = bar(p, q, 0.04 * w, 0.04 * w, ARM);
    if (arm) parts.push(arm);
  }
  parts.push(boxAt(head, { x: -head.x / 2, y: -head.y / 2, z: top }, ARM));
  parts.push(boxAt({ x: head.x / 2, y: head.y, z: head.z / 2 }, { x: -head.x / 4, y: -head.y / 2, z: top + head.z }, BLACK));
  return mergeMeshes(parts);
}

export type GangwayStyle = "rubber" | "bellows";

export interface GangwayPiece {
  /** The extension along x over which the piece is shown. */
  from: number;
  to: number;
  mesh: TriMesh;
}

/** Pieces of a gangway of the length around an opening (width x height, bottom at z = 0): a compressed piece from -150, equal ranges, and the end frame. */
export function gangwayPieces(style: GangwayStyle, length: number, fold: number, opening: { width: number; height: number }, material: Material = BLACK): GangwayPiece[] {
  const count = style === "rubber" ? 3 : Math.max(2, Math.round(length / (2.2 * Math.max(fold, 1e-9))));
  const wall = Math.max(0.05 * opening.width, 1e-3);
  const frameAround = (x0: number, x1: number) => {
    const w = opening.width / 2;
    const h = opening.height;
    return mergeMeshes([
      boxFromRanges(x0, x1, -w - wall, -w, 0, h + wall, material),
      boxFromRanges(x0, x1, w, w + wall, 0, h + wall, material),
      boxFromRanges(x0, x1, -w, w, h, h + wall, material),
    ]);
  };
  const pieces: GangwayPiece[] = [{ from: -150, to: 0, mesh: frameAround(0, Math.max(wall, 0.1 * length)) }];
  const step = length / count;
  for (let i = 0; i < count; i++) pieces.push({ from: i * step, to: (i + 1) * step, mesh: frameAround(0, (i + 1) * step) });
  pieces.push({ from: -150, to: length, mesh: frameAround(length, length + wall) });
  return pieces;
}

/** The screw coupling at buffer height a: hook, link and the buffer-beam plate. */
export function screwCoupling(a: number): TriMesh {
  return mergeMeshes([
    boxAt({ x: 360, y: 60, z: 110 }, { x: -60, y: -30, z: a - 80 }, COUPLER),
    boxAt({ x: 70, y: 60, z: 90 }, { x: 230, y: -30, z: a + 30 }, COUPLER),
    boxAt({ x: 1, y: a, z: a }, { x: -1, y: -a / 2, z: a / 2 }, COUPLER),
  ]);
}

/** The centre coupler at height a: head, shank and the buffer-beam plate. */
export function centreCoupler(a: number): TriMesh {
  return mergeMeshes([
    boxAt({ x: 260, y: 340, z: 340 }, { x: -320, y: -170, z: a - 170 }, COUPLER),
    boxAt({ x: 60, y: 140, z: 140 }, { x: -60, y: -70, z: a - 70 }, COUPLER),
    boxAt({ x: 1, y: a, z: a }, { x: -1, y: -a / 2, z: a / 2 }, COUPLER),
  ]);
}
