// The plan's drawing aids as the editor reads them: the guidelines of its
// "Guideline" elements (offset, orientation, colour) and the grid it stores in
// "gridCfg".
import type { PlanElement } from "../../document/elements/plan_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import type { GuidelineLine } from "../snapping/snap_environment";
import { readGridSettings, type GridSettings } from "../views/view_properties";

export const GUIDELINE_TYPE = "Guideline";
const RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };

export interface PlanGuidelines {
  lines: GuidelineLine[];
  colors: Rgba[];
  ids: string[];
}

/** Every top-level "Guideline" element with a readable offset; the colour defaults to red. */
export function readGuidelines(elements: readonly PlanElement[]): PlanGuidelines {
  const out: PlanGuidelines = { lines: [], colors: [], ids: [] };
  for (const element of elements) {
    if (element.type !== GUIDELINE_TYPE) continue;
    const offset = Number(element.getAttribute("offset") ?? "0");
    if (!Number.isFinite(offset)) continue;
    out.lines.push({ horizontal: element.getAttribute("horizontal") === "true", offset });
    out.ids.push(element.id);
    const color = element.getAttribute("color");
    out.colors.push((color !== undefined ? parseColor(color) : undefined) ?? RED);
  }
  return out;
}

/** The grid the plan stores; none when it stores none. */
export function storedGrid(model: PlanModel, log: (message: string, error?: unknown) => void): GridSettings | undefined {
  const properties = model.existingProperties();
  if (properties?.get("gridCfg", "map") === undefined) return undefined;
  return readGridSettings(properties, log);
}
