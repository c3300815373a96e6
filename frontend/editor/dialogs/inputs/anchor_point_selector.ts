// Anchor point selector: a canvas showing the points of a box a user may
// anchor an operation on (a 3 x 3 grid in 2-D, a 3 x 3 x 3 isometric box in
// 3-D) and, when offered, the element's own origin apart from them. A click
// picks the nearest point; the arrow keys (and in 3-D Shift+Up/Down and
// PageUp/PageDown for z) step the chosen box point.
import { tr } from "../../../platform/i18n/page_translator";
import {
  anchorColor,
  anchorPoints,
  DEFAULT_SELECTOR_SIZE,
  pickAnchor,
  POINT_RADIUS,
  projectFractions,
  sameChoice,
  stepAnchor,
  type AnchorChoice,
  type AnchorLayout,
  type DrawnAnchor,
} from "./anchor_points";

export interface AnchorPointSelectorOptions {
  threeD: boolean;
  withOrigin?: boolean;
  size?: number;
  /** The box centre unless given. */
  chosen?: AnchorChoice;
  onChange?(choice: AnchorChoice): void;
}

const BOX_CENTRE: AnchorChoice = { fractions: { x: 0.5, y: 0.5, z: 0.5 }, kind: "box" };
const CORNERS_2D = [[0, 0], [1, 0], [1, 1], [0, 1]] as const;
const EDGES_3D: readonly (readonly [number, number, number, number, number, number])[] = [
  [0, 0, 0, 1, 0, 0], [1, 0, 0, 1, 1, 0], [1, 1, 0, 0, 1, 0], [0, 1, 0, 0, 0, 0],
  [0, 0, 1, 1, 0, 1], [1, 0, 1, 1, 1, 1], [1, 1, 1, 0, 1, 1], [0, 1, 1, 0, 0, 1],
  [0, 0, 0, 0, 0, 1], [1, 0, 0, 1, 0, 1], [1, 1, 0, 1, 1, 1], [0, 1, 0, 0, 1, 1],
];

export class AnchorPointSelector {
  readonly element: HTMLCanvasElement;
  private readonly layout: AnchorLayout;
  private readonly points: DrawnAnchor[];
  private choice: AnchorChoice;
  /** The box point the keys step from while the origin is chosen. */
  private lastBox: AnchorChoice;
  private hovered: DrawnAnchor | undefined;

  constructor(private readonly options: AnchorPointSelectorOptions) {
    this.layout = { size: options.size ?? DEFAULT_SELECTOR_SIZE, threeD: options.threeD, withOrigin: options.withOrigin ?? false };
    this.points = anchorPoints(this.layout);
    this.choice = options.chosen ?? BOX_CENTRE;
    this.lastBox = this.choice.kind === "box" ? this.choice : BOX_CENTRE;
    const canvas = document.createElement("canvas");
    canvas.className = "anchor-point-selector";
    canvas.tabIndex = 0;
    canvas.style.width = canvas.style.height = `${this.layout.size}px`;
    canvas.setAttribute("role", "radiogroup");
    canvas.setAttribute("aria-label", tr("anchor-point-selector/label", "Anchor point"));
    this.element = canvas;
    canvas.addEventListener("pointermove", (event) => this.hover(pickAnchor(this.points, this.at(event))));
    canvas.addEventListener("pointerleave", () => this.hover(undefined));
    canvas.addEventListener("click", (event) => {
      const picked = pickAnchor(this.points, this.at(event));
      if (picked !== undefined) this.choose({ fractions: picked.fractions, kind: picked.kind });
    });
    canvas.addEventListener("keydown", (event) => {
      const next = stepAnchor(this.lastBox.fractions, event, this.layout.threeD);
      if (next === undefined) return;
      // The keys belong to the selector while it has the focus, not to the view behind it.
      event.preventDefault();
      event.stopPropagation();
      this.choose({ fractions: next, kind: "box" });
    });
    this.draw();
  }

  get value(): AnchorChoice {
    return this.choice;
  }

  private at(event: MouseEvent): { x: number; y: number } {
    const bounds = this.element.getBoundingClientRect();
    const scale = bounds.width > 0 ? this.layout.size / bounds.width : 1;
    return { x: (event.clientX - bounds.left) * scale, y: (event.clientY - bounds.top) * scale };
  }

  private hover(point: DrawnAnchor | undefined): void {
    if (point === this.hovered) return;
    this.hovered = point;
    this.draw();
  }

  private choose(choice: AnchorChoice): void {
    if (choice.kind === "box") this.lastBox = choice;
    if (sameChoice(choice, this.choice)) return;
    this.choice = choice;
    this.draw();
    this.options.onChange?.(choice);
  }

  private draw(): void {
    const canvas = this.element;
    const ratio = globalThis.devicePixelRatio || 1;
    const pixels = Math.round(this.layout.size * ratio);
    if (canvas.width !== pixels) canvas.width = canvas.height = pixels;
    const context = canvas.getContext("2d");
    if (context === null) return;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, this.layout.size, this.layout.size);
    context.strokeStyle = "#888";
    context.lineWidth = 1;
    context.beginPath();
    const at = (x: number, y: number, z: number) => projectFractions({ x, y, z }, this.layout);
    if (this.layout.threeD) {
      for (const [x0, y0, z0, x1, y1, z1] of EDGES_3D) {
        const a = at(x0, y0, z0);
        const b = at(x1, y1, z1);
        context.moveTo(a.x, a.y);
        context.lineTo(b.x, b.y);
      }
    } else {
      CORNERS_2D.forEach(([x, y], k) => {
        const corner = at(x, y, 0.5);
        if (k === 0) context.moveTo(corner.x, corner.y);
        else context.lineTo(corner.x, corner.y);
      });
      context.closePath();
    }
    context.stroke();
    for (const point of this.points) {
      const chosen = sameChoice(point, this.choice);
      const radius = chosen ? POINT_RADIUS.chosen : point === this.hovered ? POINT_RADIUS.hovered : POINT_RADIUS.normal;
      context.beginPath();
      context.arc(point.x, point.y, radius, 0, 2 * Math.PI);
      context.fillStyle = anchorColor(point.fractions);
      context.fill();
      context.lineWidth = chosen ? 2.5 : 1;
      context.strokeStyle = chosen ? "#222" : "#666";
      context.stroke();
    }
  }
}
