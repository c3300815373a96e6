// The ramp of a chain as the ramp editor computes it: the grade profile, the
// cant profile (with the cants of the pieces joined beyond both ends), the
// three status lines, and applying the result in "bend" or "flat" mode.
import { DEFAULT_GAUGE } from "../model/rail";
import { pieceProfile } from "../drawing/piece_profile";
import { RefExt } from "../placed/ref_ext";
import { cantProfile, type CantBasis, type CantProfile } from "./cant_profile";
import { gradeProfile, rampSteps, type GradeProfile } from "./grade_profile";
import { applyBend, applyFlat } from "./ramp_apply";
import { centreLine, chainLength, type ChainLink } from "./ramp_chain";
import { cantLine, gradeLine, lengthLine, type StatusLine } from "./ramp_status";

export type RampMode = "bend" | "flat";

export interface RampInputs {
  startHeight: number;
  endHeight: number;
  transitionLength: number;
  /** Fraction (0.03 for 3 %). */
  maxGrade: number;
  mode: RampMode;
  /** Prototype km/h. */
  targetSpeed: number;
  cantBasis: CantBasis;
  /** mm. */
  maxCant: number;
  /** Cant ramp 1:N. */
  cantRamp: number;
  planScale: number;
}

export interface RampResult {
  length: number;
  grade: GradeProfile;
  cant: CantProfile | undefined;
  gradeLine: StatusLine;
  lengthLine: StatusLine;
  cantLine: StatusLine;
}

/** The editor's defaults for a plan scale. */
export function defaultRampInputs(planScale: number): RampInputs {
  return {
    startHeight: 0,
    endHeight: 0,
    transitionLength: 300,
    maxGrade: 0.03,
    mode: "bend",
    targetSpeed: 0,
    cantBasis: "model",
    maxCant: Math.min(20, Math.max(0.5, 160 / planScale)),
    cantRamp: 400,
    planScale,
  };
}

/** The cant of the neighbour joined at a chain end, turned to the chain's direction (0 inside the chain or without one). */
function cantBeyond(link: ChainLink, connector: string, sign: number, chain: ReadonlySet<string>, find: (id: string) => unknown): number {
  const id = link.piece.connections.get(connector);
  if (id === undefined || chain.has(id)) return 0;
  const neighbour = find(id);
  if (!(neighbour instanceof RefExt)) return 0;
  const back = [...neighbour.connections].find(([, to]) => to === link.piece.id)?.[0];
  return back === undefined ? 0 : sign * neighbour.heightRecord(back).cant;
}

function railSpacing(link: ChainLink): number {
  const rail = link.piece.sourceRail();
  return (rail?.gauge ?? DEFAULT_GAUGE) + pieceProfile(link.piece).railHeadWidth;
}

/** The 3-D length of the profiled chain: the ground length with the rise of every step. */
function trackLength(grade: GradeProfile): number {
  let sum = 0;
  for (let i = 1; i < grade.z.length; i++) sum += Math.hypot(grade.step, grade.z[i]! - grade.z[i - 1]!);
  return sum;
}

export function computeRamp(links: readonly ChainLink[], inputs: RampInputs, find: (id: string) => unknown): RampResult {
  const length = chainLength(links);
  const grade = gradeProfile(length, inputs.startHeight, inputs.endHeight, inputs.transitionLength);
  let cant: CantProfile | undefined;
  const first = links[0];
  const last = links[links.length - 1];
  if (inputs.mode === "bend" && first !== undefined && last !== undefined) {
    const ids = new Set(links.map((l) => l.piece.id));
    cant = cantProfile(centreLine(links), rampSteps(length).count, {
      railSpacing: railSpacing(first),
      speed: inputs.targetSpeed,
      planScale: inputs.planScale,
      basis: inputs.cantBasis,
      maxCant: inputs.maxCant,
      rampRatio: inputs.cantRamp,
      startCant: cantBeyond(first, first.entry, 1, ids, find),
      endCant: cantBeyond(last, last.exit, -1, ids, find),
    });
  }
  return {
    length,
    grade,
    cant,
    gradeLine: gradeLine(grade, inputs.maxGrade),
    lengthLine: lengthLine(trackLength(grade), length),
    cantLine: cantLine(cant),
  };
}

/** Writes the ramp into the chain's pieces; false when nothing could be applied. */
export function applyRamp(links: readonly ChainLink[], inputs: RampInputs, result: RampResult): boolean {
  if (links.length === 0) return false;
  if (inputs.mode === "flat") return applyFlat(links, inputs.startHeight, inputs.endHeight);
  applyBend(links, { grade: result.grade, cant: result.cant });
  return true;
}

/** "Flatten": every height and cant 0. */
export function flattenChain(links: readonly ChainLink[]): void {
  const flat = gradeProfile(chainLength(links), 0, 0, 0);
  applyBend(links, { grade: flat, cant: undefined });
}

/** "Swap ends": the chain walked the other way. */
export function reversedChain(links: readonly ChainLink[]): ChainLink[] {
  return [...links].reverse().map((l) => ({ ...l, entry: l.exit, exit: l.entry }));
}
