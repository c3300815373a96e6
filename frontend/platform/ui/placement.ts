// Placing a popup beside an anchor rectangle: below, above or to the right,
// flipping to the other side when it does not fit, and limited in height and
// width to the room the bounds leave.

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Size {
  width: number;
  height: number;
}

export type PopupDirection = "below" | "above" | "right";

export interface PlacementRequest {
  anchor: Rect;
  /** The popup's natural size. */
  size: Size;
  direction: PopupDirection;
  bounds: Rect;
  margin?: number;
  /** Below and above: take the other side whenever the popup fits only there (on by default). */
  flip?: boolean;
}

export interface Placement {
  left: number;
  top: number;
  /** Set when the popup must scroll. */
  maxHeight?: number;
  maxWidth: number;
}

export const POPUP_MARGIN = 5;
const MIN_ROOM = 120;

function horizontal(request: PlacementRequest): number {
  const { anchor, size, bounds, direction } = request;
  let left = anchor.left;
  if (direction === "right") {
    left = anchor.right;
    const roomRight = bounds.right - anchor.right;
    const roomLeft = anchor.left - bounds.left;
    if (size.width > roomRight && roomLeft > roomRight) left = anchor.left - size.width;
  }
  left = Math.min(left, bounds.right - size.width);
  return Math.max(left, bounds.left);
}

function vertical(request: PlacementRequest): { top: number; maxHeight?: number } {
  const { anchor, size, bounds, direction } = request;
  if (direction === "right") {
    let top = anchor.top;
    if (top + size.height > bounds.bottom) top = Math.max(bounds.top, bounds.bottom - size.height);
    const room = bounds.bottom - top;
    return size.height > room ? { top, maxHeight: room } : { top };
  }
  const margin = request.margin ?? POPUP_MARGIN;
  const top = bounds.top + margin;
  const bottom = bounds.bottom - margin;
  const room = { below: bottom - anchor.bottom, above: anchor.top - top };
  const preferred = direction;
  const other = direction === "below" ? "above" : "below";
  let side: "below" | "above" = preferred;
  if (request.flip ?? true) {
    if (size.height > room[preferred]) {
      if (size.height <= room[other]) side = other;
      else return { top, maxHeight: bottom - top };
    }
  } else if (room[preferred] < Math.min(size.height, MIN_ROOM) && room[other] > room[preferred]) {
    side = other;
  }
  const sideRoom = room[side];
  const height = Math.min(size.height, sideRoom);
  const placedTop = side === "below" ? anchor.bottom : anchor.top - height;
  return size.height > sideRoom ? { top: placedTop, maxHeight: sideRoom } : { top: placedTop };
}

export function placePopup(request: PlacementRequest): Placement {
  const left = horizontal(request);
  return { left, ...vertical(request), maxWidth: request.bounds.right - left };
}

/** The window as bounds. */
export function windowBounds(): Rect {
  return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
}

/** Places an element (fixed position) at the anchor: measures its natural size, then limits and scrolls it. */
export function placeElement(element: HTMLElement, anchor: Rect, direction: PopupDirection, bounds: Rect = windowBounds(), flip = true): Placement {
  element.style.maxHeight = "none";
  element.style.maxWidth = "none";
  element.style.overflow = "hidden";
  const rect = element.getBoundingClientRect();
  const placement = placePopup({ anchor, size: { width: rect.width, height: rect.height }, direction, bounds, flip });
  element.style.left = `${placement.left}px`;
  element.style.top = `${placement.top}px`;
  element.style.maxWidth = `${placement.maxWidth}px`;
  element.style.maxHeight = placement.maxHeight === undefined ? "none" : `${placement.maxHeight}px`;
  const overflowsY = element.scrollHeight > element.clientHeight + 1;
  const overflowsX = element.scrollWidth > element.clientWidth + 1;
  element.style.overflowY = overflowsY ? "auto" : "hidden";
  element.style.overflowX = overflowsX ? "auto" : "hidden";
  return placement;
}
