// The SVG of copied elements for the clipboard: the SVG writer's document
// (no HTML page, no script) of the elements of visible layers over their box,
// with the copied element records embedded.
import type { SelectionSvgWriter } from "../clipboard/copy_payload";
import { drawElements } from "../formats/vector/export_target";
import { DEFAULT_SVG_OPTIONS, SvgWriter } from "../formats/vector/svg_write";

export const clipboardSvg: SelectionSvgWriter = (elements, kinds, json, visible) => {
  const writer = new SvgWriter({ ...DEFAULT_SVG_OPTIONS, planData: json });
  drawElements(elements, kinds, writer, visible);
  return writer.document();
};
