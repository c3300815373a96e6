// The speed dial: an SVG in a 200 x 130 box, an arc of radius 78 about
// (100, 88) from -120 to +120 degrees with a tick every minor step (length 7,
// width 2) and every major one (length 12, width 3, labelled at radius 54),
// the needle from the hub towards (100, 18) turned by
// -120 + min(maximum, |value|) / maximum x 240 degrees, and a hub disc. The
// face for a maximum is the first of the standard faces that reaches it
// (the last when none does); when that is the first face, the face for ten
// times the maximum scaled down by ten is taken when it is smaller (7 gives
// the face 10 with ticks 1 and 2).

export interface DialFace {
  maximum: number;
  minor: number;
  major: number;
}

export const DIAL_FACES: readonly DialFace[] = [
  { maximum: 20, minor: 2.5, major: 5 },
  { maximum: 40, minor: 5, major: 10 },
  { maximum: 60, minor: 5, major: 10 },
  { maximum: 100, minor: 10, major: 20 },
  { maximum: 120, minor: 10, major: 20 },
  { maximum: 160, minor: 20, major: 40 },
  { maximum: 200, minor: 25, major: 50 },
  { maximum: 300, minor: 25, major: 50 },
  { maximum: 400, minor: 50, major: 100 },
];

const firstReaching = (m: number): DialFace => DIAL_FACES.find((face) => face.maximum >= m) ?? DIAL_FACES[DIAL_FACES.length - 1]!;

export function faceFor(maximum: number): DialFace {
  const m = Number.isFinite(maximum) ? maximum : 0;
  const face = firstReaching(m);
  if (face !== DIAL_FACES[0] || !(m > 0)) return face;
  const tenfold = firstReaching(10 * m);
  const scaled = { maximum: tenfold.maximum / 10, minor: tenfold.minor / 10, major: tenfold.major / 10 };
  return scaled.maximum < face.maximum ? scaled : face;
}

/** The needle's angle in degrees from straight up, clockwise. */
export function needleAngle(value: number, maximum: number): number {
  if (!(maximum > 0)) return -120;
  const v = Number.isFinite(value) ? Math.min(maximum, Math.abs(value)) : 0;
  return -120 + (v / maximum) * 240;
}

const SVG = "http://www.w3.org/2000/svg";
const CX = 100;
const CY = 88;
const RADIUS = 78;

/** An SVG element with its attributes. */
export function svg<K extends keyof SVGElementTagNameMap>(tag: K, attributes: Record<string, string | number>): SVGElementTagNameMap[K] {
  const created = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) created.setAttribute(name, String(value));
  return created;
}

/** The point of an SVG box (y down) at an angle (degrees clockwise from straight up) and radius about a centre. */
export function pointAround(cx: number, cy: number, angle: number, radius: number): [number, number] {
  const radians = (angle * Math.PI) / 180;
  return [cx + radius * Math.sin(radians), cy - radius * Math.cos(radians)];
}

const at = (angle: number, radius: number) => pointAround(CX, CY, angle, radius);

export class SpeedDial {
  readonly element: SVGSVGElement;
  private readonly needle: SVGLineElement;
  private shown = Number.NaN;

  constructor(readonly face: DialFace) {
    this.element = svg("svg", { viewBox: "0 0 200 130", class: "speed-dial" });
    const [sx, sy] = at(-120, RADIUS);
    const [ex, ey] = at(120, RADIUS);
    this.element.append(svg("path", { d: `M${sx} ${sy}A${RADIUS} ${RADIUS} 0 1 1 ${ex} ${ey}`, fill: "none", stroke: "currentColor", "stroke-width": 2 }));
    const steps = Math.round(face.maximum / face.minor);
    for (let i = 0; i <= steps; i++) {
      const value = i * face.minor;
      const major = Math.abs(value / face.major - Math.round(value / face.major)) < 1e-9;
      const angle = needleAngle(value, face.maximum);
      const [x1, y1] = at(angle, RADIUS);
      const [x2, y2] = at(angle, RADIUS - (major ? 12 : 7));
      this.element.append(svg("line", { x1, y1, x2, y2, stroke: "currentColor", "stroke-width": major ? 3 : 2 }));
      if (!major) continue;
      const [lx, ly] = at(angle, 54);
      const label = svg("text", { x: lx, y: ly, "font-size": 13, "text-anchor": "middle", "dominant-baseline": "middle", fill: "currentColor" });
      label.textContent = String(Number(value.toPrecision(6)));
      this.element.append(label);
    }
    this.needle = svg("line", { x1: CX, y1: CY, x2: CX, y2: 18, stroke: "var(--color-primary, #e33)", "stroke-width": 4, "stroke-linecap": "round", class: "speed-dial-needle" });
    this.element.append(this.needle, svg("circle", { cx: CX, cy: CY, r: 6, fill: "currentColor" }));
    this.set(0);
  }

  /** Turns the needle to the value. */
  set(value: number): void {
    const angle = needleAngle(value, this.face.maximum);
    if (angle === this.shown) return;
    this.shown = angle;
    this.needle.setAttribute("transform", `rotate(${angle} ${CX} ${CY})`);
  }
}
