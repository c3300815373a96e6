// `StrokeStyle` and `HatchStyle`: how a path is stroked, filled and hatched.
import { Color } from "./color";

export type LineCap = "butt" | "round" | "square";
export type LineJoin = "miter" | "round" | "bevel";

export class HatchStyle {
  constructor(
    readonly angle = Math.PI / 4,
    readonly spacing = 2,
    readonly lineWidth = 0,
    readonly color: Color = Color.black,
    readonly cross = false,
  ) {}

  /** Spacing and width multiplied. */
  scaled(factor: number): HatchStyle {
    return new HatchStyle(this.angle, this.spacing * factor, this.lineWidth * factor, this.color, this.cross);
  }

  /** The angle turned by a rotation. */
  rotated(angle: number): HatchStyle {
    return new HatchStyle(this.angle + angle, this.spacing, this.lineWidth, this.color, this.cross);
  }
}

export interface StrokeStyleFields {
  lineColor?: Color;
  fillColor?: Color;
  lineWidth?: number;
  cap?: LineCap;
  join?: LineJoin;
  miterLimit?: number;
  dashes?: readonly number[] | undefined;
  dashOffset?: number;
  hatch?: HatchStyle | undefined;
}

export class StrokeStyle {
  readonly lineColor: Color;
  readonly fillColor: Color;
  readonly lineWidth: number;
  readonly cap: LineCap;
  readonly join: LineJoin;
  readonly miterLimit: number;
  readonly dashes: readonly number[] | undefined;
  readonly dashOffset: number;
  readonly hatch: HatchStyle | undefined;

  constructor(fields: StrokeStyleFields = {}) {
    this.lineColor = fields.lineColor ?? Color.transparent;
    this.fillColor = fields.fillColor ?? Color.transparent;
    this.lineWidth = fields.lineWidth ?? 0;
    this.cap = fields.cap ?? "butt";
    this.join = fields.join ?? "miter";
    this.miterLimit = fields.miterLimit ?? 4;
    this.dashes = fields.dashes;
    this.dashOffset = fields.dashOffset ?? 0;
    this.hatch = fields.hatch;
  }

  with(fields: StrokeStyleFields): StrokeStyle {
    return new StrokeStyle({ ...this, ...fields });
  }
}
