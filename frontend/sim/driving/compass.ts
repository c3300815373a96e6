// The compass of the cockpit rows: an SVG in a 100 x 100 box, a circle of
// radius 36 about (50, 50) with 16 ticks every 22.5 degrees (those every 90
// degrees 8 long and 3 wide, the others 4 long and 1.5 wide), the letters N,
// E, S and W at radius 44, and a needle (a red triangle towards the top and a
// faint grey tail) turned clockwise by the heading in degrees.
import { tr } from "../../platform/i18n/page_translator";
import type { PanelTexts } from "../../platform/i18n/panel_texts";
import { pointAround, svg } from "./speed_dial";

const C = 50;
const RADIUS = 36;
const LETTERS: readonly [string, string][] = [
  ["cockpit-items/compass-n", "N"],
  ["cockpit-items/compass-e", "E"],
  ["cockpit-items/compass-s", "S"],
  ["cockpit-items/compass-w", "W"],
];

const at = (angle: number, radius: number) => pointAround(C, C, angle, radius);

export class Compass {
  readonly element: SVGSVGElement;
  private readonly needle: SVGGElement;
  private shown = Number.NaN;

  /** The letters follow the page language through `texts`. */
  constructor(texts: PanelTexts) {
    this.element = svg("svg", { viewBox: "0 0 100 100", class: "cockpit-compass" });
    this.element.append(svg("circle", { cx: C, cy: C, r: RADIUS, fill: "none", stroke: "currentColor", "stroke-width": 2 }));
    for (let i = 0; i < 16; i++) {
      const angle = i * 22.5;
      const cardinal = i % 4 === 0;
      const [x1, y1] = at(angle, RADIUS);
      const [x2, y2] = at(angle, RADIUS - (cardinal ? 8 : 4));
      this.element.append(svg("line", { x1, y1, x2, y2, stroke: "currentColor", "stroke-width": cardinal ? 3 : 1.5 }));
    }
    LETTERS.forEach(([key, text], i) => {
      const [x, y] = at(i * 90, 44);
      const letter = svg("text", { x, y, "font-size": 13, "font-weight": 600, "text-anchor": "middle", "dominant-baseline": "middle", fill: "currentColor" });
      texts.set(() => (letter.textContent = tr(key, text)));
      this.element.append(letter);
    });
    this.needle = svg("g", { class: "cockpit-compass-needle" });
    this.needle.append(
      svg("polygon", { points: `${C},${C - 28} ${C - 6},${C} ${C + 6},${C}`, fill: "#d22" }),
      svg("polygon", { points: `${C},${C + 28} ${C - 6},${C} ${C + 6},${C}`, fill: "#888", "fill-opacity": 0.35 }),
    );
    this.element.append(this.needle);
    this.set(0);
  }

  /** Turns the needle to the heading, degrees clockwise from north. */
  set(heading: number): void {
    const angle = Number.isFinite(heading) ? heading : 0;
    if (angle === this.shown) return;
    this.shown = angle;
    this.needle.setAttribute("transform", `rotate(${angle} ${C} ${C})`);
  }
}
