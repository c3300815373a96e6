// The closed vocabularies of track pieces and libraries: piece kinds, switch
// and special subtypes, track materials and catalogue states, each read from
// its document text with the fallback the documents define.

export const RAIL_KINDS = ["straight", "curve", "switch", "crossing", "crossswitch", "flex", "transition", "special"] as const;
export type RailKind = (typeof RAIL_KINDS)[number] | "unknown";

export const SWITCH_SUBTYPES = ["none", "left", "right", "three_way", "curved_left", "curved_right", "symmetric"] as const;
export const SPECIAL_SUBTYPES = ["none", "turntable", "transfer_table", "bumper_block", "turntable_adapter"] as const;
export type RailSubtype = (typeof SWITCH_SUBTYPES)[number] | (typeof SPECIAL_SUBTYPES)[number];

export const TRACK_MATERIALS = ["nickel_silver", "brass", "steel", "zinc", "aluminum"] as const;
export type TrackMaterial = (typeof TRACK_MATERIALS)[number] | "unknown";

export const CATALOG_STATES = ["active", "discontinued", "deprecated"] as const;
export type CatalogStatus = (typeof CATALOG_STATES)[number];

function oneOf<T extends string>(values: readonly T[], text: string): T | undefined {
  return (values as readonly string[]).includes(text) ? (text as T) : undefined;
}

export function parseRailKind(text: string): RailKind {
  return oneOf(RAIL_KINDS, text) ?? "unknown";
}

/** The subtype of a kind: switches and specials have their own lists; other kinds ignore it. */
export function parseRailSubtype(kind: RailKind, text: string): RailSubtype {
  if (kind === "switch") return oneOf(SWITCH_SUBTYPES, text) ?? "none";
  if (kind === "special") return oneOf(SPECIAL_SUBTYPES, text) ?? "none";
  return "none";
}

export function parseTrackMaterial(text: string): TrackMaterial {
  return oneOf(TRACK_MATERIALS, text) ?? "unknown";
}

export function parseCatalogStatus(text: string): CatalogStatus {
  return oneOf(CATALOG_STATES, text) ?? "active";
}

const MIRRORED_SUBTYPES: Partial<Record<RailSubtype, RailSubtype>> = {
  left: "right",
  right: "left",
  curved_left: "curved_right",
  curved_right: "curved_left",
};

/** The subtype of the mirror image. */
export function mirroredSubtype(subtype: RailSubtype): RailSubtype {
  return MIRRORED_SUBTYPES[subtype] ?? subtype;
}

/** A rail name as the documents mean it: the replacement character (also mis-decoded) as "°", &lt; and &gt; as "<" and ">". */
export function fixRailName(name: string): string {
  return name.replaceAll("\u00ef\u00bf\u00bd", "°").replaceAll("\ufffd", "°").replaceAll("&lt;", "<").replaceAll("&gt;", ">");
}
