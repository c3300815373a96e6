// What the mesh exports share: the mesh elements of a selection in world
// space, and the radio choices of their dialogs.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { readMeshAttributes } from "../../render/mesh/mesh_text";
import type { TriMesh } from "../../render/mesh/tri_mesh";

export interface NamedMesh {
  name: string;
  mesh: TriMesh;
}

/** Every mesh element among the elements and their descendants, in world space, named by its label or id. */
export function worldMeshes(elements: readonly PlanElement[]): NamedMesh[] {
  const out: NamedMesh[] = [];
  const visit = (element: PlanElement) => {
    if (element instanceof PositionedElement && element.type === "TriangleMesh") {
      const node = element.toNode();
      const label = typeof node["label"] === "string" && node["label"] !== "" ? node["label"] : `Mesh ${out.length + 1}`;
      out.push({ name: label, mesh: readMeshAttributes(node).transformed(element.worldTransform(true)) });
    }
    for (const child of element.children ?? []) visit(child);
  };
  elements.forEach(visit);
  return out;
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

