// Pasted text and HTML as a text box: HTML through the rich-text reader (read
// inertly, nothing of it reaches the page), the box as wide as the text's
// natural width up to 1000 and as high as its word-wrapped layout.
import { defaultCharacterStyle, defaultParagraphStyle } from "../../document/properties/rich_text_runs";
import { RichText } from "../../document/richtext/rich_text";
import { richTextFromHtml } from "../../document/richtext/editing/html_to_rich_text";
import { TextLayout } from "../../document/richtext/text_layout";
import { TextMetrics, type MeasuringDevice } from "../../document/richtext/text_metrics";
import { TextRect } from "../../document/drawing/text_rect";

export const PASTED_TEXT_MAX_WIDTH = 1000;

/** The text box of pasted text (`html`: HTML text); none when it shows nothing but white space. */
export function pastedTextBox(text: string, html: boolean, device: MeasuringDevice): TextRect | undefined {
  const rich = html ? richTextFromHtml(text, defaultCharacterStyle()) : RichText.plain(text, defaultCharacterStyle(), defaultParagraphStyle());
  if (rich.plainString().trim() === "") return undefined;
  const layout = new TextLayout(new TextMetrics(device));
  layout.setText(rich);
  layout.setWrap("none");
  const width = Math.min(layout.textWidth(), PASTED_TEXT_MAX_WIDTH);
  layout.setWidth(width);
  layout.setWrap("word");
  const box = new TextRect();
  box.type = "TextRect";
  box.kind = "text_rect";
  box.width = width;
  box.height = layout.textHeight();
  box.sizeMode = "limitedWidth";
  box.parameters.silentSet("text", "text", rich.toStyledRuns());
  return box;
}
