// The on-screen joystick (CSS class "joystick"): a square canvas of `size`
// pixels (132 unless given, at least 40). Pressing and dragging sets a value
// in the unit disc (x right, y up): the distance from the centre in units of
// the disc radius maps to 0 below a dead zone of 0.18 and to
// (r - 0.18) / (1 - 0.18) along the same direction above, at most 1 at the
// rim. Each changed value goes to the callback; releasing (pointer up, cancel
// or lost capture, wherever the pointer is) returns it to (0, 0).
import { Vec2 } from "../../platform/core/vec2";
import { element } from "../../platform/ui/element";

export const JOYSTICK_DEAD_ZONE = 0.18;
const DEFAULT_SIZE = 132;
const MIN_SIZE = 40;
/** The disc, the knob and how far the knob travels, in units of the radius. */
const DISC = 0.94;
const KNOB = 0.28;
const TRAVEL = 0.72;

/** The value for an offset from the centre (screen pixels, y down) on a disc of the radius. */
export function joystickValue(offset: Vec2, radius: number): Vec2 {
  const r = radius > 0 ? offset.length() / radius : 0;
  if (r < JOYSTICK_DEAD_ZONE) return new Vec2(0, 0);
  const amount = (Math.min(r, 1) - JOYSTICK_DEAD_ZONE) / (1 - JOYSTICK_DEAD_ZONE);
  const direction = offset.scale(amount / (r * radius));
  // Screen y grows downwards, the value's upwards (a level pointer gives y = 0, not -0).
  return new Vec2(direction.x, direction.y === 0 ? 0 : -direction.y);
}

export interface JoystickOptions {
  size?: number;
  /** Each changed value. */
  changed(value: Vec2): void;
}

export class Joystick {
  readonly element: HTMLCanvasElement;
  private value = new Vec2(0, 0);
  private pressed = false;
  private readonly size: number;
  private readonly changed: (value: Vec2) => void;

  constructor(options: JoystickOptions) {
    this.size = Math.max(MIN_SIZE, Math.round(options.size ?? DEFAULT_SIZE));
    this.changed = options.changed;
    this.element = element("canvas", "joystick");
    const scale = typeof devicePixelRatio === "number" && devicePixelRatio > 0 ? devicePixelRatio : 1;
    this.element.width = Math.round(this.size * scale);
    this.element.height = Math.round(this.size * scale);
    this.element.style.width = `${this.size}px`;
    this.element.style.height = `${this.size}px`;
    this.element.style.touchAction = "none";
    this.element.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      this.element.setPointerCapture?.(event.pointerId);
      this.pressed = true;
      this.follow(event);
    });
    this.element.addEventListener("pointermove", (event) => {
      if (this.pressed) this.follow(event);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"] as const) this.element.addEventListener(type, () => this.release());
    this.draw();
  }

  /** The value now. */
  get current(): Vec2 {
    return this.value;
  }

  private follow(event: PointerEvent): void {
    const rect = this.element.getBoundingClientRect();
    const offset = new Vec2(event.clientX - (rect.left + rect.width / 2), event.clientY - (rect.top + rect.height / 2));
    this.set(joystickValue(offset, rect.width / 2));
  }

  /** Lets go: the value returns to (0, 0). */
  release(): void {
    if (!this.pressed) return;
    this.pressed = false;
    this.set(new Vec2(0, 0));
  }

  private set(value: Vec2): void {
    const same = value.x === this.value.x && value.y === this.value.y;
    this.value = value;
    this.draw();
    if (!same) this.changed(value);
  }

  private draw(): void {
    const context = this.element.getContext("2d");
    if (context === null) return;
    const width = this.element.width;
    const radius = width / 2;
    context.clearRect(0, 0, width, width);
    context.beginPath();
    context.arc(radius, radius, DISC * radius, 0, 2 * Math.PI);
    context.fillStyle = "rgba(0, 0, 0, 0.22)";
    context.fill();
    context.lineWidth = Math.max(1, 0.04 * radius);
    context.strokeStyle = "rgba(255, 255, 255, 0.55)";
    context.stroke();
    context.beginPath();
    context.arc(radius + this.value.x * TRAVEL * radius, radius - this.value.y * TRAVEL * radius, KNOB * radius, 0, 2 * Math.PI);
    context.fillStyle = `rgba(255, 255, 255, ${this.pressed ? 0.97 : 0.82})`;
    context.fill();
    context.lineWidth = Math.max(1, 0.03 * radius);
    context.strokeStyle = "rgba(0, 0, 0, 0.35)";
    context.stroke();
  }
}
