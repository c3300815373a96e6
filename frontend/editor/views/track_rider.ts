// A point moving along placed track as the riding views see it: the walk along
// the track (given by the caller, which knows the track) places it at a
// distance; its viewpoint is raised by the eye height along the track's up and
// looks the way it travels. Anything that later runs on track can stand behind it.
import type { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { FollowTarget } from "./follow_camera";

/** The world pose at a distance along the track, facing the way of travel; none beyond an open end. */
export type TrackPlacer = (distance: number) => Pose | undefined;

/** Eye height of a train's cab above the rail, prototype millimetres. */
export const CAB_EYE_HEIGHT = 3900;

export class TrackRider implements FollowTarget {
  private place: Pose | undefined;

  constructor(
    private readonly placeAt: TrackPlacer,
    /** Plan scale 1:N; the eye height is divided by it. */
    private readonly planScale: number,
    private at = 0,
    private readonly eyeHeight = CAB_EYE_HEIGHT,
  ) {
    this.place = placeAt(at);
  }

  get distance(): number {
    return this.at;
  }

  /** Whether the track goes on there. */
  get onTrack(): boolean {
    return this.place !== undefined;
  }

  /** Moves by `by` along the track; at an open end it stays where it was and answers false. */
  advance(by: number): boolean {
    const next = this.placeAt(this.at + by);
    if (next === undefined) return false;
    this.at += by;
    this.place = next;
    return true;
  }

  /** The eye: the track pose raised by eye height / plan scale along its up, looking along the track. */
  viewpoint(): CameraPose {
    const place = this.place;
    if (place === undefined) return { position: new Vec3(), direction: new Vec3(-1, 0, 0), up: new Vec3(0, 0, 1) };
    const lift = this.eyeHeight / (this.planScale > 0 ? this.planScale : 1);
    return { position: place.position.addScaled(place.up, lift), direction: place.direction.negate(), up: place.up };
  }
}
