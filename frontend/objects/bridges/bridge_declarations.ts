// The nine kinds of `ParamBridge` and their parameter declarations: the
// common list every kind starts with (spans, deck, supports, parapet,
// materials with the kind's default materials), then the kind's own. The
// parapet section heading is stored under its own internal name, because the
// parapet enum keeps the stored name `parapet`.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { declare, type KindDescriptor, type ParameterDeclaration } from "../framework/parameter_declaration";

export const BRIDGE_TYPE = "ParamBridge";

export type BridgeKindId = "masonry_arch" | "timber_trestle" | "truss" | "plate_girder" | "steel_arch" | "concrete_beam" | "bascule" | "swing" | "lift";

export const MOVABLE_KINDS: ReadonlySet<string> = new Set(["bascule", "swing", "lift"]);

/** The internal name of the parapet section heading (the enum holds `parapet`). */
export const PARAPET_SECTION = "parapetSection";

/** Opening state, not shape: a change redraws without a rebuild. */
export const BRIDGE_STATIC_PARAMETERS: readonly string[] = ["openPercent", "closedWhen", "openSeconds", "swingsTowards"];

export const PLAN_COLOR: Rgba = { r: 0.2, g: 0.2, b: 0.2, a: 1 };

const percent = (name: string, label: string, defaultValue: number, min: number, max: number): ParameterDeclaration =>
  declare.scalar(name, label, defaultValue, { min, max, step: 0.01, role: "percent" });
const text = (name: string, label: string): ParameterDeclaration => ({ name, type: "s", label, defaultValue: "" });
const seconds = (name: string, label: string, defaultValue: number): ParameterDeclaration => declare.scalar(name, label, defaultValue, { min: 1, max: 600, step: 1 });

interface KindMaterials {
  structure: string;
  deck: string;
  pier: string;
}

function commonDeclarations(kind: BridgeKindId, materials: KindMaterials): ParameterDeclaration[] {
  return [
    declare.section("spans", "Spans"),
    declare.length("spanLength", "Span length", 20000, { min: 500, max: 1e6 }),
    declare.int("spanCount", "Number of spans", 1, { min: 1, max: 30 }),
    declare.section("deck", "Deck"),
    declare.length("deckWidth", "Deck width", 5600, { min: 500, max: 100000 }),
    declare.length("deckThickness", "Deck thickness", 800, { min: 50, max: 20000 }),
    declare.length("deckHeight", "Height above ground", 12000, { min: 0, max: 200000 }),
    declare.section("supports", "Supports"),
    declare.length("pierThickness", "Pier thickness", 3000, { min: 100, max: 50000 }),
    declare.length("pierWidth", "Pier width", 0, { min: 0, max: 100000, details: true }),
    { ...percent("pierBatter", "Pier batter", 0, 0, 0.3), details: true },
    declare.bool("abutments", "Abutments", true),
    declare.section(PARAPET_SECTION, "Parapet"),
    declare.choice("parapet", "Parapet", ["none", "wall", "railing"], kind === "masonry_arch" ? "wall" : "railing"),
    declare.length("parapetHeight", "Parapet height", 1100, { min: 100, max: 5000, step: 50 }),
    declare.length("parapetThickness", "Parapet thickness", 200, { min: 20, max: 2000, details: true }),
    declare.section("materials", "Materials"),
    declare.material("structureMaterial", "Structure material", materials.structure),
    declare.material("deckMaterial", "Deck material", materials.deck),
    declare.material("pierMaterial", "Pier material", materials.pier),
  ];
}

const WEB_PATTERNS = ["warren", "warren_verticals", "pratt", "howe", "x_braced"];

function opening(): ParameterDeclaration[] {
  return [percent("openPercent", "Open", 0, 0, 1), text("closedWhen", "Closed when"), seconds("openSeconds", "Opening time", 30)];
}

function movableTruss(pattern: string): ParameterDeclaration[] {
  return [
    declare.section("truss", "Truss"),
    declare.choice("pattern", "Web pattern", WEB_PATTERNS, pattern),
    declare.length("trussDepth", "Truss depth", 6000, { min: 500, max: 50000 }),
    declare.int("panelCount", "Panels", 8, { min: 2, max: 20 }),
    declare.length("plateThickness", "Plate thickness", 400, { min: 20, max: 5000 }),
  ];
}

const OWN: Record<BridgeKindId, { label: string; materials: KindMaterials; declarations: ParameterDeclaration[] }> = {
  masonry_arch: {
    label: "Masonry arch viaduct",
    materials: { structure: "stone_ashlar", deck: "stone_ashlar", pier: "stone_ashlar" },
    declarations: [
      declare.section("arch", "Arch"),
      declare.choice("archShape", "Arch shape", ["round", "segmental", "pointed"], "round"),
      percent("riseRatio", "Rise ratio", 0.35, 0.05, 1),
      declare.length("ringThickness", "Ring thickness", 900, { min: 100, max: 10000 }),
      declare.bool("stringCourse", "String course", true),
    ],
  },
  timber_trestle: {
    label: "Timber trestle",
    materials: { structure: "wood_creosote", deck: "wood_creosote", pier: "wood_creosote" },
    declarations: [
      declare.section("trestle", "Trestle"),
      declare.length("bentSpacing", "Bent spacing", 4500, { min: 500, max: 50000 }),
      declare.int("postCount", "Posts per bent", 4, { min: 2, max: 12 }),
      declare.length("postSize", "Post size", 350, { min: 50, max: 2000 }),
      percent("batter", "Batter", 0.15, 0, 0.5),
      declare.int("stringerCount", "Stringers", 4, { min: 2, max: 12 }),
      declare.length("stringerDepth", "Stringer depth", 500, { min: 50, max: 3000 }),
      declare.bool("swayBracing", "Sway bracing", true),
    ],
  },
  truss: {
    label: "Steel truss",
    materials: { structure: "steel_painted", deck: "concrete", pier: "stone_ashlar" },
    declarations: [
      declare.section("truss", "Truss"),
      declare.choice("position", "Deck position", ["through", "deck"], "through"),
      declare.choice("pattern", "Web pattern", WEB_PATTERNS, "warren"),
      declare.length("trussDepth", "Truss depth", 6000, { min: 500, max: 50000 }),
      declare.int("panelCount", "Panels", 8, { min: 2, max: 20 }),
      declare.length("chordDepth", "Chord depth", 600, { min: 50, max: 5000 }),
      declare.length("webWidth", "Web member width", 400, { min: 20, max: 3000 }),
      declare.length("plateThickness", "Plate thickness", 400, { min: 20, max: 5000 }),
      declare.bool("portalBracing", "Portal bracing", true),
    ],
  },
  plate_girder: {
    label: "Plate girder",
    materials: { structure: "steel_painted", deck: "concrete", pier: "stone_ashlar" },
    declarations: [
      declare.section("girder", "Girder"),
      declare.choice("position", "Deck position", ["through", "deck"], "deck"),
      declare.length("girderDepth", "Girder depth", 2500, { min: 200, max: 20000 }),
      declare.length("webThickness", "Web thickness", 200, { min: 10, max: 2000 }),
      declare.length("flangeWidth", "Flange width", 800, { min: 50, max: 5000 }),
      declare.length("flangeThickness", "Flange thickness", 120, { min: 10, max: 1000 }),
      declare.int("girderCount", "Girders", 2, { min: 2, max: 8 }),
      declare.length("stiffenerSpacing", "Stiffener spacing", 2500, { min: 0, max: 20000 }),
      declare.bool("crossBracing", "Cross bracing", true),
    ],
  },
  steel_arch: {
    label: "Steel arch",
    materials: { structure: "steel_painted", deck: "concrete", pier: "concrete" },
    declarations: [
      declare.section("arch", "Arch"),
      declare.choice("archForm", "Arch form", ["tied", "deck"], "tied"),
      declare.length("archRise", "Arch rise", 7000, { min: 500, max: 100000 }),
      declare.int("ribCount", "Ribs", 2, { min: 2, max: 6 }),
      declare.length("ribDepth", "Rib depth", 900, { min: 100, max: 10000 }),
      declare.length("ribWidth", "Rib width", 500, { min: 50, max: 10000 }),
      declare.int("hangerCount", "Hangers", 8, { min: 0, max: 60 }),
      declare.length("hangerSize", "Hanger size", 250, { min: 20, max: 2000 }),
    ],
  },
  concrete_beam: {
    label: "Concrete beam",
    materials: { structure: "concrete", deck: "concrete", pier: "concrete" },
    declarations: [
      declare.section("girder", "Girder"),
      declare.choice("girderForm", "Girder form", ["box", "tee", "slab"], "box"),
      declare.length("girderDepth", "Girder depth", 2400, { min: 200, max: 20000 }),
      declare.length("webThickness", "Web thickness", 400, { min: 50, max: 5000 }),
      percent("haunch", "Haunch", 0, 0, 1),
    ],
  },
  bascule: {
    label: "Bascule (movable)",
    materials: { structure: "steel_painted", deck: "concrete", pier: "concrete" },
    declarations: [
      declare.section("bascule", "Bascule"),
      declare.choice("leaves", "Leaves", ["single", "double"], "double"),
      ...opening(),
      declare.length("girderDepth", "Girder depth", 2200, { min: 200, max: 20000 }),
      declare.length("webThickness", "Web thickness", 250, { min: 20, max: 2000 }),
      declare.bool("counterweight", "Counterweight", true),
    ],
  },
  swing: {
    label: "Swing (movable)",
    materials: { structure: "steel_painted", deck: "concrete", pier: "concrete" },
    declarations: [
      ...movableTruss("pratt"),
      declare.section("swing", "Swing"),
      ...opening(),
      declare.choice("swingsTowards", "Swings towards", ["left", "right"], "left"),
      declare.length("pivotRadius", "Pivot radius", 3500, { min: 200, max: 20000 }),
    ],
  },
  lift: {
    label: "Vertical lift (movable)",
    materials: { structure: "steel_painted", deck: "concrete", pier: "concrete" },
    declarations: [
      ...movableTruss("pratt"),
      declare.section("lift", "Lift"),
      ...opening(),
      declare.length("towerHeight", "Tower height", 14000, { min: 1000, max: 100000 }),
      declare.length("towerWidth", "Tower width", 4000, { min: 500, max: 30000 }),
      declare.bool("counterweight", "Counterweight", true),
    ],
  },
};

/** The kinds in order; the first, "masonry_arch", is the fallback for unknown ids. */
export const BRIDGE_KINDS: readonly KindDescriptor[] = (Object.keys(OWN) as BridgeKindId[]).map((id) => ({
  id,
  label: OWN[id].label,
  declarations: [...commonDeclarations(id, OWN[id].materials), ...OWN[id].declarations],
  planColor: PLAN_COLOR,
}));
