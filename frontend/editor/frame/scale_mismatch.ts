// The question when track libraries of another scale are added to the plan:
// when the added libraries have exactly one scale and it differs from the
// plan's, "Track scale differs from the plan" offers to change the plan's
// scale to it. "Keep" remembers the pair (library scale, plan scale) while the
// page runs, so that it is not asked again; only one question is open at a
// time.
import { tr } from "../../platform/i18n/page_translator";

const NS = "scale-mismatch";
const t = (key: string, english: string) => tr(`${NS}/${key}`, english);

/** Scales closer than this count as the same. */
const SAME_SCALE = 1e-6;

/** The one scale of the added libraries that differs from the plan's; none when they have none, several, or the plan's. */
export function mismatchedScale(libraryScales: readonly (number | undefined)[], planScale: number): number | undefined {
  const scales: number[] = [];
  for (const scale of libraryScales) {
    if (scale === undefined || !Number.isFinite(scale) || scale <= 0) continue;
    if (!scales.some((known) => Math.abs(known - scale) < SAME_SCALE)) scales.push(scale);
  }
  if (scales.length !== 1) return undefined;
  const [scale] = scales as [number];
  return Math.abs(scale - planScale) < SAME_SCALE ? undefined : scale;
}

/** N of 1:N as the question shows it (at most two decimals). */
export const scaleText = (scale: number): string => String(Number(scale.toFixed(2)));

/** The question's texts for the pair. */
export function scaleMismatchTexts(libraryScale: number, planScale: number): { title: string; message: string; change: string; keep: string } {
  return {
    title: t("title", "Track scale differs from the plan"),
    message: t("message", "You are adding 1:{module} track to a plan scaled 1:{plan}. Change the plan scale to 1:{module}?")
      .replaceAll("{module}", scaleText(libraryScale))
      .replaceAll("{plan}", scaleText(planScale)),
    change: t("change", "Change"),
    keep: t("keep", "Keep"),
  };
}

export interface ScaleMismatchDeps {
  /** Asks the question; answers true for "Change". */
  ask(libraryScale: number, planScale: number): Promise<boolean>;
  /** Sets the plan's scale. */
  changePlanScale(scale: number): void;
}

export class ScaleMismatchQuestion {
  /** The pairs the user kept, as "library:plan". */
  private readonly declined = new Set<string>();
  private asking = false;

  constructor(private readonly deps: ScaleMismatchDeps) {}

  /** After libraries were added: asks when their one scale differs from the plan's; answers whether the plan's scale was changed. */
  async libraryAdded(libraryScales: readonly (number | undefined)[], planScale: number): Promise<boolean> {
    const scale = mismatchedScale(libraryScales, planScale);
    if (scale === undefined || this.asking) return false;
    const pair = `${scale}:${planScale}`;
    if (this.declined.has(pair)) return false;
    this.asking = true;
    try {
      if (await this.deps.ask(scale, planScale)) {
        this.deps.changePlanScale(scale);
        return true;
      }
      this.declined.add(pair);
      return false;
    } finally {
      this.asking = false;
    }
  }
}
