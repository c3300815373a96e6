// Dragging an element in from outside the plan: a drag image follows the
// pointer over the page (document-level tracking); once the pointer reaches
// the plan the element is inserted there and dragged by the plan editor; a
// release outside the plan before that cancels.
import { Vec2 } from "../../platform/core/vec2";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import { keysOf } from "../input/modifiers";

export const DRAG_IMAGE_PIXELS = 100;

export interface DragInOptions {
  editor: VectorEditor;
  canvas: HTMLCanvasElement;
  deviceScale: () => number;
  /** Makes the element to insert; undefined refuses. */
  create: () => PlanElement | undefined;
  /** The picture under the pointer until the element enters the plan. */
  image?: HTMLCanvasElement;
  /** After the drop or the cancel. */
  done?: (inserted: boolean) => void;
}

function canvasPoint(canvas: HTMLCanvasElement, scale: number, clientX: number, clientY: number): Vec2 | undefined {
  const rect = canvas.getBoundingClientRect();
  if (clientX < rect.left || clientX > rect.right || clientY < rect.top || clientY > rect.bottom) return undefined;
  return new Vec2((clientX - rect.left) * scale, (rect.bottom - clientY) * scale);
}

function dragImage(source: HTMLCanvasElement | undefined): HTMLElement {
  const image = document.createElement("div");
  image.className = "drag-in-image";
  Object.assign(image.style, { width: `${DRAG_IMAGE_PIXELS}px`, height: `${DRAG_IMAGE_PIXELS}px` });
  if (source !== undefined) {
    const copy = document.createElement("canvas");
    copy.width = source.width;
    copy.height = source.height;
    copy.getContext("2d")?.drawImage(source, 0, 0);
    image.append(copy);
  }
  document.body.append(image);
  return image;
}

/** Starts the drag at the pointer of `event`; the rest follows the pointer until its release. */
export function startDragIn(event: PointerEvent, options: DragInOptions): void {
  const { editor, canvas } = options;
  const pointerId = event.pointerId;
  let image: HTMLElement | undefined = dragImage(options.image);
  let inserted = false;
  let lastPoint: Vec2 | undefined;
  const place = (clientX: number, clientY: number) => {
    if (image === undefined) return;
    image.style.left = `${clientX - DRAG_IMAGE_PIXELS / 2}px`;
    image.style.top = `${clientY - DRAG_IMAGE_PIXELS / 2}px`;
  };
  place(event.clientX, event.clientY);
  const dropImage = () => {
    image?.remove();
    image = undefined;
  };
  const input = (point: Vec2, e: PointerEvent) => ({ positions: [point], button: 0, keys: keysOf(e), touch: e.pointerType === "touch" });
  const onMove = (e: PointerEvent) => {
    if (e.pointerId !== pointerId) return;
    const point = canvasPoint(canvas, options.deviceScale(), e.clientX, e.clientY);
    if (!inserted) {
      place(e.clientX, e.clientY);
      if (point === undefined) return;
      const element = options.create();
      if (element === undefined || editor.insertElement(element) === undefined) {
        finish(false);
        return;
      }
      inserted = true;
      dropImage();
    }
    if (point !== undefined) {
      editor.router.pointerMove(input(point, e));
      lastPoint = point;
    }
  };
  const onUp = (e: PointerEvent) => {
    if (e.pointerId !== pointerId) return;
    if (inserted) {
      const rect = canvas.getBoundingClientRect();
      const point = new Vec2((e.clientX - rect.left) * options.deviceScale(), (rect.bottom - e.clientY) * options.deviceScale());
      // A busy page may get the release without the last moves before it: the element goes to the release point first.
      if (lastPoint === undefined || lastPoint.x !== point.x || lastPoint.y !== point.y) editor.router.pointerMove(input(point, e));
      editor.router.pointerUp(input(point, e));
    }
    finish(inserted);
  };
  const onCancel = (e: PointerEvent) => {
    if (e.pointerId !== pointerId) return;
    if (inserted) editor.cancelDrag();
    finish(false);
  };
  const finish = (result: boolean) => {
    document.removeEventListener("pointermove", onMove, true);
    document.removeEventListener("pointerup", onUp, true);
    document.removeEventListener("pointercancel", onCancel, true);
    dropImage();
    editor.requestRedraw();
    options.done?.(result);
  };
  document.addEventListener("pointermove", onMove, true);
  document.addEventListener("pointerup", onUp, true);
  document.addEventListener("pointercancel", onCancel, true);
  // The move that started the drag may already be over the plan (a fast move, or the only one before the release).
  onMove(event);
}
