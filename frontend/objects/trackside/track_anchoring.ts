// Track anchors of track-side objects: the `track_anchor` linked pose names a
// placed piece and the address "a,b,s" there. A signal stands on the track
// point with its y axis along the way it acts on (a → b) and its x axis
// (track direction × up) towards its head; a pole stands `anchorDistance`
// to one side of the point with its x axis facing the track; a barrier's post
// stands beside the bed with its boom coming down along the track. Anchors whose
// piece, route or distance does not resolve are ignored.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { pieceProfile } from "../../track/drawing/piece_profile";
import { RefExt } from "../../track/placed/ref_ext";
import { formatTrackAddress, parseTrackAddress, reversedAddress, type TrackAddress } from "../../track/placed/track_address";

export const TRACK_ANCHOR = "track_anchor";
const UP = new Vec3(0, 0, 1);
/** A barrier's post stands this far (prototype millimetres) from the track's centre line. */
export const BARRIER_CLEARANCE = 3000;
/** Closer to the track line than this (plan mm), a pole's side comes from its facing. */
const ON_THE_LINE = 1e-6;

export type FindElement = (id: string) => PlanElement | undefined;

/** A resolved anchor: the piece, the address and the world pose there facing from a to b. */
export interface AnchorPlace {
  piece: RefExt;
  address: TrackAddress;
  pose: Pose;
  /** The route's length. */
  length: number;
}

export function anchorOf(element: ParametricElement): { pieceId: string; address: string } | undefined {
  const value = element.parameters.get(TRACK_ANCHOR, "linkedPose");
  if (value?.elementId === undefined || value.elementId === "") return undefined;
  return { pieceId: value.elementId, address: value.linkId ?? "" };
}

export function setAnchor(element: ParametricElement, pieceId: string, address: TrackAddress): void {
  element.parameters.set(TRACK_ANCHOR, "linkedPose", { pose: undefined, elementId: pieceId, linkId: formatTrackAddress(address.from, address.to, address.distance) });
}

export function resolveAnchor(element: ParametricElement, find: FindElement): AnchorPlace | undefined {
  const anchor = anchorOf(element);
  const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
  const piece = anchor === undefined ? undefined : find(anchor.pieceId);
  if (address === undefined || !(piece instanceof RefExt)) return undefined;
  const route = piece.routeBetween(address.from, address.to);
  const pose = route === undefined ? undefined : piece.resolveAddress(address);
  if (route === undefined || pose === undefined) return undefined;
  return { piece, address, pose, length: route.polyline.length };
}

/** The direction on the ground plane; none for a vertical one. */
function horizontal(direction: Vec3): Vec3 | undefined {
  const flat = new Vec3(direction.x, direction.y, 0);
  return flat.length() < 1e-9 ? undefined : flat.normalize();
}

/** The pose of a signal on its anchor: on the track point, y along a → b, x = that direction × up. */
export function signalPose(place: AnchorPlace): Pose | undefined {
  const along = horizontal(place.pose.direction);
  return along === undefined ? undefined : new Pose(place.pose.position, along.cross(UP), UP);
}

/** The bed height (ballast and sleepers) of a piece, plan millimetres. */
export function bedHeight(piece: RefExt): number {
  const profile = pieceProfile(piece);
  return profile.ballastHeight + profile.sleeperHeight;
}

/**
 * Anchors a signal dropped on a track point: the cursor's side of the track
 * decides the facing, so that the head (along +x) lies on that side; the
 * address is reversed when the facing runs against the route. Answers the
 * address taken; none when the point does not resolve.
 */
export function signalAddressFor(piece: RefExt, address: TrackAddress, cursor: Vec3): TrackAddress | undefined {
  const pose = piece.resolveAddress(address);
  const along = pose === undefined ? undefined : horizontal(pose.direction);
  const route = piece.routeBetween(address.from, address.to);
  if (pose === undefined || along === undefined || route === undefined) return undefined;
  const cursorSide = along.cross(cursor.sub(pose.position)).z;
  // The head lies to the right of the facing (x = facing × up): a cursor left of the route turns the signal round.
  return cursorSide > 0 ? flippedAddress(address, route.polyline.length) : address;
}

/** The address from the other end: connectors swapped, s mirrored to 3 decimals. */
export function flippedAddress(address: TrackAddress, length: number): TrackAddress {
  const reversed = reversedAddress(address, length);
  return { ...reversed, distance: Number(reversed.distance.toFixed(3)) };
}

/** Which side of the track a pole stands on: +1 left of a → b, −1 right; from its offset across the track, or on the line from its facing. */
export function poleSideOf(place: AnchorPlace, position: Vec3, xAxis: Vec3): 1 | -1 {
  const along = horizontal(place.pose.direction) ?? new Vec3(1, 0, 0);
  const left = UP.cross(along);
  const offset = position.sub(place.pose.position).dot(left);
  if (Math.abs(offset) > ON_THE_LINE) return offset > 0 ? 1 : -1;
  // On the line: the pole faces the track, so a pole facing left stands on the right.
  return xAxis.dot(left) > 0 ? -1 : 1;
}

/** The pose of a pole on its anchor: `distance` (plan mm) to the side, facing the track point. */
export function polePose(place: AnchorPlace, side: 1 | -1, distance: number): Pose | undefined {
  const along = horizontal(place.pose.direction);
  if (along === undefined) return undefined;
  const left = UP.cross(along);
  return new Pose(place.pose.position.add(left.scale(side * distance)), left.scale(-side), UP);
}

/**
 * The pose of a barrier on its anchor: the post `distance` (plan mm) to the
 * side and `bed` below the track point, on the ground beside the bed, its x
 * axis facing the track (so that its side can be read back from its facing);
 * the boom (along −y) comes down along the track, across a road that crosses
 * the track there: along a → b on the right, b → a on the left.
 */
export function barrierPose(place: AnchorPlace, side: 1 | -1, distance: number, bed: number): Pose | undefined {
  const along = horizontal(place.pose.direction);
  if (along === undefined) return undefined;
  const left = UP.cross(along);
  return new Pose(place.pose.position.add(left.scale(side * distance)).add(UP.scale(-bed)), left.scale(-side), UP);
}
