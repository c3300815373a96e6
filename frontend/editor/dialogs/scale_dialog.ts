// "Scale elements": the context-menu entry "Scale…" for selections whose
// elements can all scale, and its dialog with the factor and the anchor. The
// anchor is chosen on the anchor point selector: the 3 x 3 grid of the
// selection's box, the 3 x 3 x 3 box when some element stands higher, and,
// for a single element, its origin; the box centre is chosen at first.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../core/vector_editor";
import { AnchorPointSelector } from "./inputs/anchor_point_selector";
import type { AnchorLayout } from "./inputs/anchor_points";
import { FLAT_HEIGHT, scalableSelection, scaleElements, selectionBounds } from "./scale_elements";

/** The selector's layout: the 3-D box (130 px) when the selection stands higher than flat, else the grid (110 px); the origin for one element. */
export function scaleAnchorLayout(height: number, count: number): AnchorLayout {
  const threeD = height > FLAT_HEIGHT;
  return { threeD, size: threeD ? 130 : 110, withOrigin: count === 1 };
}

function labelled(text: string, control: HTMLElement): HTMLLabelElement {
  const row = element("label", "scale-tool-row");
  row.append(element("span", "scale-tool-label", text), control);
  return row;
}

/** Opens the dialog; on OK scales the elements in one undo step, or tells why nothing changed. */
export async function openScaleDialog(editor: VectorEditor, elements: readonly PositionedElement[]): Promise<void> {
  const anchor = new AnchorPointSelector(scaleAnchorLayout(selectionBounds(editor, elements).size().z, elements.length));
  anchor.element.classList.add("scale-tool-anchor");
  const factor = element("input", "scale-tool-factor");
  factor.type = "number";
  factor.step = "0.1";
  factor.min = "0";
  factor.value = "1";
  const content = element("div", "scale-tool-dialog");
  content.append(labelled(tr("scale-tool/factor", "Scale"), factor), labelled(tr("scale-tool/anchor", "Anchor"), anchor.element));
  const result = await openDialog(tr("scale-tool/title", "Scale elements"), content, ["CLOSE", "OK"]);
  if (result !== "OK") return;
  const value = Number(factor.value);
  if (!(value > 0) || !Number.isFinite(value)) {
    editor.ui.notify("error", tr("scale-tool/factor-positive", "The scale factor must be a number greater than 0."));
    return;
  }
  const current = elements.map((e) => editor.model.find(e.id)).filter((e) => e !== undefined);
  const selection = scalableSelection(current);
  const outcome = selection === undefined ? { ok: false as const, error: "scale elements: the selection changed" } : scaleElements(editor, selection, value, anchor.value);
  if (!outcome.ok) {
    console.warn(outcome.error);
    editor.ui.notify("error", tr("scale-tool/not-scaled", "The elements could not be scaled."));
  }
}

/** The entry "Scale…" when every selected element can scale. */
export function scaleMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  const elements = scalableSelection(editor.selectedElements());
  if (elements === undefined) return [];
  const run = () => openScaleDialog(editor, elements).catch((error: unknown) => console.error("Could not scale the elements", error));
  return [{ id: "scale_elements", key: "scale_elements", prefix: "scale-tool", namespace: "app", title: "Scale…", action: () => void run() }];
}

/** Adds "Scale…" to the frame's entries of the editor's context menu. */
export function installScaleTool(editor: VectorEditor): void {
  const before = editor.menuSources.frame;
  editor.menuSources.frame = () => [...(before?.() ?? []), ...scaleMenuEntries(editor)];
}
