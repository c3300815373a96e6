// The input overlay: panels over the page that show the keys held and
// recently pressed, the mouse buttons and wheel with the name of what was
// clicked and badges (double click, long press, drag), trackpad scrolls and
// pinches, and the fingers touching. Listens in the capture phase while
// installed; every name is set as text.
import { clickLabel } from "./click_label";
import { KeyQueue, keyName } from "./key_queue";
import { label, type LabelKey, type LabelOverrides } from "./labels";
import { isTrackpad, trackpadSymbol } from "./wheel_kind";

export const POSITIONS = ["bottom-center", "bottom-right", "bottom-left", "top-center", "top-right", "top-left"] as const;
export type OverlayPosition = (typeof POSITIONS)[number];

export interface OverlayConfiguration {
  fadeDelay: number;
  fadeDuration: number;
  position: OverlayPosition;
  offset: number;
  scale: number;
  showKeyboard: boolean;
  showMouse: boolean;
  showTouch: boolean;
  minDisplayTime: number;
  showClickTarget: boolean;
  maxClickTargetLength: number;
  language: string;
}

export const DEFAULT_CONFIGURATION: OverlayConfiguration = {
  fadeDelay: 1000,
  fadeDuration: 300,
  position: "bottom-center",
  offset: 20,
  scale: 1,
  showKeyboard: true,
  showMouse: true,
  showTouch: true,
  minDisplayTime: 200,
  showClickTarget: true,
  maxClickTargetLength: 20,
  language: typeof navigator === "undefined" ? "en" : navigator.language,
};

const DOUBLE_CLICK_MS = 500;
const LONG_PRESS_MS = 800;
const DRAG_PX = 5;
const BADGE_MS = 800;
const KEY_RELEASE_CHECK_MS = 50;
const TRACKPAD_RESET_MS = 300;
const WHEEL_RESET_MS = 200;
const BUTTON_NAMES = ["L", "M", "R"];

const STYLE = `
.input-overlay-container { position: fixed; z-index: 100000; pointer-events: none; display: flex; flex-direction: column; gap: 10px; align-items: center; font: 600 15px system-ui, sans-serif; color: #fff; }
.input-overlay-handle { pointer-events: auto; cursor: move; width: 40px; height: 6px; border-radius: 3px; background: rgba(255,255,255,0.5); }
.input-overlay-device { display: flex; gap: 6px; align-items: center; padding: 8px 12px; border-radius: 10px; background: rgba(0,0,0,0.72); transition: opacity 300ms; }
.input-overlay-device[hidden] { display: none; }
.input-overlay-device.input-overlay-fading { opacity: 0; }
.input-overlay-key { padding: 4px 9px; border-radius: 6px; border: 1px solid rgba(255,255,255,0.6); background: rgba(255,255,255,0.12); }
.input-overlay-key.held { background: rgba(255,255,255,0.35); }
.input-overlay-key.fading { opacity: 0.45; }
.input-overlay-button { width: 22px; height: 30px; border-radius: 6px; border: 1px solid rgba(255,255,255,0.6); text-align: center; line-height: 30px; font-size: 11px; }
.input-overlay-button.pressed { background: #4aa3ff; }
.input-overlay-wheel { width: 14px; text-align: center; opacity: 0.4; }
.input-overlay-wheel.lit { opacity: 1; color: #4aa3ff; }
.input-overlay-badge { padding: 2px 6px; border-radius: 4px; background: #4aa3ff; }
.input-overlay-label { font-weight: 400; }
`;

function span(className: string, text = ""): HTMLSpanElement {
  const out = document.createElement("span");
  out.className = className;
  out.textContent = text;
  return out;
}

/** One device panel with its fade. */
class Panel {
  readonly element: HTMLDivElement;
  private fadeTimer: ReturnType<typeof setTimeout> | undefined;
  private hideTimer: ReturnType<typeof setTimeout> | undefined;
  shownAt = 0;

  constructor(type: string, private readonly config: () => OverlayConfiguration) {
    this.element = document.createElement("div");
    this.element.className = "input-overlay-device";
    this.element.dataset.type = type;
    this.element.hidden = true;
  }

  show(): void {
    this.cancelFade();
    if (this.element.hidden) this.shownAt = Date.now();
    this.element.hidden = false;
    this.element.classList.remove("input-overlay-fading");
  }

  cancelFade(): void {
    clearTimeout(this.fadeTimer);
    clearTimeout(this.hideTimer);
  }

  fade(): void {
    this.cancelFade();
    const { fadeDelay, fadeDuration } = this.config();
    this.fadeTimer = setTimeout(() => {
      this.element.classList.add("input-overlay-fading");
      this.hideTimer = setTimeout(() => (this.element.hidden = true), fadeDuration);
    }, fadeDelay);
  }
}

export class InputOverlay {
  config: OverlayConfiguration = { ...DEFAULT_CONFIGURATION };
  overrides: LabelOverrides = { strings: {}, translations: {} };
  private installed = false;
  private readonly container = document.createElement("div");
  private readonly style = document.createElement("style");
  private readonly keyboard = new Panel("keyboard", () => this.config);
  private readonly mouse = new Panel("mouse", () => this.config);
  private readonly trackpad = new Panel("trackpad", () => this.config);
  private readonly touch = new Panel("touch", () => this.config);
  private readonly keys: KeyQueue;
  private readonly buttons = BUTTON_NAMES.map((name) => span("input-overlay-button", name));
  private readonly wheelUp = span("input-overlay-wheel", "▲");
  private readonly wheelDown = span("input-overlay-wheel", "▼");
  private readonly badge = span("input-overlay-badge");
  private readonly clickText = span("input-overlay-label");
  private readonly pressed = new Set<number>();
  private press: { x: number; y: number; dragging: boolean } | undefined;
  private lastClick: { button: number; time: number } | undefined;
  private longTimer: ReturnType<typeof setTimeout> | undefined;
  private badgeTimer: ReturnType<typeof setTimeout> | undefined;
  private clickTimer: ReturnType<typeof setTimeout> | undefined;
  private wheelTimer: ReturnType<typeof setTimeout> | undefined;
  private trackpadTimer: ReturnType<typeof setTimeout> | undefined;
  private keyTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly listeners: Array<[target: EventTarget, type: string, listener: (event: Event) => void]>;

  constructor() {
    const mac = typeof navigator !== "undefined" && /mac/i.test(`${navigator.platform} ${navigator.userAgent}`);
    this.keys = new KeyQueue((key) => keyName(key, mac, this.text("space")));
    this.container.className = "input-overlay-container";
    this.style.textContent = STYLE;
    const handle = document.createElement("div");
    handle.className = "input-overlay-handle";
    this.dragHandle(handle);
    this.badge.hidden = true;
    this.mouse.element.append(...this.buttons, this.wheelUp, this.wheelDown, this.badge, this.clickText);
    this.container.append(handle, this.keyboard.element, this.mouse.element, this.trackpad.element, this.touch.element);
    const on = <E extends Event>(target: EventTarget, type: string, listener: (event: E) => void): [EventTarget, string, (event: Event) => void] => [target, type, listener as (event: Event) => void];
    this.listeners = [
      on<KeyboardEvent>(document, "keydown", (e) => this.keyDown(e)),
      on<KeyboardEvent>(document, "keyup", (e) => this.keyUp(e)),
      on<MouseEvent>(document, "mousedown", (e) => this.mouseDown(e)),
      on<MouseEvent>(document, "mouseup", (e) => this.mouseUp(e)),
      on<MouseEvent>(document, "mousemove", (e) => this.mouseMove(e)),
      on<WheelEvent>(document, "wheel", (e) => this.wheel(e)),
      on<TouchEvent>(document, "touchstart", (e) => this.touches(e)),
      on<TouchEvent>(document, "touchend", (e) => this.touches(e)),
      on<TouchEvent>(document, "touchcancel", (e) => this.touches(e)),
      on(window, "blur", () => this.blur()),
    ];
  }

  get isInstalled(): boolean {
    return this.installed;
  }

  text(key: LabelKey): string {
    return label(key, this.config.language, this.overrides);
  }

  install(): void {
    if (this.installed) return;
    this.installed = true;
    document.head.append(this.style);
    document.body.append(this.container);
    this.place();
    for (const [target, type, listener] of this.listeners) target.addEventListener(type, listener, { capture: true, passive: true });
  }

  uninstall(): void {
    if (!this.installed) return;
    this.installed = false;
    for (const [target, type, listener] of this.listeners) target.removeEventListener(type, listener, { capture: true });
    this.container.remove();
    this.style.remove();
  }

  configure(config: Partial<OverlayConfiguration>): void {
    this.config = { ...this.config, ...config };
    if (this.installed) this.place();
  }

  setPosition(position: OverlayPosition): void {
    this.configure({ position });
  }

  cyclePosition(): OverlayPosition {
    const next = POSITIONS[(POSITIONS.indexOf(this.config.position) + 1) % POSITIONS.length]!;
    this.setPosition(next);
    return next;
  }

  private place(): void {
    const { position, offset, scale } = this.config;
    const [vertical, horizontal] = position.split("-") as ["top" | "bottom", "center" | "left" | "right"];
    const style = this.container.style;
    for (const side of ["top", "bottom", "left", "right"] as const) style[side] = "";
    style[vertical] = `${offset}px`;
    if (horizontal === "center") {
      style.left = "50%";
      style.transform = `translateX(-50%)${scale === 1 ? "" : ` scale(${scale})`}`;
      style.transformOrigin = `center ${vertical}`;
    } else {
      style[horizontal] = `${offset}px`;
      style.transform = scale === 1 ? "" : `scale(${scale})`;
      style.transformOrigin = `${vertical} ${horizontal}`;
    }
  }

  private dragHandle(handle: HTMLElement): void {
    handle.addEventListener("pointerdown", (down) => {
      const rect = this.container.getBoundingClientRect();
      const dx = down.clientX - rect.left;
      const dy = down.clientY - rect.top;
      const move = (event: PointerEvent) => {
        Object.assign(this.container.style, { left: `${event.clientX - dx}px`, top: `${event.clientY - dy}px`, right: "", bottom: "", transform: "" });
      };
      const up = () => {
        window.removeEventListener("pointermove", move);
        window.removeEventListener("pointerup", up);
      };
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", up);
    });
  }

  // ---- keyboard ----

  private keyDown(event: KeyboardEvent): void {
    if (!this.config.showKeyboard) return;
    this.keys.down(event, Date.now());
    this.showKeys();
  }

  private keyUp(event: KeyboardEvent): void {
    if (!this.config.showKeyboard) return;
    this.keys.up(event);
    this.showKeys();
    clearTimeout(this.keyTimer);
    this.keyTimer = setTimeout(() => {
      if (this.keys.idle()) this.keyboard.fade();
    }, KEY_RELEASE_CHECK_MS);
  }

  private showKeys(): void {
    const shown = this.keys.shown(Date.now());
    this.keyboard.element.replaceChildren(...shown.map((key) => span(`input-overlay-key${key.held ? " held" : ""}${key.fading ? " fading" : ""}`, key.name)));
    this.keyboard.show();
  }

  // ---- mouse ----

  private mouseDown(event: MouseEvent): void {
    if (!this.config.showMouse) return;
    this.pressed.add(event.button);
    this.press = { x: event.clientX, y: event.clientY, dragging: false };
    this.showButtons();
    if (this.config.showClickTarget) {
      clearTimeout(this.clickTimer);
      this.clickText.textContent = clickLabel(event.target instanceof Element ? event.target : null, this.config.maxClickTargetLength);
    }
    clearTimeout(this.longTimer);
    this.longTimer = setTimeout(() => {
      if (this.pressed.size > 0 && this.press?.dragging === false) this.showBadge(this.text("longPress"));
    }, LONG_PRESS_MS);
    this.mouse.show();
  }

  private mouseMove(event: MouseEvent): void {
    const press = this.press;
    if (press === undefined || press.dragging || this.pressed.size === 0) return;
    if (Math.hypot(event.clientX - press.x, event.clientY - press.y) < DRAG_PX) return;
    press.dragging = true;
    clearTimeout(this.longTimer);
    this.showBadge(this.text("drag"));
  }

  private mouseUp(event: MouseEvent): void {
    if (!this.config.showMouse) return;
    this.pressed.delete(event.button);
    this.showButtons();
    const now = Date.now();
    if (this.press?.dragging !== true) {
      const last = this.lastClick;
      if (last !== undefined && last.button === event.button && now - last.time < DOUBLE_CLICK_MS && now - last.time > 0) {
        this.showBadge("2×");
        this.lastClick = undefined;
      } else {
        this.lastClick = { button: event.button, time: now };
      }
    }
    if (this.pressed.size > 0) return;
    clearTimeout(this.longTimer);
    this.press = undefined;
    clearTimeout(this.clickTimer);
    this.clickTimer = setTimeout(() => {
      if (this.badge.hidden) this.clickText.textContent = "";
    }, this.config.fadeDelay + this.config.fadeDuration);
    const shownFor = now - this.mouse.shownAt;
    setTimeout(() => this.pressed.size === 0 && this.mouse.fade(), Math.max(0, this.config.minDisplayTime - shownFor));
  }

  private showButtons(): void {
    this.buttons.forEach((button, index) => button.classList.toggle("pressed", this.pressed.has(index)));
  }

  private showBadge(text: string): void {
    this.badge.textContent = text;
    this.badge.hidden = false;
    clearTimeout(this.badgeTimer);
    this.badgeTimer = setTimeout(() => (this.badge.hidden = true), BADGE_MS + this.config.fadeDuration);
  }

  // ---- wheel and trackpad ----

  private wheel(event: WheelEvent): void {
    if (!this.config.showMouse) return;
    if (isTrackpad(event)) {
      const { symbol, pinch } = trackpadSymbol(event);
      this.trackpad.element.replaceChildren(span("input-overlay-key held", symbol), span("input-overlay-label", `${this.text("trackpad")} ${this.text(pinch ? "pinch" : "scroll")}`));
      this.trackpad.show();
      clearTimeout(this.trackpadTimer);
      this.trackpadTimer = setTimeout(() => this.trackpad.fade(), TRACKPAD_RESET_MS);
      return;
    }
    const up = event.deltaY < 0;
    this.wheelUp.classList.toggle("lit", up);
    this.wheelDown.classList.toggle("lit", !up);
    this.mouse.show();
    clearTimeout(this.wheelTimer);
    this.wheelTimer = setTimeout(() => {
      this.wheelUp.classList.remove("lit");
      this.wheelDown.classList.remove("lit");
      if (this.pressed.size === 0) this.mouse.fade();
    }, WHEEL_RESET_MS);
  }

  // ---- touch ----

  private touches(event: TouchEvent): void {
    if (!this.config.showTouch) return;
    const count = event.touches.length;
    if (count === 0) {
      this.touch.fade();
      return;
    }
    const gesture = count === 1 ? this.text("tap") : count === 2 ? this.text("pinchPan") : count <= 5 ? this.text(`finger${count}` as LabelKey) : this.text("fingers").replace("{count}", String(count));
    const fingers = Array.from({ length: count }, (_, i) => span("input-overlay-key held", String(i + 1)));
    this.touch.element.replaceChildren(...fingers, span("input-overlay-label", gesture));
    this.touch.show();
  }

  private blur(): void {
    this.keys.clear();
    this.pressed.clear();
    this.press = undefined;
    this.showButtons();
    this.keyboard.fade();
    this.mouse.fade();
  }
}
