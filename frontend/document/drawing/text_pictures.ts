// Texts in 3-D: with the context's "render3dText" on, a text box is drawn as
// a textured quad showing a picture of the box (background, frame, clipped
// text), 10 pixels per unit, registered with the texture manager under
// "ephem_text_" and the element id.
import type { PositionedElement } from "../elements/positioned_element";
import type { Rgba } from "../syntax/attribute_texts";
import { canvasDevice, TextMetrics } from "../richtext/text_metrics";
import { drawText, hexColor, type TextCanvas } from "../richtext/text_drawing";
import { TextLayout } from "../richtext/text_layout";
import { isVisibleColor, type Drawing } from "./drawing_data";
import { WHITE, type TextBox } from "./drawing_element";

const PIXELS_PER_UNIT = 10;
export const TEXT_PICTURE_PREFIX = "ephem_text_";

/** What the texture manager offers for pictures drawn by the page. */
export interface TextPictureHost {
  drawPicture(name: string, width: number, height: number, draw: (canvas: TextCanvas & Pick<CanvasRenderingContext2D, "measureText" | "strokeRect" | "rect" | "clip" | "translate">) => void): void;
}

export function renders3dText(element: PositionedElement): boolean {
  return element.context?.data.get("render3dText") === true;
}

/** Registers the picture of a text box and puts its quad into the drawing (in the box's frame). */
export function drawTextPicture(drawing: Drawing, element: PositionedElement, box: TextBox, background: Rgba | undefined, frame: Rgba | undefined, frameWidth: number): void {
  const host = element.context?.data.get("textureManager") as Partial<TextPictureHost> | undefined;
  if (typeof host?.drawPicture !== "function") return;
  const name = TEXT_PICTURE_PREFIX + element.id;
  const width = Math.max(1, Math.round(box.width * PIXELS_PER_UNIT));
  const height = Math.max(1, Math.round(box.height * PIXELS_PER_UNIT));
  host.drawPicture(name, width, height, (canvas) => {
    if (isVisibleColor(background)) {
      canvas.globalAlpha = background.a;
      canvas.fillStyle = hexColor(background);
      canvas.fillRect(0, 0, width, height);
    }
    if (isVisibleColor(frame) && frameWidth > 0) {
      canvas.globalAlpha = frame.a;
      canvas.strokeStyle = hexColor(frame);
      canvas.lineWidth = frameWidth * PIXELS_PER_UNIT;
      canvas.strokeRect(0, 0, width, height);
    }
    const { padding } = box;
    const layout = new TextLayout(new TextMetrics(canvasDevice(canvas)));
    layout.setText(box.text);
    layout.setWidth(box.width - padding.left - padding.right);
    canvas.save();
    canvas.beginPath();
    canvas.rect(0, 0, width, height);
    canvas.clip();
    canvas.globalAlpha = 1;
    const inner = box.height - padding.top - padding.bottom;
    canvas.translate(padding.left * PIXELS_PER_UNIT, padding.top * PIXELS_PER_UNIT);
    drawText(canvas, layout, { boxWidth: box.width, boxHeight: inner, anchor: box.anchor, scale: PIXELS_PER_UNIT });
    canvas.restore();
  });
  const opaque = background !== undefined && background.a >= 1;
  drawing.picture(box.width, box.height, name, WHITE, { transparent: !opaque });
}
