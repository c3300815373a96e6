// The three status lines of the ramp editor: grade and vertical radius with
// their warnings, track against ground length, and the cant with its ramp.
import { tr } from "../../platform/i18n/page_translator";
import type { CantProfile } from "./cant_profile";
import type { GradeProfile } from "./grade_profile";

export interface StatusLine {
  text: string;
  /** Shown in the warning colour. */
  warning: boolean;
}

const DOT = "  \u00b7  ";

/** A translated text with "{0}", "{1}" … replaced by the values. */
function filled(template: string, ...values: string[]): string {
  return values.reduce((text, value, k) => text.replace(`{${k}}`, () => value), template);
}

export function gradeLine(grade: GradeProfile, maxGrade: number): StatusLine {
  let text = filled(tr("ramp-editor/grade", "Grade: {0} %"), (grade.grade * 100).toFixed(2));
  if (Number.isFinite(grade.verticalRadius)) text += DOT + filled(tr("ramp-editor/vertical-radius", "Vertical radius: {0} mm"), String(Math.round(grade.verticalRadius)));
  const warnings: string[] = [];
  if (!grade.fit) warnings.push(tr("ramp-editor/transition-misfit", "The transition does not fit the selected track"));
  if (maxGrade > 0 && Math.abs(grade.grade) > maxGrade) warnings.push(filled(tr("ramp-editor/too-steep", "Steeper than the maximum ({0} %)"), (maxGrade * 100).toFixed(2)));
  for (const warning of warnings) text += `${DOT}${warning}`;
  return { text, warning: warnings.length > 0 };
}

export function lengthLine(track: number, ground: number): StatusLine {
  const difference = ground > 0 ? ((track - ground) / ground) * 100 : 0;
  const sign = difference >= 0 ? "+" : "";
  const lengths = filled(tr("ramp-editor/lengths", "Track: {0} mm{1}Ground: {2} mm"), String(Math.round(track)), DOT, String(Math.round(ground)));
  return { text: `${lengths}${DOT}${sign}${difference.toFixed(2)} %`, warning: false };
}

export function cantLine(cant: CantProfile | undefined): StatusLine {
  if (cant === undefined) return { text: "", warning: false };
  const largest = Math.max(0, ...cant.angles.map(Math.abs));
  let text = filled(tr("ramp-editor/cant", "Cant: {0} mm / {1}\u00b0{2}Ramp: {3} mm"), cant.maxCantHeight.toFixed(2), ((largest * 180) / Math.PI).toFixed(2), DOT, String(Math.round(cant.rampLength)));
  const warnings: string[] = [];
  if (cant.clamped) warnings.push(tr("ramp-editor/cant-held", "Held at the maximum cant"));
  if (cant.notReached) warnings.push(tr("ramp-editor/cant-short", "Full cant not reached \u2014 ramp too short"));
  for (const warning of warnings) text += `${DOT}${warning}`;
  return { text, warning: warnings.length > 0 };
}
