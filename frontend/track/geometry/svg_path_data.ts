// SVG path data: writing a sub-path (absolute or relative commands) and
// reading a path data text into a `Path2d`.
import { toDegrees } from "../../platform/core/angles";
import { Vec2 } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { CubicSegment, QuadSegment } from "./bezier_segments";
import { Path2d } from "./path2d";
import type { SubPath } from "./sub_path";

const ZERO = 1e-10;

/** "0" when |v| < 1e-10, else fixed-point with trailing zeros and point removed. */
export function formatPathNumber(value: number, decimals = 10): string {
  if (Math.abs(value) < ZERO) return "0";
  let text = value.toFixed(decimals);
  if (text.includes(".")) text = text.replace(/0+$/, "").replace(/\.$/, "");
  return text === "-0" ? "0" : text;
}

function pair(p: { x: number; y: number }, decimals: number): string {
  return `${formatPathNumber(p.x, decimals)},${formatPathNumber(p.y, decimals)}`;
}

/** Path data of one sub-path. */
export function subPathData(sub: SubPath, relative = false, decimals = 10): string {
  const segments = sub.segments;
  if (segments.length === 0) return "";
  const start = segments[0]!.a;
  const out: string[] = ["M", pair(start, decimals)];
  let current = start;
  const point = (p: Vec2) => pair(relative ? p.sub(current) : p, decimals);
  for (let i = 0; i < segments.length; i++) {
    const segment = segments[i]!;
    if (segment.kind === "close") {
      out.push("z");
      current = start;
      continue;
    }
    if (segment.kind === "line") {
      const delta = segment.b.sub(current);
      const next = segments[i + 1];
      const beforeClose = next?.kind === "close" && segment.b.distance(start) < ZERO;
      if (beforeClose || (Math.abs(delta.x) < ZERO && Math.abs(delta.y) < ZERO)) {
        current = segment.b;
        continue;
      }
      if (Math.abs(delta.y) < ZERO) out.push(relative ? "h" : "H", formatPathNumber(relative ? delta.x : segment.b.x, decimals));
      else if (Math.abs(delta.x) < ZERO) out.push(relative ? "v" : "V", formatPathNumber(relative ? delta.y : segment.b.y, decimals));
      else out.push(relative ? "l" : "L", point(segment.b));
    } else if (segment instanceof QuadSegment) {
      out.push(relative ? "q" : "Q", point(segment.c), " ", point(segment.b));
    } else if (segment instanceof CubicSegment) {
      out.push(relative ? "c" : "C", point(segment.c1), " ", point(segment.c2), " ", point(segment.b));
    } else if (segment instanceof ArcSegment) {
      out.push(
        relative ? "a" : "A",
        `${formatPathNumber(segment.rx, decimals)} ${formatPathNumber(segment.ry, decimals)} ${formatPathNumber(toDegrees(segment.rotation), decimals)}`,
        ` ${segment.largeArc ? "1" : "0"} ${segment.sweep ? "1" : "0"} `,
        point(segment.b),
      );
    }
    current = segment.b;
  }
  return out.join("");
}

/** Path data of every sub-path, joined with a blank. */
export function pathData(path: Path2d, relative = false, decimals = 10): string {
  return path.subPaths
    .map((sub) => subPathData(sub, relative, decimals))
    .filter((text) => text !== "")
    .join(" ");
}

const NUMBER = /[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g;
const COMMAND_START = /(?=[A-DF-Za-df-z])/;

function numbersOf(text: string): number[] {
  return (text.match(NUMBER) ?? []).map(Number);
}

/** Reads path data; unknown command letters are logged and skipped. */
export function parsePathData(text: string): Path2d {
  const path = new Path2d();
  for (const token of text.split(COMMAND_START)) {
    const trimmed = token.trim();
    if (trimmed === "") continue;
    const letter = trimmed[0]!;
    const numbers = numbersOf(trimmed.slice(1));
    const relative = letter === letter.toLowerCase();
    const v = (i: number) => new Vec2(numbers[i]!, numbers[i + 1]!);
    switch (letter.toUpperCase()) {
      case "M":
        for (let i = 0; i + 1 < numbers.length; i += 2) {
          if (i === 0) path.moveTo(v(i), relative);
          else path.lineTo(v(i), relative);
        }
        break;
      case "L":
        for (let i = 0; i + 1 < numbers.length; i += 2) path.lineTo(v(i), relative);
        break;
      case "H":
        for (const x of numbers) path.lineTo(new Vec2(relative ? x : x - path.currentPoint.x, 0), true);
        break;
      case "V":
        for (const y of numbers) path.lineTo(new Vec2(0, relative ? y : y - path.currentPoint.y), true);
        break;
      case "C":
        for (let i = 0; i + 5 < numbers.length; i += 6) path.cubicTo(v(i), v(i + 2), v(i + 4), relative);
        break;
      case "S":
        for (let i = 0; i + 3 < numbers.length; i += 4) path.cubicTo(undefined, v(i), v(i + 2), relative);
        break;
      case "Q":
        for (let i = 0; i + 3 < numbers.length; i += 4) path.quadTo(v(i), v(i + 2), relative);
        break;
      case "T":
        for (let i = 0; i + 1 < numbers.length; i += 2) path.quadTo(undefined, v(i), relative);
        break;
      case "A":
        for (let i = 0; i + 6 < numbers.length; i += 7) {
          path.arcTo(numbers[i]!, numbers[i + 1]!, numbers[i + 2]!, numbers[i + 3] !== 0, numbers[i + 4] !== 0, v(i + 5), relative);
        }
        break;
      case "Z":
        path.close();
        break;
      default:
        console.warn(`unsupported ${letter} ${numbers.join(" ")}`);
    }
  }
  return path;
}
