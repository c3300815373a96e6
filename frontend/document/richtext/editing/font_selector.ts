// `FontSelector`: the font family choice. It lists the locally installed
// families when the page may read them; otherwise the candidate families that
// pass the "WI" test (their width at 20 px differs from the bare fallback
// for at least two of monospace, serif and sans-serif), or the first five
// when none passes. Generic families come first, the rest sorted for the page
// language, without duplicates.
import { currentLanguage } from "../../../platform/i18n/page_translator";

const GENERIC = ["serif", "sans-serif", "monospace", "cursive", "fantasy"];
export const CANDIDATE_FAMILIES = [...GENERIC, "Arial", "Courier", "Courier New", "Geneva", "Helvetica", "Palatino", "Tahoma", "Times", "Times New Roman"];
const FALLBACKS = ["monospace", "serif", "sans-serif"];

export type WidthOf = (font: string, text: string) => number;

/** Whether a family is installed: "WI" measures differently from at least two bare fallbacks. */
export function passesWiTest(family: string, width: WidthOf): boolean {
  let differing = 0;
  for (const fallback of FALLBACKS) {
    if (Math.abs(width(`20px "${family}", ${fallback}`, "WI") - width(`20px ${fallback}`, "WI")) > 0.01) differing++;
  }
  return differing >= 2;
}

/** Generic families first (in their order), then the others sorted for the language; duplicates removed. */
export function orderFamilies(families: readonly string[], language: string): string[] {
  const unique = [...new Set(families)];
  const generic = GENERIC.filter((g) => unique.includes(g));
  const others = unique.filter((f) => !GENERIC.includes(f)).sort(new Intl.Collator(language).compare);
  return [...generic, ...others];
}

/** The candidates kept by the "WI" test, or the first five when none passes. */
export function candidateFamilies(width: WidthOf): string[] {
  const kept = CANDIDATE_FAMILIES.filter((family) => passesWiTest(family, width));
  return kept.length > 0 ? kept : CANDIDATE_FAMILIES.slice(0, 5);
}

interface LocalFontData {
  family: string;
}

/** The installed families when the platform lists them without asking the user; undefined otherwise. */
async function installedFamilies(): Promise<string[] | undefined> {
  const query = (window as { queryLocalFonts?: () => Promise<LocalFontData[]> }).queryLocalFonts;
  if (typeof query !== "function") return undefined;
  try {
    const status = await navigator.permissions.query({ name: "local-fonts" as PermissionName });
    if (status.state !== "granted") return undefined;
    return (await query()).map((font) => font.family);
  } catch {
    return undefined;
  }
}

export class FontSelector {
  readonly element: HTMLSelectElement;

  constructor(private readonly changed: (family: string) => void) {
    this.element = document.createElement("select");
    this.element.className = "font-selector";
    this.element.addEventListener("change", () => this.changed(this.element.value));
    const context = document.createElement("canvas").getContext("2d");
    const width: WidthOf = (font, text) => {
      if (context === null) return 0;
      context.font = font;
      return context.measureText(text).width;
    };
    this.fill(orderFamilies(candidateFamilies(width), currentLanguage()));
    void installedFamilies().then((families) => {
      if (families !== undefined && families.length > 0) this.fill(orderFamilies(families, currentLanguage()));
    });
  }

  private fill(families: readonly string[]): void {
    const value = this.element.value;
    this.element.replaceChildren(...families.map((family) => new Option(family, family)));
    if (value !== "") this.show(value);
  }

  /** Shows a family (added to the list when missing). */
  show(family: string): void {
    if (![...this.element.options].some((option) => option.value === family)) this.element.append(new Option(family, family));
    this.element.value = family;
  }
}
