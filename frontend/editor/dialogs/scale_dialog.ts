// "Scale elements": the context-menu entry "Scale…" for selections whose
// elements can all scale, and its dialog with the factor and the anchor. The
// anchor is chosen from a list of the box points (9 for a flat selection, 27
// when some element stands higher) and, for a single element, its origin;
// the box centre is chosen at first.
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../core/vector_editor";
import { FLAT_HEIGHT, scalableSelection, scaleElements, selectionBounds, type ScaleAnchor } from "./scale_elements";

const FRACTIONS = [0, 0.5, 1] as const;

interface AnchorChoice {
  value: string;
  label: string;
  anchor: ScaleAnchor;
}

/** The anchors offered: the box points (x fastest), then the origin for a single element. */
export function anchorChoices(threeD: boolean, single: boolean): AnchorChoice[] {
  const choices: AnchorChoice[] = [];
  for (const z of threeD ? FRACTIONS : [0.5]) {
    for (const y of FRACTIONS) {
      for (const x of FRACTIONS) {
        const label = threeD ? `(${x}, ${y}, ${z})` : `(${x}, ${y})`;
        choices.push({ value: `${x},${y},${z}`, label, anchor: { kind: "box", fractions: new Vec3(x, y, z) } });
      }
    }
  }
  if (single) choices.push({ value: "origin", label: tr("scale-tool/origin", "Origin"), anchor: { kind: "origin" } });
  return choices;
}

function labelled(text: string, control: HTMLElement): HTMLLabelElement {
  const row = element("label", "scale-tool-row");
  row.append(element("span", "scale-tool-label", text), control);
  return row;
}

/** Opens the dialog; on OK scales the elements in one undo step, or tells why nothing changed. */
export async function openScaleDialog(editor: VectorEditor, elements: readonly PositionedElement[]): Promise<void> {
  const threeD = selectionBounds(editor, elements).size().z > FLAT_HEIGHT;
  const choices = anchorChoices(threeD, elements.length === 1);
  const factor = element("input", "scale-tool-factor");
  factor.type = "number";
  factor.step = "0.1";
  factor.min = "0";
  factor.value = "1";
  const anchor = element("select", "scale-tool-anchor");
  for (const choice of choices) {
    const option = element("option", "", choice.label);
    option.value = choice.value;
    anchor.append(option);
  }
  anchor.value = "0.5,0.5,0.5";
  const content = element("div", "scale-tool-dialog");
  content.append(labelled(tr("scale-tool/factor", "Scale"), factor), labelled(tr("scale-tool/anchor", "Anchor"), anchor));
  const result = await openDialog(tr("scale-tool/title", "Scale elements"), content, ["CLOSE", "OK"]);
  if (result !== "OK") return;
  const value = Number(factor.value);
  if (!(value > 0) || !Number.isFinite(value)) {
    editor.ui.notify("error", tr("scale-tool/factor-positive", "The scale factor must be a number greater than 0."));
    return;
  }
  const chosen = choices.find((choice) => choice.value === anchor.value) ?? choices[0]!;
  const current = elements.map((e) => editor.model.find(e.id)).filter((e) => e !== undefined);
  const selection = scalableSelection(current);
  const outcome = selection === undefined ? { ok: false as const, error: "scale elements: the selection changed" } : scaleElements(editor, selection, value, chosen.anchor);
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
