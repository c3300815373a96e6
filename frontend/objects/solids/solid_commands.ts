// The solid side of the boolean commands and the "insertPrimitive" command:
// selected solids become one `CsgNode` (the originals move into it, or copies
// of them with "_keep") in one undo step; and a primitive solid is chosen in
// the new-element dialog and inserted at the pointer.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { openNewElementDialog, type NewElementDialogSetup, type NewElementField } from "../../editor/frame/new_element_dialog";
import { runNewElementDialog, type NewElementMemory, type NewElementResult, type RestoredChoice } from "../../editor/frame/new_element_memory";
import { tr } from "../../platform/i18n/page_translator";
import { CsgNode, type CsgOperation } from "./csg_node";
import { PRIMITIVE_KINDS, isPrimitiveKind, type PrimitiveKind } from "./primitive_kinds";
import { SolidPrimitive } from "./solid_primitive";
import { SolidRef } from "./solid_ref";
import { TriangleMesh } from "./triangle_mesh";

/** Whether the element can be an operand of a boolean node. */
export function isCombinableSolid(element: PlanElement): element is PositionedElement {
  if (element instanceof CsgNode) return true;
  if (element instanceof TriangleMesh) return element.solid;
  if (element instanceof SolidRef) return element.isSolid();
  return element instanceof ParametricElement && element.isSolid();
}

/** Makes the selected solids one boolean node; false (nothing done) unless two or more solids, and only solids, are selected. */
export function combineSelectedSolids(editor: VectorEditor, operation: CsgOperation, keep: boolean): boolean {
  const members = editor.selection.normalised();
  if (members.length < 2 || !members.every(isCombinableSolid)) return false;
  const model = editor.model;
  const node = new CsgNode();
  node.context = model.context;
  node.id = model.newId();
  node.operation = operation;
  node.setPoseParts(new Pose(new Vec3(members[0]!.position.x, members[0]!.position.y, members[0]!.position.z)));
  const parent = members[0]!.parent;
  model.inChangeGroup(() => {
    if (parent === undefined) model.add([node]);
    else model.addChildren(parent.id, [node]);
    const placed = model.find(node.id)!;
    if (keep) {
      const copies = members.map((member) => member.clone());
      model.renumber(copies);
      model.add(copies);
      model.move(copies.map((copy) => model.find(copy.id)!), placed);
    } else {
      model.move(members, placed);
    }
  });
  editor.select([model.find(node.id)!], true);
  return true;
}

/** The command handlers of the solid branch of the six boolean commands. */
export function csgCommandHandlers(editor: () => VectorEditor): Record<string, () => void> {
  const run = (operation: CsgOperation, keep: boolean) => () => void combineSelectedSolids(editor(), operation, keep);
  return {
    csg_union: run("union", false),
    csg_union_keep: run("union", true),
    csg_subtract: run("subtract", false),
    csg_subtract_keep: run("subtract", true),
    csg_intersect: run("intersection", false),
    csg_intersect_keep: run("intersection", true),
  };
}

export const PRIMITIVE_DIALOG_TYPE = "primitive";

/** The dialog: the eleven kinds, each with its parameters as fields (real-world millimetres). */
export function primitiveDialogSetup(): NewElementDialogSetup {
  return {
    type: PRIMITIVE_DIALOG_TYPE,
    kinds: (Object.keys(PRIMITIVE_KINDS) as PrimitiveKind[]).map((kind) => ({ id: kind, text: tr(`primitive-kind/${kind}`, PRIMITIVE_KINDS[kind].label) })),
    fields: (kind) =>
      isPrimitiveKind(kind) ? PRIMITIVE_KINDS[kind].parameters.map((p): NewElementField => ({ id: p.name, label: p.label, type: "number", initial: p.initial })) : [],
  };
}

/** The primitive of the dialog's choice, with the given fields as its parameters. */
export function primitiveFromChoice(choice: NewElementResult): SolidPrimitive {
  const element = new SolidPrimitive();
  element.kind = isPrimitiveKind(choice.kind) ? choice.kind : "sphere";
  for (const p of PRIMITIVE_KINDS[element.primitiveKind].parameters) {
    const value = choice.fields[p.name];
    if (typeof value === "number" && Number.isFinite(value)) element.parameters.set(p.name, p.type, p.type === "i" ? Math.round(value) : value);
  }
  return element;
}

/** "Insert primitive solid": the dialog, then the new solid hangs at the pointer until it is dropped. */
export async function insertPrimitive(
  editor: VectorEditor,
  memory: NewElementMemory,
  dialog: (setup: NewElementDialogSetup, restored: RestoredChoice) => Promise<NewElementResult | null> = openNewElementDialog,
): Promise<SolidPrimitive | undefined> {
  const setup = primitiveDialogSetup();
  const choice = await runNewElementDialog(memory, setup.type, setup.kinds.map((k) => k.id), (restored) => dialog(setup, restored));
  if (choice === null) return undefined;
  const element = primitiveFromChoice(choice);
  element.context = editor.model.context;
  element.id = editor.model.newId();
  editor.insertElement(element);
  return element;
}
