// The drawing of a placed piece in world space, as the plan view and the 3-D
// views show it: the 3-D track body when display bit 128 is set, else the
// flat drawing; both built in the piece's frame through the drawing cache.
// The flat drawing carries the piece's name when it is shown.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderGroup } from "../../render/scene/render_object";
import type { RefExt } from "../placed/ref_ext";
import { effectiveBits, TRACK_BODY_3D, type RailDisplayOverrides } from "./display_bits";
import type { TrackDrawingCache } from "./drawing_cache";
import { moduleScale, moduleStateOf } from "./piece_profile";
import { nameLabel } from "./name_label";
import { nameMesh, type NamePictureHost } from "./name_picture";
import { DEFAULT_LINE_COLOR, flatDrawing } from "./track_drawing_2d";
import { trackBody } from "./track_body_3d";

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
    extra: `${fill === undefined ? "" : `${fill.r},${fill.g},${fill.b},${fill.a}`}|${options.minTrackRadius ?? ""}`,
  };
  const build = () =>
    bits & TRACK_BODY_3D
      ? trackBody(piece, { bits, warn: options.warn ?? ((message) => console.warn(message)) })
      : flatDrawing(piece, { bits, beddingFill: fill, minRadius: options.minTrackRadius });
  const world = piece.worldTransform(true);
  const group = cache.world(piece, choices, world, build);
  // The flat drawing lifts its sleepers and lines above the band itself.
  group.batchedIn2d = true;
  const label = bits & TRACK_BODY_3D ? undefined : nameLabel(piece, options.overrides?.nameHeight);
  const host = piece.context?.data.get("textureManager") as Partial<NamePictureHost> | undefined;
  if (label !== undefined && typeof host?.drawPicture === "function") {
    group.add(nameMesh(label, world, piece.lineColor ?? DEFAULT_LINE_COLOR, host as NamePictureHost, cache.namePictures));
  }
  return group;
}
