// The parts of a multipart container (a group or a boolean node, at any
// depth): which elements count as group-like, the part at a path of child
// indices, and the entries of the "Parts" tree with their ids ("body", then
// "/index" per level), names and, inside a boolean node, the role each child
// plays in it.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { CsgNode } from "../solids/csg_node";
import { isCombinableSolid } from "../solids/solid_commands";
import { ParametricElement } from "../../document/elements/parametric_element";

export const GROUP_TYPE = "Group";

/** A part's role in its boolean node: added, subtracted, intersected, or not a solid. */
export type PartRole = "add" | "subtract" | "intersect" | "none";

export interface PartEntry {
  /** "body" for the container, "body/i/j" for its parts. */
  id: string;
  /** Child indices from the container; empty for the container. */
  path: readonly number[];
  name: string;
  /** Set inside a boolean node only. */
  role: PartRole | undefined;
}

/** A boolean operation node. */
export function isBooleanNode(element: PlanElement): element is CsgNode {
  return element instanceof CsgNode;
}

/** Elements whose inside can be edited: groups, boolean nodes and parametric elements (hosts of installed parts). */
export function isGroupLike(element: PlanElement): element is PositionedElement {
  if (!(element instanceof PositionedElement)) return false;
  return element.type === GROUP_TYPE || isBooleanNode(element) || element instanceof ParametricElement;
}

/** The element children, the parts of a container, in order. */
export function parts(container: PlanElement): PositionedElement[] {
  return (container.children ?? []).filter((child): child is PositionedElement => child instanceof PositionedElement);
}

/** Whether the element is group-like with at least one solid part. */
export function hasSolidPart(element: PlanElement): boolean {
  return isGroupLike(element) && parts(element).some(isCombinableSolid);
}

/** The part at the path of child indices (the container for an empty path); undefined when the path leads nowhere. */
export function partAt(container: PlanElement, path: readonly number[]): PositionedElement | undefined {
  let at: PlanElement = container;
  for (const index of path) {
    const next = parts(at)[index];
    if (next === undefined) return undefined;
    at = next;
  }
  return at instanceof PositionedElement ? at : undefined;
}

/** The path of child indices from the container to a part inside it; undefined when it is not inside. */
export function pathOf(container: PlanElement, part: PlanElement): number[] | undefined {
  const path: number[] = [];
  for (let at: PlanElement = part; at !== container; ) {
    const parent = at.parent;
    if (parent === undefined) return undefined;
    const index = parts(parent).indexOf(at as PositionedElement);
    if (index < 0) return undefined;
    path.unshift(index);
    at = parent;
  }
  return path;
}

/** The tree entry's id of a path. */
export function entryId(path: readonly number[]): string {
  return ["body", ...path.map(String)].join("/");
}

/** Its label followed by its type in brackets, or its display name. */
export function partName(element: PlanElement): string {
  const label = element instanceof PositionedElement ? element.label.trim() : "";
  return label !== "" ? `${label} (${element.typeDisplayName()})` : element.displayName();
}

/** The role of the child at `index` of a boolean node: the first solid child and every child of a union add. */
export function partRole(node: CsgNode, index: number): PartRole {
  const children = parts(node);
  const child = children[index];
  if (child === undefined || !isCombinableSolid(child)) return "none";
  if (node.operation === "union" || children.findIndex(isCombinableSolid) === index) return "add";
  return node.operation === "subtract" ? "subtract" : "intersect";
}

/** The entries of the tree, depth first: the container, then each part and, under a non-empty group-like part, its parts. */
export function partEntries(container: PlanElement): PartEntry[] {
  const entries: PartEntry[] = [{ id: entryId([]), path: [], name: partName(container), role: undefined }];
  const visit = (parent: PlanElement, path: readonly number[]) => {
    parts(parent).forEach((child, index) => {
      const childPath = [...path, index];
      entries.push({ id: entryId(childPath), path: childPath, name: partName(child), role: isBooleanNode(parent) ? partRole(parent, index) : undefined });
      if (isGroupLike(child) && parts(child).length > 0) visit(child, childPath);
    });
  };
  visit(container, []);
  return entries;
}
