// `Color`: RGBA in [0, 1] with the hex and CSS texts, named constants, relative
// luminance, the contrast colour for text, the two theme palettes and HSV.

function channelByte(value: number): number {
  return Math.round(Math.min(1, Math.max(0, value)) * 255);
}

function hexPair(value: number): string {
  return channelByte(value).toString(16).padStart(2, "0");
}

function readPair(text: string): number {
  const value = Number.parseInt(text, 16);
  return /^[0-9a-fA-F]{2}$/.test(text) && Number.isFinite(value) ? value / 255 : 0;
}

function toLinear(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export class Color {
  constructor(
    readonly r: number,
    readonly g: number,
    readonly b: number,
    readonly a = 1,
  ) {}

  /** Reads an optional "#", then 3 digits (each doubled), 6 digits or 8 digits (with alpha); unreadable pairs are 0. */
  static parse(text: string): Color {
    let hex = text.trim();
    if (hex.startsWith("#")) hex = hex.slice(1);
    if (hex.length === 3) hex = [...hex].map((c) => c + c).join("");
    const pair = (i: number) => readPair(hex.slice(2 * i, 2 * i + 2));
    return new Color(pair(0), pair(1), pair(2), hex.length >= 8 ? pair(3) : 1);
  }

  /** From hue (degrees), saturation and value in [0, 1], by the six-sector formula. */
  static fromHsv(hue: number, saturation: number, value: number, alpha = 1): Color {
    const h = ((((hue % 360) + 360) % 360) / 60);
    const sector = Math.floor(h);
    const f = h - sector;
    const p = value * (1 - saturation);
    const q = value * (1 - saturation * f);
    const t = value * (1 - saturation * (1 - f));
    const rgb: [number, number, number][] = [
      [value, t, p],
      [q, value, p],
      [p, value, t],
      [p, q, value],
      [t, p, value],
      [value, p, q],
    ];
    const [r, g, b] = rgb[sector % 6]!;
    return new Color(r, g, b, alpha);
  }

  /** "#rrggbbaa"; the alpha pair is left out for an opaque colour when asked. */
  toHex(omitOpaqueAlpha = false): string {
    const rgb = `#${hexPair(this.r)}${hexPair(this.g)}${hexPair(this.b)}`;
    return omitOpaqueAlpha && channelByte(this.a) === 255 ? rgb : rgb + hexPair(this.a);
  }

  /** "rgba(r, g, b, a)" with the channels 0..255 and alpha with three decimals. */
  toCss(): string {
    return `rgba(${channelByte(this.r)}, ${channelByte(this.g)}, ${channelByte(this.b)}, ${Math.min(1, Math.max(0, this.a)).toFixed(3)})`;
  }

  isVisible(): boolean {
    return this.a > 0;
  }

  withAlpha(a: number): Color {
    return new Color(this.r, this.g, this.b, a);
  }

  /** Relative luminance of the linearised sRGB channels. */
  luminance(): number {
    return 0.2126 * toLinear(this.r) + 0.7152 * toLinear(this.g) + 0.0722 * toLinear(this.b);
  }

  /** Black for text on this background when the weighted (non-linear) sum exceeds 0.5, else white. */
  contrastColor(): Color {
    return 0.2126 * this.r + 0.7152 * this.g + 0.0722 * this.b > 0.5 ? Color.black : Color.white;
  }

  equals(other: Color): boolean {
    return this.r === other.r && this.g === other.g && this.b === other.b && this.a === other.a;
  }

  static readonly transparent = new Color(0, 0, 0, 0);
  static readonly black = new Color(0, 0, 0);
  static readonly white = new Color(1, 1, 1);
  static readonly red = new Color(1, 0, 0);
  static readonly orange = new Color(1, 0.64, 0);
  static readonly magenta = new Color(1, 0, 1);
  static readonly green = new Color(0, 1, 0);
  static readonly blue = new Color(0, 0, 1);
  static readonly cyan = new Color(0, 1, 1);
  static readonly yellow = new Color(1, 1, 0);
  static readonly grey = new Color(0.5, 0.5, 0.5);
  static readonly pink = new Color(1, 0.31, 0.5);
  static readonly lightGrey = new Color(0.8, 0.8, 0.8);
  static readonly darkGrey = new Color(0.2, 0.2, 0.2);
  static readonly teal = new Color(0, 0.75, 0.5);
  static readonly crimson = new Color(0.7, 0.1, 0.38);
}

/** The channel value of a linear one, by the inverse sRGB transfer function. */
export function fromLinear(c: number): number {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * c ** (1 / 2.4) - 0.055;
}

export const LIGHT_PALETTE = ["#2a78d6", "#eb6834", "#1baf7a", "#eda100", "#e87ba4", "#008300", "#4a3aa7", "#e34948"].map(Color.parse);
export const DARK_PALETTE = ["#3987e5", "#d95926", "#199e70", "#c98500", "#d55181", "#008300", "#9085e9", "#e66767"].map(Color.parse);
