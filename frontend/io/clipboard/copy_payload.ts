// The copy payload of the selection: the elements at the edit level as world
// copies (links among them kept, links to others cut) serialised as a JSON
// array of element records plus one record of the materials they use; with
// "clipboardCopySvg" an SVG drawing (made by the window's SVG writer) that
// also becomes the text; with "clipboardCopyPng" a PNG drawn to fit the
// configured size.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import type { ElementKinds } from "../../editor/core/element_kinds";
import { worldCopies } from "../../editor/core/container_commands";
import { bounds2d, pictureSize, type PictureEncoder } from "./selection_png";

/**
 * The record of the materials the copies use, from their kinds' `materials`
 * hook; no kind has materials to add today, so it is empty: a material is
 * written inside the element's own record (a built-in id and what differs
 * from it), and the user textures it names travel in the `Lib` record.
 */
export const MATERIALS_RECORD = "Materials";
export const PNG_FAILED = "The selection did not encode as PNG";

/** The SVG drawing of copied elements (those `visible` passes) with their records `json` embedded. */
export type SelectionSvgWriter = (elements: readonly PlanElement[], kinds: ElementKinds, json: string, visible: (e: PlanElement) => boolean) => string;

export interface CopyPayload {
  /** The SVG when made, else the JSON. */
  text: string;
  json: string;
  svg?: string;
  png?: Uint8Array;
}

export interface CopyOptions {
  /** The SVG writer when an SVG is wanted. */
  svg: SelectionSvgWriter | undefined;
  png: boolean;
  maxWidth: number;
  maxHeight: number;
  /** Draws the elements into a PNG of the size; none when the page cannot encode pictures. */
  encodePng?: PictureEncoder;
  /** The `Lib` record of the textures the elements use, when they use any. */
  library?: DocumentNode;
  /** Where a failed picture is reported; the rest of the payload is kept. */
  log?: (message: string, error: unknown) => void;
}

/** The element records of the copies, the library record when given (the textures they use) and the record of their materials. */
export function elementRecords(elements: readonly PlanElement[], kinds: ElementKinds, library?: DocumentNode): DocumentNode[] {
  const copies = worldCopies(elements);
  const records: DocumentNode[] = copies.map((copy) => copy.toNode(false));
  const materials: DocumentNode[] = [];
  const seen = new Set<string>();
  for (const copy of copies) {
    for (const e of copy.walk()) {
      if (!(e instanceof PositionedElement)) continue;
      for (const material of kinds.of(e).materials(e)) {
        const key = JSON.stringify(material);
        if (seen.has(key)) continue;
        seen.add(key);
        materials.push(material);
      }
    }
  }
  if (library !== undefined) records.push(library);
  records.push({ _type: MATERIALS_RECORD, _items: materials });
  return records;
}

/** The payload without its picture: JSON (with the library record when given), and SVG when a writer is given. */
export function copyPayloadNow(elements: readonly PlanElement[], kinds: ElementKinds, svg: SelectionSvgWriter | undefined, visible: (e: PlanElement) => boolean, library?: DocumentNode): CopyPayload {
  const json = JSON.stringify(elementRecords(elements, kinds, library));
  const payload: CopyPayload = { text: json, json };
  if (svg !== undefined) {
    payload.svg = svg(elements, kinds, json, visible);
    payload.text = payload.svg;
  }
  return payload;
}

export async function copyPayload(elements: readonly PlanElement[], kinds: ElementKinds, options: CopyOptions, visible: (e: PlanElement) => boolean): Promise<CopyPayload> {
  const payload = copyPayloadNow(elements, kinds, options.svg, visible, options.library);
  const positioned = elements.filter((e): e is PositionedElement => e instanceof PositionedElement);
  if (options.png && options.encodePng !== undefined) {
    const box = bounds2d(positioned, kinds);
    const size = pictureSize(box, options.maxWidth, options.maxHeight);
    if (size !== undefined) {
      try {
        payload.png = await options.encodePng(positioned, kinds, box, size);
      } catch (error) {
        (options.log ?? ((message, e) => console.error(message, e)))(PNG_FAILED, error);
      }
    }
  }
  return payload;
}
