// The three status lines of the ramp editor: grade and vertical radius with
// their warnings, track against ground length, and the cant with its ramp.
import type { CantProfile } from "./cant_profile";
import type { GradeProfile } from "./grade_profile";

export interface StatusLine {
  text: string;
  /** Shown in the warning colour. */
  warning: boolean;
}

const DOT = "  \u00b7  ";

export function gradeLine(grade: GradeProfile, maxGrade: number): StatusLine {
  let text = `Grade: ${(grade.grade * 100).toFixed(2)} %`;
  if (Number.isFinite(grade.verticalRadius)) text += `${DOT}Vertical radius: ${Math.round(grade.verticalRadius)} mm`;
  const warnings: string[] = [];
  if (!grade.fit) warnings.push("The transition does not fit the selected track");
  if (maxGrade > 0 && Math.abs(grade.grade) > maxGrade) warnings.push(`Steeper than the maximum (${(maxGrade * 100).toFixed(2)} %)`);
  for (const warning of warnings) text += `${DOT}${warning}`;
  return { text, warning: warnings.length > 0 };
}

export function lengthLine(track: number, ground: number): StatusLine {
  const difference = ground > 0 ? ((track - ground) / ground) * 100 : 0;
  const sign = difference >= 0 ? "+" : "";
  return { text: `Track: ${Math.round(track)} mm${DOT}Ground: ${Math.round(ground)} mm${DOT}${sign}${difference.toFixed(2)} %`, warning: false };
}

export function cantLine(cant: CantProfile | undefined): StatusLine {
  if (cant === undefined) return { text: "", warning: false };
  const largest = Math.max(0, ...cant.angles.map(Math.abs));
  let text = `Cant: ${cant.maxCantHeight.toFixed(2)} mm / ${((largest * 180) / Math.PI).toFixed(2)}\u00b0${DOT}Ramp: ${Math.round(cant.rampLength)} mm`;
  const warnings: string[] = [];
  if (cant.clamped) warnings.push("Held at the maximum cant");
  if (cant.notReached) warnings.push("Full cant not reached \u2014 ramp too short");
  for (const warning of warnings) text += `${DOT}${warning}`;
  return { text, warning: warnings.length > 0 };
}
