// Moving one axle of a train along the track: along its path through the
// continuation; at an open end (while the mover may leave the track) the axle
// leaves the track and goes straight on for the rest of the distance. An axle
// already off the track goes straight on along its direction.
import type { FindElement } from "../track/track_paths";
import type { TrackPosition } from "./track_position";

export interface Follower {
  position: TrackPosition;
  derailed: boolean;
}

export class TrainMover {
  constructor(
    readonly find: FindElement,
    /** False while rerailing: the axles then stay on the track. */
    public mayLeaveTrack = true,
  ) {}

  /** Moves a follower by a signed distance (positive: towards the train's front). */
  move(follower: Follower, distance: number): void {
    const position = follower.position;
    if (position.path === undefined) {
      position.glide(distance);
      return;
    }
    const covered = position.advance(distance, this.find);
    if (!position.blocked || !this.mayLeaveTrack || Math.abs(distance - covered) < 1e-9) return;
    position.leaveTrack();
    follower.derailed = true;
    position.glide(distance - covered);
  }
}
