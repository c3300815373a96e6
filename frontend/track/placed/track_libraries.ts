// What a placed piece needs of the library registry: its rail, and the state
// of its module so that it can wait for the module to arrive.
import type { Rail } from "../model/rail";

export interface TrackModuleState {
  /** 0 not requested, 1 loading, 2 failed, 3 loaded. */
  readonly state: number;
  readonly changeCounter: number;
  readonly gauge: number;
  readonly bedding: number;
  readonly roadbed: boolean;
}

export interface TrackLibraries {
  findRail(moduleName: string, railName: string): Rail | undefined;
  /** The module's state; the listener hears once it is loaded or failed. */
  getModule(name: string, listener?: () => void): TrackModuleState;
}

export function isTrackLibraries(value: unknown): value is TrackLibraries {
  const candidate = value as Partial<TrackLibraries> | null | undefined;
  return typeof candidate?.findRail === "function" && typeof candidate.getModule === "function";
}
