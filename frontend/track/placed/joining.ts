// Joining free ends after pieces were laid, pasted, moved or generated: every
// open connector of the new pieces takes the first open connector of another
// piece that is joinable by the connector rule (and, when allowed, of a later
// new piece). Candidates are found through a grid of 3 mm cells, which gives
// the same pairs as trying every open connector in order.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { applyLinkPairs } from "../../document/links/element_links";
import type { LinkDescriptor, LinkPair } from "../../document/links/link_types";
import { Pose } from "../../platform/core/pose";
import { PointHash } from "../geometry/point_hash";
import { joinable, JOIN_DISTANCE } from "./connector_rule";
import { RefExt } from "./ref_ext";

export interface JoinOptions {
  /** New pieces may also join each other. */
  amongThemselves: boolean;
  /** Only elements on usable layers take part. */
  layerFilter?: (element: PositionedElement) => boolean;
  /** Applies the pairs as links in one step; the default links both ends directly. */
  apply?: (pairs: LinkPair[]) => void;
}

interface OpenSlot {
  index: number;
  element: PositionedElement;
  descriptor: LinkDescriptor;
  pose: Pose;
  used: boolean;
}

function openSlots(element: PositionedElement): { descriptor: LinkDescriptor; pose: Pose }[] {
  return element.linkDescriptors(true).flatMap((descriptor) => {
    const anchor = descriptor.anchor;
    if (anchor === undefined || anchor.direction === undefined) return [];
    return [{ descriptor, pose: new Pose(anchor.position, anchor.direction, anchor.up ?? undefined) }];
  });
}

/** Open slots in a point hash whose cells are as large as the join distance. */
class SlotGrid {
  private readonly hash = new PointHash<OpenSlot>(JOIN_DISTANCE / 2, (slot) => slot.pose.position);

  add(slot: OpenSlot): void {
    this.hash.add(slot);
  }

  /** The slot with the lowest index that is free, passes the test and is joinable. */
  first(pose: Pose, accept: (slot: OpenSlot) => boolean): OpenSlot | undefined {
    let best: OpenSlot | undefined;
    for (const slot of this.hash.within(pose.position, JOIN_DISTANCE)) {
      if (slot.used || (best !== undefined && slot.index > best.index)) continue;
      if (accept(slot) && joinable(pose, slot.pose)) best = slot;
    }
    return best;
  }
}

function pairOf(slot: OpenSlot, other: OpenSlot): LinkPair {
  return { a: { ...slot.descriptor.own }, b: { ...other.descriptor.own } };
}

/** Joins the free ends of the new elements to the plan (and to each other when allowed); answers the pairs. */
export function joinFreeEnds(plan: Iterable<PlanElement>, newElements: readonly PositionedElement[], options: JoinOptions): LinkPair[] {
  const all = new Map<string, PlanElement>();
  for (const top of plan) for (const element of top.walk()) if (element.id !== "") all.set(element.id, element);
  const usable = (element: PositionedElement) => options.layerFilter?.(element) ?? true;
  const fresh = newElements.filter((element) => all.get(element.id) === element && usable(element));
  const freshIds = new Set(fresh.map((element) => element.id));
  const others = new SlotGrid();
  let index = 0;
  for (const element of all.values()) {
    if (!(element instanceof RefExt) || freshIds.has(element.id) || !usable(element)) continue;
    for (const { descriptor, pose } of openSlots(element)) others.add({ index: index++, element, descriptor, pose, used: false });
  }
  const newSlots: OpenSlot[] = [];
  for (const element of fresh) {
    for (const { descriptor, pose } of openSlots(element)) newSlots.push({ index: newSlots.length, element, descriptor, pose, used: false });
  }
  const pairs: LinkPair[] = [];
  for (const slot of newSlots) {
    const other = others.first(slot.pose, () => true);
    if (other === undefined) continue;
    other.used = slot.used = true;
    pairs.push(pairOf(slot, other));
  }
  if (options.amongThemselves) {
    const among = new SlotGrid();
    for (const slot of newSlots) if (!slot.used) among.add(slot);
    for (const slot of newSlots) {
      if (slot.used) continue;
      const other = among.first(slot.pose, (candidate) => candidate.index > slot.index && candidate.element !== slot.element);
      if (other === undefined) continue;
      other.used = slot.used = true;
      pairs.push(pairOf(slot, other));
    }
  }
  if (pairs.length > 0) (options.apply ?? ((p) => applyLinkPairs(p, (id) => all.get(id), true)))(pairs);
  return pairs;
}
