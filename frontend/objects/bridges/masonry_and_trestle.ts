// Two fixed kinds of `ParamBridge` built in the builders' frame:
// `masonry_arch` (one wall from the ground to the deck underside with an arch
// or rectangular opening per span, a string course, deck and parapet) and
// `timber_trestle` (bents of leaning posts with cap, sill and sway braces,
// stringers the whole length, deck and parapet; no piers).
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import type { ParameterView } from "../framework/parameter_view";
import { archRise, type ArchShape } from "../paths/viaduct_layout";
import { archCurve, clamp, deckSlab, parapet, profilePrism, type BridgeLayout } from "./bridge_layout";

export const MAX_BENTS = 80;

/** Where the arch crown of masonry openings may reach: the deck underside minus the ring thickness. */
export function masonryCrown(view: ParameterView, layout: BridgeLayout): number {
  return -layout.D - Math.max(1, view.boundedFloat("ringThickness"));
}

export interface MasonryOpening {
  a: number;
  b: number;
  /** The opening's outline from (a, ground) up over the top and down to (b, ground); none when it has no height. */
  top: { y: number; z: number }[];
  arched: boolean;
}

/** The opening of each span: kept P/2 from the bridge ends, arched when the rise allows, else rectangular up to the crown limit. */
export function masonryOpenings(view: ParameterView, layout: BridgeLayout): MasonryOpening[] {
  const crown = masonryCrown(view, layout);
  const shape = view.choice("archShape") as ArchShape;
  const ratio = view.boundedFloat("riseRatio");
  const openings: MasonryOpening[] = [];
  for (const span of layout.spans) {
    const a = Math.max(span.y0, layout.P / 2);
    const b = Math.min(span.y1, layout.L - layout.P / 2);
    const w = b - a;
    if (!(w > 0) || !(crown > layout.ground)) continue;
    const rise = Math.min(archRise(shape, ratio, w), crown - (layout.ground + 0.02 * w));
    if (rise < 0.01 * w) {
      openings.push({ a, b, arched: false, top: [{ y: a, z: crown }, { y: b, z: crown }] });
    } else {
      openings.push({ a, b, arched: true, top: archCurve(a, b, crown - rise, rise, shape === "pointed") });
    }
  }
  return openings;
}

export function buildMasonryArch(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const { b, D, L, ground } = layout;
  const pier = view.material("pierMaterial");
  const outline: { y: number; z: number }[] = [{ y: 0, z: ground }];
  for (const opening of masonryOpenings(view, layout)) {
    outline.push({ y: opening.a, z: ground }, ...opening.top, { y: opening.b, z: ground });
  }
  // The wall reaches into the deck so that the two join through a volume.
  const wallTop = -D / 2;
  outline.push({ y: L, z: ground }, { y: L, z: wallTop }, { y: 0, z: wallTop });
  const parts = [profilePrism(dropRepeats(outline), -b, b, pier), deckSlab(layout, view.material("deckMaterial"))];
  if (view.bool("stringCourse")) {
    const band = clamp(0.35 * D, 1, Math.max(1, -D - ground));
    const out = 0.6 * band;
    if (-D - band > ground) parts.push(boxFromRanges(-b - out, b + out, -out, L + out, -D - band, -D + Math.min(band, D) / 2, pier));
  }
  parts.push(...parapet(view, layout, view.material("structureMaterial")));
  return parts;
}

function dropRepeats(points: { y: number; z: number }[]): { y: number; z: number }[] {
  return points.filter((p, i) => {
    const q = points[(i + points.length - 1) % points.length]!;
    return Math.abs(p.y - q.y) > 1e-9 || Math.abs(p.z - q.z) > 1e-9;
  });
}

export function buildTimberTrestle(view: ParameterView, layout: BridgeLayout): TriMesh[] {
  const { b, D, L, ground } = layout;
  const wood = view.material("structureMaterial");
  const post = Math.max(1, view.boundedFloat("postSize"));
  const stringerDepth = Math.max(1, view.boundedFloat("stringerDepth"));
  const parts: TriMesh[] = [deckSlab(layout, view.material("deckMaterial"))];
  // Stringers under the deck, sunk into it a little.
  const stringers = clamp(view.boundedInt("stringerCount"), 2, 12);
  const stringerHalf = 0.4 * post;
  const stringerTop = -D + Math.min(D, stringerDepth) / 4;
  const stringerBottom = -D - stringerDepth;
  for (let i = 0; i < stringers; i++) {
    const x = -(b - stringerHalf) + (2 * (b - stringerHalf) * i) / (stringers - 1);
    parts.push(boxFromRanges(x - stringerHalf, x + stringerHalf, 0, L, stringerBottom, stringerTop, wood));
  }
  const capTop = stringerBottom + Math.min(stringerDepth, post) / 4;
  const capBottom = stringerBottom - post;
  const height = capBottom - ground;
  const bents = clamp(Math.round(L / Math.max(1, view.boundedFloat("bentSpacing"))) + 1, 2, MAX_BENTS);
  const posts = clamp(view.boundedInt("postCount"), 2, 12);
  const batter = Math.max(0, view.boundedFloat("batter"));
  const topHalf = Math.max(0, b - post / 2);
  const spread = 1 + (batter * Math.max(0, height)) / b;
  const sill = 0.9 * post;
  for (let k = 0; k < bents; k++) {
    const y = post / 2 + ((L - post) * k) / (bents - 1);
    parts.push(boxFromRanges(-b, b, y - post / 2, y + post / 2, capBottom, capTop, wood));
    if (!(height > post)) continue;
    const footHalf = topHalf * spread;
    for (let j = 0; j < posts; j++) {
      const x = -topHalf + (2 * topHalf * j) / (posts - 1);
      const foot = x * spread;
      const leaning = bar({ x, y, z: capBottom + post / 2 }, { x: foot, y, z: ground + sill / 2 }, post, post, wood);
      if (leaning !== undefined) parts.push(leaning);
    }
    parts.push(boxFromRanges(-footHalf - post, footHalf + post, y - post / 2, y + post / 2, ground, ground + sill, wood));
    if (view.bool("swayBracing")) {
      const brace = post / 2;
      for (const face of [-1, 1]) {
        const yFace = y + face * (post / 2 + brace / 2 - brace / 4);
        for (const [from, to] of [
          [{ x: -topHalf, z: capBottom + brace / 2 }, { x: footHalf, z: ground + sill - brace / 2 }],
          [{ x: topHalf, z: capBottom + brace / 2 }, { x: -footHalf, z: ground + sill - brace / 2 }],
        ] as const) {
          const piece = bar({ x: from.x, y: yFace, z: from.z }, { x: to.x, y: yFace, z: to.z }, brace, brace, wood);
          if (piece !== undefined) parts.push(piece);
        }
      }
    }
  }
  parts.push(...parapet(view, layout, wood));
  return parts;
}
