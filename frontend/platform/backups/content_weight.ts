// How much a backed-up plan holds, from the text of its newest version:
// carving or installs make it "substantial"; else the count of its element
// tags (without the plan's frame: properties, view mode, string pool, layers,
// creator and the value tags) makes it "empty", "trivial" (up to 30) or
// "ordinary".

export type ContentWeight = "substantial" | "empty" | "trivial" | "ordinary";

const FRAME_TAGS = new Set(["Plan", "Properties", "PlanProperties", "ViewMode", "StringPool", "Layers", "Layer", "CreatorInfo", "map", "i", "s", "f", "b", "color"]);
const SUBSTANTIAL = ['kind="tunnel"', 'kind="vcut"', "polarity="];
const TRIVIAL_MAXIMUM = 30;
/** Opening tags: "<" and a name (not "</", "<?" or "<!"). */
const OPENING_TAG = /<([A-Za-z_][\w.:-]*)/g;

export function contentWeight(text: string): ContentWeight {
  if (SUBSTANTIAL.some((marker) => text.includes(marker))) return "substantial";
  let count = 0;
  for (const match of text.matchAll(OPENING_TAG)) if (!FRAME_TAGS.has(match[1]!)) count++;
  return count === 0 ? "empty" : count <= TRIVIAL_MAXIMUM ? "trivial" : "ordinary";
}
