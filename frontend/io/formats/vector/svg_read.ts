// SVG reading into one group of path elements: the document is parsed by the
// page's own XML reader, which runs nothing, fetches nothing and expands no
// declared entities; only the shapes (svg, g, circle, rect, line, polygon,
// polyline, path) are taken, with their presentation attributes, style
// declarations and transforms, mirrored to plan y up. Fills that refer to a
// line pattern become hatches.
import { Vec2 } from "../../../platform/core/vec2";
import { formatColor, formatNumber, parseColor, type Rgba } from "../../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../../document/syntax/document_node";
import { defaultLineStyle, writeLineStyleAttributes, type Hatch, type LineCap, type LineJoin, type LineStyle } from "../../../document/properties/line_style";
import { formatSvgPath, parseSvgPath } from "../../../document/drawing/svg_path";
import { XmlReader, type XmlNode } from "../../../document/syntax/xml_reader";
import { CSS_COLOR_NAMES } from "../../../platform/core/css_colors";

/** A 2-D affine map: x' = a x + c y + e, y' = b x + d y + f. */
type Affine = readonly [number, number, number, number, number, number];

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];
/** SVG y runs down, plan y up. */
const MIRROR: Affine = [1, 0, 0, -1, 0, 0];
const TRANSPARENT: Rgba = { r: 0, g: 0, b: 0, a: 0 };

function multiply(m: Affine, n: Affine): Affine {
  return [m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3], m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]];
}

function apply(m: Affine, p: Vec2): Vec2 {
  return new Vec2(m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]);
}

/** The mean length scale of a map. */
function scaleOf(m: Affine): number {
  return Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
}

function numbers(text: string): number[] {
  return Array.from(text.matchAll(/[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g), (m) => Number(m[0]));
}

/** A transform list; unsupported functions are logged and left out. */
export function parseTransformList(text: string, log: (line: string) => void): Affine {
  let result = IDENTITY;
  for (const match of text.matchAll(/([a-zA-Z]+)\s*\(([^)]*)\)/g)) {
    const name = match[1]!;
    const v = numbers(match[2]!);
    let step: Affine | undefined;
    if (name === "matrix" && v.length === 6) step = v as unknown as Affine;
    else if (name === "translate" && v.length >= 1) step = [1, 0, 0, 1, v[0]!, v[1] ?? 0];
    else if (name === "scale" && v.length >= 1) step = [v[0]!, 0, 0, v[1] ?? v[0]!, 0, 0];
    else if (name === "rotate" && v.length >= 1) {
      const angle = (v[0]! * Math.PI) / 180;
      const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
      const [cx, cy] = [v[1] ?? 0, v[2] ?? 0];
      step = multiply(multiply([1, 0, 0, 1, cx, cy], [cos, sin, -sin, cos, 0, 0]), [1, 0, 0, 1, -cx, -cy]);
    } else log(`unsupported ${match[0]}`);
    if (step) result = multiply(result, step);
  }
  return result;
}

/** A colour text: hex, rgb() or rgba(), a CSS name, or a transparent one. */
export function parseSvgColor(text: string): Rgba | undefined {
  const value = text.trim().toLowerCase();
  if (value === "none" || value === "transparent" || value === "null") return { ...TRANSPARENT };
  if (value.startsWith("#")) return parseColor(value);
  const named = CSS_COLOR_NAMES.get(value);
  if (named !== undefined) return parseColor(named);
  const functional = /^rgba?\(([^)]*)\)$/.exec(value);
  if (!functional) return undefined;
  const parts = functional[1]!.split(/[\s,/]+/).filter((p) => p !== "");
  if (parts.length < 3) return undefined;
  const channel = (p: string) => (p.endsWith("%") ? Number(p.slice(0, -1)) / 100 : Number(p) / 255);
  const [r, g, b] = parts.slice(0, 3).map(channel) as [number, number, number];
  const a = parts[3] === undefined ? 1 : parts[3].endsWith("%") ? Number(parts[3].slice(0, -1)) / 100 : Number(parts[3]);
  const clamp = (x: number) => Math.min(1, Math.max(0, x));
  if ([r, g, b, a].some(Number.isNaN)) return undefined;
  return { r: clamp(r), g: clamp(g), b: clamp(b), a: clamp(a) };
}

interface Paint {
  color: Rgba;
  /** The id of a pattern given as url(#id). */
  pattern?: string;
}

interface StyleState {
  strokeWidth: number;
  fill: Paint;
  stroke: Paint;
  cap: LineCap;
  join: LineJoin;
  miterLimit: number;
  dash: number[] | undefined;
  dashOffset: number;
  nonScaling: boolean;
}

function initialStyle(): StyleState {
  return { strokeWidth: 1, fill: { color: { r: 0, g: 0, b: 0, a: 1 } }, stroke: { color: { ...TRANSPARENT } }, cap: "butt", join: "miter", miterLimit: 4, dash: undefined, dashOffset: 0, nonScaling: false };
}

function paintOf(text: string): Paint | undefined {
  const url = /^url\(\s*#([^)\s]+)\s*\)/.exec(text.trim());
  if (url) return { color: { ...TRANSPARENT }, pattern: url[1]! };
  const color = parseSvgColor(text);
  return color ? { color } : undefined;
}

/** Applies one presentation property. */
function applyProperty(style: StyleState, name: string, value: string): void {
  switch (name) {
    case "fill":
    case "stroke": {
      const paint = paintOf(value);
      if (paint) style[name] = paint;
      return;
    }
    case "stroke-width": {
      const width = numbers(value)[0];
      if (width !== undefined && width >= 0) style.strokeWidth = width;
      return;
    }
    case "stroke-linecap":
      style.cap = value === "round" || value === "square" ? value : "butt";
      return;
    case "stroke-linejoin":
      style.join = value === "round" || value === "bevel" ? value : "miter";
      return;
    case "stroke-miterlimit": {
      const limit = numbers(value)[0];
      if (limit !== undefined) style.miterLimit = limit;
      return;
    }
    case "stroke-dasharray": {
      const dash = numbers(value);
      style.dash = value.trim() === "none" || dash.length === 0 ? undefined : dash;
      return;
    }
    case "stroke-dashoffset":
      style.dashOffset = numbers(value)[0] ?? 0;
      return;
    case "vector-effect":
      style.nonScaling = value.trim() === "non-scaling-stroke";
      return;
  }
}

function applyStyleOf(style: StyleState, node: XmlNode): void {
  for (const [name, value] of node.attributes) applyProperty(style, name, value);
  for (const declaration of (node.attributes.get("style") ?? "").split(";")) {
    const colon = declaration.indexOf(":");
    if (colon > 0) applyProperty(style, declaration.slice(0, colon).trim(), declaration.slice(colon + 1).trim());
  }
}

function localName(tag: string): string {
  const colon = tag.indexOf(":");
  return colon < 0 ? tag : tag.slice(colon + 1);
}

function elementChildren(node: XmlNode): XmlNode[] {
  return node.content.filter((item): item is XmlNode => typeof item !== "string");
}

function num(node: XmlNode, name: string): number {
  const value = Number.parseFloat(node.attributes.get(name) ?? "");
  return Number.isFinite(value) ? value : 0;
}

/** The path data of a basic shape, in its own coordinates. */
function shapeData(node: XmlNode, tag: string): string | undefined {
  switch (tag) {
    case "path":
      return node.attributes.get("d")?.trim() || undefined;
    case "circle": {
      const [cx, cy, r] = [num(node, "cx"), num(node, "cy"), num(node, "r")];
      return r > 0 ? `M${cx - r} ${cy} A${r} ${r} 0 1 0 ${cx + r} ${cy} A${r} ${r} 0 1 0 ${cx - r} ${cy} Z` : undefined;
    }
    case "rect": {
      const [x, y, w, h] = [num(node, "x"), num(node, "y"), num(node, "width"), num(node, "height")];
      return w > 0 && h > 0 ? `M${x} ${y} H${x + w} V${y + h} H${x} Z` : undefined;
    }
    case "line":
      return `M${num(node, "x1")} ${num(node, "y1")} L${num(node, "x2")} ${num(node, "y2")}`;
    case "polygon":
    case "polyline": {
      const v = numbers(node.attributes.get("points") ?? "");
      if (v.length < 4) return undefined;
      const pairs: string[] = [];
      for (let i = 0; i + 1 < v.length; i += 2) pairs.push(`${v[i]} ${v[i + 1]}`);
      return `M${pairs.join(" L")}${tag === "polygon" ? " Z" : ""}`;
    }
    default:
      return undefined;
  }
}

/** The hatch of a line pattern, and the fill of its background rect. */
function hatchOf(pattern: XmlNode, shape: Affine, log: (line: string) => void): { hatch: Hatch; fill: Rgba | undefined } | undefined {
  const width = num(pattern, "width");
  if (pattern.attributes.get("patternUnits") !== "userSpaceOnUse" || width <= 0 || width !== num(pattern, "height")) return undefined;
  const parts = elementChildren(pattern);
  const lines = parts.filter((p) => localName(p.tag) === "line");
  const horizontal = lines.find((l) => num(l, "y1") === num(l, "y2"));
  if (!horizontal) return undefined;
  const vertical = lines.some((l) => num(l, "x1") === num(l, "x2"));
  const transform = multiply(shape, parseTransformList(pattern.attributes.get("patternTransform") ?? "", log));
  const scale = scaleOf(transform);
  const lineStyle = initialStyle();
  applyStyleOf(lineStyle, horizontal);
  const axis = new Vec2(transform[0], transform[1]);
  const rect = parts.find((p) => localName(p.tag) === "rect");
  let fill: Rgba | undefined;
  if (rect) {
    const rectStyle = initialStyle();
    applyStyleOf(rectStyle, rect);
    fill = rectStyle.fill.color;
  }
  return {
    hatch: {
      angle: Math.atan2(axis.y, axis.x),
      spacing: width * scale,
      width: lineStyle.nonScaling ? 0 : lineStyle.strokeWidth * scale,
      color: lineStyle.stroke.color,
      cross: vertical,
    },
    fill,
  };
}

class SvgReader {
  private readonly patterns = new Map<string, XmlNode>();
  readonly log: string[] = [];
  private readonly logLine = (line: string) => void this.log.push(line);

  collectPatterns(node: XmlNode): void {
    if (localName(node.tag) === "pattern") {
      const id = node.attributes.get("id");
      if (id !== undefined) this.patterns.set(id, node);
    }
    for (const child of elementChildren(node)) this.collectPatterns(child);
  }

  /** The items of a container: nested groups and path elements. */
  items(node: XmlNode, style: StyleState, transform: Affine): DocumentNode[] {
    const out: DocumentNode[] = [];
    for (const child of elementChildren(node)) {
      const tag = localName(child.tag);
      if (tag === "defs" || tag === "pattern") continue;
      const own: StyleState = { ...style, fill: { ...style.fill }, stroke: { ...style.stroke } };
      applyStyleOf(own, child);
      const local = multiply(transform, parseTransformList(child.attributes.get("transform") ?? "", this.logLine));
      if (tag === "g" || tag === "svg") {
        const items = this.items(child, own, local);
        if (items.length > 0) out.push({ _type: "Group", ...(child.attributes.has("id") ? { label: child.attributes.get("id")! } : {}), _items: items });
        continue;
      }
      if (tag === "script" || tag === "image" || tag === "use" || tag === "foreignObject") {
        this.log.push(`${tag} ignored`);
        continue;
      }
      const data = shapeData(child, tag);
      if (data === undefined) continue;
      const path = this.pathNode(data, own, local);
      if (path) out.push(path);
    }
    return out;
  }

  private pathNode(data: string, style: StyleState, transform: Affine): DocumentNode | undefined {
    const subPaths = parseSvgPath(data);
    if (typeof subPaths === "string") {
      this.log.push(subPaths);
      return undefined;
    }
    const map = multiply(MIRROR, transform);
    const loops = subPaths.map((sub) => ({ closed: sub.closed, points: sub.points.map((p) => apply(map, p)) }));
    if (loops.length === 0) return undefined;
    const scale = scaleOf(map);
    const lineStyle: LineStyle = defaultLineStyle();
    lineStyle.width = style.nonScaling ? 0 : style.strokeWidth * scale;
    lineStyle.cap = style.cap;
    lineStyle.join = style.join;
    lineStyle.miterLimit = style.miterLimit;
    if (style.dash) lineStyle.dash = style.dash.map((d) => d * scale);
    lineStyle.dashOffset = style.dashOffset * scale;
    let fill = style.fill.color;
    const pattern = style.fill.pattern === undefined ? undefined : this.patterns.get(style.fill.pattern);
    if (pattern) {
      const hatched = hatchOf(pattern, map, this.logLine);
      if (hatched) {
        lineStyle.hatch = hatched.hatch;
        fill = hatched.fill ?? { ...TRANSPARENT };
      }
    }
    const node: DocumentNode = { _type: "Path", kind: "path", path: formatSvgPath(loops), color: formatColor(style.stroke.color), fillcolor: formatColor(fill) };
    writeLineStyleAttributes(lineStyle, node);
    if (lineStyle.width === 0) node["width"] = formatNumber(0);
    return node;
  }
}

/**
 * The text without its document type declaration: its internal subset may
 * declare entities, which are never expanded here (references to them stay
 * as written), so the declaration is dropped before the XML is read.
 */
function withoutDoctype(text: string): string {
  const start = text.search(/<!DOCTYPE/i);
  if (start < 0) return text;
  const close = text.indexOf(">", start);
  const open = text.indexOf("[", start);
  if (open < 0 || (close >= 0 && close < open)) return close < 0 ? text.slice(0, start) : text.slice(0, start) + text.slice(close + 1);
  const subsetEnd = /\]\s*>/g;
  subsetEnd.lastIndex = open;
  const end = subsetEnd.exec(text);
  return end === null ? text.slice(0, start) : text.slice(0, start) + text.slice(end.index + end[0].length);
}

export interface SvgReadResult {
  group: DocumentNode | undefined;
  log: string[];
}

/** The SVG text as one group named `label`; no group when nothing could be read (the reason is in the log). */
export function readSvg(text: string, label: string): SvgReadResult {
  const reader = new SvgReader();
  try {
    const xml = new XmlReader({ warn: (line) => void reader.log.push(line), error: (line) => void reader.log.push(line) }).readText(withoutDoctype(text));
    if (xml === undefined) return { group: undefined, log: reader.log };
    if (localName(xml.root.tag) !== "svg") {
      reader.log.push(`not an SVG document: <${xml.root.tag}>`);
      return { group: undefined, log: reader.log };
    }
    reader.collectPatterns(xml.root);
    const root = initialStyle();
    applyStyleOf(root, xml.root);
    const items = reader.items(xml.root, root, parseTransformList(xml.root.attributes.get("transform") ?? "", (line) => void reader.log.push(line)));
    if (items.length === 0) {
      reader.log.push("no shapes");
      return { group: undefined, log: reader.log };
    }
    return { group: { _type: "Group", label, _items: items }, log: reader.log };
  } catch (error) {
    reader.log.push(error instanceof Error ? error.message : String(error));
    return { group: undefined, log: reader.log };
  }
}

/** The element records a copied drawing carries URI-encoded in its root's data-qzf; none when it carries none or is no SVG. */
export function svgPlanData(text: string): string | undefined {
  try {
    const xml = new XmlReader({ warn: () => undefined, error: () => undefined }).readText(withoutDoctype(text));
    if (xml === undefined || localName(xml.root.tag) !== "svg") return undefined;
    const data = xml.root.attributes.get("data-qzf");
    return data === undefined ? undefined : decodeURIComponent(data);
  } catch {
    return undefined;
  }
}
