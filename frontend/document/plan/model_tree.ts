// The element tree of a plan model: the top-level list, the id map, and how
// each change record is applied to them. Applying never records anything;
// the model decides what is committed. Records that name unknown ids skip them.
import type { Pose } from "../../platform/core/pose";
import type { ElementContext } from "../elements/element_context";
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { matricesEqual } from "../elements/pose_matrix";
import { applyLinkPairs } from "../links/element_links";
import { LinkAnchor, type LinkPair } from "../links/link_types";
import type { AnchorPlace, AttributeEntry, ChangeRecord, MoveRecord } from "./change_record";
import { ElementIds } from "./element_ids";
import { LIB_TYPE, newLibContainer } from "./lib_container";

const SAME_PLACE = 1e-9;
const REF_TYPE = "Ref";

/** Arrange modes on the top-level list. */
export const ARRANGE_TO_START = 3;
export const ARRANGE_TO_END = 0;
export const ARRANGE_BACKWARD = 2;

/**
 * The list reordered: mode 3 puts the listed elements first (in list order),
 * 0 last, 2 swaps each listed element with an unlisted predecessor scanning
 * from the start, any other mode with an unlisted successor scanning from the end.
 */
export function arrangeElements<T>(list: readonly T[], listed: ReadonlySet<T>, mode: number): T[] {
  if (mode === ARRANGE_TO_START || mode === ARRANGE_TO_END) {
    const chosen = list.filter((e) => listed.has(e));
    const others = list.filter((e) => !listed.has(e));
    return mode === ARRANGE_TO_START ? [...chosen, ...others] : [...others, ...chosen];
  }
  const out = [...list];
  const swap = (i: number, j: number) => ([out[i], out[j]] = [out[j]!, out[i]!]);
  if (mode === ARRANGE_BACKWARD) {
    for (let i = 1; i < out.length; i++) if (listed.has(out[i]!) && !listed.has(out[i - 1]!)) swap(i, i - 1);
  } else {
    for (let i = out.length - 2; i >= 0; i--) if (listed.has(out[i]!) && !listed.has(out[i + 1]!)) swap(i, i + 1);
  }
  return out;
}

function isInside(element: PlanElement, container: PlanElement): boolean {
  for (let p = element.parent; p !== undefined; p = p.parent) if (p === container) return true;
  return false;
}

function refTarget(element: PlanElement): string | undefined {
  return element.type === REF_TYPE ? element.getAttribute("target") : undefined;
}

export class ModelTree {
  /** Top-level elements in drawing order. */
  readonly elements: PlanElement[] = [];
  /** Element id -> element, for every element of the tree that has an id in the model. */
  readonly idMap = new Map<string, PlanElement>();
  readonly ids = new ElementIds((id) => this.idMap.has(id));
  /** The `Ref` elements of the tree, so that deleting need not walk the whole plan. */
  private readonly refs = new Set<PlanElement>();

  constructor(
    readonly context: ElementContext,
    /** Receives the elements that left the model. */
    private readonly removed: (elements: PlanElement[]) => void,
  ) {}

  find(id: string): PlanElement | undefined {
    return this.idMap.get(id);
  }

  /** Depth-first pre-order over all elements and their children. */
  allElements(): PlanElement[] {
    const all: PlanElement[] = [];
    for (const element of this.elements) for (const e of element.walk()) all.push(e);
    return all;
  }

  /** The top-level element of type `Lib`; created with id "Lib" at the end when missing and asked for. */
  libContainer(create: boolean): PlanElement | undefined {
    const lib = this.elements.find((element) => element.type === LIB_TYPE);
    if (lib !== undefined || !create) return lib;
    const created = newLibContainer();
    this.insertTop([created], undefined);
    return created;
  }

  // ---- entering and leaving ----

  /** Context and id map for one element: an empty id or one taken by another element is replaced. */
  private register(element: PlanElement): void {
    element.context = this.context;
    if (!element.hasModelId()) return;
    const holder = this.idMap.get(element.id);
    if (element.id === "" || (holder !== undefined && holder !== element)) {
      const old = element.id;
      element.id = this.ids.newId();
      console.error(`Element ${old} renamed to ${element.id}.`);
      console.error(`Duplicate or illegal element IDs! ${old}`);
    }
    this.idMap.set(element.id, element);
    if (element.type === REF_TYPE) this.refs.add(element);
  }

  /** The elements first, then all their descendants. */
  private enter(elements: readonly PlanElement[]): void {
    for (const element of elements) this.register(element);
    for (const element of elements) this.registerDescendants(element);
  }

  private registerDescendants(element: PlanElement): void {
    const children = element.children;
    if (children === undefined) return;
    for (const child of children) {
      this.register(child);
      this.registerDescendants(child);
    }
  }

  private leave(element: PlanElement): void {
    if (this.idMap.get(element.id) === element) this.idMap.delete(element.id);
    this.refs.delete(element);
    for (const child of element.children ?? []) this.leave(child);
  }

  /** Takes an element out of its parent's children or the top-level list. */
  private unlinkFromList(element: PlanElement): void {
    const parent = element.parent;
    if (parent !== undefined) {
      parent.removeChild(element);
      parent.markModified();
      return;
    }
    const index = this.elements.indexOf(element);
    if (index >= 0) this.elements.splice(index, 1);
  }

  insertTop(elements: readonly PlanElement[], index: number | undefined): void {
    for (const element of elements) {
      element.parent = undefined;
      if (element instanceof PositionedElement) element.frame = "";
    }
    const at = index === undefined ? this.elements.length : Math.min(Math.max(0, index), this.elements.length);
    if (at === this.elements.length) for (const element of elements) this.elements.push(element);
    else this.elements.splice(at, 0, ...elements);
    this.enter(elements);
  }

  /** False when the parent is not in the model (nothing changes then). */
  insertChildren(parentId: string, elements: readonly PlanElement[], index: number | undefined): boolean {
    const parent = this.find(parentId);
    if (parent === undefined) {
      console.error("addChildElements: parent not in model", parentId);
      return false;
    }
    parent.addChildren(elements, index);
    this.enter(elements);
    parent.markModified();
    return true;
  }

  /** Empties the tree; answers the old top-level elements. */
  clear(): PlanElement[] {
    const old = this.elements.splice(0, this.elements.length);
    this.idMap.clear();
    this.refs.clear();
    return old;
  }

  // ---- applying records ----

  apply(record: ChangeRecord): void {
    switch (record.t) {
      case "saveState": {
        const old = this.clear();
        if (old.length > 0) this.removed(old);
        this.insertTop(copies(record.elements), undefined);
        return;
      }
      case "add":
        this.insertTop(copies(record.elements), record.index);
        return;
      case "addChildren":
        this.insertChildren(record.parent, copies(record.elements), record.index);
        return;
      case "move":
        this.move(record);
        return;
      case "delete":
        this.deleteIds(record.ids);
        return;
      case "link":
      case "unlink":
        this.link(record.links, record.t === "link");
        return;
      case "addLinkAnchor":
        this.addSlot(record.eid, record.pose, record.posId, record.id);
        return;
      case "repose":
        this.repose(record.poses);
        return;
      case "arrange":
        this.arrange(record.ids, record.arrange);
        return;
      case "setAttribute":
        this.setAttributes(record.entries);
        return;
      case "modify":
        this.replace(record.element.clone());
        return;
      case "changeGroup":
        for (const entry of record.entries) this.apply(entry);
        return;
      case "unknown":
        return;
    }
  }

  /**
   * Deletes elements. One that a `Ref` still points to moves into the library
   * container instead; deleting the last `Ref` to an element in the container
   * deletes that element too.
   */
  deleteIds(ids: readonly string[]): void {
    const refCounts = new Map<string, number>();
    for (const element of this.refs) {
      const target = refTarget(element);
      if (target !== undefined) refCounts.set(target, (refCounts.get(target) ?? 0) + 1);
    }
    const removed: PlanElement[] = [];
    const pending = [...ids];
    for (let i = 0; i < pending.length; i++) {
      const element = this.find(pending[i]!);
      if (element === undefined) continue;
      if (element.type !== REF_TYPE && (refCounts.get(element.id) ?? 0) > 0) {
        this.moveIntoLib(element);
        continue;
      }
      this.unlinkFromList(element);
      this.leave(element);
      removed.push(element);
      for (const e of element.walk()) {
        const target = refTarget(e);
        if (target === undefined) continue;
        const left = (refCounts.get(target) ?? 1) - 1;
        refCounts.set(target, left);
        const targetElement = this.find(target);
        const lib = this.libContainer(false);
        if (e === element && left === 0 && targetElement !== undefined && lib !== undefined && isInside(targetElement, lib)) {
          pending.push(target);
        }
      }
    }
    if (removed.length > 0) this.removed(removed);
  }

  private moveIntoLib(element: PlanElement): void {
    const lib = this.libContainer(true)!;
    if (element === lib || isInside(element, lib)) return;
    this.unlinkFromList(element);
    lib.addChildren([element]);
    element.markModified();
  }

  private move(record: MoveRecord): void {
    const parent = record.parent === "" ? undefined : this.find(record.parent);
    if (record.parent !== "" && parent === undefined) {
      console.error("moveElements: parent not in model", record.parent);
      return;
    }
    let index = record.index;
    for (const id of record.ids) {
      const element = this.find(id);
      const pose = record.poses.get(id);
      if (!(element instanceof PositionedElement) || pose === undefined) continue;
      if (parent !== undefined && (parent === element || isInside(parent, element))) continue;
      const before = element.worldTransform(true);
      this.unlinkFromList(element);
      if (parent !== undefined) element.frame = record.frame;
      element.setPoseParts(pose);
      if (parent !== undefined) {
        parent.addChildren([element], index);
        parent.markModified();
      } else {
        const at = index === undefined ? this.elements.length : Math.min(Math.max(0, index), this.elements.length);
        this.elements.splice(at, 0, element);
      }
      if (index !== undefined) index++;
      const after = element.worldTransform(true);
      const inverse = before.inverse();
      if (!matricesEqual(after, before, SAME_PLACE)) {
        if (inverse === null) {
          element.markModified(true);
          continue;
        }
        element.moveCachedDrawings(after.multiply(inverse));
      }
      element.markModified(false);
    }
  }

  private link(pairs: readonly LinkPair[], join: boolean): void {
    applyLinkPairs(pairs, (id) => this.find(id), join);
    for (const pair of pairs) {
      this.find(pair.a.eid)?.markModified(false);
      this.find(pair.b.eid)?.markModified(false);
    }
  }

  /** Adds a slot at a place in world space; false when the element does not exist. */
  addSlot(elementId: string, place: AnchorPlace, positionId: string | undefined, linkId: string): boolean {
    const element = this.find(elementId);
    if (!(element instanceof PositionedElement)) {
      console.error("Link anchor element does not exist", elementId);
      return false;
    }
    element.addSlot(new LinkAnchor({ position: place.position, direction: place.direction, up: place.up }), linkId, positionId);
    element.markModified(false);
    return true;
  }

  private repose(poses: ReadonlyMap<string, Pose>): void {
    for (const [id, pose] of poses) {
      const element = this.find(id);
      if (element instanceof PositionedElement) element.setPose(pose);
    }
  }

  private arrange(ids: readonly string[], mode: number): void {
    const listed = new Set<PlanElement>();
    for (const id of ids) {
      const element = this.find(id);
      if (element !== undefined && element.parent === undefined) listed.add(element);
    }
    const order = arrangeElements(this.elements, listed, mode);
    for (let i = 0; i < order.length; i++) this.elements[i] = order[i]!;
  }

  private setAttributes(entries: ReadonlyMap<string, AttributeEntry>): void {
    for (const [id, entry] of entries) {
      const element = this.find(id);
      if (element === undefined) continue;
      element.setAttribute(entry.name, entry.value);
      element.markModified();
    }
  }

  /**
   * Puts `element` in the place of the element with its id: the old subtree
   * leaves the id map, children of the new element whose ids another element
   * holds are dropped, and the new subtree enters.
   */
  replace(element: PlanElement): void {
    const old = this.find(element.id);
    const parent = old?.parent;
    const list = parent?.children ?? this.elements;
    const at = old === undefined ? -1 : list.indexOf(old);
    if (old === undefined || at < 0) return;
    handOverRunTimeState(old.walk(), element.walk());
    this.leave(old);
    if (element.children !== undefined) {
      element.children = element.children.filter((child) => !(child.hasModelId() && this.idMap.has(child.id)));
    }
    list[at] = element;
    element.parent = parent;
    if (old !== element) old.parent = undefined;
    this.enter([element]);
    element.markModified();
    parent?.markModified();
    if (old !== element) this.removed([old]);
  }
}

/**
 * Each element of `next` that replaces an object of the same class and id in
 * `previous` takes over its run-time state, so that an edit (or an undo,
 * which brings back copies taken earlier) does not stop or reset what moves.
 */
export function handOverRunTimeState(previous: Iterable<PlanElement>, next: Iterable<PlanElement>): void {
  const before = new Map<string, PlanElement>();
  for (const element of previous) if (element.hasModelId()) before.set(element.id, element);
  for (const element of next) {
    const old = element.hasModelId() ? before.get(element.id) : undefined;
    if (old !== undefined && old !== element && old.constructor === element.constructor) element.takeRunTimeStateFrom(old);
  }
}

function copies(elements: readonly PlanElement[]): PlanElement[] {
  return elements.map((element) => element.clone());
}
