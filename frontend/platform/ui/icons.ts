// Icons: SVG paths in a 100 x 100 view box drawn with round joins and caps,
// the named icons of the toolkit, and the `Icon` component.
import { UIComponent } from "./component";

const SVG = "http://www.w3.org/2000/svg";

export interface IconOptions {
  strokeWidth?: number;
  color?: string;
  /** Fills the path (even-odd) in this colour. */
  fill?: string;
  width?: number;
  height?: number;
  viewBoxSize?: number;
}

/** The named icons' path data. */
export const ICON_PATHS = {
  warning: "M50 8 L94 88 L6 88 Z M50 36 L50 62 M50 74 L50 76",
  info: "M50 6 A44 44 0 1 1 49.9 6 Z M50 44 L50 74 M50 28 L50 30",
  question: "M50 6 A44 44 0 1 1 49.9 6 Z M36 38 C36 22 64 22 64 38 C64 50 50 50 50 62 M50 74 L50 76",
  close: "M22 22 L78 78 M78 22 L22 78",
  check: "M18 52 L40 74 L82 28",
  "arrow-right": "M38 22 L66 50 L38 78",
  "arrow-down": "M26 40 L50 64 L74 40",
  rename: "M18 82 L22 62 L66 18 L82 34 L38 78 Z M58 26 L74 42",
  "external-link": "M56 14 L86 14 L86 44 M86 14 L46 54 M70 60 L70 86 L14 86 L14 30 L40 30",
} as const;

export type IconName = keyof typeof ICON_PATHS;

/** An SVG element drawing `path`. */
export function iconSvg(path: string, options: IconOptions = {}): SVGSVGElement {
  const size = options.viewBoxSize ?? 100;
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", `0 0 ${size} ${size}`);
  svg.setAttribute("aria-hidden", "true");
  if (options.width !== undefined) svg.setAttribute("width", String(options.width));
  if (options.height !== undefined) svg.setAttribute("height", String(options.height));
  const shape = document.createElementNS(SVG, "path");
  shape.setAttribute("d", path);
  shape.setAttribute("stroke", options.color ?? "currentColor");
  shape.setAttribute("stroke-width", String(options.strokeWidth ?? 5));
  shape.setAttribute("stroke-linejoin", "round");
  shape.setAttribute("stroke-linecap", "round");
  if (options.fill !== undefined) {
    shape.setAttribute("fill", options.fill);
    shape.setAttribute("fill-rule", "evenodd");
  } else {
    shape.setAttribute("fill", "none");
  }
  svg.append(shape);
  return svg;
}

export function namedIconSvg(name: IconName, options: IconOptions = {}): SVGSVGElement {
  return iconSvg(ICON_PATHS[name], options);
}

export type IconSize = "smaller" | "small" | "medium" | "large";

/** An icon as a component: the path in a span of class "icon" and the size class. */
export class Icon extends UIComponent {
  constructor(
    readonly path: string,
    readonly size: IconSize = "medium",
    readonly options: IconOptions = {},
  ) {
    super();
  }

  static named(name: IconName, size: IconSize = "medium", options: IconOptions = {}): Icon {
    return new Icon(ICON_PATHS[name], size, options);
  }

  protected override createContainer(): HTMLElement {
    const span = document.createElement("span");
    span.className = `icon icon-${this.size}`;
    span.append(iconSvg(this.path, this.options));
    return span;
  }
}
