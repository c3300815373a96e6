// What the mesh exports (STL, 3MF, glTF) share: the elements they take and
// the body each one gives, the wait for bodies still being computed, and the
// radio choices of their dialogs. An export takes the shown elements and
// their shown descendants; a mesh element gives its mesh and every other
// solid (a boolean node, a primitive, a parametric object, a reference to
// one) its computed body, a host with the holes its carving children cut.
// An element whose body includes its children (a boolean node) stands for
// them, so that its operands are not written a second time.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { ElementKinds } from "../../editor/core/element_kinds";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { waitForMesh, type MeshWaitServices } from "../../objects/scene/mesh_waiter";
import { isEvaluatedSolid } from "../../objects/solids/solid_source";
import { closeTopDialog, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { appendMesh } from "../../render/mesh/mesh_combine";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { exportText } from "./export_texts";

/** One element an export takes, with the taken elements below it. */
export interface ExportedElement {
  element: PositionedElement;
  children: ExportedElement[];
}

export interface NamedMesh {
  name: string;
  mesh: TriMesh;
}

/** The wait for an element's body while it is still being computed (it ends early once `cancelled` holds); none when the body is done. */
export type BodyWait = (element: PlanElement, cancelled: () => boolean) => Promise<unknown> | undefined;

/** The shown elements and their shown descendants, but not the children of an element whose body includes them. */
export function exportedElements(elements: readonly PlanElement[], kinds: ElementKinds, shown: (element: PlanElement) => boolean): ExportedElement[] {
  const visit = (e: PlanElement): ExportedElement[] => {
    if (!(e instanceof PositionedElement) || !shown(e)) return [];
    const children = kinds.of(e).drawsOwnChildren(e) ? [] : (e.children ?? []).flatMap(visit);
    return [{ element: e, children }];
  };
  return elements.flatMap(visit);
}

/** What an export of the editor takes: the selection, or the whole plan when nothing is selected, as far as it is shown. */
export function exportedSelection(editor: VectorEditor): ExportedElement[] {
  const selected = editor.selectedElements();
  return exportedElements(selected.length > 0 ? selected : editor.model.elements, editor.kinds, (e) => editor.isVisible(e));
}

/** The element's body in its own frame: a mesh element's mesh, another solid's computed body; none without triangles. */
export function exportedBody(element: PositionedElement): TriMesh | undefined {
  const mesh = isEvaluatedSolid(element) ? element.result("self")?.mesh : undefined;
  return mesh !== undefined && mesh.triangleCount > 0 ? mesh : undefined;
}

/** The bodies of the exported elements in world space, in tree order, each named by its element's label or "Mesh" and its number. */
export function worldMeshes(exported: readonly ExportedElement[]): NamedMesh[] {
  const out: NamedMesh[] = [];
  const visit = ({ element: e, children }: ExportedElement) => {
    const body = exportedBody(e);
    if (body !== undefined) out.push({ name: e.label !== "" ? e.label : `Mesh ${out.length + 1}`, mesh: body.transformed(e.worldTransform(true)) });
    children.forEach(visit);
  };
  exported.forEach(visit);
  return out;
}

/** The meshes merged into one. */
export function mergedMesh(meshes: readonly NamedMesh[]): TriMesh {
  const merged = new TriMesh(false);
  for (const { mesh } of meshes) appendMesh(merged, mesh);
  return merged;
}

/** The wait for a solid whose body is not final yet, through the mesh waiter; none for any other element. */
export function solidBodyWait(services: MeshWaitServices): BodyWait {
  return (e, cancelled) => (isEvaluatedSolid(e) && !e.isReady("self") ? waitForMesh(e, "self", services, { cancelled }) : undefined);
}

/** Waits for the exported elements' bodies under "Computing geometry…" with "Abort" (titled by the export); false when the user aborts. */
export async function awaitComputedBodies(exported: readonly ExportedElement[], waitForBody: BodyWait, title: string): Promise<boolean> {
  let aborted = false;
  const waits: Promise<unknown>[] = [];
  const visit = ({ element: e, children }: ExportedElement) => {
    const wait = waitForBody(e, () => aborted);
    if (wait !== undefined) waits.push(wait);
    children.forEach(visit);
  };
  exported.forEach(visit);
  if (waits.length === 0) return true;
  let done = false;
  const text = element("div", "export-computing", exportText("computing", "Computing geometry…"));
  const closed = openDialog(title, text, ["CLOSE"], { texts: { CLOSE: exportText("abort", "Abort") }, modal: true }).then(() => {
    if (!done) aborted = true;
  });
  await Promise.race([Promise.all(waits), closed]);
  done = true;
  if (!aborted) await closeTopDialog("OK");
  await closed;
  return !aborted;
}

/** Radio buttons of one group; the checked value is read when asked. */
export function choice<T extends string | number>(name: string, options: readonly [T, string][], chosen: T): { element: HTMLElement; value(): T; set(value: T): void } {
  const box = document.createElement("div");
  box.className = "export-dialog-choice";
  const radios = options.map(([value, text]) => {
    const label = document.createElement("label");
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = name;
    radio.checked = value === chosen;
    label.append(radio, text);
    box.append(label);
    return [value, radio] as const;
  });
  return {
    element: box,
    value: () => radios.find(([, radio]) => radio.checked)?.[0] ?? chosen,
    set: (value) => radios.forEach(([v, radio]) => (radio.checked = v === value)),
  };
}
