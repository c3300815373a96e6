// `TrackPosition`: a place on the placed track (a path and the distance s from
// its entry) with its pose, moved along the track through the continuation
// beyond either end; it stops and is blocked at an open end.
import { Pose } from "../../platform/core/pose";
import { handleLength, poseOnHandle } from "../../track/placed/route_handle";
import { pathAfter, pathBefore, rereadPath, type FindElement, type RouteHandle } from "../track/track_paths";

/** More pieces than any plan walks in one advance. */
const MAX_PIECES_PER_ADVANCE = 10_000;

export class TrackPosition {
  constructor(
    /** None when off the track. */
    public path: RouteHandle | undefined,
    public s: number,
    public pose: Pose = path === undefined ? new Pose() : poseOnHandle(path, s),
    /** The last advance stopped at an end of the track. */
    public blocked = false,
  ) {}

  clone(): TrackPosition {
    return new TrackPosition(this.path, this.s, this.pose, this.blocked);
  }

  copyFrom(other: TrackPosition): void {
    this.path = other.path;
    this.s = other.s;
    this.pose = other.pose;
    this.blocked = other.blocked;
  }

  /** Moves by a signed distance along the track; answers the distance actually covered. */
  advance(distance: number, find: FindElement): number {
    this.blocked = false;
    let path = this.path;
    if (path === undefined) {
      this.blocked = true;
      return 0;
    }
    let s = this.s + distance;
    let missing = 0;
    for (let step = 0; step < MAX_PIECES_PER_ADVANCE; step++) {
      const length = handleLength(path);
      if (s >= 0 && s <= length) break;
      const next: RouteHandle | undefined = s > length ? pathAfter(path, find) : pathBefore(path, find);
      if (next === undefined) {
        missing = s > length ? s - length : s;
        s = s > length ? length : 0;
        this.blocked = true;
        break;
      }
      s = s > length ? s - length : handleLength(next) + s;
      path = next;
    }
    this.path = path;
    this.s = s;
    this.pose = poseOnHandle(path, s);
    return distance - missing;
  }

  /** Reads the path again from the track (changed pieces, moving frames), keeping s within the new length. */
  reread(find: FindElement): void {
    if (this.path === undefined) return;
    const path = rereadPath(this.path, find);
    if (path === undefined) {
      this.path = undefined;
      return;
    }
    this.path = path;
    this.s = Math.min(Math.max(this.s, 0), handleLength(path));
    this.pose = poseOnHandle(path, this.s);
  }

  /** Leaves the track: the position keeps its pose and is no longer on a path. */
  leaveTrack(): void {
    this.path = undefined;
  }

  /** Off the track: goes straight on along its direction by a signed distance. */
  glide(distance: number): void {
    this.pose = new Pose(this.pose.position.addScaled(this.pose.direction, distance), this.pose.direction, this.pose.up);
  }

  /** Turns an off-track position to face a point (when it is farther than 0.5). */
  face(point: Pose["position"]): void {
    const towards = point.sub(this.pose.position);
    if (towards.length() <= 0.5) return;
    this.pose = new Pose(this.pose.position, towards, this.pose.up);
  }
}
