// The track-side types with their behaviours, as the registry creates them.
import { BARRIER, BARRIER_BEHAVIOUR } from "./barrier";
import { POLE, POLE_BEHAVIOUR } from "./pole";
import { SIGNAL, SIGNAL_BEHAVIOUR } from "./signal";
import type { TracksideBehaviour } from "./trackside_object";
import type { ParametricType } from "../framework/parametric_type";

export const TRACKSIDE_TYPES: readonly { type: ParametricType; behaviour: TracksideBehaviour }[] = [
  { type: SIGNAL, behaviour: SIGNAL_BEHAVIOUR },
  { type: BARRIER, behaviour: BARRIER_BEHAVIOUR },
  { type: POLE, behaviour: POLE_BEHAVIOUR },
];
