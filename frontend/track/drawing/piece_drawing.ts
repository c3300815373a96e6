// The drawing of a placed piece in world space, as the plan view and the 3-D
// views show it: the 3-D track body when display bit 128 is set, else the
// flat drawing; both built in the piece's frame through the drawing cache.
// The flat drawing carries the piece's name when it is shown, and coarser
// drawings for small scales (built when first drawn): no sleepers from a pixel
// the size of a sleeper's width on, no rail lines from a pixel the size of the
// rails' spacing on, no separators or connection marks from a pixel of their
// length on, the bedding as one line from a pixel of its width on, and routes
// followed to within half a pixel. The 3-D body has coarser levels of its own
// (`coarserBodies`).
import type { Rgba } from "../../document/syntax/attribute_texts";
import { LevelledGroup } from "../../render/scene/levelled_group";
import type { RenderMesh } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import type { RefExt } from "../placed/ref_ext";
import {
  BEDDING_FILL,
  BEDDING_LINES,
  CONNECTION_LINES,
  effectiveBits,
  SEPARATOR_LINES,
  SLEEPERS,
  TRACK_BODY_3D,
  TRACK_LINES,
  type RailDisplayOverrides,
} from "./display_bits";
import type { TrackDrawingCache } from "./drawing_cache";
import { moduleScale, moduleStateOf, pieceProfile } from "./piece_profile";
import { nameLabel } from "./name_label";
import { nameMesh, type NamePictureHost } from "./name_picture";
import { DEFAULT_LINE_COLOR, flatDrawing, separatorHalf } from "./track_drawing_2d";
import { trackBody, type BodyDetail } from "./track_body_3d";

export interface PieceDrawingOptions {
  overrides?: RailDisplayOverrides;
  /** Plan scale denominator; the module's scale, else 87, when none. */
  planScale?: number;
  beddingFill?: Rgba;
  /** The plan's smallest track radius (plan property `minTrackRadius`). */
  minTrackRadius?: number;
  warn?: (message: string) => void;
}

export function pieceDrawing(piece: RefExt, cache: TrackDrawingCache, options: PieceDrawingOptions = {}): RenderGroup {
  if (piece.sourceRail() === undefined) return new RenderGroup();
  const bits = effectiveBits(piece.displayBits, options.overrides);
  const fill = options.beddingFill;
  const choices = {
    bits,
    planScale: options.planScale ?? moduleScale(piece) ?? 87,
    profileVersion: moduleStateOf(piece)?.changeCounter ?? 0,
    extra: `${fill === undefined ? "" : `${fill.r},${fill.g},${fill.b},${fill.a}`}|${options.minTrackRadius ?? ""}|${lookKey(options.overrides)}`,
  };
  const build = () =>
    bits & TRACK_BODY_3D
      ? trackBody(piece, { bits, warn: options.warn ?? ((message) => console.warn(message)) })
      : flatDrawing(piece, { bits, beddingFill: fill, minRadius: options.minTrackRadius, overrides: options.overrides });
  const world = piece.worldTransform(true);
  const full = cache.world(piece, choices, world, build);
  const level = (key: string, drawing: () => RenderGroup) => (): readonly RenderMesh[] =>
    cache.world(piece, { ...choices, extra: `${choices.extra}|${key}` }, world, drawing).meshes();
  const coarser =
    bits & TRACK_BODY_3D
      ? coarserBodies(piece).map(({ pixel, detail }) => ({ pixel, build: level(bodyKey(detail), () => trackBody(piece, { bits, detail })) }))
      : coarserDrawings(piece, bits).map(({ pixel, bits: levelBits, tolerance, beddingAsLine }) => ({
          pixel,
          build: level(`${levelBits}|${tolerance}|${beddingAsLine}`, () =>
            flatDrawing(piece, { bits: levelBits, beddingFill: fill, minRadius: options.minTrackRadius, chordTolerance: tolerance, beddingAsLine, overrides: options.overrides }),
          ),
        }));
  const group =
    coarser.length === 0
      ? full
      : new LevelledGroup(
          full.meshes(),
          coarser.map((c) => c.build),
          coarser.map((c) => c.pixel),
        );
  // The flat drawing lifts its sleepers and lines above the band itself.
  group.batchedIn2d = true;
  const label = bits & TRACK_BODY_3D ? undefined : nameLabel(piece, options.overrides);
  const host = piece.context?.data.get("textureManager") as Partial<NamePictureHost> | undefined;
  if (label !== undefined && typeof host?.drawPicture === "function") {
    group.add(nameMesh(label, world, options.overrides?.color ?? piece.lineColor ?? DEFAULT_LINE_COLOR, host as NamePictureHost, cache.namePictures));
  }
  return group;
}

/** The part of the drawing's key that the overrides' colours and lines make. */
function lookKey(overrides: RailDisplayOverrides | undefined): string {
  if (overrides === undefined) return "";
  const color = (c: Rgba | undefined) => (c === undefined ? "" : `${c.r},${c.g},${c.b},${c.a}`);
  return [color(overrides.color), color(overrides.beddingColor), color(overrides.sleeperColor), overrides.lineWidth ?? "", overrides.lineStyle ?? ""].join("/");
}

/** A coarser flat drawing: the pixel size from which it serves, its display bits, how closely it follows the routes and whether the bedding is one line. */
interface CoarserDrawing {
  pixel: number;
  bits: number;
  tolerance: number;
  beddingAsLine: boolean;
}

/** Route steps: pixel sizes, as parts of the bedding width, from which the routes are followed more loosely. */
const ROUTE_STEPS = [1 / 8, 1 / 2, 2, 8];

/**
 * The coarser flat drawings of a piece, finest first: one from each pixel size
 * where a detail shown becomes smaller than a pixel (the sleepers' width, the
 * rails' spacing, the separators' and connection marks' length, the bedding's
 * width), and one from each route step; each leaves out the details smaller
 * than its pixel, draws a bedding narrower than it as one line and follows the
 * routes to within half of it.
 */
function coarserDrawings(piece: RefExt, bits: number): CoarserDrawing[] {
  const rail = piece.sourceRail();
  if (rail === undefined || !(rail.bedding > 0)) return [];
  const details: { size: number; bit: number }[] = [];
  if (bits & SLEEPERS) details.push({ size: rail.bedding / 5, bit: SLEEPERS });
  if (bits & TRACK_LINES && rail.gauge > 0) details.push({ size: rail.gauge + pieceProfile(piece).railHeadWidth, bit: TRACK_LINES });
  const half = separatorHalf(bits, rail.bedding, rail.gauge);
  if (bits & SEPARATOR_LINES && half > 0) details.push({ size: 2 * half, bit: SEPARATOR_LINES });
  if (bits & CONNECTION_LINES && half > 0) details.push({ size: half, bit: CONNECTION_LINES });
  const bedding = bits & (BEDDING_FILL | BEDDING_LINES) ? [rail.bedding] : [];
  const pixels = [...new Set([...details.map((detail) => detail.size), ...bedding, ...ROUTE_STEPS.map((step) => step * rail.bedding)])].sort((a, b) => a - b);
  return pixels.map((pixel) => ({
    pixel,
    bits: details.reduce((left, detail) => (detail.size <= pixel ? left & ~detail.bit : left), bits),
    tolerance: pixel / 2,
    beddingAsLine: bedding.length > 0 && rail.bedding <= pixel,
  }));
}

/** A coarser 3-D body: the pixel size from which it serves and what it keeps. */
interface CoarserBody {
  pixel: number;
  detail: BodyDetail;
}

function bodyKey(detail: BodyDetail): string {
  return `${detail.chordTolerance}|${detail.sleepers}|${detail.rails}|${detail.ballast}`;
}

/**
 * The coarser 3-D bodies of a piece, finest first: one from each pixel size
 * where a part becomes smaller than a pixel (the sleepers' width, the rail's
 * height, the hollow ballast's wall, the ballast's height, the rails' spacing)
 * and one from each route step (parts of the ballast's bottom width); each
 * leaves out the sleepers and the rails smaller than its pixel, draws a rail
 * lower than it as one block and a ballast lower than it as its top face, and
 * follows the routes to within half of it.
 */
function coarserBodies(piece: RefExt): CoarserBody[] {
  const rail = piece.sourceRail();
  const profile = pieceProfile(piece);
  const width = profile.ballastBottomWidth;
  if (rail === undefined || !(width > 0)) return [];
  const sleepers = profile.sleeperHeight > 0 && profile.sleeperWidth > 0 ? profile.sleeperWidth : Infinity;
  const block = profile.railHeight > 0 ? profile.railHeight : Infinity;
  const solid = profile.ballastHollow && profile.ballastWallThickness > 0 ? profile.ballastWallThickness : Infinity;
  const top = profile.ballastHeight > 0 ? profile.ballastHeight : Infinity;
  const noRails = rail.gauge + profile.railHeadWidth;
  const sizes = [sleepers, block, solid, top, noRails, ...ROUTE_STEPS.map((step) => step * width)].filter((size) => size > 0 && Number.isFinite(size));
  const pixels = [...new Set(sizes)].sort((a, b) => a - b);
  return pixels.map((pixel) => ({
    pixel,
    detail: {
      chordTolerance: pixel / 2,
      sleepers: sleepers > pixel,
      rails: noRails <= pixel ? "none" : block <= pixel ? "block" : "profile",
      ballast: top <= pixel ? "top" : solid <= pixel ? "solid" : "section",
    },
  }));
}
