// `Compass` (kind "compass"): a compass rose whose needle points to the plan's
// north, with an optional frame, technical rings and ticks, a rose of wedges,
// a centre hub and readouts of the plan's position and height.
import type { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../elements/parametric_element";
import { defaultLineStyle, type LineStyle } from "../properties/line_style";
import { defaultCharacterStyle, defaultParagraphStyle } from "../properties/rich_text_runs";
import { RichText } from "../richtext/rich_text";
import type { Drawing } from "./drawing_data";
import { BLACK, boxOutline, nearestToRay, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";

export type CompassLook = "plain" | "technical";
export type CompassNeedle = "classic" | "balanced" | "lollipop" | "bar";
export type CompassHub = "none" | "dot" | "ring";
export type CompassRose = "none" | "rose8" | "rose16";

const CIRCLE_SEGMENTS = 64;
const READOUT_HEIGHT = 0.12;

function circlePoints(centre: Vec2, radius: number): Vec2[] {
  return Array.from({ length: CIRCLE_SEGMENTS }, (_, i) => centre.add(new Vec2(Math.cos((2 * Math.PI * i) / CIRCLE_SEGMENTS), Math.sin((2 * Math.PI * i) / CIRCLE_SEGMENTS)).scale(radius)));
}

export class Compass extends ParametricElement implements DrawingElement {
  override type = "Compass";

  private number(name: string, fallback: number, minimum?: number): number {
    const value = this.parameters.get(name, "f") ?? fallback;
    return minimum === undefined ? value : Math.max(minimum, value);
  }

  private flag(name: string, fallback: boolean): boolean {
    return this.parameters.get(name, "b") ?? fallback;
  }

  private choice<T extends string>(name: string, options: readonly T[], fallback: T): T {
    const value = this.parameters.get(name, "enum") ?? this.parameters.get(name, "s");
    return value !== undefined && (options as readonly string[]).includes(value) ? (value as T) : fallback;
  }

  lineStyle(): LineStyle {
    return this.parameters.get("lineStyle2d", "linestyle") ?? { ...defaultLineStyle(), width: 0.1 };
  }

  private box(): { width: number; height: number; size: number; r: number; centre: Vec2 } {
    const k = this.context?.annotationScale ?? 1;
    const width = this.number("sizeX", 20, 1) * k;
    const height = this.number("sizeY", 20, 1) * k;
    const size = Math.min(width, height);
    const r = Math.max(0, size / 2 - this.number("padding", 1, 0));
    return { width, height, size, r, centre: new Vec2(width / 2, height / 2) };
  }

  /** The needle direction in the element's frame: the plan's north (degrees clockwise from up) against the element's own rotation. */
  needleAngle(): number {
    const north = Number(this.context?.getPlanProperty("northAngle") ?? this.context?.data.get("northAngle") ?? 0) || 0;
    const world = this.worldTransform(true);
    const own = Math.atan2(world.m[1]!, world.m[0]!);
    return Math.PI / 2 - (north * Math.PI) / 180 - own;
  }

  /** The centre of the rose, in the element's frame. */
  roseCentre(): Vec2 {
    return this.box().centre;
  }

  /** Where the handle that turns the north sits, in the element's frame. */
  handlePosition(): Vec2 {
    const { r, centre } = this.box();
    const a = this.needleAngle();
    return centre.add(new Vec2(Math.cos(a), Math.sin(a)).scale(0.8 * r));
  }

  drawLocal(drawing: Drawing, _view: DrawingView): void {
    const { size, r, centre } = this.box();
    const style = this.lineStyle();
    const line = style.styleLineColor ?? this.lineColor ?? BLACK;
    const fill = style.styleFillColor ?? this.fillColor ?? BLACK;
    const w = style.width;
    const technical = this.choice<CompassLook>("look", ["plain", "technical"], "plain") === "technical";
    if (this.flag("showFrame", true)) {
      const h = size / 2;
      drawing.stroke([centre.add(new Vec2(-h, -h)), centre.add(new Vec2(h, -h)), centre.add(new Vec2(h, h)), centre.add(new Vec2(-h, h))], true, line, w);
    }
    if (r <= 0) return;
    drawing.stroke(circlePoints(centre, r), true, line, w);
    const polar = (angle: number, radius: number) => centre.add(new Vec2(Math.cos(angle), Math.sin(angle)).scale(radius));
    if (technical) {
      drawing.stroke(circlePoints(centre, 0.85 * r), true, line, w);
      drawing.stroke([polar(0, r), polar(Math.PI, r)], false, line, 0.67 * w);
      drawing.stroke([polar(Math.PI / 2, r), polar(-Math.PI / 2, r)], false, line, 0.67 * w);
      for (let degrees = 0; degrees < 360; degrees += 10) {
        const major = degrees % 30 === 0;
        const a = (degrees * Math.PI) / 180;
        drawing.stroke([polar(a, 0.98 * r), polar(a, (0.98 - (major ? 0.09 : 0.05)) * r)], false, line, (major ? 1.17 : 0.67) * w);
      }
    }
    const rose = this.choice<CompassRose>("rose", ["none", "rose8", "rose16"], "none");
    if (rose !== "none") {
      const count = rose === "rose8" ? 8 : 16;
      const halfBase = ((count === 8 ? 0.06 : 0.04) * r) / 2;
      const inner = (technical ? 0.68 : 0.62) * r;
      for (let i = 0; i < count; i++) {
        const a = (2 * Math.PI * i) / count;
        const across = new Vec2(-Math.sin(a), Math.cos(a)).scale(halfBase);
        const base = polar(a, inner);
        drawing.fill([[polar(a, 0.95 * r), base.add(across), base.sub(across)]], line);
      }
    }
    const needle = this.choice<CompassNeedle>("needle", ["classic", "balanced", "lollipop", "bar"], "classic");
    const angle = this.needleAngle();
    const toLocal = (p: readonly [number, number]) => centre.add(new Vec2(p[0] * r, p[1] * r).rotate(angle));
    const shape = (points: readonly (readonly [number, number])[]) => {
      const outline = points.map(toLocal);
      drawing.fill([outline], fill);
      drawing.stroke(outline, true, line, w);
    };
    switch (needle) {
      case "classic":
        shape([[1, 0], [0.1, -0.1], [0, 0], [0.1, 0.1]]);
        break;
      case "balanced":
        shape([[0.92, 0], [0, 0.12], [-0.88, 0], [-0.76, 0], [0, -0.12]]);
        break;
      case "lollipop": {
        const disc = circlePoints(toLocal([0.81, 0]), 0.16 * r);
        drawing.fill([disc], fill);
        drawing.stroke(disc, true, line, w);
        drawing.stroke([centre, toLocal([0.65, 0])], false, line, w);
        break;
      }
      case "bar":
        shape([[0.95, 0], [-0.95, 0.09], [-0.83, 0], [-0.95, -0.09]]);
        break;
    }
    const hub = this.choice<CompassHub>("centerHub", ["none", "dot", "ring"], "dot");
    if (hub === "dot") drawing.fill([circlePoints(centre, 0.08 * r)], line);
    else if (hub === "ring") drawing.stroke(circlePoints(centre, 0.1 * r), true, line, 0.83 * w);
  }

  /** The readouts below the rose: "Pos" and the plan position, "H" and the rounded height above sea level. */
  textBox(): TextBox | undefined {
    const lines: string[] = [];
    const context = this.context;
    const translate = (key: string, fallback: string) => context?.translate(key, fallback) ?? fallback;
    if (this.flag("showPosition", false)) {
      const position = context?.data.get("position");
      lines.push(`${translate("Compass/readout.position", "Pos")} ${position === undefined ? "—" : String(position)}`);
    }
    if (this.flag("showHeight", false)) {
      const height = Number(context?.data.get("heightAsl"));
      const known = context?.data.has("heightAsl") === true && Number.isFinite(height);
      lines.push(`${translate("Compass/readout.elevation", "H")} ${known ? `${Math.round(height)} ${translate("Compass/readout.elevation-unit", "m asl")}` : "—"}`);
    }
    if (lines.length === 0) return undefined;
    const { width, size } = this.box();
    const textHeight = READOUT_HEIGHT * size;
    const character = { ...defaultCharacterStyle(), size: (textHeight * 72) / 25.4, color: this.lineStyle().styleLineColor ?? this.lineColor ?? BLACK };
    const text = RichText.plain(lines.join("\n"), character, { ...defaultParagraphStyle(), alignment: "center" });
    const height = textHeight * lines.length * 1.2;
    return { text, width, height, anchor: "top", padding: { left: 0, top: 0, right: 0, bottom: 0 }, transform: this.worldTransform(true).multiply(Mat4.translation(0, -height, 0)) };
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    const { width, height } = this.box();
    return boxOutline(width, height);
  }

  picksInside(): boolean {
    return true;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }
}
