// The fixed steel and concrete kinds of `ParamBridge` in the builders'
// frame: `truss` (a truss per span, through or deck), `plate_girder` (webs
// with flanges, stiffeners and cross bracing the whole length),
// `steel_arch` (parabolic ribs per span with hangers, tied or under the
// deck) and `concrete_beam` (slab, tee or hollow box section with parabolic
// haunches over inner piers). Parts that meet reach into each other so that
// the union joins them through a volume.
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import type { ParameterView } from "../framework/parameter_view";
import { clamp, deckSlab, parapet, piers, profilePrism, sectionPrism, type BridgeLayout } from "./bridge_layout";
import { trussSpan } from "./truss_span";

export const MAX_STIFFENERS = 200;
export const MAX_BRACES = 200;
const RIB_POINTS = 25;
const HAUNCH_POINTS = 17;

/** Truss bottom and top for the deck position. */
export function trussExtent(view: ParameterView, layout: BridgeLayout): { bottom: number; top: number; through: boolean } {
  const through = view.choice("position") === "through";
  const d = Math.max(1, view.boundedFloat("trussDepth"));
  const bottom = through ? -layout.D : -layout.D - d;
  return { bottom, top: bottom + d, through };
}

export function buildTruss(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const { b } = layout;
  const t = clamp(view.boundedFloat("plateThickness"), 1, b / 2);
  const d = Math.max(1, view.boundedFloat("trussDepth"));
  const { bottom, through } = trussExtent(view, layout);
  const steel = view.material("structureMaterial");
  const parts: TriMesh[] = [];
  for (const span of layout.spans) {
    parts.push(
      ...trussSpan(
        {
          y0: span.y0,
          y1: span.y1,
          b,
          t,
          d,
          c: clamp(view.boundedFloat("chordDepth"), 1, d / 3),
          web: Math.max(1, view.boundedFloat("webWidth")),
          panels: view.boundedInt("panelCount"),
          pattern: view.choice("pattern"),
          bottom,
          through,
          portalBracing: view.bool("portalBracing"),
        },
        steel,
      ),
    );
  }
  // A through deck reaches half into the trusses' plates.
  parts.push(deckSlab(layout, view.material("deckMaterial"), through ? b - t / 2 : b));
  // Piers reach into the deck or the bottom chord: the trusses start at the pier faces, and meeting along an edge alone would not unite.
  const chord = clamp(view.boundedFloat("chordDepth"), 1, d / 3);
  parts.push(...piers(view, layout, through ? -layout.D / 2 : bottom + chord / 2, view.material("pierMaterial")));
  parts.push(...parapet(view, layout, steel));
  return parts;
}

export interface GirderLayout {
  G: number;
  w: number;
  flange: number;
  flangeThickness: number;
  top: number;
  bottom: number;
  xs: number[];
  through: boolean;
}

export function plateGirderLayout(view: ParameterView, layout: BridgeLayout): GirderLayout {
  const G = Math.max(1, view.boundedFloat("girderDepth"));
  const w = Math.max(1, view.boundedFloat("webThickness"));
  const flange = clamp(view.boundedFloat("flangeWidth"), w, Math.max(w, layout.b));
  const flangeThickness = clamp(view.boundedFloat("flangeThickness"), 1, G / 4);
  const through = view.choice("position") === "through";
  const top = through ? G - layout.D : -layout.D;
  const count = through ? 2 : clamp(view.boundedInt("girderCount"), 2, 8);
  const X = Math.max(flange / 2, layout.b - flange / 2);
  const xs = Array.from({ length: count }, (_, i) => -X + (2 * X * i) / (count - 1));
  return { G, w, flange, flangeThickness, top, bottom: top - G, xs, through };
}

export function buildPlateGirder(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const girder = plateGirderLayout(view, layout);
  const { G, w, flange, flangeThickness: ft, top, bottom, xs } = girder;
  const { L } = layout;
  const steel = view.material("structureMaterial");
  const parts: TriMesh[] = [];
  const spacing = Math.max(0, view.boundedFloat("stiffenerSpacing"));
  const stiffeners = spacing > 0 ? Math.min(MAX_STIFFENERS, Math.floor(L / spacing)) : 0;
  for (const x of xs) {
    parts.push(boxFromRanges(x - w / 2, x + w / 2, 0, L, bottom, top, steel));
    parts.push(boxFromRanges(x - flange / 2, x + flange / 2, 0, L, top - ft, top, steel));
    parts.push(boxFromRanges(x - flange / 2, x + flange / 2, 0, L, bottom, bottom + ft, steel));
    for (let j = 0; j < stiffeners; j++) {
      const y = ((j + 1) * L) / (stiffeners + 1);
      parts.push(boxFromRanges(x - flange / 2 + ft / 4, x + flange / 2 - ft / 4, y - 0.75 * w, y + 0.75 * w, bottom + ft / 2, top - ft / 2, steel));
    }
  }
  if (view.bool("crossBracing")) {
    const positions = clamp(Math.floor(L / (spacing > 0 ? 2 * spacing : 2 * G)), 1, MAX_BRACES);
    const brace = Math.max(1, 2 * w);
    for (let i = 0; i + 1 < xs.length; i++) {
      const gap = xs[i + 1]! - xs[i]! - w;
      const depth = G - 2 * ft;
      if (gap < 2 * brace || depth < 4 * brace) continue;
      const high = top - ft - brace / 2;
      const low = bottom + ft + brace / 2;
      for (let j = 0; j < positions; j++) {
        const y = ((j + 0.5) * L) / positions;
        const a = xs[i]!;
        const c = xs[i + 1]!;
        for (const [p, q] of [
          [{ x: a, z: high }, { x: c, z: high }],
          [{ x: a, z: high }, { x: c, z: low }],
          [{ x: a, z: low }, { x: c, z: high }],
        ] as const) {
          const piece = bar({ x: p.x, y, z: p.z }, { x: q.x, y, z: q.z }, brace, brace, steel);
          if (piece !== undefined) parts.push(piece);
        }
      }
    }
  }
  const deckHalf = girder.through ? xs[xs.length - 1]! : layout.b;
  parts.push(deckSlab(layout, view.material("deckMaterial"), deckHalf));
  parts.push(...piers(view, layout, bottom, view.material("pierMaterial")));
  parts.push(...parapet(view, layout, steel));
  return parts;
}

export function buildSteelArch(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const { b, D, ground } = layout;
  const steel = view.material("structureMaterial");
  const r = Math.max(1, view.boundedFloat("ribDepth"));
  const ribWidth = clamp(view.boundedFloat("ribWidth"), 1, b);
  const count = clamp(view.boundedInt("ribCount"), 2, 6);
  const X = Math.max(ribWidth / 2, b - ribWidth / 2);
  const tied = view.choice("archForm") === "tied";
  const rise = Math.max(1, view.boundedFloat("archRise"));
  const hangers = clamp(view.boundedInt("hangerCount"), 0, 60);
  const hanger = Math.max(1, view.boundedFloat("hangerSize"));
  const parts: TriMesh[] = [];
  for (const span of layout.spans) {
    const w = span.y1 - span.y0;
    // Tied: the rib's underside rises from the deck top; deck form: its top from the ground to at most -D - r.
    const base = tied ? 0 : ground;
    const height = tied ? rise : Math.min(rise, -D - r - ground);
    if (!(height > 0)) continue;
    const curve = (y: number) => base + (4 * height * (y - span.y0) * (span.y1 - y)) / (w * w);
    const points = Array.from({ length: RIB_POINTS }, (_, i) => span.y0 + (w * i) / (RIB_POINTS - 1));
    const lower = points.map((y) => ({ y, z: tied ? curve(y) : curve(y) - r }));
    const upper = points.map((y) => ({ y, z: tied ? curve(y) + r : curve(y) }));
    // The springings sink into the deck (tied) or the ground line so that they join through a volume.
    if (tied) {
      lower[0] = { y: span.y0, z: -D / 2 };
      lower[RIB_POINTS - 1] = { y: span.y1, z: -D / 2 };
    }
    const outline = [...lower, ...upper.reverse()];
    for (let k = 0; k < count; k++) {
      const x = -X + (2 * X * k) / (count - 1);
      parts.push(profilePrism(outline, x - ribWidth / 2, x + ribWidth / 2, steel));
      for (let i = 1; i <= hangers; i++) {
        const y = span.y0 + (w * i) / (hangers + 1);
        const z = curve(y);
        const from = tied ? -D / 2 : z - r / 2;
        const to = tied ? z + r / 2 : -D / 2;
        const free = tied ? z : -D - z;
        if (free < hanger) continue;
        const half = Math.min(hanger, ribWidth) / 2;
        parts.push(boxFromRanges(x - half, x + half, y - hanger / 2, y + hanger / 2, from, to, steel));
      }
    }
  }
  parts.push(deckSlab(layout, view.material("deckMaterial")));
  if (tied) parts.push(...piers(view, layout, -D, view.material("pierMaterial")));
  parts.push(...parapet(view, layout, steel));
  return parts;
}

export function concreteGirderDepth(view: ParameterView): number {
  return Math.max(1, view.boundedFloat("girderDepth"));
}

export function buildConcreteBeam(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const { b, D, L } = layout;
  const concrete = view.material("deckMaterial");
  const G = concreteGirderDepth(view);
  const bottom = -D - G;
  // The section reaches half into the deck.
  const top = -D / 2;
  const flange = clamp(D, 1, G / 3);
  const web = clamp(view.boundedFloat("webThickness"), 1, b);
  const form = view.choice("girderForm");
  const parts: TriMesh[] = [deckSlab(layout, concrete)];
  let footHalf = b;
  if (form === "slab") {
    parts.push(boxFromRanges(-b, b, 0, L, bottom, top, concrete));
  } else if (form === "tee") {
    parts.push(boxFromRanges(-b, b, 0, L, -D - flange, top, concrete));
    parts.push(boxFromRanges(-web / 2, web / 2, 0, L, bottom, -D - flange / 2, concrete));
    footHalf = web / 2;
  } else {
    footHalf = 0.6 * b;
    const halfAt = (z: number) => footHalf + ((b - footHalf) * (z - bottom)) / (-D - bottom);
    const outer = [
      { x: -footHalf, z: bottom },
      { x: footHalf, z: bottom },
      { x: b, z: -D },
      { x: b, z: top },
      { x: -b, z: top },
      { x: -b, z: -D },
    ];
    const innerTop = -D - flange;
    const innerBottom = bottom + flange;
    const holes = innerTop - innerBottom > 1 && halfAt(innerBottom) - web > 1
      ? [[
          { x: -(halfAt(innerBottom) - web), z: innerBottom },
          { x: halfAt(innerBottom) - web, z: innerBottom },
          { x: halfAt(innerTop) - web, z: innerTop },
          { x: -(halfAt(innerTop) - web), z: innerTop },
        ]]
      : [];
    parts.push(sectionPrism(outer, 0, L, concrete, holes));
  }
  const haunch = Math.max(0, view.boundedFloat("haunch"));
  if (haunch > 0 && layout.n > 1) {
    const deepening = haunch * G;
    const length = 2 * (layout.S / 4 + layout.P / 2);
    const into = Math.min(flange, G) / 2;
    for (let i = 0; i + 1 < layout.n; i++) {
      const centre = layout.spans[i]!.y1 + layout.P / 2;
      const under = Array.from({ length: HAUNCH_POINTS }, (_, k) => {
        const s = -1 + (2 * k) / (HAUNCH_POINTS - 1);
        return { y: centre + (s * length) / 2, z: bottom - deepening * (1 - s * s) };
      });
      const outline = [...under, { y: centre + length / 2, z: bottom + into }, { y: centre - length / 2, z: bottom + into }];
      const clipped = outline.map((p) => ({ y: clamp(p.y, 0, L), z: p.z }));
      parts.push(profilePrism(clipped, -footHalf, footHalf, concrete));
    }
  }
  parts.push(...piers(view, layout, bottom, view.material("pierMaterial")));
  parts.push(...parapet(view, layout, view.material("structureMaterial")));
  return parts;
}
