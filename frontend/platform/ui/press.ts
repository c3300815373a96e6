// Press handling of buttons: the press hook on mouse down or touch start, a
// long press (1,000 ms) that runs another action instead of the click, and
// auto-repeat (first after 600 ms, then every 300 ms, every 100 ms after the
// fifth repeat) until release. A touch that moves more than 10 px cancels the
// press; the browser's context menu is suppressed while pressed.

export const LONG_PRESS_MS = 1000;
export const REPEAT_FIRST_MS = 600;
export const REPEAT_MS = 300;
export const REPEAT_FAST_MS = 100;
export const FAST_AFTER_REPEATS = 5;
export const TOUCH_SLOP_PX = 10;
/** Mouse events a browser emulates after a touch are ignored this long. */
const EMULATED_MOUSE_MS = 1000;

export interface PressOptions {
  /** The click action; with auto-repeat it runs at the press and then repeats. */
  action: () => void;
  /** Called on mouse down or touch start. */
  onPress?: () => void;
  /** Runs instead of the click when the press is held for 1,000 ms. */
  longPress?: () => void;
  autoRepeat?: boolean;
}

/** Attaches press handling to an element; the answer detaches it. */
export function attachPress(element: HTMLElement, options: PressOptions): () => void {
  let pressed = false;
  let swallowClick = false;
  let lastTouch = -Infinity;
  let touchStart: { x: number; y: number } | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let repeats = 0;

  const stopTimer = () => {
    clearTimeout(timer);
    timer = undefined;
  };

  const repeat = () => {
    options.action();
    repeats++;
    timer = setTimeout(repeat, repeats >= FAST_AFTER_REPEATS ? REPEAT_FAST_MS : REPEAT_MS);
  };

  const release = () => {
    if (!pressed) return;
    pressed = false;
    stopTimer();
    window.removeEventListener("mouseup", release);
    window.removeEventListener("pointerup", release);
    window.removeEventListener("blur", release);
  };

  const start = () => {
    release();
    pressed = true;
    window.addEventListener("mouseup", release);
    window.addEventListener("pointerup", release);
    window.addEventListener("blur", release);
    swallowClick = false;
    repeats = 0;
    options.onPress?.();
    if (options.autoRepeat) {
      options.action();
      swallowClick = true;
      timer = setTimeout(repeat, REPEAT_FIRST_MS);
    } else if (options.longPress) {
      const longPress = options.longPress;
      timer = setTimeout(() => {
        timer = undefined;
        swallowClick = true;
        longPress();
      }, LONG_PRESS_MS);
    }
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || performance.now() - lastTouch < EMULATED_MOUSE_MS) return;
    start();
  };
  const onTouchStart = (event: TouchEvent) => {
    const touch = event.touches[0];
    lastTouch = performance.now();
    touchStart = touch ? { x: touch.clientX, y: touch.clientY } : null;
    start();
  };
  const onTouchMove = (event: TouchEvent) => {
    const touch = event.touches[0];
    if (!pressed || !touch || !touchStart) return;
    if (Math.hypot(touch.clientX - touchStart.x, touch.clientY - touchStart.y) > TOUCH_SLOP_PX) {
      release();
      swallowClick = true;
    }
  };
  const onTouchEnd = () => {
    lastTouch = performance.now();
    release();
  };
  const onClick = (event: MouseEvent) => {
    if (swallowClick) {
      swallowClick = false;
      event.preventDefault();
      return;
    }
    options.action();
  };
  const onContextMenu = (event: Event) => {
    if (pressed) event.preventDefault();
  };

  element.addEventListener("mousedown", onMouseDown);
  element.addEventListener("touchstart", onTouchStart, { passive: true });
  element.addEventListener("touchmove", onTouchMove, { passive: true });
  element.addEventListener("touchend", onTouchEnd);
  element.addEventListener("touchcancel", onTouchEnd);
  element.addEventListener("click", onClick);
  element.addEventListener("contextmenu", onContextMenu);
  return () => {
    release();
    element.removeEventListener("mousedown", onMouseDown);
    element.removeEventListener("touchstart", onTouchStart);
    element.removeEventListener("touchmove", onTouchMove);
    element.removeEventListener("touchend", onTouchEnd);
    element.removeEventListener("touchcancel", onTouchEnd);
    element.removeEventListener("click", onClick);
    element.removeEventListener("contextmenu", onContextMenu);
  };
}
