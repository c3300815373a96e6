// The display bits of a placed piece (`vm`) and the editor's global rail
// display overrides that can force any of them on or off.

export const CENTER_LINE = 1;
export const TRACK_LINES = 2;
export const BEDDING_LINES = 4;
export const BEDDING_FILL = 8;
export const SLEEPERS = 16;
export const SEPARATOR_LINES = 32;
export const CONNECTION_LINES = 64;
export const TRACK_BODY_3D = 128;
export const RUSTY_RAILS = 256;
export const RUSTY_RUNNING_SURFACE = 512;
export const HIDE_MARKINGS = 1024;

/** Overrides by key; a missing key leaves the piece's own bit. */
export interface RailDisplayOverrides {
  centerLine?: boolean;
  trackLines?: boolean;
  beddingLines?: boolean;
  separatorLines?: boolean;
  connectionLines?: boolean;
  /** Replaces the name text height (model mm). */
  nameHeight?: number;
}

const OVERRIDE_BITS: [keyof RailDisplayOverrides, number][] = [
  ["centerLine", CENTER_LINE],
  ["trackLines", TRACK_LINES],
  ["beddingLines", BEDDING_LINES],
  ["separatorLines", SEPARATOR_LINES],
  ["connectionLines", CONNECTION_LINES],
];

/** The piece's bits with the overrides applied. */
export function effectiveBits(bits: number, overrides: RailDisplayOverrides = {}): number {
  let out = bits;
  for (const [key, bit] of OVERRIDE_BITS) {
    const value = overrides[key];
    if (value === true) out |= bit;
    else if (value === false) out &= ~bit;
  }
  return out;
}
