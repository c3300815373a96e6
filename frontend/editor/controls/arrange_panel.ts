// The Arrange panel ("Arrange"): "Raise to top", "Raise", "Lower" and "Lower
// to bottom" reorder the selected elements among their siblings (later
// siblings are drawn over earlier ones), each one undoable change; the
// selected elements keep their order among themselves, and one blocked by
// another selected element at the end stays behind it. All four are
// disabled while nothing is selected.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanModel } from "../../document/plan/plan_model";
import type { VectorEditor } from "../core/vector_editor";
import { inTreeOrder } from "../../document/plan/model_helpers";

export type ArrangeStep = "raise-to-top" | "raise" | "lower" | "lower-to-bottom";

const BUTTONS: readonly { id: ArrangeStep; text: string }[] = [
  { id: "raise-to-top", text: "Raise to top" },
  { id: "raise", text: "Raise" },
  { id: "lower", text: "Lower" },
  { id: "lower-to-bottom", text: "Lower to bottom" },
];

/** The element's siblings that take part in the order (positioned elements), and its parent's whole child list. */
function siblingsOf(model: PlanModel, item: PlanElement): { all: readonly PlanElement[]; placed: PlanElement[] } {
  const all = item.parent?.children ?? model.elements;
  return { all, placed: all.filter((e) => e instanceof PositionedElement) };
}

/** Moves the elements (in tree order, among their own siblings) by the step; answers whether any moved. */
export function arrangeElements(model: PlanModel, elements: readonly PlanElement[], step: ArrangeStep): boolean {
  const chosen = new Set(elements.map((e) => e.id));
  const upwards = step === "raise-to-top" || step === "raise";
  // Raising moves the last ones first, lowering the first ones, so that each keeps its place among the others.
  const order = upwards ? [...elements].reverse() : [...elements];
  let moved = false;
  for (const item of order) {
    const { all, placed } = siblingsOf(model, item);
    const at = placed.indexOf(item);
    if (at < 0) continue;
    let target: PlanElement | undefined;
    if (step === "raise" || step === "lower") {
      const neighbour = placed[at + (upwards ? 1 : -1)];
      if (neighbour === undefined || chosen.has(neighbour.id)) continue;
      target = neighbour;
    } else {
      // To the end (or start) past every sibling that is not itself moved there.
      const passed = upwards ? placed.slice(at + 1) : placed.slice(0, at).reverse();
      const stop = passed.findIndex((e) => chosen.has(e.id));
      target = (stop < 0 ? passed : passed.slice(0, stop)).at(-1);
      if (target === undefined) continue;
    }
    // The index counts the children once the element has left them: the target's own index lands
    // after a target further up and before one further down.
    model.move([item], item.parent, all.indexOf(target), (item as PositionedElement).frame);
    moved = true;
  }
  return moved;
}

/** Reorders the editor's selection in one change. */
export function arrangeSelection(editor: VectorEditor, step: ArrangeStep): void {
  const selected = editor.selection.normalised();
  if (selected.length === 0) return;
  const ordered = inTreeOrder(editor.model, selected);
  let moved = false;
  editor.model.inChangeGroup(() => (moved = arrangeElements(editor.model, ordered, step)));
  if (moved) editor.rebuildScene();
}

export class ArrangePanel {
  readonly element = element("div", "arrange-panel");
  private readonly buttons: HTMLButtonElement[] = [];

  constructor(private readonly editor: VectorEditor) {
    const row = element("div", "arrange-buttons");
    for (const { id, text } of BUTTONS) {
      const button = element("button", `arrange-button arrange-${id}`, tr(`arrange-ui/${id}`, text));
      button.type = "button";
      button.dataset.action = id;
      button.addEventListener("click", () => arrangeSelection(this.editor, id));
      this.buttons.push(button);
      row.append(button);
    }
    this.element.append(element("div", "left-tools-title", tr("arrange-ui/arrange", "Arrange")), row);
    editor.selectionChangeListeners.add((selected) => this.refresh(selected));
    this.refresh(editor.selectedElements());
  }

  private refresh(selected: readonly PlanElement[]): void {
    for (const button of this.buttons) button.disabled = selected.length === 0;
  }
}
