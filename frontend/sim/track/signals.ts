// The signal index of the track: every `ParamSignal` anchored on a placed
// piece (its `track_anchor` link: the piece and the address "a,b,s"), facing
// from a to b, with its `clearWhen` condition; and the nearest signal ahead
// that faces the train and is not clear.
import { ParametricElement } from "../../document/elements/parametric_element";
import { parseTrackAddress } from "../../track/placed/track_address";
import { handleLength } from "../../track/placed/route_handle";
import { routeKey } from "./route_keys";
import { pathOn, type FindElement, type RouteHandle } from "./track_paths";

export const SIGNAL_TYPE = "ParamSignal";
export const TRACK_ANCHOR = "track_anchor";

export interface TrackSignal {
  element: ParametricElement;
  /** The route from the anchor's entry to its exit: the way the trains it acts on run. */
  path: RouteHandle;
  /** From the path's entry. */
  s: number;
  clearWhen: string;
}

/** Route key → the signals on that route; signals whose anchor is malformed or names no route are left out. */
export function signalIndex(elements: Iterable<unknown>, find: FindElement): Map<string, TrackSignal[]> {
  const index = new Map<string, TrackSignal[]>();
  for (const element of elements) {
    if (!(element instanceof ParametricElement) || element.type !== SIGNAL_TYPE) continue;
    const anchor = element.parameters.get(TRACK_ANCHOR, "linkedPose");
    const address = parseTrackAddress(anchor?.linkId ?? "");
    const path = anchor?.elementId === undefined || address === undefined ? undefined : pathOn(find(anchor.elementId), address.from, address.to);
    if (path === undefined || address === undefined) continue;
    const signal = { element, path, s: Math.min(Math.max(address.distance, 0), handleLength(path)), clearWhen: element.parameters.get("clearWhen", "s") ?? "" };
    const key = routeKey(path.elementId, path.entry, path.exit);
    index.set(key, [...(index.get(key) ?? []), signal]);
  }
  return index;
}
