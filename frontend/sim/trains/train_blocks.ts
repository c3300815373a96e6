// The "blocks" condition source from the running trains: a block band is
// occupied while an axle of a train stands within one of its intervals.
import type { TrackBlockSource, TrackBlockState } from "../../document/links/condition_sources";
import { handleLength } from "../../track/placed/route_handle";
import { routeKey, sortedPosition } from "../track/route_keys";
import type { Block, TrackSide } from "../track/track_side";
import type { RunningTrain } from "./running_train";

function occupies(train: RunningTrain, block: Block): boolean {
  return train.followers.some((follower) => {
    const { path, s } = follower.position;
    if (path === undefined) return false;
    const at = sortedPosition(path.entry, path.exit, s, handleLength(path));
    return (block.intervals.get(routeKey(path.elementId, path.entry, path.exit)) ?? []).some((i) => at >= i.min && at <= i.max);
  });
}

export class TrainBlocks implements TrackBlockSource {
  constructor(
    private readonly side: TrackSide,
    private readonly trains: () => readonly RunningTrain[],
  ) {}

  blocks(): TrackBlockState[] {
    const trains = this.trains();
    return this.side.blocks().map((block) => ({ name: block.name, occupied: trains.some((train) => occupies(train, block)) }));
  }
}
