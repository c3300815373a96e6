// The conversions between the single-line `Text` of older plans and
// `TextRect`: reading a legacy plan turns a `Text` into a text box of its
// measured size; the version-4 export turns a text box back into a `Text`.
import { Pose } from "../../platform/core/pose";
import { defaultCharacterStyle, defaultParagraphStyle, type CharacterStyle } from "../properties/rich_text_runs";
import { RichText } from "../richtext/rich_text";
import { fixedDevice, TextMetrics, type MeasuringDevice } from "../richtext/text_metrics";
import { TextLayout } from "../richtext/text_layout";
import { TextElement } from "./text_element";
import { TextRect } from "./text_rect";

/** A text box of the text's measured width and height holding the text in its font. */
export function textRectFromText(text: TextElement, device: MeasuringDevice = fixedDevice(0.6, 0.8, 0.2)): TextRect {
  const box = new TextRect();
  box.type = "TextRect";
  box.kind = "text_rect";
  box.context = text.context;
  box.id = text.id;
  box.layer = text.layer;
  box.frame = text.frame;
  box.label = text.label;
  box.setPoseParts(text.pose);
  box.storedAttributes = text.storedAttributes === undefined ? undefined : new Map(text.storedAttributes);
  const rich = RichText.plain(text.text, text.characterStyle(), defaultParagraphStyle());
  const layout = unwrappedLayout(rich, device);
  box.width = layout.textWidth();
  box.height = layout.textHeight();
  box.sizeMode = "unlimited";
  box.parameters.silentSet("text", "text", rich.toStyledRuns());
  return box;
}

/** The text laid out on lines of their own length, as measured by the device. */
function unwrappedLayout(rich: RichText, device: MeasuringDevice): TextLayout {
  const layout = new TextLayout(new TextMetrics(device));
  layout.setText(rich);
  layout.setWrap("none");
  return layout;
}

/**
 * A single-line text from a text box: the plain text on one line in the first
 * run's font, placed where the box shows it. The text's height is that line's
 * height as the device measures it, as for boxes made from texts, so that such
 * a box turns back into the text it was made from.
 */
export function textFromTextRect(box: TextRect, device: MeasuringDevice = fixedDevice(0.6, 0.8, 0.2)): TextElement {
  const text = new TextElement();
  text.type = "Text";
  text.context = box.context;
  text.id = box.id;
  text.layer = box.layer;
  text.frame = box.frame;
  text.label = box.label;
  const first = takeRichText(text, box.richText(), defaultCharacterStyle());
  const padding = box.padding();
  const textHeight = unwrappedLayout(RichText.plain(text.text, first, defaultParagraphStyle()), device).textHeight();
  const free = box.height - textHeight;
  const rise = box.vAlign() === "bottom" ? padding.bottom : box.vAlign() === "center" ? free / 2 : box.height - padding.top - textHeight;
  const pose = box.pose;
  const boxUp = pose.up.cross(pose.direction).normalize();
  text.setPoseParts(new Pose(pose.position.add(pose.direction.scale(padding.left)).add(boxUp.scale(rise)), pose.direction, pose.up));
  return text;
}

/**
 * Gives a single-line text the words and style of a rich text: the plain
 * text without trailing line breaks, inner line breaks as blanks, in the
 * first run's font, size, flags and colour (`fallback` when it has no run).
 * Answers the style taken.
 */
export function takeRichText(text: TextElement, rich: RichText | undefined, fallback: CharacterStyle): CharacterStyle {
  const first = rich?.runs[0]?.character ?? fallback;
  text.text = (rich?.plainString() ?? "").replace(/[\r\n]+$/, "").replace(/[\r\n]/g, " ");
  text.fontName = first.font;
  text.size = first.size;
  text.flags = { bold: first.bold, italic: first.italic, underline: first.underline, strikeout: first.strikeThrough };
  text.fillColor = { ...first.color };
  return first;
}
