// The parameter tables of the eight procedural material programs (brick,
// roof, rust, patina, stone, corrugated, surface, wood) that a plan editor
// registers while it is built; the material editor's forms read them.

export type ProgramParameterForm =
  | { name: string; type: "color"; default: string; description: string }
  | { name: string; type: "enum"; options: string[]; default: string; description: string }
  | { name: string; type: "f"; unit: "percent" | "mm"; min: number; max: number; default: number; description: string }
  | { name: "seed"; type: "i"; min: 0; max: 16777215; default: number; details: true; description: string };

const SEED_TEXT = "Which piece of this material to draw — change it so two walls differ";

const color = (name: string, value: string, description: string): ProgramParameterForm => ({ name, type: "color", default: value, description });
const choice = (name: string, options: string[], value: string, description: string): ProgramParameterForm => ({ name, type: "enum", options, default: value, description });
const share = (name: string, value: number, description: string): ProgramParameterForm => ({ name, type: "f", unit: "percent", min: 0, max: 1, default: value, description });
const seed = (value: number): ProgramParameterForm => ({ name: "seed", type: "i", min: 0, max: 16777215, default: value, details: true, description: SEED_TEXT });
const AMOUNTS = ["light", "medium", "heavy"];

export const PROCEDURAL_PROGRAMS: Readonly<Record<string, readonly ProgramParameterForm[]>> = {
  brick: [
    choice("bond", ["stretcher", "block", "cross", "flemish"], "stretcher", "How the bricks are laid"),
    choice("age", ["new", "old"], "new", "New brickwork is even; old has lost its edges and its mortar"),
    color("brick", "#964A37", "The brick itself"),
    color("mortar", "#C9C5BB", "The joint between the bricks"),
    seed(10099713),
  ],
  roof: [choice("kind", ["plain", "pantile", "slate"], "plain", "Which tile the roof is covered in"), color("colour", "#9C4F3A", "The tile itself"), seed(4256163)],
  rust: [
    choice("amount", AMOUNTS, "medium", "How far the rust has gone"),
    color("metal", "#6E6A63", "The metal underneath"),
    color("rust", "#9A5A32", "The rust on top of it"),
    seed(8141329),
  ],
  patina: [
    choice("amount", AMOUNTS, "medium", "How far the copper has turned"),
    color("metal", "#B87333", "The copper underneath"),
    color("verdigris", "#63B79E", "The verdigris on top of it"),
    seed(3910012),
  ],
  stone: [
    choice("kind", ["ashlar", "setts", "granite", "sandstone", "marble"], "ashlar", "Stone laid into a wall, or the face of the rock"),
    color("stone", "#A8A296", "The stone itself"),
    seed(6106000),
  ],
  corrugated: [
    choice("profile", ["sine", "box"], "sine", "Which sheet: the old corrugation, or modern box profile"),
    color("sheet", "#8B8D8A", "The sheet itself"),
    share("weathering", 0.5, "Dirt streaking down the valleys, where the water runs"),
    seed(7000601),
  ],
  surface: [
    choice("kind", ["concrete", "precast", "asphalt", "sand", "earth", "felt"], "concrete", "Which surface"),
    color("colour", "#999999", "The surface itself"),
    share("wear", 0, "Dirt gathering in the low places, and the joints opening up"),
    seed(2210021),
  ],
  wood: [
    color("wood", "#B39966", "The timber itself"),
    { name: "board", type: "f", unit: "mm", min: 40, max: 400, default: 150, description: "Width of one board" },
    share("grain", 1, "How far the grain shows — bare oak a great deal, painted softwood barely"),
    share("knots", 0.35, "Share of the boards carrying a knot"),
    seed(5143827),
  ],
};

/** Where program tables are registered (the page's material editor reads them). */
export class ProceduralProgramTables {
  private readonly tables = new Map<string, readonly ProgramParameterForm[]>();

  register(name: string, table: readonly ProgramParameterForm[]): void {
    this.tables.set(name, table);
  }

  table(name: string): readonly ProgramParameterForm[] | undefined {
    return this.tables.get(name);
  }

  names(): string[] {
    return [...this.tables.keys()];
  }
}

/** The page's tables. */
export const proceduralProgramTables = new ProceduralProgramTables();

export function registerProceduralPrograms(tables: ProceduralProgramTables = proceduralProgramTables): void {
  for (const [name, table] of Object.entries(PROCEDURAL_PROGRAMS)) tables.register(name, table);
}
