// The module facts a placed piece is drawn with: its track profile (the
// module's `Profile`, else the default built from the module's scale, gauge,
// bedding and road-bed flag), the module's scale and its descriptive record,
// read from whatever library registry the plan carries.
import type { ModuleInfo } from "../library/module_info";
import { DEFAULT_BEDDING, DEFAULT_GAUGE } from "../model/rail";
import { defaultTrackProfile, TrackProfile, type TrackProfileValues } from "../model/track_profile";
import type { RefExt } from "../placed/ref_ext";
import { isTrackLibraries, type TrackModuleState } from "../placed/track_libraries";

/** What a registry's module record may carry beyond the state a piece needs. */
interface RichModuleState extends TrackModuleState {
  profile?: unknown;
  info?: ModuleInfo;
}

export function moduleStateOf(piece: RefExt): RichModuleState | undefined {
  const modules = piece.context?.data.get("modules");
  if (!isTrackLibraries(modules)) return undefined;
  return modules.getModule(piece.moduleName) as RichModuleState;
}

export function moduleInfoOfPiece(piece: RefExt): ModuleInfo {
  return moduleStateOf(piece)?.info ?? {};
}

/** The module's scale denominator, when known. */
export function moduleScale(piece: RefExt): number | undefined {
  const scale = moduleInfoOfPiece(piece).scale;
  return scale !== undefined && scale > 0 ? scale : undefined;
}

export function pieceProfile(piece: RefExt): TrackProfileValues {
  const state = moduleStateOf(piece);
  if (state?.profile instanceof TrackProfile) return state.profile.values();
  const rail = piece.sourceRail();
  return defaultTrackProfile({
    scale: moduleScale(piece),
    gauge: rail?.gauge ?? state?.gauge ?? DEFAULT_GAUGE,
    bedding: rail?.bedding ?? state?.bedding ?? DEFAULT_BEDDING,
    roadbed: rail?.roadbed ?? state?.roadbed ?? false,
  });
}
