// The group and container commands: grouping the selection, dissolving
// groups, editing inside a group and leaving it, taking elements out of the
// container, references to an element, and duplicating the selection into a
// new-element drag.
import type { Vec3 } from "../../platform/core/vec3";
import { elementRegistry } from "../../document/elements/element_registry";
import { ParametricElement } from "../../document/elements/parametric_element";
import { GroupElement } from "../../document/elements/group_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { poseFromMatrix } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { inTreeOrder } from "../../document/plan/model_helpers";
import type { VectorEditor } from "./vector_editor";

export const GROUP_TYPE = "Group";
export const REF_TYPE = "Ref";
export const MIXED_MOVING_PARTS = "Only elements on the same moving part, or none, can be grouped";

/** The index in the top-level list or the parent's children just after the element. */
export function indexAfter(model: PlanModel, element: PlanElement): number {
  const list = element.parent?.children ?? model.elements;
  return list.indexOf(element) + 1;
}

/**
 * Moves each element from its parent into the parent's parent, directly
 * after the parent and under the parent's frame; a parametric element gets
 * polarity "both" there. Elements without a parent stay; elements of one
 * parent keep their order (the last is taken out first).
 */
export function takeOutElements(model: PlanModel, elements: readonly PlanElement[]): void {
  const place = (element: PlanElement) => element.parent?.children?.indexOf(element) ?? 0;
  for (const element of [...elements].sort((a, b) => place(b) - place(a))) {
    const parent = element.parent;
    if (!(parent instanceof PositionedElement)) continue;
    model.move([element], parent.parent, indexAfter(model, parent), parent.frame);
    if (element instanceof ParametricElement && element.polarity !== "both") model.setAttribute([element], "polarity", "both");
  }
}

/** Groups the selection; answers the failure text when refused (members of different parents or frames). */
export function groupSelection(editor: VectorEditor): string | undefined {
  const members = editor.selection.normalised();
  if (members.length === 0) return undefined;
  const parent = members[0]!.parent;
  const positioned = members.filter((m): m is PositionedElement => m instanceof PositionedElement);
  if (positioned.length !== members.length || members.some((m) => m.parent !== parent) || new Set(positioned.map((m) => m.frame)).size > 1) return MIXED_MOVING_PARTS;
  const model = editor.model;
  const group = new GroupElement();
  group.id = model.newId();
  group.frame = parent === undefined ? "" : positioned[0]!.frame;
  const list = parent?.children ?? model.elements;
  const ordered = [...members].sort((a, b) => list.indexOf(a) - list.indexOf(b));
  const after = indexAfter(model, ordered[ordered.length - 1]!);
  model.inChangeGroup(() => {
    if (parent === undefined) model.add([group], after);
    else model.addChildren(parent.id, [group], after);
    model.move(ordered, model.find(group.id));
  });
  editor.select([model.find(group.id)!], true);
  return undefined;
}

export function isGroup(element: PlanElement): boolean {
  return element.type === GROUP_TYPE;
}

/** Dissolves the selected groups into their parents (members without a layer take the group's) and selects their members. */
export function ungroupSelection(editor: VectorEditor): void {
  const groups = editor.selectedElements().filter(isGroup);
  if (groups.length === 0) return;
  const model = editor.model;
  const memberIds: string[] = [];
  model.inChangeGroup(() => {
    for (const group of groups) {
      const children = group.children ?? [];
      const members = children.filter((c): c is PositionedElement => c instanceof PositionedElement);
      if (members.length < children.length) console.warn("group with non visual elements");
      const layer = group instanceof PositionedElement ? group.layer : undefined;
      const unlayered = members.filter((m) => m.layer === undefined);
      if (layer !== undefined && unlayered.length > 0) model.setAttribute(unlayered, "layer", layer);
      memberIds.push(...members.map((m) => m.id));
      takeOutElements(model, members);
      model.delete([group]);
    }
  });
  editor.selectIds(memberIds);
}

/** Edits inside the single selected group, or parametric element with installed elements, that has children. */
export function enterGroup(editor: VectorEditor): boolean {
  const single = editor.selection.single();
  const enterable = single !== undefined && (isGroup(single) || single instanceof ParametricElement);
  if (!enterable || !(single.children ?? []).some((child) => child instanceof PositionedElement)) return false;
  editor.enterEditContainer(single);
  return true;
}

/** Moves the selection out of the container being edited into its parent, right after the container. */
export function takeOut(editor: VectorEditor): void {
  const container = editor.containers.current();
  const selected = editor.selectedElements();
  if (container === undefined || selected.length === 0) return;
  const ids = selected.map((e) => e.id);
  editor.model.inChangeGroup(() => takeOutElements(editor.model, selected));
  editor.leaveEditContainerLevel();
  editor.selectIds(ids);
}

/** A reference element at the single selected element, dragged in like a new element. */
export function createReference(editor: VectorEditor): void {
  const target = editor.selection.single();
  if (!(target instanceof PositionedElement)) return;
  // The registered class, so that a reference to a solid is one too.
  const made = elementRegistry.create(REF_TYPE, editor.model.context);
  const ref = made instanceof RefElement ? made : new RefElement();
  ref.context = editor.model.context;
  ref.target = target.id;
  ref.setPoseParts(poseFromMatrix(target.worldTransform(true)));
  editor.insertElement(ref);
}

/** Copies of the elements at their world places, links among them kept and links to others cut. */
export function worldCopies(elements: readonly PlanElement[]): PositionedElement[] {
  const ids = new Set<string>();
  for (const element of elements) for (const e of element.walk()) ids.add(e.id);
  const copies: PositionedElement[] = [];
  for (const element of elements) {
    if (!(element instanceof PositionedElement)) continue;
    const copy = element.transformedCopy(element.worldTransform(false)) ?? (element.clone() as PositionedElement);
    if (copy.parent !== undefined) copy.parent = undefined;
    for (const e of copy.walk()) {
      if (!(e instanceof PositionedElement)) continue;
      for (const pair of e.outsideLinks(ids)) e.connect(pair.a.lid, undefined);
    }
    copies.push(copy);
  }
  return copies;
}

/** Clones the selection and drags the copies from the point. */
export function duplicateSelection(editor: VectorEditor, at: Vec3 | undefined): void {
  // The copies keep the drawing order of their originals, whatever order they were picked in.
  const selected = inTreeOrder(editor.model, editor.selection.normalised());
  if (selected.length === 0) return;
  const copies = worldCopies(selected);
  editor.startDrag(copies, false, at ?? copies[0]?.position);
}
