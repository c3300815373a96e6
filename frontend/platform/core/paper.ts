// Paper formats (portrait width x height in millimetres) and printable sizes.

export interface PaperSize {
  readonly width: number;
  readonly height: number;
}

export interface PageMargins {
  readonly top: number;
  readonly left: number;
  readonly right: number;
  readonly bottom: number;
}

export type PaperOrientation = "portrait" | "landscape";

export const PAPER_FORMATS: Readonly<Record<string, PaperSize>> = {
  A0: { width: 841, height: 1189 },
  A1: { width: 594, height: 841 },
  A2: { width: 420, height: 594 },
  A3: { width: 297, height: 420 },
  A4: { width: 210, height: 297 },
  A5: { width: 148, height: 210 },
  A6: { width: 105, height: 148 },
  A7: { width: 74, height: 105 },
  Letter: { width: 215.9, height: 279.4 },
  Legal: { width: 215.9, height: 355.6 },
  Tabloid: { width: 279.4, height: 431.8 },
};

/** "landscape" in any case reads as landscape; every other text as portrait. */
export function readOrientation(text: string): PaperOrientation {
  return text.toLowerCase() === "landscape" ? "landscape" : "portrait";
}

/** The size of a named format in the orientation; null for an unknown name. */
export function paperSize(format: string, orientation: PaperOrientation): PaperSize | null {
  const portrait = PAPER_FORMATS[format];
  if (!portrait) return null;
  return orientation === "landscape" ? { width: portrait.height, height: portrait.width } : portrait;
}

/** The paper size minus the four margins. */
export function printableSize(paper: PaperSize, margins: PageMargins): PaperSize {
  return { width: paper.width - margins.left - margins.right, height: paper.height - margins.top - margins.bottom };
}
