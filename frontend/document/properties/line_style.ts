// Line styles: width, caps, joins, dash pattern, hatch and style colours, as
// the `linestyle` typed value and as the attributes of path elements.
import type { DocumentNode } from "../syntax/document_node";
import { formatColor, formatNumber, formatNumberWithDecimals, parseColor, type Rgba } from "../syntax/attribute_texts";
import type { PlanElement } from "../elements/plan_element";
import { ParameterValue } from "./parameter_value";

export type LineCap = "butt" | "round" | "square";
export type LineJoin = "miter" | "round" | "bevel";

export interface Hatch {
  /** Radians. */
  angle: number;
  spacing: number;
  width: number;
  color: Rgba;
  cross: boolean;
}

export interface LineStyle {
  width: number;
  miterLimit: number;
  cap: LineCap;
  join: LineJoin;
  dash: number[] | undefined;
  dashOffset: number;
  hatch: Hatch | undefined;
  styleLineColor: Rgba | undefined;
  styleFillColor: Rgba | undefined;
}

export const LINE_STYLE_ATTRIBUTES = [
  "width",
  "miter-limit",
  "cap",
  "join",
  "dash",
  "dash-offset",
  "hatch-angle",
  "hatch-spacing",
  "hatch-width",
  "hatch-color",
  "hatch-cross",
  "styleLineColor",
  "styleFillColor",
] as const;

export function defaultLineStyle(): LineStyle {
  return {
    width: 0,
    miterLimit: 4,
    cap: "butt",
    join: "miter",
    dash: undefined,
    dashOffset: 0,
    hatch: undefined,
    styleLineColor: undefined,
    styleFillColor: undefined,
  };
}

export function copyLineStyle(style: LineStyle): LineStyle {
  return {
    ...style,
    dash: style.dash === undefined ? undefined : [...style.dash],
    hatch: style.hatch === undefined ? undefined : { ...style.hatch, color: { ...style.hatch.color } },
    styleLineColor: style.styleLineColor === undefined ? undefined : { ...style.styleLineColor },
    styleFillColor: style.styleFillColor === undefined ? undefined : { ...style.styleFillColor },
  };
}

const DASH_NUMBER = /[+-]?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?/g;

/** The numbers of a dash text; any other characters separate them. */
export function parseDashText(text: string): number[] {
  return Array.from(text.matchAll(DASH_NUMBER), (match) => Number(match[0]));
}

export type DashStyleName = "solid" | "dashed" | "dotted" | "custom";

/** The pattern of a named dash style for a line width. */
export function namedDashPattern(name: "dashed" | "dotted", width: number): number[] {
  if (name === "dashed") return width > 0 ? [4 * width, 3 * width] : [6, 4];
  return width > 0 ? [width, 2 * width] : [1.5, 3];
}

/** "solid" without a pattern, "dashed" or "dotted" when the pattern equals that style's exactly, else "custom". */
export function dashStyleName(style: LineStyle): DashStyleName {
  const dash = style.dash;
  if (dash === undefined || dash.length === 0) return "solid";
  for (const name of ["dashed", "dotted"] as const) {
    const pattern = namedDashPattern(name, style.width);
    if (pattern.length === dash.length && pattern.every((value, i) => value === dash[i])) return name;
  }
  return "custom";
}

function numberOr(text: string, fallback: number): number {
  const value = Number(text.trim());
  return text.trim() === "" || Number.isNaN(value) ? fallback : value;
}

function hatchOf(style: LineStyle): Hatch {
  return (style.hatch ??= { angle: 0, spacing: 0, width: 0, color: { r: 0, g: 0, b: 0, a: 1 }, cross: false });
}

/** Applies one line-style attribute; false when the name is not one. */
export function applyLineStyleAttribute(style: LineStyle, name: string, text: string): boolean {
  switch (name) {
    case "width":
      style.width = numberOr(text, 0);
      return true;
    case "miter-limit":
      style.miterLimit = numberOr(text, 4);
      return true;
    case "cap":
      style.cap = text === "round" || text === "square" ? text : "butt";
      return true;
    case "join":
      style.join = text === "round" || text === "bevel" ? text : "miter";
      return true;
    case "dash":
      style.dash = parseDashText(text);
      return true;
    case "dash-offset":
      style.dashOffset = numberOr(text, 0);
      return true;
    case "hatch-angle":
      hatchOf(style).angle = (numberOr(text, 0) * Math.PI) / 180;
      return true;
    case "hatch-spacing":
      hatchOf(style).spacing = numberOr(text, 0);
      return true;
    case "hatch-width":
      hatchOf(style).width = numberOr(text, 0);
      return true;
    case "hatch-color":
      hatchOf(style).color = parseColor(text) ?? { r: 0, g: 0, b: 0, a: 1 };
      return true;
    case "hatch-cross":
      hatchOf(style).cross = text === "true";
      return true;
    case "styleLineColor":
      style.styleLineColor = parseColor(text);
      return true;
    case "styleFillColor":
      style.styleFillColor = parseColor(text);
      return true;
    default:
      return false;
  }
}

/** Writes the attributes of a line style that differ from what a reader assumes. */
export function writeLineStyleAttributes(style: LineStyle, node: DocumentNode): void {
  if (style.width >= 0) node["width"] = formatNumber(style.width);
  if (style.miterLimit !== 0) node["miter-limit"] = formatNumber(style.miterLimit);
  if (style.cap !== "butt") node["cap"] = style.cap;
  if (style.join !== "miter") node["join"] = style.join;
  if (style.dash !== undefined) node["dash"] = style.dash.map(formatNumber).join(" ");
  if (style.dashOffset !== 0) node["dash-offset"] = formatNumber(style.dashOffset);
  const hatch = style.hatch;
  if (hatch !== undefined) {
    node["hatch-angle"] = formatNumberWithDecimals((hatch.angle * 180) / Math.PI, 6);
    node["hatch-spacing"] = formatNumber(hatch.spacing);
    if (hatch.width !== 0) node["hatch-width"] = formatNumber(hatch.width);
    node["hatch-color"] = formatColor(hatch.color, "translucent");
    if (hatch.cross) node["hatch-cross"] = "true";
  }
  if (style.styleLineColor !== undefined) node["styleLineColor"] = formatColor(style.styleLineColor);
  if (style.styleFillColor !== undefined) node["styleFillColor"] = formatColor(style.styleFillColor);
}

export class LineStyleValue extends ParameterValue {
  override type = "linestyle";
  declare style: LineStyle;

  protected override resetState(): void {
    super.resetState();
    this.style = defaultLineStyle();
  }

  protected override applyAttribute(name: string, text: string): boolean {
    return applyLineStyleAttribute(this.style, name, text);
  }

  protected override writeAttributes(node: DocumentNode): void {
    writeLineStyleAttributes(this.style, node);
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.style = copyLineStyle((source as LineStyleValue).style);
  }
}
