// The display defaults a track piece gets when it is made (laid from the
// quick-pick bar or by the insertion mode): every flag, colour, line and name
// choice the defaults define. The page keeps them as the plan context value
// under `NEW_PIECE_DISPLAY`.
import { effectiveBits, NAME_MODES, type RailDisplay } from "../drawing/display_bits";
import type { RefExt } from "./ref_ext";

export const NEW_PIECE_DISPLAY = "newPieceDisplay";

/** A text height as stored: its whole part, at least 1. */
export function storedTextHeight(height: number): number {
  return Math.max(1, Math.floor(height));
}

/** Gives a piece not yet in a plan the defined defaults. */
export function applyNewPieceDefaults(piece: RefExt, defaults: RailDisplay): void {
  piece.displayBits = effectiveBits(piece.displayBits, defaults);
  if (defaults.color !== undefined) piece.lineColor = { ...defaults.color };
  if (defaults.beddingColor !== undefined) piece.beddingColor = { ...defaults.beddingColor };
  if (defaults.sleeperColor !== undefined) piece.sleeperColor = { ...defaults.sleeperColor };
  if (defaults.lineWidth !== undefined) piece.lineWidth = defaults.lineWidth;
  if (defaults.lineStyle !== undefined) piece.lineStyle = defaults.lineStyle;
  if (defaults.textHeight !== undefined) piece.nameHeight = storedTextHeight(defaults.textHeight);
  if (defaults.showElementName !== undefined) piece.nameShown = NAME_MODES.indexOf(defaults.showElementName);
  if (defaults.textHorizontal !== undefined) piece.textHorizontal = defaults.textHorizontal;
}

/** Gives the piece the defaults kept in the context values, when there are any. */
export function dressNewPiece(piece: RefExt, contextValue: (key: string) => unknown): RefExt {
  const defaults = contextValue(NEW_PIECE_DISPLAY);
  if (typeof defaults === "object" && defaults !== null) applyNewPieceDefaults(piece, defaults as RailDisplay);
  return piece;
}
