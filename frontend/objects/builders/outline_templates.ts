// Rectilinear outline templates of the 2-D shape library: arm rectangles of
// a W x H shape from length parameters, united on the grid of their edges,
// traced into loops, optionally with rounded corners; their defaults and
// handles.
import { Vec2 } from "../../platform/core/vec2";

export type TemplateParameter = "leftWidth" | "rightWidth" | "bottomDepth" | "topDepth" | "leftLength" | "rightLength";

export interface OutlineTemplate {
  id: string;
  icon: string;
  parameters: readonly TemplateParameter[];
}

export interface LengthDeclaration {
  name: TemplateParameter | "cornerRadius";
  unit: "mm";
  min: number;
  step: number;
  default: number;
}

export const U_SHAPE: OutlineTemplate = {
  id: "u-shape",
  icon: "M10,20v60h80v-60h-25v35h-30v-35z",
  parameters: ["leftWidth", "rightWidth", "bottomDepth", "leftLength", "rightLength"],
};

export const OUTLINE_TEMPLATES: readonly OutlineTemplate[] = [
  U_SHAPE,
  { id: "l-shape", icon: "M10,20v60h80v-25h-55v-35z", parameters: ["rightWidth", "bottomDepth", "rightLength"] },
  { id: "frame", icon: "M10,20v60h80v-60zM30,40v20h40v-20z", parameters: ["leftWidth", "rightWidth", "bottomDepth", "topDepth"] },
];

export function lengthDeclarations(template: OutlineTemplate): LengthDeclaration[] {
  return [
    ...template.parameters.map((name) => ({ name, unit: "mm" as const, min: 0, step: 1, default: 300 })),
    { name: "cornerRadius", unit: "mm", min: 0, step: 1, default: 0 },
  ];
}

export type TemplateValues = Partial<Record<TemplateParameter, number>>;

interface Rectangle {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

/** A template with a left arm but no right one is drawn through the u-shape, its left arm mapped to the right. */
function drawnAs(template: OutlineTemplate, values: TemplateValues): { template: OutlineTemplate; values: TemplateValues } {
  const has = (p: TemplateParameter) => template.parameters.includes(p);
  if (!has("leftWidth") || has("rightWidth")) return { template, values };
  return { template: U_SHAPE, values: { ...values, rightWidth: values.leftWidth, rightLength: values.leftLength } };
}

function rectangles(template: OutlineTemplate, width: number, height: number, values: TemplateValues): Rectangle[] {
  const W = Math.abs(width) / 2;
  const H = Math.abs(height);
  const value = (p: TemplateParameter) => Math.max(0, values[p] ?? 300);
  const out: Rectangle[] = [];
  const has = (p: TemplateParameter) => template.parameters.includes(p);
  if (has("leftWidth")) out.push({ x0: -W, x1: -W + value("leftWidth"), y0: 0, y1: has("leftLength") ? value("leftLength") : H });
  if (has("rightWidth")) out.push({ x0: W - value("rightWidth"), x1: W, y0: 0, y1: has("rightLength") ? value("rightLength") : H });
  if (has("bottomDepth")) out.push({ x0: -W, x1: W, y0: 0, y1: value("bottomDepth") });
  if (has("topDepth")) out.push({ x0: -W, x1: W, y0: H - value("topDepth"), y1: H });
  return out.map((r) => ({ x0: Math.max(-W, Math.min(r.x0, r.x1)), x1: Math.min(W, Math.max(r.x0, r.x1)), y0: Math.max(0, r.y0), y1: Math.min(H, r.y1) })).filter((r) => r.x1 > r.x0 && r.y1 > r.y0);
}

const distinctSorted = (values: number[]) => [...new Set(values)].sort((a, b) => a - b);

/** Points on straight runs dropped. */
function withoutStraightRuns(loop: Vec2[]): Vec2[] {
  return loop.filter((p, i) => {
    const a = loop[(i - 1 + loop.length) % loop.length]!;
    const b = loop[(i + 1) % loop.length]!;
    return Math.abs(p.sub(a).cross(b.sub(p))) > 1e-9 * (p.distance(a) * b.distance(p) || 1);
  });
}

/** The union of the rectangles as counter-clockwise loops (holes clockwise). */
function unionLoops(parts: readonly Rectangle[]): Vec2[][] {
  const xs = distinctSorted(parts.flatMap((r) => [r.x0, r.x1]));
  const ys = distinctSorted(parts.flatMap((r) => [r.y0, r.y1]));
  const filled = (i: number, j: number) => {
    if (i < 0 || j < 0 || i >= xs.length - 1 || j >= ys.length - 1) return false;
    const cx = (xs[i]! + xs[i + 1]!) / 2;
    const cy = (ys[j]! + ys[j + 1]!) / 2;
    return parts.some((r) => cx > r.x0 && cx < r.x1 && cy > r.y0 && cy < r.y1);
  };
  // Boundary edges with the filled cell on their left, keyed by their start corner.
  const edges = new Map<string, [number, number][]>();
  const add = (from: [number, number], to: [number, number]) => {
    const key = `${from[0]},${from[1]}`;
    edges.set(key, [...(edges.get(key) ?? []), to]);
  };
  for (let i = 0; i + 1 < xs.length; i++) {
    for (let j = 0; j + 1 < ys.length; j++) {
      if (!filled(i, j)) continue;
      if (!filled(i, j - 1)) add([i, j], [i + 1, j]);
      if (!filled(i + 1, j)) add([i + 1, j], [i + 1, j + 1]);
      if (!filled(i, j + 1)) add([i + 1, j + 1], [i, j + 1]);
      if (!filled(i - 1, j)) add([i, j + 1], [i, j]);
    }
  }
  const loops: Vec2[][] = [];
  for (const start of [...edges.keys()]) {
    while ((edges.get(start) ?? []).length > 0) {
      const loop: Vec2[] = [];
      let key = start;
      for (let guard = 0; guard < 4 * xs.length * ys.length + 4; guard++) {
        const outgoing = edges.get(key);
        if (!outgoing || outgoing.length === 0) break;
        const [i, j] = key.split(",").map(Number) as [number, number];
        loop.push(new Vec2(xs[i]!, ys[j]!));
        const next = outgoing.shift()!;
        key = `${next[0]},${next[1]}`;
        if (key === start) break;
      }
      if (loop.length >= 3) loops.push(withoutStraightRuns(loop));
    }
  }
  return loops;
}

const CORNER_STEPS = 8;

/** Each corner replaced by a circular arc of the radius, limited to half of each adjacent edge. */
export function roundCorners(loop: readonly Vec2[], radius: number): Vec2[] {
  if (!(radius > 0)) return [...loop];
  const n = loop.length;
  const out: Vec2[] = [];
  loop.forEach((p, i) => {
    const a = loop[(i - 1 + n) % n]!;
    const b = loop[(i + 1) % n]!;
    const toA = a.sub(p);
    const toB = b.sub(p);
    const angle = Math.acos(Math.max(-1, Math.min(1, toA.normalize().dot(toB.normalize()))));
    const tangent = Math.min(radius / Math.tan(angle / 2), toA.length() / 2, toB.length() / 2);
    if (!(tangent > 0) || angle >= Math.PI - 1e-9) {
      out.push(p);
      return;
    }
    const start = p.addScaled(toA.normalize(), tangent);
    const end = p.addScaled(toB.normalize(), tangent);
    const r = tangent * Math.tan(angle / 2);
    const bisector = toA.normalize().add(toB.normalize()).normalize();
    const centre = p.addScaled(bisector, r / Math.sin(angle / 2));
    const a0 = Math.atan2(start.y - centre.y, start.x - centre.x);
    let a1 = Math.atan2(end.y - centre.y, end.x - centre.x);
    let sweep = a1 - a0;
    while (sweep > Math.PI) sweep -= 2 * Math.PI;
    while (sweep < -Math.PI) sweep += 2 * Math.PI;
    a1 = a0 + sweep;
    for (let k = 0; k <= CORNER_STEPS; k++) {
      const t = a0 + ((a1 - a0) * k) / CORNER_STEPS;
      out.push(new Vec2(centre.x + r * Math.cos(t), centre.y + r * Math.sin(t)));
    }
  });
  return out;
}

/** The outline loops of the template over a W x H shape; `cornerRadius` at most half the smaller side. */
export function templateOutline(template: OutlineTemplate, width: number, height: number, values: TemplateValues, cornerRadius = 0): Vec2[][] {
  const drawn = drawnAs(template, values);
  const loops = unionLoops(rectangles(drawn.template, width, height, drawn.values));
  const radius = Math.min(Math.max(0, cornerRadius), Math.min(Math.abs(width), Math.abs(height)) / 2);
  return loops.map((l) => roundCorners(l, radius));
}

/** The values a template gets when first applied to a W x H shape. */
export function templateDefaults(template: OutlineTemplate, width: number, height: number): TemplateValues {
  const values: TemplateValues = {};
  const arm = Math.min(300, Math.min(Math.abs(width), Math.abs(height)) / 4);
  for (const p of template.parameters) values[p] = p === "leftLength" || p === "rightLength" ? Math.abs(height) : arm;
  return values;
}

export interface TemplateHandle {
  parameter: TemplateParameter;
  position: Vec2;
  axis: "x" | "y";
}

/** One handle per parameter at the middle of its rectangle's free edge. */
export function templateHandles(template: OutlineTemplate, width: number, height: number, values: TemplateValues): TemplateHandle[] {
  const W = Math.abs(width) / 2;
  const H = Math.abs(height);
  const value = (p: TemplateParameter) => Math.max(0, values[p] ?? 300);
  const has = (p: TemplateParameter) => template.parameters.includes(p);
  const leftLength = has("leftLength") ? value("leftLength") : H;
  const rightLength = has("rightLength") ? value("rightLength") : H;
  const at: Record<TemplateParameter, () => TemplateHandle> = {
    leftWidth: () => ({ parameter: "leftWidth", position: new Vec2(-W + value("leftWidth"), leftLength / 2), axis: "x" }),
    rightWidth: () => ({ parameter: "rightWidth", position: new Vec2(W - value("rightWidth"), rightLength / 2), axis: "x" }),
    bottomDepth: () => ({ parameter: "bottomDepth", position: new Vec2(0, value("bottomDepth")), axis: "y" }),
    topDepth: () => ({ parameter: "topDepth", position: new Vec2(0, H - value("topDepth")), axis: "y" }),
    leftLength: () => ({ parameter: "leftLength", position: new Vec2(-W + value("leftWidth") / 2, leftLength), axis: "y" }),
    rightLength: () => ({ parameter: "rightLength", position: new Vec2(W - value("rightWidth") / 2, rightLength), axis: "y" }),
  };
  return template.parameters.map((p) => at[p]());
}
