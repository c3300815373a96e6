// The paper of a print: the page formats, the page settings of a print kind
// (keys prefixed, "print" for the plan print) and the page description that
// printing works from, all sizes in millimetres there.
import { PAPER_FORMATS, paperSize, printableSize, readOrientation, type PaperOrientation, type PaperSize } from "../../platform/core/paper";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export const CUSTOM_FORMAT = "custom";
export type Orientation = PaperOrientation;

export const PLAN_PRINT = "print";
export const INFO_BOX_SETTING = "quarn.printInfoBox";
export const INFO_BOX_CORNERS = ["off", "top-left", "top-right", "bottom-left", "bottom-right"] as const;
export type InfoBoxCorner = (typeof INFO_BOX_CORNERS)[number];

const DEFAULT_MARGIN_M = 0.015;
const MARGINS = ["Top", "Left", "Right", "Bottom"] as const;

export interface PageDescription {
  /** Nothing for a custom size. */
  format: string | undefined;
  orientation: Orientation;
  widthMm: number;
  heightMm: number;
  marginTopMm: number;
  marginLeftMm: number;
  marginRightMm: number;
  marginBottomMm: number;
}

/** The page's size less its margins, in millimetres. */
export function printableArea(page: PageDescription): PaperSize {
  return printableSize({ width: page.widthMm, height: page.heightMm }, { top: page.marginTopMm, left: page.marginLeftMm, right: page.marginRightMm, bottom: page.marginBottomMm });
}

/** A stored page length in metres; a value above 5 was stored in millimetres. */
export function storedMetres(value: number): number {
  return value > 5 ? value / 1000 : value;
}

const key = (prefix: string, name: string) => `${prefix}${name}`;

/** The page settings of a print kind and the info box corner. */
export function registerPrintSettings(registry: SettingsRegistry, prefix = PLAN_PRINT): void {
  const formats = [...Object.keys(PAPER_FORMATS), CUSTOM_FORMAT].map((id) => ({ id, title: id }));
  registry.registerSingleSelect(key(prefix, "PageFormat"), formats, "print", "Page format", "Page format.", "A4");
  registry.registerSingleSelect(
    key(prefix, "PageOrientation"),
    [
      { id: "portrait", title: "Portrait" },
      { id: "landscape", title: "Landscape" },
    ],
    "print",
    "Page orientation",
    "Page orientation.",
    "portrait",
  );
  registry.registerFloat(key(prefix, "PageWidth"), "print", "Page width", "", 0.21, 0.01, undefined, "length", "mm");
  registry.registerFloat(key(prefix, "PageHeight"), "print", "Page height", "", 0.297, 0.01, undefined, "length", "mm");
  for (const side of MARGINS) registry.registerFloat(key(prefix, `Margin${side}`), "print", `Margin ${side.toLowerCase()}`, "", DEFAULT_MARGIN_M, 0, undefined, "length", "mm");
  registry.registerSingleSelect(
    INFO_BOX_SETTING,
    [
      { id: "off", title: "No info box" },
      { id: "top-left", title: "Top left" },
      { id: "top-right", title: "Top right" },
      { id: "bottom-left", title: "Bottom left" },
      { id: "bottom-right", title: "Bottom right" },
    ],
    "print",
    "Info box",
    "Corner of the assembled plan",
    "off",
  );
}

/** The page as the settings hold it, in millimetres. */
export function readPageDescription(settings: SettingsRegistry, prefix = PLAN_PRINT): PageDescription {
  const format = settings.getSingleSelect(key(prefix, "PageFormat"));
  const mm = (name: string) => Math.round(storedMetres(settings.getFloat(key(prefix, name))) * 1e6) / 1e3;
  return {
    format: format === CUSTOM_FORMAT || PAPER_FORMATS[format] === undefined ? undefined : format,
    orientation: readOrientation(settings.getSingleSelect(key(prefix, "PageOrientation"))),
    widthMm: mm("PageWidth"),
    heightMm: mm("PageHeight"),
    marginTopMm: mm("MarginTop"),
    marginLeftMm: mm("MarginLeft"),
    marginRightMm: mm("MarginRight"),
    marginBottomMm: mm("MarginBottom"),
  };
}

function storeSize(settings: SettingsRegistry, prefix: string, widthMm: number, heightMm: number): void {
  settings.setFloat(key(prefix, "PageWidth"), widthMm / 1000);
  settings.setFloat(key(prefix, "PageHeight"), heightMm / 1000);
}

/** The size in the orientation: portrait puts the smaller side as width, landscape as height. */
function oriented(widthMm: number, heightMm: number, orientation: Orientation): [number, number] {
  const [small, large] = widthMm <= heightMm ? [widthMm, heightMm] : [heightMm, widthMm];
  return orientation === "portrait" ? [small, large] : [large, small];
}

/** Stores the format and the size it has (custom: the stored size, read as metres or millimetres) in the stored orientation. */
export function chooseFormat(settings: SettingsRegistry, format: string, prefix = PLAN_PRINT): void {
  settings.setSingleSelect(key(prefix, "PageFormat"), format);
  const page = readPageDescription(settings, prefix);
  const size = paperSize(format, page.orientation);
  if (size) storeSize(settings, prefix, size.width, size.height);
  else storeSize(settings, prefix, ...oriented(page.widthMm, page.heightMm, page.orientation));
}

/** Stores the orientation, swapping width and height when they disagree with it. */
export function chooseOrientation(settings: SettingsRegistry, orientation: Orientation, prefix = PLAN_PRINT): void {
  settings.setSingleSelect(key(prefix, "PageOrientation"), orientation);
  const page = readPageDescription(settings, prefix);
  storeSize(settings, prefix, ...oriented(page.widthMm, page.heightMm, orientation));
}

/** Stores an edited size: the orientation follows it and the format becomes custom. */
export function editSize(settings: SettingsRegistry, widthMm: number, heightMm: number, prefix = PLAN_PRINT): void {
  storeSize(settings, prefix, widthMm, heightMm);
  settings.setSingleSelect(key(prefix, "PageOrientation"), heightMm >= widthMm ? "portrait" : "landscape");
  settings.setSingleSelect(key(prefix, "PageFormat"), CUSTOM_FORMAT);
}

/** Stores all four margins. */
export function editMargins(settings: SettingsRegistry, marginsMm: { top: number; left: number; right: number; bottom: number }, prefix = PLAN_PRINT): void {
  const values = { Top: marginsMm.top, Left: marginsMm.left, Right: marginsMm.right, Bottom: marginsMm.bottom };
  for (const side of MARGINS) settings.setFloat(key(prefix, `Margin${side}`), values[side] / 1000);
}
