// HPGL: reading pen moves, arcs and circles into polygon elements with the
// pen colours, and writing polylines as a drawing target (40 units per
// millimetre, scaled down to fit 819.175 mm when the drawing is larger).
import { formatColor, formatVec3, type Rgba } from "../../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../../document/syntax/document_node";
import { LineCollector } from "./export_target";

const PEN_COLORS: readonly Rgba[] = [
  { r: 1, g: 1, b: 1, a: 1 },
  { r: 0, g: 0, b: 0, a: 1 },
  { r: 1, g: 0, b: 0, a: 1 },
  { r: 0, g: 1, b: 0, a: 1 },
  { r: 0, g: 0, b: 1, a: 1 },
  { r: 1, g: 0, b: 1, a: 1 },
  { r: 0, g: 1, b: 1, a: 1 },
  { r: 0.5, g: 0.5, b: 0.5, a: 1 },
];

const ETX = "\u0003";
const ARC_STEP = 5;

/** Pen number modulo 8; pen 0 and no pen count as 1. */
export function penColor(pen: number): Rgba {
  return PEN_COLORS[pen === 0 || !Number.isFinite(pen) ? 1 : ((pen % 8) + 8) % 8]!;
}

/** The drawing of an HPGL file as polygon nodes, with what it logged. */
export function readHpgl(bytes: Uint8Array, label: string): { group: DocumentNode; log: string[] } {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  const log: string[] = [];
  const items: DocumentNode[] = [];
  let pen = 1;
  let down = false;
  let x = 0;
  let y = 0;
  let line: [number, number][] = [];
  let terminator = ETX;
  let at = 0;
  const finish = () => {
    if (line.length > 1) items.push({ _type: "Polygon", color: formatColor(penColor(pen)), _items: line.map(([px, py]) => ({ _type: "P", pos: formatVec3({ x: px, y: py, z: 0 }) })) });
    line = [];
  };
  const moveTo = (nx: number, ny: number) => {
    if (down) {
      if (line.length === 0) line.push([x, y]);
      line.push([nx, ny]);
    }
    x = nx;
    y = ny;
  };
  const parameters = (): number[] => {
    const values: number[] = [];
    let field = "";
    while (at < text.length) {
      const ch = text[at]!;
      if (/[A-Za-z]/.test(ch)) break;
      at++;
      if (ch === ";") break;
      if (ch === "," || ch.charCodeAt(0) <= 32) {
        if (field !== "") values.push(Number(field));
        field = "";
      } else field += ch;
    }
    if (field !== "") values.push(Number(field));
    return values.filter((v) => Number.isFinite(v));
  };
  const arc = (cx: number, cy: number, degrees: number) => {
    const radius = Math.hypot(x - cx, y - cy);
    const start = Math.atan2(y - cy, x - cx);
    const steps = Math.max(1, Math.ceil(Math.abs(degrees) / ARC_STEP));
    for (let i = 1; i <= steps; i++) {
      const angle = start + ((degrees * Math.PI) / 180) * (i / steps);
      moveTo(cx + radius * Math.cos(angle), cy + radius * Math.sin(angle));
    }
  };
  while (at < text.length) {
    while (at < text.length && (text.charCodeAt(at) <= 32 || text[at] === ";")) at++;
    if (at + 1 >= text.length) break;
    const command = text.slice(at, at + 2).toUpperCase();
    at += 2;
    if (!/^[A-Z]{2}$/.test(command)) continue;
    switch (command) {
      case "IN":
        parameters();
        break;
      case "DT":
        terminator = text[at] ?? ETX;
        at += 1;
        if (text[at] === ";") at++;
        break;
      case "SP":
        finish();
        pen = parameters()[0] ?? 0;
        break;
      case "PU": {
        finish();
        down = false;
        const values = parameters();
        for (let i = 0; i + 1 < values.length; i += 2) moveTo(values[i]!, values[i + 1]!);
        break;
      }
      case "PD": {
        down = true;
        const values = parameters();
        for (let i = 0; i + 1 < values.length; i += 2) moveTo(values[i]!, values[i + 1]!);
        break;
      }
      case "PA":
      case "PR": {
        const values = parameters();
        for (let i = 0; i + 1 < values.length; i += 2) moveTo(command === "PA" ? values[i]! : x + values[i]!, command === "PA" ? values[i + 1]! : y + values[i + 1]!);
        break;
      }
      case "AA":
      case "AR": {
        const [a = 0, b = 0, degrees = 0] = parameters();
        arc(command === "AA" ? a : x + a, command === "AA" ? b : y + b, degrees);
        break;
      }
      case "CI": {
        const [radius = 0] = parameters();
        const [cx, cy] = [x, y];
        const saved: [number, number][] = line;
        const wasDown: boolean = down;
        line = [];
        down = true;
        x = cx + radius;
        y = cy;
        arc(cx, cy, 360);
        const circle = line;
        line = saved;
        down = wasDown;
        if (circle.length > 1) items.push({ _type: "Polygon", color: formatColor(penColor(pen)), closed: "true", _items: circle.map(([px, py]) => ({ _type: "P", pos: formatVec3({ x: px, y: py, z: 0 }) })) });
        x = cx;
        y = cy;
        break;
      }
      case "LB": {
        const end = text.indexOf(terminator, at);
        log.push(`Label ${text.slice(at, end < 0 ? text.length : end)}`);
        at = end < 0 ? text.length : end + 1;
        break;
      }
      default:
        log.push(`Unhandled ${command}`);
        parameters();
    }
  }
  finish();
  return { group: { _type: "Group", label, _items: items }, log };
}

const PLOT_LIMIT = 819.175;
const UNITS_PER_MM = 40;

export class HpglWriter extends LineCollector {
  result(): Uint8Array {
    const lower = { x: Infinity, y: Infinity };
    const upper = { x: -Infinity, y: -Infinity };
    for (const line of this.lines) {
      for (const p of line.points) {
        lower.x = Math.min(lower.x, p.x);
        lower.y = Math.min(lower.y, p.y);
        upper.x = Math.max(upper.x, p.x);
        upper.y = Math.max(upper.y, p.y);
      }
    }
    const side = lower.x <= upper.x ? Math.max(upper.x - lower.x, upper.y - lower.y) : 0;
    const factor = side > PLOT_LIMIT ? PLOT_LIMIT / side : 1;
    const unit = (v: number, origin: number) => Math.round((v - origin) * factor * UNITS_PER_MM);
    const parts = ["IN;SP1;"];
    for (const line of this.lines) {
      const points = line.closed ? [...line.points, line.points[0]!] : line.points;
      const coordinates = points.map((p) => `${unit(p.x, lower.x)},${unit(p.y, lower.y)}`);
      parts.push(`PU${coordinates[0]};PD${coordinates.slice(1).join(",")};\n`);
    }
    parts.push("PU;");
    return new TextEncoder().encode(parts.join(""));
  }
}
