// The editor's selection: ids of selected elements (only ids that resolve
// count), the anchor element of chain selection, the last clicked element, the
// related set drawn with the selection (with the references showing it), the
// rules of what may be selected (visible and unlocked layers, the edit
// container's direct children) and the normalising of a selection to the edit
// level.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { LayerSet } from "../../document/plan/layers";
import type { LinkGraph } from "./link_graph";

/** What the selection needs to know of the plan. */
export interface SelectionScope {
  find(id: string): PlanElement | undefined;
  layers: LayerSet | undefined;
  editContainer(): PlanElement | undefined;
  /** Whether the element offers a moving-part frame (top-level normalising stops there). */
  hasMovingPartFrame(element: PlanElement): boolean;
  /** The plan's links as they are now. */
  links(): LinkGraph;
}

export class Selection {
  private readonly ids: string[] = [];
  anchorId: string | undefined;
  lastClickedId: string | undefined;
  related = new Set<string>();

  constructor(private readonly scope: SelectionScope) {}

  /** The selected elements that still resolve, in selection order. */
  elements(): PlanElement[] {
    return this.ids.flatMap((id) => {
      const element = this.scope.find(id);
      return element === undefined ? [] : [element];
    });
  }

  get idList(): readonly string[] {
    return this.elements().map((element) => element.id);
  }

  has(element: PlanElement | string): boolean {
    const id = typeof element === "string" ? element : element.id;
    return this.ids.includes(id) && this.scope.find(id) !== undefined;
  }

  get size(): number {
    return this.elements().length;
  }

  /** The single selected element, when exactly one is selected. */
  single(): PlanElement | undefined {
    const elements = this.elements();
    return elements.length === 1 ? elements[0] : undefined;
  }

  clear(): void {
    this.ids.length = 0;
    this.anchorId = undefined;
    this.lastClickedId = undefined;
    this.related = new Set();
  }

  /** Whether the element is visible and unlocked on its layers up to the edit container. */
  isSelectable(element: PlanElement): boolean {
    const container = this.scope.editContainer();
    if (container !== undefined && element.parent !== container) return false;
    const layers = this.scope.layers;
    for (let e: PlanElement | undefined = element; e !== undefined && e !== container; e = e.parent) {
      if (!(e instanceof PositionedElement) || e.layer === undefined || layers === undefined) continue;
      const layer = layers.get(e.layer);
      if (layer !== undefined && (!layer.visible || layer.locked)) return false;
    }
    return this.scope.find(element.id) === element;
  }

  /** Adds the selectable elements (after clearing when `replace`); answers the elements kept. */
  add(elements: readonly PlanElement[], replace: boolean): PlanElement[] {
    if (replace) this.clear();
    const wasEmpty = this.size === 0;
    const kept = elements.filter((element) => this.isSelectable(element));
    if (wasEmpty && kept.length > 0) this.anchorId = kept[0]!.id;
    if (kept.length === 1) this.lastClickedId = kept[0]!.id;
    for (const element of kept) if (!this.ids.includes(element.id)) this.ids.push(element.id);
    this.ids.splice(0, this.ids.length, ...this.ids.filter((id) => this.scope.find(id) !== undefined));
    this.related = drawnRelatedSet(this.elements(), this.scope.links());
    return kept;
  }

  remove(element: PlanElement): void {
    const at = this.ids.indexOf(element.id);
    if (at >= 0) this.ids.splice(at, 1);
    this.related = drawnRelatedSet(this.elements(), this.scope.links());
  }

  /** Drops ids that no longer resolve and recomputes the related set (after undo, redo and deletes). */
  refresh(): void {
    this.ids.splice(0, this.ids.length, ...this.ids.filter((id) => this.scope.find(id) !== undefined));
    this.related = drawnRelatedSet(this.elements(), this.scope.links());
  }

  /** The selection lifted to the edit level (see `normaliseToEditLevel`). */
  normalised(): PlanElement[] {
    return normaliseToEditLevel(this.elements(), this.scope.editContainer(), (e) => this.scope.hasMovingPartFrame(e));
  }
}

/**
 * Inside an edit container each element becomes its ancestor that is a direct
 * child; at top level its top-most ancestor, climbing no further than the
 * children of a moving-part frame. Elements whose ancestor is chosen too go.
 */
export function normaliseToEditLevel(
  elements: readonly PlanElement[],
  container: PlanElement | undefined,
  hasMovingPartFrame: (element: PlanElement) => boolean,
): PlanElement[] {
  const lifted: PlanElement[] = [];
  for (const element of elements) {
    let e = element;
    if (container !== undefined) {
      while (e.parent !== undefined && e.parent !== container) e = e.parent;
      if (e.parent !== container) continue;
    } else {
      while (e.parent !== undefined && !hasMovingPartFrame(e.parent)) e = e.parent;
    }
    if (!lifted.includes(e)) lifted.push(e);
  }
  const chosen = new Set(lifted);
  return lifted.filter((element) => {
    for (let p = element.parent; p !== undefined; p = p.parent) if (chosen.has(p)) return false;
    return true;
  });
}

/** The ids of the selected elements and their descendants. */
function selectedTree(selected: readonly PlanElement[]): Set<string> {
  const inside = new Set<string>();
  for (const element of selected) for (const e of element.walk()) inside.add(e.id);
  return inside;
}

/**
 * Let T be the selected elements with their descendants: the ids linked from T
 * outside T, the ancestors of the selected elements outside T, and every
 * element outside T that links into T.
 */
export function relatedSet(selected: readonly PlanElement[], graph: LinkGraph): Set<string> {
  const inside = selectedTree(selected);
  const related = new Set<string>();
  for (const id of inside) {
    for (const target of graph.targets(id)) if (!inside.has(target)) related.add(target);
    for (const source of graph.sources(id)) if (!inside.has(source)) related.add(source);
  }
  for (const element of selected) {
    for (let p = element.parent; p !== undefined; p = p.parent) if (!inside.has(p.id)) related.add(p.id);
  }
  return related;
}

/**
 * The related set the scene draws with the selection: `relatedSet`, and the
 * references that show a member of T (pointing at it, at one of its
 * ancestors or at such a reference) with their ancestors, through chains:
 * they look as T does (a host cut through a reference changes with the
 * reference's target). Snapping still lands on them.
 */
export function drawnRelatedSet(selected: readonly PlanElement[], graph: LinkGraph): Set<string> {
  const related = relatedSet(selected, graph);
  const inside = selectedTree(selected);
  const shown = [...inside];
  for (const element of selected) for (let p = element.parent; p !== undefined; p = p.parent) shown.push(p.id);
  const reached = new Set(shown);
  for (let i = 0; i < shown.length; i++) {
    for (const ref of graph.references(shown[i]!)) {
      // The reference and each element it is part of show the member, and references to them do too.
      for (let e: PlanElement | undefined = ref; e !== undefined && !reached.has(e.id); e = e.parent) {
        reached.add(e.id);
        shown.push(e.id);
        if (!inside.has(e.id)) related.add(e.id);
      }
    }
  }
  return related;
}
