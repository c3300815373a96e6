// The display bits of a placed piece (`vm`) and the rail display record: the
// editor's global display overrides that force any of them on or off and
// replace a piece's colours, lines and name, and, in the same form, the
// choices of the rail display dialog and the defaults for new pieces.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { LineStyleName } from "../placed/ref_ext";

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

export type NameMode = "none" | "short" | "long";
export const NAME_MODES: readonly NameMode[] = ["none", "short", "long"];

/** Display choices by key; a missing key leaves the piece's own choice. */
export interface RailDisplay {
  centerLine?: boolean;
  bedding?: boolean;
  beddingLines?: boolean;
  trackLines?: boolean;
  separatorLines?: boolean;
  connectionLines?: boolean;
  sleepers?: boolean;
  wireframe?: boolean;
  /** The name text height (model mm). */
  textHeight?: number;
  textHorizontal?: boolean;
  lineWidth?: number;
  lineStyle?: LineStyleName;
  real3d?: boolean;
  railRusty?: boolean;
  railTopRusty?: boolean;
  /** On shows the rail's markings: the inverse of bit 1024. */
  markings?: boolean;
  showElementName?: NameMode;
  color?: Rgba;
  beddingColor?: Rgba;
  sleeperColor?: Rgba;
}

/** The global overrides of the editor are a rail display record. */
export type RailDisplayOverrides = RailDisplay;

export type DisplayFlag = "centerLine" | "bedding" | "beddingLines" | "trackLines" | "separatorLines" | "connectionLines" | "sleepers" | "real3d" | "railRusty" | "railTopRusty" | "markings";

/** Each flag with its bit; `markings` is on while bit 1024 is clear. */
export const FLAG_BITS: readonly [DisplayFlag, number][] = [
  ["centerLine", CENTER_LINE],
  ["trackLines", TRACK_LINES],
  ["beddingLines", BEDDING_LINES],
  ["bedding", BEDDING_FILL],
  ["sleepers", SLEEPERS],
  ["separatorLines", SEPARATOR_LINES],
  ["connectionLines", CONNECTION_LINES],
  ["real3d", TRACK_BODY_3D],
  ["railRusty", RUSTY_RAILS],
  ["railTopRusty", RUSTY_RUNNING_SURFACE],
  ["markings", HIDE_MARKINGS],
];

/** Whether the flag is on in the bits. */
export function flagOf(bits: number, flag: DisplayFlag, bit: number): boolean {
  return flag === "markings" ? (bits & bit) === 0 : (bits & bit) !== 0;
}

/** The bits with every flag the record sets applied (bit 1024 holds the inverse of `markings`). */
export function effectiveBits(bits: number, display: RailDisplay = {}): number {
  let out = bits;
  for (const [flag, bit] of FLAG_BITS) {
    const value = display[flag];
    if (value === undefined) continue;
    const set = flag === "markings" ? !value : value;
    out = set ? out | bit : out & ~bit;
  }
  return out;
}
