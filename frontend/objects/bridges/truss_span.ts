// A truss span between y0 and y1 in the builders' frame: two trusses on the
// deck edges (top and bottom chords, end posts, diagonals by web pattern,
// verticals), cross struts at every panel point and portal bracing at both
// ends. Web members are parallelograms between the chords' outer faces,
// clipped to the span, each extruded the plate thickness across x.
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { clamp, profilePrism, sectionPrism } from "./bridge_layout";

export interface TrussSpec {
  y0: number;
  y1: number;
  /** Half-width of the deck: the trusses stand at b - t..b and -b..-b + t. */
  b: number;
  /** Plate thickness t (across x), truss depth d, chord depth c, web width. */
  t: number;
  d: number;
  c: number;
  web: number;
  panels: number;
  pattern: string;
  /** The truss bottom in the builders' frame. */
  bottom: number;
  through: boolean;
  portalBracing: boolean;
}

type Point = { y: number; z: number };

/** Clips a convex polygon to y0 <= y <= y1 and z0 <= z <= z1. */
function clipToBox(polygon: Point[], y0: number, y1: number, z0: number, z1: number): Point[] {
  // How far inside plane k a point is: y >= y0, y <= y1, z >= z0, z <= z1 in turn.
  const inside = (k: number, p: Point) => (k === 0 ? p.y - y0 : k === 1 ? y1 - p.y : k === 2 ? p.z - z0 : z1 - p.z);
  let out = polygon;
  for (let k = 0; k < 4; k++) {
    const next: Point[] = [];
    for (let i = 0; i < out.length; i++) {
      const p = out[i]!;
      const q = out[(i + 1) % out.length]!;
      const dp = inside(k, p);
      const dq = inside(k, q);
      if (dp >= 0) next.push(p);
      if ((dp >= 0) !== (dq >= 0)) {
        const t = dp / (dp - dq);
        next.push({ y: p.y + t * (q.y - p.y), z: p.z + t * (q.z - p.z) });
      }
    }
    out = next;
  }
  return out;
}

/** The web member along the line through (ya, za) and (yb, zb), `width` wide, between the chord outer faces and within the span. */
function member(spec: TrussSpec, ya: number, za: number, yb: number, zb: number): Point[] {
  const top = spec.bottom + spec.d;
  const dy = yb - ya;
  const dz = zb - za;
  const length = Math.hypot(dy, dz);
  // Long enough to pass both chord faces; the clip trims it.
  const reach = (spec.d + spec.web) / Math.max(1e-9, Math.abs(dz) / length);
  const uy = dy / length;
  const uz = dz / length;
  const ny = (-uz * spec.web) / 2;
  const nz = (uy * spec.web) / 2;
  const cy = (ya + yb) / 2;
  const cz = (za + zb) / 2;
  const p0 = { y: cy - uy * reach, z: cz - uz * reach };
  const p1 = { y: cy + uy * reach, z: cz + uz * reach };
  const quad = [
    { y: p0.y + ny, z: p0.z + nz },
    { y: p0.y - ny, z: p0.z - nz },
    { y: p1.y - ny, z: p1.z - nz },
    { y: p1.y + ny, z: p1.z + nz },
  ];
  return clipToBox(quad, spec.y0, spec.y1, spec.bottom, top);
}

/** Whether panel k has its rising diagonal, its falling one (or both for "x_braced"). */
function diagonals(pattern: string, k: number, panels: number): { rising: boolean; falling: boolean } {
  switch (pattern) {
    case "x_braced":
      return { rising: true, falling: true };
    case "pratt":
      return { rising: k >= panels / 2, falling: k < panels / 2 };
    case "howe":
      return { rising: k < panels / 2, falling: k >= panels / 2 };
    default:
      return { rising: k % 2 === 0, falling: k % 2 === 1 };
  }
}

export function trussSpan(spec: TrussSpec, material: Material): TriMesh[] {
  const { y0, y1, b, t, d, c, web, bottom } = spec;
  const panels = clamp(Math.round(spec.panels), 2, 20);
  const top = bottom + d;
  const panel = (y1 - y0) / panels;
  const low = bottom + c / 2;
  const high = top - c / 2;
  const outlines: Point[][] = [];
  const rect = (ya: number, yb: number, za: number, zb: number): Point[] => [
    { y: ya, z: za },
    { y: yb, z: za },
    { y: yb, z: zb },
    { y: ya, z: zb },
  ];
  outlines.push(rect(y0, y1, top - c, top), rect(y0, y1, bottom, bottom + c));
  outlines.push(rect(y0, y0 + web, bottom, top), rect(y1 - web, y1, bottom, top));
  for (let k = 0; k < panels; k++) {
    const ya = y0 + k * panel;
    const yb = ya + panel;
    const { rising, falling } = diagonals(spec.pattern, k, panels);
    if (rising) outlines.push(member(spec, ya, low, yb, high));
    if (falling) outlines.push(member(spec, ya, high, yb, low));
    if (k > 0 && spec.pattern !== "warren") outlines.push(rect(ya - web / 2, ya + web / 2, bottom, top));
  }
  const parts: TriMesh[] = [];
  for (const [x0, x1] of [
    [b - t, b],
    [-b, -b + t],
  ] as const) {
    for (const outline of outlines) if (outline.length >= 3) parts.push(profilePrism(outline, x0, x1, material));
  }
  // Cross struts reach half into the trusses so that they join through a volume.
  const strutLow = spec.through ? top - c : bottom;
  const strutHigh = spec.through ? top : bottom + c;
  for (let k = 0; k <= panels; k++) {
    const y = y0 + k * panel;
    parts.push(boxFromRanges(-b + t / 2, b - t / 2, Math.max(y0, y - web / 2), Math.min(y1, y + web / 2), strutLow, strutHigh, material));
  }
  if (spec.through && spec.portalBracing) {
    const knee = clamp(2 * c, 1, 0.5 * (b - t));
    const strutTop = top - c + c / 4;
    const strutBottom = top - c - web;
    for (const [ya, yb] of [
      [y0, y0 + web],
      [y1 - web, y1],
    ] as const) {
      parts.push(boxFromRanges(-b + t / 2, b - t / 2, ya, yb, strutBottom, strutTop, material));
      for (const side of [-1, 1]) {
        const inner = side * (b - t);
        const into = side * (t / 2);
        const corner = [
          { x: inner + into, z: strutBottom + web / 4 },
          { x: inner + into, z: strutBottom - knee },
          { x: inner - side * knee, z: strutBottom + web / 4 },
        ];
        parts.push(sectionPrism(corner, ya, yb, material));
      }
    }
  }
  return parts;
}
