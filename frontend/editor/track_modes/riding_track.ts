// The track side of the riding views: a `TrackRider` standing on the selected
// placed piece, halfway along its first route, that walks on across the joined
// pieces. It stands still (speed zero) until something drives it.
import { Pose } from "../../platform/core/pose";
import type { PlanElement } from "../../document/elements/plan_element";
import { continueAlong, handleLength, poseOnHandle, routeOutOf, type FindElement, type RouteHandle } from "../../track/placed/route_handle";
import { RefExt } from "../../track/placed/ref_ext";
import { TrackRider, type TrackPlacer } from "../views/track_rider";

/** The route the rider starts on: the first connector of the piece with a route out of it. */
function startRoute(piece: RefExt): RouteHandle | undefined {
  for (const connector of piece.connectorNames()) {
    const handle = routeOutOf(piece, connector);
    if (handle !== undefined) return handle;
  }
  return undefined;
}

/** Places along the track from the start route's entry, facing the way of travel (also after a walk turned round). */
export function trackPlacer(start: RouteHandle, find: FindElement): TrackPlacer {
  return (distance) => {
    const place = continueAlong(start, distance, find);
    if (place === undefined) return undefined;
    const pose = poseOnHandle(place.handle, place.distance);
    return place.flipped ? new Pose(pose.position, pose.direction.negate(), pose.up) : pose;
  };
}

/** A rider halfway along the piece's first route; none for a piece without routes. */
export function riderOnPiece(piece: RefExt, find: FindElement, planScale: number): TrackRider | undefined {
  const start = startRoute(piece);
  if (start === undefined) return undefined;
  return new TrackRider(trackPlacer(start, find), planScale, handleLength(start) / 2);
}

/**
 * The rider for the selection: a rider on the first selected placed piece, the
 * same rider again while that piece stays selected and unchanged, none when no
 * placed piece is selected.
 */
export class SelectedPieceRider {
  private last: { piece: RefExt; planScale: number; rider: TrackRider } | undefined;

  constructor(private readonly find: FindElement) {}

  riderFor(selected: readonly PlanElement[], planScale: number): TrackRider | undefined {
    const piece = selected.find((element): element is RefExt => element instanceof RefExt);
    if (piece === undefined) return undefined;
    const last = this.last;
    if (last !== undefined && last.piece === piece && last.planScale === planScale) return last.rider;
    const rider = riderOnPiece(piece, this.find, planScale);
    this.last = rider === undefined ? undefined : { piece, planScale, rider };
    return rider;
  }
}
