// SVG path data (M, L, H, V, C, S, Q, T, A, Z in both cases) read into
// sub-paths of flattened points, with the segment ends and directions that
// path anchors use. Curves are flattened into a fixed number of steps, arcs
// by angle. Path data also maps by a plane affine map with its curves kept.
import { Vec2 } from "../../platform/core/vec2";

export interface FlatSegment {
  start: Vec2;
  end: Vec2;
  /** Unit tangents at the ends, in the direction of travel. */
  startDirection: Vec2;
  endDirection: Vec2;
}

export interface FlatSubPath {
  /** The flattened points; a closed sub-path does not repeat its first point. */
  points: Vec2[];
  closed: boolean;
  segments: FlatSegment[];
}

const CURVE_STEPS = 16;
const ARC_STEP = Math.PI / 18;
const PARAMETER_COUNTS: Record<string, number> = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 };

/** Splits path data into commands and numbers (arc flags may be written without separators). */
function tokens(data: string): { command: string; values: number[] }[] | string {
  const out: { command: string; values: number[] }[] = [];
  const re = /([MmLlHhVvCcSsQqTtAaZz])|([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)|([\s,]+)|(.)/g;
  let current: { command: string; values: number[] } | undefined;
  let match: RegExpExecArray | null;
  while ((match = re.exec(data)) !== null) {
    if (match[1] !== undefined) {
      current = { command: match[1], values: [] };
      out.push(current);
    } else if (match[2] !== undefined) {
      if (current === undefined) return `path data must start with a command: ${data.slice(0, 20)}`;
      const isFlag = current.command.toLowerCase() === "a" && [3, 4].includes(current.values.length % 7);
      if (isFlag && /^[01]./.test(match[2])) {
        // "011" after an arc radius: two flags and the start of the next number.
        current.values.push(Number(match[2][0]));
        re.lastIndex = match.index + 1;
      } else current.values.push(Number(match[2]));
    } else if (match[4] !== undefined) {
      return `unexpected character '${match[4]}' in path data`;
    }
  }
  return out;
}

function unit(v: Vec2): Vec2 {
  const length = Math.hypot(v.x, v.y);
  return length > 1e-12 ? new Vec2(v.x / length, v.y / length) : new Vec2(1, 0);
}

function cubicPoint(p0: Vec2, p1: Vec2, p2: Vec2, p3: Vec2, t: number): Vec2 {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const c = 3 * u * t * t;
  const d = t * t * t;
  return new Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

/** Points of an SVG elliptical arc after its start, endpoint form to centre form. */
function arcPoints(from: Vec2, rxIn: number, ryIn: number, rotationDeg: number, large: boolean, sweep: boolean, to: Vec2): Vec2[] {
  let rx = Math.abs(rxIn);
  let ry = Math.abs(ryIn);
  if (rx < 1e-12 || ry < 1e-12 || (from.x === to.x && from.y === to.y)) return [to];
  const phi = (rotationDeg * Math.PI) / 180;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const dx = (from.x - to.x) / 2;
  const dy = (from.y - to.y) / 2;
  const x1 = cos * dx + sin * dy;
  const y1 = -sin * dx + cos * dy;
  const lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= Math.sqrt(lambda);
    ry *= Math.sqrt(lambda);
  }
  const numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  let factor = Math.sqrt(Math.max(0, numerator / denominator));
  if (large === sweep) factor = -factor;
  const cx1 = (factor * rx * y1) / ry;
  const cy1 = (-factor * ry * x1) / rx;
  const cx = cos * cx1 - sin * cy1 + (from.x + to.x) / 2;
  const cy = sin * cx1 + cos * cy1 + (from.y + to.y) / 2;
  const angle = (ux: number, uy: number) => Math.atan2(uy, ux);
  const start = angle((x1 - cx1) / rx, (y1 - cy1) / ry);
  let delta = angle((-x1 - cx1) / rx, (-y1 - cy1) / ry) - start;
  if (sweep && delta < 0) delta += 2 * Math.PI;
  if (!sweep && delta > 0) delta -= 2 * Math.PI;
  const steps = Math.max(4, Math.ceil(Math.abs(delta) / ARC_STEP));
  const points: Vec2[] = [];
  for (let i = 1; i <= steps; i++) {
    const t = start + (delta * i) / steps;
    const ex = rx * Math.cos(t);
    const ey = ry * Math.sin(t);
    points.push(i === steps ? to : new Vec2(cos * ex - sin * ey + cx, sin * ex + cos * ey + cy));
  }
  return points;
}

/** Reads path data; a text names what is wrong with data that cannot be read. */
export function parseSvgPath(data: string): FlatSubPath[] | string {
  const commands = tokens(data);
  if (typeof commands === "string") return commands;
  const subPaths: FlatSubPath[] = [];
  let current: FlatSubPath | undefined;
  let point = new Vec2();
  let subStart = new Vec2();
  let lastControl: Vec2 | undefined;
  let lastKind = "";
  const addSegment = (points: Vec2[], startDirection: Vec2, endDirection: Vec2) => {
    if (current === undefined) {
      current = { points: [point], closed: false, segments: [] };
      subPaths.push(current);
    }
    const start = point;
    current.points.push(...points);
    point = points[points.length - 1] ?? point;
    current.segments.push({ start, end: point, startDirection: unit(startDirection), endDirection: unit(endDirection) });
  };
  for (const { command, values } of commands) {
    const lower = command.toLowerCase();
    const relative = command !== command.toUpperCase();
    const count = PARAMETER_COUNTS[lower]!;
    if (count > 0 && (values.length === 0 || values.length % count !== 0)) return `command ${command} needs ${count} numbers per step`;
    const groups = count === 0 ? [[]] : Array.from({ length: values.length / count }, (_, i) => values.slice(i * count, (i + 1) * count));
    groups.forEach((v, index) => {
      const at = (x: number, y: number) => (relative ? new Vec2(point.x + x, point.y + y) : new Vec2(x, y));
      let kind = lower;
      switch (lower) {
        case "m": {
          if (index === 0) {
            point = at(v[0]!, v[1]!);
            subStart = point;
            current = undefined;
            kind = "m";
          } else {
            const to = at(v[0]!, v[1]!);
            addSegment([to], to.sub(point), to.sub(point));
            kind = "l";
          }
          break;
        }
        case "l":
        case "h":
        case "v": {
          const to =
            lower === "l" ? at(v[0]!, v[1]!) : lower === "h" ? new Vec2(relative ? point.x + v[0]! : v[0]!, point.y) : new Vec2(point.x, relative ? point.y + v[0]! : v[0]!);
          addSegment([to], to.sub(point), to.sub(point));
          break;
        }
        case "c":
        case "s":
        case "q":
        case "t": {
          const reflected = lastControl !== undefined && ((lower === "s" && "cs".includes(lastKind)) || (lower === "t" && "qt".includes(lastKind)))
            ? new Vec2(2 * point.x - lastControl.x, 2 * point.y - lastControl.y)
            : point;
          let c1: Vec2;
          let c2: Vec2;
          let to: Vec2;
          if (lower === "c") [c1, c2, to] = [at(v[0]!, v[1]!), at(v[2]!, v[3]!), at(v[4]!, v[5]!)];
          else if (lower === "s") [c1, c2, to] = [reflected, at(v[0]!, v[1]!), at(v[2]!, v[3]!)];
          else {
            const q = lower === "q" ? at(v[0]!, v[1]!) : reflected;
            to = lower === "q" ? at(v[2]!, v[3]!) : at(v[0]!, v[1]!);
            c1 = point.add(q.sub(point).scale(2 / 3));
            c2 = to.add(q.sub(to).scale(2 / 3));
            lastControl = q;
          }
          const from = point;
          const points = Array.from({ length: CURVE_STEPS }, (_, i) => (i === CURVE_STEPS - 1 ? to : cubicPoint(from, c1, c2, to, (i + 1) / CURVE_STEPS)));
          const startDirection = c1.sub(from).length() > 1e-12 ? c1.sub(from) : c2.sub(from).length() > 1e-12 ? c2.sub(from) : to.sub(from);
          const endDirection = to.sub(c2).length() > 1e-12 ? to.sub(c2) : to.sub(c1).length() > 1e-12 ? to.sub(c1) : to.sub(from);
          addSegment(points, startDirection, endDirection);
          if (lower === "c" || lower === "s") lastControl = c2;
          break;
        }
        case "a": {
          const to = at(v[5]!, v[6]!);
          const from = point;
          const points = arcPoints(from, v[0]!, v[1]!, v[2]!, v[3] !== 0, v[4] !== 0, to);
          const second = points.length > 1 ? points[points.length - 2]! : from;
          addSegment(points, (points[0] ?? to).sub(from), to.sub(second));
          break;
        }
        case "z": {
          if (current !== undefined) {
            if (point.sub(subStart).length() > 1e-12) addSegment([subStart], subStart.sub(point), subStart.sub(point));
            current.closed = true;
            current.points.pop();
            current = undefined;
          }
          point = subStart;
          break;
        }
      }
      if (!"cqst".includes(kind)) lastControl = undefined;
      lastKind = kind;
    });
  }
  return subPaths.filter((s) => s.segments.length > 0);
}

/** Writes closed or open point loops as path data. */
export function formatSvgPath(loops: readonly { points: readonly Vec2[]; closed: boolean }[]): string {
  const n = (v: number) => String(Math.round(v * 1e6) / 1e6);
  return loops
    .filter((loop) => loop.points.length > 0)
    .map((loop) => `M${loop.points.map((p) => `${n(p.x)} ${n(p.y)}`).join(" L")}${loop.closed ? " Z" : ""}`)
    .join(" ");
}

/** A plane affine map: (x, y) -> (a x + b y + e, c x + d y + f). */
export interface PlaneAffine {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

/**
 * The image of an elliptical arc's ellipse (radii and rotation in degrees)
 * under the linear part of the map: the singular values and the left
 * singular vector of the map times the ellipse's axes.
 */
function mappedEllipse(m: PlaneAffine, rx: number, ry: number, rotationDeg: number): { rx: number; ry: number; rotation: number } {
  const phi = (rotationDeg * Math.PI) / 180;
  const [cos, sin] = [Math.cos(phi), Math.sin(phi)];
  // Columns: the images of the ellipse's two semi-axes.
  const n11 = (m.a * cos + m.b * sin) * rx;
  const n21 = (m.c * cos + m.d * sin) * rx;
  const n12 = (-m.a * sin + m.b * cos) * ry;
  const n22 = (-m.c * sin + m.d * cos) * ry;
  const p = n11 * n11 + n12 * n12;
  const q = n11 * n21 + n12 * n22;
  const r = n21 * n21 + n22 * n22;
  const mean = (p + r) / 2;
  const spread = Math.hypot((p - r) / 2, q);
  const angle = 0.5 * Math.atan2(2 * q, p - r);
  return { rx: Math.sqrt(mean + spread), ry: Math.sqrt(Math.max(0, mean - spread)), rotation: (angle * 180) / Math.PI };
}

/**
 * Maps path data by a plane affine map, keeping its curves: every command
 * becomes its absolute form (H and V as L, S and T as C and Q with their
 * reflected control points), Beziers map by their control points and
 * elliptical arcs by their ellipse (a mirror reverses the sweep).
 */
export function transformSvgPath(data: string, m: PlaneAffine): { data: string } | { error: string } {
  const commands = tokens(data);
  if (typeof commands === "string") return { error: `transforming path data: ${commands}` };
  const n = (v: number) => String(Math.round(v * 1e6) / 1e6);
  const map = (p: Vec2) => `${n(m.a * p.x + m.b * p.y + m.e)} ${n(m.c * p.x + m.d * p.y + m.f)}`;
  const mirrors = m.a * m.d - m.b * m.c < 0;
  const out: string[] = [];
  let point = new Vec2();
  let subStart = new Vec2();
  let lastControl: Vec2 | undefined;
  let lastKind = "";
  for (const { command, values } of commands) {
    const lower = command.toLowerCase();
    const relative = command !== command.toUpperCase();
    const count = PARAMETER_COUNTS[lower] ?? 0;
    const groups = count === 0 ? [[]] : Array.from({ length: Math.floor(values.length / count) }, (_, i) => values.slice(i * count, (i + 1) * count));
    groups.forEach((v, index) => {
      const at = (x: number, y: number) => (relative ? new Vec2(point.x + x, point.y + y) : new Vec2(x, y));
      const kind = lower === "m" && index > 0 ? "l" : lower;
      const reflected = () => (lastControl === undefined ? point : new Vec2(2 * point.x - lastControl.x, 2 * point.y - lastControl.y));
      switch (kind) {
        case "m":
          point = at(v[0]!, v[1]!);
          subStart = point;
          out.push(`M${map(point)}`);
          break;
        case "l":
        case "h":
        case "v":
          point = kind === "l" ? at(v[0]!, v[1]!) : kind === "h" ? new Vec2(relative ? point.x + v[0]! : v[0]!, point.y) : new Vec2(point.x, relative ? point.y + v[0]! : v[0]!);
          out.push(`L${map(point)}`);
          break;
        case "c":
        case "s": {
          const c1 = kind === "c" ? at(v[0]!, v[1]!) : "cs".includes(lastKind) ? reflected() : point;
          const [c2, to] = kind === "c" ? [at(v[2]!, v[3]!), at(v[4]!, v[5]!)] : [at(v[0]!, v[1]!), at(v[2]!, v[3]!)];
          out.push(`C${map(c1)} ${map(c2)} ${map(to)}`);
          lastControl = c2;
          point = to;
          break;
        }
        case "q":
        case "t": {
          const control = kind === "q" ? at(v[0]!, v[1]!) : "qt".includes(lastKind) ? reflected() : point;
          const to = kind === "q" ? at(v[2]!, v[3]!) : at(v[0]!, v[1]!);
          out.push(`Q${map(control)} ${map(to)}`);
          lastControl = control;
          point = to;
          break;
        }
        case "a": {
          const to = at(v[5]!, v[6]!);
          const ellipse = mappedEllipse(m, Math.abs(v[0]!), Math.abs(v[1]!), v[2]!);
          const sweep = (v[4] !== 0) !== mirrors;
          out.push(`A${n(ellipse.rx)} ${n(ellipse.ry)} ${n(ellipse.rotation)} ${v[3] !== 0 ? 1 : 0} ${sweep ? 1 : 0} ${map(to)}`);
          point = to;
          break;
        }
        case "z":
          out.push("Z");
          point = subStart;
          break;
      }
      if (!"cqst".includes(kind)) lastControl = undefined;
      lastKind = kind;
    });
  }
  return { data: out.join(" ") };
}
