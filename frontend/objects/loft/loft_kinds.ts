// The kinds of `ParamLoft` and their declarations: each kind's section of
// the rounded family, default stations, material and smoothing angle; the
// declarations in order (profile, profileShape, the family's values under
// "profileShape." + name, smoothAngle, mirrored, stations, material) and the
// station record's fields.
import type { RoundedSection } from "../builders/rounded_section";
import { ROUNDED_SECTION_RANGES } from "../builders/rounded_section";
import { declare, type KindDescriptor, type ParameterDeclaration } from "../framework/parameter_declaration";
import { sectionPathData } from "./loft_profile";

export const LOFT_TYPE = "ParamLoft";
export const PROFILE = "profile";
export const PROFILE_SHAPE = "profileShape";
export const FAMILY_PREFIX = `${PROFILE_SHAPE}.`;
export const STATIONS = "stations";
export const DEFAULT_FAMILY = "cross-section";

/** A stored cross-section: position along x, half-width, floor and roof height, three angles (degrees). */
export interface LoftStation {
  x: number;
  halfWidth: number;
  z0: number;
  z1: number;
  tilt: number;
  yaw: number;
  twist: number;
}

export const SECTION_FIELDS = ["bottomWidth", "lowShoulder", "highShoulder", "topWidth", "bottomRound", "topRound", "segments"] as const;

const FIELD_LABELS: Readonly<Record<(typeof SECTION_FIELDS)[number], string>> = {
  bottomWidth: "Bottom width",
  lowShoulder: "Low shoulder",
  highShoulder: "High shoulder",
  topWidth: "Top width",
  bottomRound: "Bottom rounding",
  topRound: "Top rounding",
  segments: "Rounding steps",
};

export const STATION_FIELDS: readonly ParameterDeclaration[] = [
  declare.length("x", "Position along the sweep", 0, { min: -1e5, max: 1e5 }),
  declare.length("halfWidth", "Half width", 1000, { min: 0, max: 1e5 }),
  declare.length("z0", "Floor height", 0, { min: -1e5, max: 1e5 }),
  declare.length("z1", "Roof height", 2000, { min: -1e5, max: 1e5 }),
  declare.angle("tilt", "Tilt", 0, { min: -80, max: 80 }),
  declare.angle("yaw", "Yaw", 0, { min: -80, max: 80 }),
  declare.angle("twist", "Twist", 0, { min: -720, max: 720 }),
];

const station = (x: number, halfWidth: number, z0: number, z1: number): LoftStation => ({ x, halfWidth, z0, z1, tilt: 0, yaw: 0, twist: 0 });

/** The two middle stations and, at ±length/2, narrower (x 0.75) and lower (roof by 8 % of the height) ends that round the body off. */
function roundedEnds(half: number, inset: number, halfWidth: number, z0: number, z1: number): LoftStation[] {
  const end = (x: number) => station(x, halfWidth * 0.75, z0, z1 - 0.08 * (z1 - z0));
  return [end(-half), station(-(half - inset), halfWidth, z0, z1), station(half - inset, halfWidth, z0, z1), end(half)];
}

interface KindTable {
  id: string;
  label: string;
  section: RoundedSection;
  stations: LoftStation[];
  material: string;
  smoothAngle: number;
}

const section = (bottomWidth: number, lowShoulder: number, highShoulder: number, topWidth: number, bottomRound: number, topRound: number, segments: number): RoundedSection => ({
  bottomWidth,
  lowShoulder,
  highShoulder,
  topWidth,
  bottomRound,
  topRound,
  segments,
});

const KIND_TABLE: readonly KindTable[] = [
  { id: "box", label: "Box", section: section(1, 0, 1, 1, 0, 0, 8), stations: [station(-4500, 1450, 1100, 3900), station(4500, 1450, 1100, 3900)], material: "wood_weathered", smoothAngle: 35 },
  { id: "rounded", label: "Rounded", section: section(1, 0, 0.82, 0.72, 0, 1, 8), stations: roundedEnds(12250, 900, 1450, 1050, 4050), material: "steel_painted", smoothAngle: 30 },
  { id: "arch", label: "Arch", section: section(1, 0, 0.55, 0, 0, 1, 8), stations: [station(-6000, 1500, 3200, 4300), station(6000, 1500, 3200, 4300)], material: "aluminium", smoothAngle: 25 },
  { id: "barrel", label: "Barrel", section: section(0, 0.5, 0.5, 0, 1, 1, 12), stations: roundedEnds(5000, 700, 1300, 1500, 4100), material: "iron_rust_light", smoothAngle: 25 },
  { id: "tapered-foot", label: "Tapered foot", section: section(0.3, 0.55, 1, 1, 0, 0, 8), stations: [station(-4750, 1500, 900, 3800), station(4750, 1500, 900, 3800)], material: "steel_painted", smoothAngle: 35 },
  { id: "tapered", label: "Tapered", section: section(0.8, 0.35, 0.9, 0.85, 0, 0, 8), stations: [station(-5500, 1500, 1000, 4000), station(5500, 1500, 1000, 4000)], material: "steel_painted", smoothAngle: 30 },
  { id: "dome", label: "Dome", section: section(1, 0, 0.35, 0, 0, 1, 12), stations: [station(-600, 700, 0, 700), station(600, 700, 0, 700)], material: "aluminium", smoothAngle: 25 },
];

function familyDeclarations(defaults: RoundedSection): ParameterDeclaration[] {
  return SECTION_FIELDS.map((field) => {
    const { min, max, step } = ROUNDED_SECTION_RANGES[field];
    const name = FAMILY_PREFIX + field;
    return field === "segments" ? declare.int(name, FIELD_LABELS[field], defaults[field], { min, max, step }) : declare.scalar(name, FIELD_LABELS[field], defaults[field], { min, max, step });
  });
}

function kindDeclarations(kind: KindTable): ParameterDeclaration[] {
  return [
    { name: PROFILE, type: "s", label: "Profile", defaultValue: sectionPathData(kind.section) },
    { name: PROFILE_SHAPE, type: "s", label: "Profile shape", defaultValue: DEFAULT_FAMILY },
    ...familyDeclarations(kind.section),
    declare.angle("smoothAngle", "Smoothing angle", kind.smoothAngle, { min: 0, max: 180, step: 5, details: true }),
    declare.bool("mirrored", "Mirrored", false),
    { name: STATIONS, type: "array", label: "Cross-sections", item: { type: "record", declarations: STATION_FIELDS, defaultItems: kind.stations.length }, defaultValue: kind.stations },
    declare.material("material", "Material", kind.material, { role: "fillcolor" }),
  ];
}

export const LOFT_KINDS: readonly KindDescriptor[] = KIND_TABLE.map((kind) => ({ id: kind.id, label: kind.label, declarations: kindDeclarations(kind) }));

/** The names cleared when the kind changes, so that the new kind's defaults apply. */
export const KIND_OWNED = [PROFILE, PROFILE_SHAPE, ...SECTION_FIELDS.map((field) => FAMILY_PREFIX + field)];
