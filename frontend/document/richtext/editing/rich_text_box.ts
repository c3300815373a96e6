// `RichTextBox`: an editable rich text on the page — a canvas that draws the
// text of a `RichTextController` with its selection and caret, takes
// presses, drags and the wheel, and owns the `RichTextInput` that receives
// the keys. Sizes are millimetres; `scale` maps them to CSS pixels.
import type { RichText } from "../rich_text";
import { drawText, type VerticalAnchor } from "../text_drawing";
import { canvasDevice, TextMetrics } from "../text_metrics";
import { RichTextController } from "./rich_text_controller";
import { RichTextInput, type RichTextInputOptions } from "./rich_text_input";

export interface RichTextBoxOptions extends RichTextInputOptions {
  width: number;
  height: number;
  /** CSS pixels per millimetre. */
  scale: number;
  anchor?: VerticalAnchor;
  background?: string;
  caretColor?: string;
  /** The caret blinks (every 500 ms) while the box has the focus. */
  blinkingCaret?: boolean;
}

const BLINK_MS = 500;

let pageMetrics: TextMetrics | undefined;

/** Text metrics measured with the page's fonts, shared by every box. */
export function pageTextMetrics(): TextMetrics {
  if (pageMetrics === undefined) {
    const context = document.createElement("canvas").getContext("2d");
    if (context === null) throw new Error("text metrics: no 2-D canvas");
    pageMetrics = new TextMetrics(canvasDevice(context));
  }
  return pageMetrics;
}

export class RichTextBox {
  readonly element: HTMLDivElement;
  readonly canvas: HTMLCanvasElement;
  readonly controller: RichTextController;
  readonly input: RichTextInput;
  private scale: number;
  private frame = 0;
  private blink: ReturnType<typeof setInterval> | undefined;
  private caretShown = true;
  private readonly listeners: (() => void)[] = [];

  constructor(text: RichText, private readonly options: RichTextBoxOptions) {
    this.scale = options.scale;
    this.controller = new RichTextController(pageTextMetrics(), text);
    this.controller.setWidth(options.width);
    this.controller.setHeight(options.height);
    this.controller.setAnchor(options.anchor ?? "top");
    this.element = document.createElement("div");
    this.element.className = "rich-text-box";
    this.canvas = document.createElement("canvas");
    this.canvas.className = "rich-text-canvas";
    this.input = new RichTextInput(this.controller, {
      ...options,
      changed: () => {
        this.redraw();
        options.changed?.();
      },
      focusChanged: (focused) => {
        this.element.classList.toggle("focused", focused);
        this.blinkWhile(focused);
        this.redraw();
        options.focusChanged?.(focused);
      },
    });
    this.element.append(this.canvas, this.input.element);
    const c = this.controller;
    c.listeners.textChanged = () => this.redraw();
    c.listeners.caretMoved = () => {
      this.caretShown = true;
      this.redraw();
      for (const listener of this.listeners) listener();
    };
    c.listeners.scrolled = () => this.redraw();
    this.canvas.addEventListener("pointerdown", (event) => this.pointerDown(event));
    this.canvas.addEventListener("pointermove", (event) => {
      if ((event.buttons & 1) === 0) return;
      const { x, y } = this.boxPoint(event);
      c.drag(x, y);
    });
    this.canvas.addEventListener("pointerup", () => c.release());
    this.canvas.addEventListener("wheel", (event) => {
      event.preventDefault();
      c.scroll(Math.sign(event.deltaY) * 3);
    });
    this.resize(options.width, options.height, options.scale);
  }

  private blinkWhile(focused: boolean): void {
    if (this.blink !== undefined) clearInterval(this.blink);
    this.blink = undefined;
    this.caretShown = true;
    if (!focused || this.options.blinkingCaret !== true) return;
    this.blink = setInterval(() => {
      this.caretShown = !this.caretShown;
      this.draw();
    }, BLINK_MS);
  }

  /** Called after every caret move (the toolbar shows the styles there). */
  onCaretMove(listener: () => void): void {
    this.listeners.push(listener);
  }

  resize(width: number, height: number, scale = this.scale): void {
    this.scale = scale;
    this.controller.setWidth(width);
    this.controller.setHeight(height);
    const ratio = window.devicePixelRatio || 1;
    this.canvas.style.width = `${width * scale}px`;
    this.canvas.style.height = `${height * scale}px`;
    this.canvas.width = Math.max(1, Math.round(width * scale * ratio));
    this.canvas.height = Math.max(1, Math.round(height * scale * ratio));
    this.draw();
  }

  private boxPoint(event: PointerEvent): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    const sx = rect.width / (this.controller.width * this.scale) || 1;
    const sy = rect.height / (this.controller.height * this.scale) || 1;
    return { x: (event.clientX - rect.left) / sx / this.scale, y: (event.clientY - rect.top) / sy / this.scale };
  }

  private pointerDown(event: PointerEvent): void {
    if (event.button !== 0) return;
    event.preventDefault();
    this.canvas.setPointerCapture?.(event.pointerId);
    const { x, y } = this.boxPoint(event);
    this.controller.press(x, y, event.timeStamp);
    this.input.focus("pointer");
    this.input.mirror();
  }

  focus(by: "keyboard" | "pointer" = "pointer"): void {
    this.input.focus(by);
  }

  redraw(): void {
    if (this.frame !== 0) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.draw();
    });
  }

  /** Draws the text, the selection and (while focused) the caret. */
  draw(): void {
    const context = this.canvas.getContext("2d");
    if (context === null) return;
    const c = this.controller;
    const ratio = this.canvas.width / Math.max(1e-9, c.width * this.scale);
    const s = this.scale * ratio;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, this.canvas.width, this.canvas.height);
    if (this.options.background !== undefined) {
      context.fillStyle = this.options.background;
      context.fillRect(0, 0, this.canvas.width, this.canvas.height);
    }
    drawText(context, c.layout, { boxWidth: c.width, boxHeight: c.height, anchor: c.anchor, scale: s, firstLine: c.firstVisibleLine, selectionStart: c.selectionStart, selectionEnd: c.selectionEnd });
    if (!this.input.focused || c.hasSelection() || !this.caretShown) return;
    const caret = c.caretGeometry();
    context.fillStyle = this.options.caretColor ?? "#000000";
    context.fillRect(Math.round(caret.x * s), caret.y * s, Math.max(1, Math.round(ratio)), caret.height * s);
  }

  destroy(): void {
    if (this.frame !== 0) cancelAnimationFrame(this.frame);
    this.blinkWhile(false);
    this.input.destroy();
    this.element.remove();
  }
}
