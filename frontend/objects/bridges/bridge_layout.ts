// The layout every bridge kind shares, in the builders' frame (x across with
// the deck from -b to b, y along from 0 to the total length, the deck top at
// z = 0, the ground at z = -deckHeight): spans, pier intervals, and the
// common parts built from them — piers (frustums with batter), the deck slab
// and the parapet (a wall, or a railing panel with one opening per post
// interval). Profile prisms turn a y-z outline into a solid across x.
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { Mat4 } from "../../platform/core/mat4";
import { boxFromRanges } from "../builders/box_forms";
import { BuilderMesh } from "../builders/builder_mesh";
import { prism } from "../builders/prism";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import type { ParameterView } from "../framework/parameter_view";
import { MOVABLE_KINDS } from "./bridge_declarations";
import { archCurve as viaductArchCurve } from "../paths/viaduct_layout";

export const MAX_SPANS = 30;
export const MAX_RAILING_OPENINGS = 400;

export interface Interval {
  y0: number;
  y1: number;
}

export interface BridgeLayout {
  kind: string;
  movable: boolean;
  /** Span length S, span count n, pier thickness P. */
  S: number;
  n: number;
  P: number;
  abutments: boolean;
  /** Half the deck width. */
  b: number;
  /** Deck thickness. */
  D: number;
  /** Deck top above the ground. */
  H: number;
  /** The ground in the builders' frame (-H). */
  ground: number;
  parapet: "none" | "wall" | "railing";
  /** Total length. */
  L: number;
  spans: Interval[];
  piers: Interval[];
}

const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));
export { clamp };

export function bridgeLayout(view: ParameterView, kind: string): BridgeLayout {
  const movable = MOVABLE_KINDS.has(kind);
  const S = Math.max(1, view.boundedFloat("spanLength"));
  const n = movable ? 1 : clamp(Math.round(view.boundedInt("spanCount")), 1, MAX_SPANS);
  const P = Math.max(1, view.boundedFloat("pierThickness"));
  const abutments = !movable && view.bool("abutments");
  const b = Math.max(1, view.boundedFloat("deckWidth")) / 2;
  const D = Math.max(1, view.boundedFloat("deckThickness"));
  const H = Math.max(0, view.boundedFloat("deckHeight"));
  const parapet = movable ? "none" : (view.choice("parapet") as BridgeLayout["parapet"]);
  const L = n * S + Math.max(0, n - 1) * P + (abutments ? 2 * P : 0);
  const first = abutments ? P : 0;
  const spans = Array.from({ length: n }, (_, i) => ({ y0: first + i * (S + P), y1: first + i * (S + P) + S }));
  const piers: Interval[] = [];
  if (abutments) piers.push({ y0: 0, y1: P });
  for (let i = 0; i + 1 < n; i++) piers.push({ y0: spans[i]!.y1, y1: spans[i]!.y1 + P });
  if (abutments) piers.push({ y0: L - P, y1: L });
  return { kind, movable, S, n, P, abutments, b, D, H, ground: -H, parapet, L, spans, piers };
}

/** The piers' width across the bridge: pierWidth when set, else the deck width. */
export function pierWidthOf(view: ParameterView, layout: BridgeLayout): number {
  const width = view.boundedFloat("pierWidth");
  return width > 0 ? width : 2 * layout.b;
}

/** Piers from the ground up to `top`, each a frustum whose foot is wider by batter x height on every side; none when the top is less than 1 above the ground. */
export function piers(view: ParameterView, layout: BridgeLayout, top: number, material: Material, intervals: readonly Interval[] = layout.piers): TriMesh[] {
  const height = top - layout.ground;
  if (!(height >= 1)) return [];
  const width = pierWidthOf(view, layout);
  const spread = Math.max(0, view.boundedFloat("pierBatter")) * height;
  return intervals.map(({ y0, y1 }) => {
    const depth = y1 - y0;
    if (spread === 0) return boxFromRanges(-width / 2, width / 2, y0, y1, layout.ground, top, material);
    return pyramidFrustum(width + 2 * spread, depth + 2 * spread, width, depth, height, material).transformed(Mat4.translation(0, (y0 + y1) / 2, layout.ground));
  });
}

/** A y-z outline made a solid from x0 to x1. */
export function profilePrism(outline: readonly { y: number; z: number }[], x0: number, x1: number, material: Material, holes: readonly (readonly { y: number; z: number }[])[] = []): TriMesh {
  const lift = (loop: readonly { y: number; z: number }[]) => loop.map((p) => new Vec3(x0, p.y, p.z));
  return prism(lift(outline), holes.map(lift), Math.abs(x1 - x0), new Vec3(x1 >= x0 ? 1 : -1, 0, 0), material);
}

/** An x-z cross-section made a solid from y0 to y1. */
export function sectionPrism(outline: readonly { x: number; z: number }[], y0: number, y1: number, material: Material, holes: readonly (readonly { x: number; z: number }[])[] = []): TriMesh {
  const lift = (loop: readonly { x: number; z: number }[]) => loop.map((p) => new Vec3(p.x, y0, p.z));
  return prism(lift(outline), holes.map(lift), Math.abs(y1 - y0), new Vec3(0, y1 >= y0 ? 1 : -1, 0), material);
}

/** An x-y outline made a solid from z0 to z1. */
export function planPrism(outline: readonly { x: number; y: number }[], z0: number, z1: number, material: Material): TriMesh {
  return prism(outline.map((p) => new Vec3(p.x, p.y, z0)), [], Math.abs(z1 - z0), new Vec3(0, 0, z1 >= z0 ? 1 : -1), material);
}

/** The deck slab from y0 to y1, half-width `half`, from -D to 0. */
export function deckSlab(layout: BridgeLayout, material: Material, half = layout.b, y0 = 0, y1 = layout.L): TriMesh {
  return boxFromRanges(-half, half, y0, y1, -layout.D, 0, material);
}

/** The parapet on both deck edges: a solid wall or a railing panel; none for "none" or no height. */
export function parapet(view: ParameterView, layout: BridgeLayout, material: Material): TriMesh[] {
  const g = view.boundedFloat("parapetHeight");
  if (layout.parapet === "none" || !(g > 0)) return [];
  const f = clamp(view.boundedFloat("parapetThickness"), 1, Math.max(1, 0.4 * layout.b));
  const { b, L } = layout;
  const sides: [number, number][] = [
    [b - f, b],
    [-b, -b + f],
  ];
  // The panel sinks a little into the deck so that the union joins them through a volume, not a face.
  const foot = -Math.min(0.5 * layout.D, 0.5 * g);
  const outline = [
    { y: 0, z: foot },
    { y: L, z: foot },
    { y: L, z: g },
    { y: 0, z: g },
  ];
  if (layout.parapet === "wall") return sides.map(([x0, x1]) => profilePrism(outline, x0, x1, material));
  const k = clamp(Math.round(L / Math.max(1, 1.4 * g)), 1, MAX_RAILING_OPENINGS);
  const interval = L / k;
  const post = Math.min(f, 0.4 * interval);
  const rail = clamp(0.15 * g, 1, g / 2);
  if (!(2 * rail < g)) return sides.map(([x0, x1]) => profilePrism(outline, x0, x1, material));
  return sides.map(([x0, x1]) => railingPanel(x0, x1, L, foot, g, rail, k, post, material));
}

/** The axis normals of the railing's faces (the mesh copies them). */
const AXIS_NORMALS = {
  x: new Vec3(1, 0, 0),
  minusX: new Vec3(-1, 0, 0),
  y: new Vec3(0, 1, 0),
  minusY: new Vec3(0, -1, 0),
  z: new Vec3(0, 0, 1),
  minusZ: new Vec3(0, 0, -1),
};

/**
 * A railing panel across x0..x1 along 0..L from z0 to g with k openings
 * between the rails (one per post interval), built face by face: the long
 * rail faces are split at every post edge so that the panel is closed
 * without T-junctions, and the openings need no polygon triangulation.
 */
function railingPanel(x0: number, x1: number, L: number, z0: number, g: number, rail: number, k: number, post: number, material: Material): TriMesh {
  const out = new BuilderMesh(material);
  // 18 k + 10 quads: rail and post faces on both sides, the ends, the bottom and top strips, the openings' walls.
  out.reserve(4 * (18 * k + 10), 2 * (18 * k + 10));
  const interval = L / k;
  const edges: number[] = [0];
  for (let j = 0; j < k; j++) edges.push(j * interval + post / 2, (j + 1) * interval - post / 2);
  edges.push(L);
  const low = rail;
  const high = g - rail;
  // The mesh copies every corner it is given: four scratch points, taken in turn, serve each quad's corners.
  const corners = [0, 1, 2, 3].map(() => ({ x: 0, y: 0, z: 0 }));
  let turn = 0;
  const p = (x: number, y: number, z: number) => {
    const corner = corners[turn++ & 3]!;
    corner.x = x;
    corner.y = y;
    corner.z = z;
    return corner;
  };
  const quadX = (x: number, y0: number, y1: number, za: number, zb: number, facing: number) => {
    const a = p(x, y0, za);
    const b = p(x, y1, za);
    const c = p(x, y1, zb);
    const d = p(x, y0, zb);
    if (facing > 0) out.quad(a, b, c, d, AXIS_NORMALS.x);
    else out.quad(a, d, c, b, AXIS_NORMALS.minusX);
  };
  for (const [x, facing] of [
    [x1, 1],
    [x0, -1],
  ] as const) {
    for (let i = 0; i + 1 < edges.length; i++) {
      quadX(x, edges[i]!, edges[i + 1]!, z0, low, facing);
      quadX(x, edges[i]!, edges[i + 1]!, high, g, facing);
      // Posts: the pieces between openings (odd i are openings).
      if (i % 2 === 0) quadX(x, edges[i]!, edges[i + 1]!, low, high, facing);
    }
  }
  // Outer ends, bottom and top.
  out.quad(p(x0, 0, z0), p(x1, 0, z0), p(x1, 0, g), p(x0, 0, g), AXIS_NORMALS.minusY);
  out.quad(p(x0, L, z0), p(x0, L, g), p(x1, L, g), p(x1, L, z0), AXIS_NORMALS.y);
  const strip = (z: number, up: boolean) => {
    for (let i = 0; i + 1 < edges.length; i++) {
      const [y0, y1] = [edges[i]!, edges[i + 1]!];
      if (up) out.quad(p(x0, y0, z), p(x1, y0, z), p(x1, y1, z), p(x0, y1, z), AXIS_NORMALS.z);
      else out.quad(p(x0, y0, z), p(x0, y1, z), p(x1, y1, z), p(x1, y0, z), AXIS_NORMALS.minusZ);
    }
  };
  strip(g, true);
  strip(z0, false);
  // The openings' inner walls.
  for (let j = 0; j < k; j++) {
    const y0 = edges[2 * j + 1]!;
    const y1 = edges[2 * j + 2]!;
    out.quad(p(x0, y0, low), p(x1, y0, low), p(x1, y1, low), p(x0, y1, low), AXIS_NORMALS.z);
    out.quad(p(x0, y0, high), p(x0, y1, high), p(x1, y1, high), p(x1, y0, high), AXIS_NORMALS.minusZ);
    out.quad(p(x0, y0, low), p(x0, y0, high), p(x1, y0, high), p(x1, y0, low), AXIS_NORMALS.y);
    out.quad(p(x0, y1, low), p(x1, y1, low), p(x1, y1, high), p(x0, y1, high), AXIS_NORMALS.minusY);
  }
  return out.mesh;
}

/** The arch curve from a to b springing at height s with rise r, left to right, as (y, z) points. */
export function archCurve(a: number, b: number, s: number, r: number, pointed: boolean): { y: number; z: number }[] {
  return viaductArchCurve({ start: a, end: b, springing: s, rise: r, shape: pointed ? "pointed" : "round" }).map(([y, z]) => ({ y, z }));
}
