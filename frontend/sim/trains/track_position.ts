// `TrackPosition`: a place on the placed track (a path and the distance s from
// its entry) with its pose, moved along the track through the continuation
// beyond either end; it stops and is blocked at an open end.
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import { handleLength, KeptDirection, keptPoseOnHandle, pointOnHandle } from "../../track/placed/route_handle";
import { pathAfter, pathBefore, rereadPath, type FindElement, type RouteHandle } from "../track/track_paths";

/** More pieces than any plan walks in one advance. */
const MAX_PIECES_PER_ADVANCE = 10_000;

export class TrackPosition {
  /** The pose, once worked out: for the place (`posePath`, `poseS`), or the one given. */
  private known: Pose | undefined;
  /** The position alone, once worked out for the place (`posePath`, `poseS`) while the pose is not. */
  private knownPoint: Vec3 | undefined;
  private posePath: RouteHandle | undefined;
  private poseS = 0;
  /** The direction and up of the last pose worked out: an axle running along one edge of a route keeps them. */
  private direction: KeptDirection | undefined;

  constructor(
    /** None when off the track. */
    public path: RouteHandle | undefined,
    public s: number,
    pose?: Pose,
    /** The last advance stopped at an end of the track. */
    public blocked = false,
  ) {
    // On the track the pose is worked out when first asked: the trial moves of a chain's relaxation only ask for the position.
    if (pose !== undefined || path === undefined) this.pose = pose ?? new Pose();
  }

  /** The pose at the place, facing the walking direction (off the track: the last one, or as moved off it). */
  get pose(): Pose {
    const path = this.path;
    if (path === undefined) return (this.known ??= new Pose());
    if (this.known === undefined || this.posePath !== path || this.poseS !== this.s) {
      // The position worked out for this place (a trial move's) is the pose's.
      const point = this.posePath === path && this.poseS === this.s ? this.knownPoint : undefined;
      this.setKnown(keptPoseOnHandle(path, this.s, (this.direction ??= new KeptDirection()), point));
    }
    return this.known!;
  }

  set pose(pose: Pose) {
    this.setKnown(pose);
  }

  /** The pose's position: on the track without working out the pose's direction and up (the same numbers). */
  get point(): Vec3 {
    const path = this.path;
    if (path === undefined) return this.pose.position;
    if (this.posePath === path && this.poseS === this.s) {
      if (this.known !== undefined) return this.known.position;
      if (this.knownPoint !== undefined) return this.knownPoint;
    }
    const point = pointOnHandle(path, this.s);
    this.known = undefined;
    this.knownPoint = point;
    this.posePath = path;
    this.poseS = this.s;
    return point;
  }

  /** The pose (or position) worked out is let go: the next one asked for is worked out from the place. */
  private forget(): void {
    this.known = undefined;
    this.knownPoint = undefined;
    this.posePath = undefined;
  }

  private setKnown(pose: Pose): void {
    this.known = pose;
    this.knownPoint = undefined;
    this.posePath = this.path;
    this.poseS = this.s;
  }

  clone(): TrackPosition {
    const copy = new TrackPosition(undefined, 0);
    copy.copyFrom(this);
    return copy;
  }

  copyFrom(other: TrackPosition): void {
    this.path = other.path;
    this.s = other.s;
    this.blocked = other.blocked;
    this.known = other.known;
    this.knownPoint = other.knownPoint;
    this.posePath = other.posePath;
    this.poseS = other.poseS;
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
    // The pose is worked out for the new place when asked (afresh even where the place is the same, as it always was).
    this.path = path;
    this.s = s;
    this.forget();
    return distance - missing;
  }

  /** Reads the path again from the track (changed pieces, moving frames), keeping s within the new length. */
  reread(find: FindElement): void {
    if (this.path === undefined) return;
    const path = rereadPath(this.path, find);
    if (path === undefined) {
      this.leaveTrack();
      return;
    }
    this.path = path;
    this.s = Math.min(Math.max(this.s, 0), handleLength(path));
    this.forget();
  }

  /** Leaves the track: the position keeps its pose and is no longer on a path. */
  leaveTrack(): void {
    if (this.path !== undefined) this.setKnown(this.pose);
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
