// The link operations of positioned elements: descriptors, connecting,
// slots, next link ids, outside links; and the document-level operations
// over several elements: resolving endpoints, applying link pairs, detaching
// and following moved elements.
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement, type PickLine } from "../elements/positioned_element";
import { LinkRef } from "./link_ref";
import { LinkAnchor, type LinkDescriptor, type LinkEndpoint, type LinkPair, type LinkType, type OpenFilter } from "./link_types";
import { ProviderSlot } from "./provider_slot";

const ORIGIN = new Vec3();

function isPositioned(element: PlanElement | undefined): element is PositionedElement {
  return element instanceof PositionedElement;
}

/** The anchor of a slot in world space. */
function slotAnchor(element: PositionedElement, slot: ProviderSlot): LinkAnchor {
  return new LinkAnchor({
    position: slot.position ?? ORIGIN,
    direction: slot.direction,
    up: slot.up,
    hint: "slot",
    sourceElement: element,
    positionId: slot.positionId,
    linkId: slot.linkId,
  }).transformed(element.worldTransform(true));
}

export function linkDescriptors(element: PositionedElement, filter: OpenFilter): LinkDescriptor[] {
  const descriptors: LinkDescriptor[] = [];
  if (filter !== false) {
    for (const slot of element.slots.values()) {
      descriptors.push({
        own: { eid: element.id, lid: slot.linkId },
        anchor: slotAnchor(element, slot),
        target: undefined,
        linkType: slot.linkType,
      });
    }
  }
  let anchors: LinkAnchor[] | undefined;
  for (const ref of element.linkRefs.values()) {
    const open = ref.target === undefined;
    if (filter !== "any" && filter !== open) continue;
    anchors ??= element.anchors();
    descriptors.push({
      own: { eid: element.id, lid: ref.linkId },
      anchor: anchors.find((anchor) => anchor.linkId === ref.linkId),
      target: ref.target && { ...ref.target },
      linkType: ref.linkType,
    });
  }
  descriptors.push(...element.ownLinkDescriptors(filter));
  return descriptors;
}

/** Connects one end of a link; the partner's end is written by the same "link" change. */
export function connect(element: PositionedElement, linkId: string, target: LinkEndpoint | undefined): void {
  const id = element.normalizeLinkId(linkId);
  // A slot only receives links: the partner's link reference points to it.
  if (element.slots.has(id)) return;
  if (element.connectOwnLink(id, target)) return;
  const existing = element.linkRefs.get(id);
  if (target === undefined) {
    if (existing !== undefined) {
      element.linkRefs.delete(id);
      element.removeChild(existing);
    }
    return;
  }
  let ref = existing;
  if (ref === undefined) {
    ref = new LinkRef();
    ref.id = id;
    ref.context = element.context;
    element.addChildren([ref]);
    element.linkRefs.set(id, ref);
  }
  ref.target = { ...target };
}

export interface OutsideLink {
  pair: LinkPair;
  linkType: LinkType;
}

/** The element's links whose target is not among the ids. */
export function outsideLinks(element: PositionedElement, ids: ReadonlySet<string>, hardOnly: boolean): OutsideLink[] {
  const links: OutsideLink[] = [];
  for (const ref of element.linkRefs.values()) {
    if (ref.target === undefined || ids.has(ref.target.eid)) continue;
    links.push({ pair: { a: { eid: element.id, lid: ref.linkId }, b: { ...ref.target } }, linkType: ref.linkType });
  }
  for (const own of element.ownLinkTargets()) {
    if (ids.has(own.target.eid)) continue;
    links.push({ pair: { a: { eid: element.id, lid: own.linkId }, b: { ...own.target } }, linkType: own.linkType });
  }
  return hardOnly ? links.filter((link) => link.linkType === "hard") : links;
}

/** Adds a `ProviderSlot` at an anchor given in world space. */
export function addSlot(element: PositionedElement, anchor: LinkAnchor, linkId: string, positionId?: string): ProviderSlot {
  if (element.slots.has(linkId)) throw new Error(`trying to add a link with the existing id${linkId}`);
  const inverse = element.worldTransform(true).inverse();
  const local = inverse === null ? anchor.copy() : anchor.transformed(inverse);
  const slot = new ProviderSlot();
  slot.id = linkId;
  slot.context = element.context;
  slot.position = local.position;
  slot.direction = local.direction;
  slot.up = local.up;
  slot.positionId = positionId ?? anchor.positionId ?? element.derivePositionId(local);
  slot.linkType = "soft";
  element.addChildren([slot]);
  element.slots.set(linkId, slot);
  return slot;
}

/** "L" followed by the smallest n >= 0 that is none of the element's link ids. */
export function nextLinkId(element: PositionedElement): string {
  const ids = element.linkIds();
  let n = 0;
  while (ids.has(`L${n}`)) n++;
  return `L${n}`;
}

/** Slots with a position id take their pose from the element's current shape. */
export function followShape(element: PositionedElement): void {
  for (const slot of element.slots.values()) {
    if (slot.positionId === undefined) continue;
    const anchor = element.resolvePositionId(slot.positionId, slot.position);
    if (anchor === undefined) continue;
    slot.position = anchor.position;
    if (anchor.direction !== undefined) slot.direction = anchor.direction;
    if (anchor.up !== undefined) slot.up = anchor.up;
  }
}

export type FindElement = (id: string) => PlanElement | undefined;

/** The anchor an endpoint designates, or none when its element is gone or offers none. */
export function resolveEndpoint(endpoint: LinkEndpoint, find: FindElement): LinkAnchor | undefined {
  const element = find(endpoint.eid);
  if (!isPositioned(element)) return undefined;
  const descriptor = element.linkDescriptor(endpoint.lid);
  if (descriptor?.anchor !== undefined) return descriptor.anchor.copy();
  return element.anchors().find((anchor) => anchor.linkId === endpoint.lid)?.copy();
}

/** The element's anchor nearest to a line, and its distance. */
export function nearestAnchor(element: PositionedElement, line: PickLine): { anchor: LinkAnchor; distance: number } | undefined {
  const direction = line.direction.normalize();
  let best: { anchor: LinkAnchor; distance: number } | undefined;
  for (const anchor of element.anchors(line)) {
    const distance = anchor.position.sub(line.origin).cross(direction).length();
    if (best === undefined || distance < best.distance) best = { anchor, distance };
  }
  return best;
}

/**
 * Applies a "link" (connect) or "unlink" change to both ends of each pair. A
 * side whose element does not exist is logged and the other side still changes.
 */
export function applyLinkPairs(pairs: readonly LinkPair[], find: FindElement, join: boolean): void {
  for (const pair of pairs) {
    const a = find(pair.a.eid);
    const b = find(pair.b.eid);
    if (!isPositioned(a) || !isPositioned(b)) console.warn("Link element does not exist", JSON.stringify(pair));
    if (isPositioned(a)) a.connect(pair.a.lid, join ? pair.b : undefined);
    if (isPositioned(b)) b.connect(pair.b.lid, join ? pair.a : undefined);
  }
}

/**
 * The links from the elements (and their descendants) to elements outside
 * them, hard ones only unless `keepSoft` is false; they are handed to
 * `unlink` as one change. Answers the pairs.
 */
export function detach(
  elements: readonly PlanElement[],
  keepSoft: boolean,
  unlink: (pairs: LinkPair[]) => void,
): LinkPair[] {
  const members = elements.flatMap((element) => [...element.walk()]);
  const ids = new Set(members.map((element) => element.id).filter((id) => id !== ""));
  const pairs = members
    .filter(isPositioned)
    .flatMap((element) => outsideLinks(element, ids, keepSoft))
    .map((link) => link.pair);
  if (pairs.length > 0) unlink(pairs);
  return pairs;
}

/** Lets every element whose geometry depends on linked elements follow the moved ones; true when something changed. */
export function followMovedElements(elements: Iterable<PlanElement>, moved: ReadonlySet<string>): boolean {
  let changed = false;
  for (const element of elements) {
    if (isPositioned(element) && element.followMovedElements(moved)) changed = true;
  }
  return changed;
}
