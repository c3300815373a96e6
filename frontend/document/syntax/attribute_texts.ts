// The number, vector, pose and colour texts that every element attribute uses,
// in the plan form ("x,y,z") and the legacy form ("x,z,y").
import { formatNumber as formatWithDecimals, readListNumber } from "../../platform/core/number_text";
import { Pose } from "../../platform/core/pose";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3, X_AXIS, Y_AXIS, type Point3Like } from "../../platform/core/vec3";

/** Colour channels as reals 0..1. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** At most 10 decimals, no trailing zeros or point, negative zero as "0". */
export function formatNumber(value: number): string {
  return formatWithDecimals(value, 10);
}

/** At most `decimals` decimals, trailing zeros removed, negative zero as "0". */
export function formatNumberWithDecimals(value: number, decimals: number): string {
  return formatWithDecimals(value, decimals);
}

/** A component text as a number; anything that is not a number reads as 0. */
export const parseNumberOrZero = readListNumber;

export function formatVec2(v: Point2Like): string {
  return `${formatNumber(v.x)},${formatNumber(v.y)}`;
}

/** "x,y,z"; in the legacy form "x,z,y". */
export function formatVec3(v: Point3Like, legacy = false): string {
  return legacy
    ? `${formatNumber(v.x)},${formatNumber(v.z)},${formatNumber(v.y)}`
    : `${formatNumber(v.x)},${formatNumber(v.y)},${formatNumber(v.z)}`;
}

export function parseVec2(text: string): Vec2 {
  return Vec2.parse(text);
}

/** Reads "x,y,z" (legacy form "x,z,y"); missing or unreadable components are 0. */
export function parseVec3(text: string, legacy = false): Vec3 {
  const v = Vec3.parse(text);
  return legacy ? new Vec3(v.x, v.z, v.y) : v;
}

/** "position;direction;up". */
export function formatPose(pose: Pose, legacy = false): string {
  return `${formatVec3(pose.position, legacy)};${formatVec3(pose.direction, legacy)};${formatVec3(pose.up, legacy)}`;
}

/** Missing parts default to position (0,0,0), direction (1,0,0) and up (0,1,0). */
export function parsePose(text: string, legacy = false): Pose {
  const parts = text.split(";");
  const part = (i: number, fallback: Vec3) => {
    const value = parts[i];
    return value === undefined || value.trim() === "" ? fallback : parseVec3(value, legacy);
  };
  return new Pose(part(0, new Vec3()), part(1, X_AXIS), part(2, Y_AXIS));
}

function channelHex(value: number): string {
  const byte = Math.min(255, Math.max(0, Math.round(value * 255)));
  return byte.toString(16).padStart(2, "0");
}

/**
 * Six or eight lowercase hex digits. `alpha` "always" writes the alpha channel,
 * "translucent" writes it only when the colour is not opaque.
 */
export function formatColor(color: Rgba, alpha: "always" | "translucent" = "always"): string {
  const rgb = `${channelHex(color.r)}${channelHex(color.g)}${channelHex(color.b)}`;
  const opaque = Math.round(color.a * 255) >= 255;
  return alpha === "always" || !opaque ? rgb + channelHex(color.a) : rgb;
}

function hexValue(text: string, start: number, length: number): number {
  let value = 0;
  for (let i = start; i < start + length; i++) {
    const c = text.charCodeAt(i);
    const digit =
      c >= 0x30 && c <= 0x39 ? c - 0x30 : c >= 0x61 && c <= 0x66 ? c - 0x57 : c >= 0x41 && c <= 0x46 ? c - 0x37 : -1;
    if (digit < 0) return Number.NaN;
    value = value * 16 + digit;
  }
  return value;
}

/** Reads "rrggbb", "rrggbbaa" or "rgb", each optionally after "#"; none when the text is not one of these. */
export function parseColor(text: string): Rgba | undefined {
  const hex = text.startsWith("#") ? text.slice(1) : text;
  let channels: number[];
  if (hex.length === 3) {
    channels = [0, 1, 2].map((i) => hexValue(hex, i, 1) * 17);
    channels.push(255);
  } else if (hex.length === 6 || hex.length === 8) {
    channels = [0, 2, 4].map((i) => hexValue(hex, i, 2));
    channels.push(hex.length === 8 ? hexValue(hex, 6, 2) : 255);
  } else {
    return undefined;
  }
  if (channels.some(Number.isNaN)) return undefined;
  const [r, g, b, a] = channels.map((c) => c / 255) as [number, number, number, number];
  return { r, g, b, a };
}

export function colorsEqual(a: Rgba | undefined, b: Rgba | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.r === b.r && a.g === b.g && a.b === b.b && a.a === b.a;
}
