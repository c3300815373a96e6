// Texts in the plan view: an element's text box drawn onto a picture of the
// texture manager (the text alone; the element draws its background and
// frame itself) and placed as a quad over the box. Single-line texts (texts
// and dimension labels) do not wrap and may run past their measured box, so
// their picture reaches half a box width beyond either side.
import { Mat4 } from "../../platform/core/mat4";
import { Drawing } from "../../document/drawing/drawing_data";
import { WHITE, type DrawingElement, type TextBox } from "../../document/drawing/drawing_element";
import { TEXT_PICTURE_PREFIX, type TextPictureHost } from "../../document/drawing/text_pictures";
import { drawText } from "../../document/richtext/text_drawing";
import { TextLayout } from "../../document/richtext/text_layout";
import { canvasDevice, TextMetrics } from "../../document/richtext/text_metrics";

/** Picture pixels per model unit, lowered for boxes that would need more than `MAX_PIXELS` on a side. */
const PIXELS_PER_UNIT = 10;
const MAX_PIXELS = 4096;

/** The quad of the element's text picture in world space; none without a texture manager that draws pictures. */
export function planTextPicture(element: DrawingElement, box: TextBox, singleLine: boolean): Drawing | undefined {
  const host = element.context?.data.get("textureManager") as Partial<TextPictureHost> | undefined;
  if (typeof host?.drawPicture !== "function") return undefined;
  const { padding } = box;
  const overhang = singleLine ? box.width / 2 : 0;
  const width = box.width + 2 * overhang;
  const density = Math.min(PIXELS_PER_UNIT, MAX_PIXELS / Math.max(width, box.height, 1e-9));
  const pixelWidth = Math.max(1, Math.round(width * density));
  const pixelHeight = Math.max(1, Math.round(box.height * density));
  const name = TEXT_PICTURE_PREFIX + element.id;
  const innerWidth = box.width - padding.left - padding.right;
  host.drawPicture(name, pixelWidth, pixelHeight, (canvas) => {
    const layout = new TextLayout(new TextMetrics(canvasDevice(canvas)));
    layout.setText(box.text);
    layout.setWrap(singleLine ? "none" : "word");
    layout.setWidth(innerWidth);
    canvas.save();
    canvas.beginPath();
    canvas.rect(0, 0, pixelWidth, pixelHeight);
    canvas.clip();
    canvas.translate((overhang + padding.left) * density, padding.top * density);
    drawText(canvas, layout, { boxWidth: innerWidth, boxHeight: box.height - padding.top - padding.bottom, anchor: box.anchor, scale: density });
    canvas.restore();
  });
  const drawing = new Drawing(box.transform.multiply(Mat4.translation(-overhang, 0, 0)));
  drawing.picture(width, box.height, name, WHITE, { transparent: true });
  return drawing;
}
