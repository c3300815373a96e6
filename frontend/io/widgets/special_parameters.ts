// "Special Parameters" of the material dialog: one row per parameter of the
// material's special program (water, wood, fire, smoke), by its type in the
// program's definition: a number field within the definition's bounds and
// step ("int" whole numbers), a check box ("bool"), or two or three number
// fields ("vec2", "vec3"). A stored value of another type than the
// definition's shows (and is replaced by) the definition's default.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import type { MaterialProgramData, ProgramParameter } from "../../document/properties/material_value";
import { materialProgramDefinition, type ProgramParameterDefinition } from "../../render/materials/material_program";
import { NumberInput } from "./number_input";

const NS = "material-selector";
/** Decimals of a field whose definition gives no step. */
const DEFAULT_DECIMALS = 2;
const COMPONENTS = ["x", "y", "z"] as const;

/** The English label of each program parameter (the key is "special-param." + the name). */
const LABELS: Readonly<Record<string, string>> = {
  waveAmp: "Wave height",
  waveFreq1: "Wave frequency 1",
  waveFreq2: "Wave frequency 2",
  waveFreq3: "Wave frequency 3",
  waveSpeed1: "Wave speed 1",
  waveSpeed2: "Wave speed 2",
  waveSpeed3: "Wave speed 3",
  waterTint: "Water tint",
  fresnelPower: "Fresnel power",
  fresnelStrength: "Fresnel strength",
  rippleColorStrength: "Ripple colour strength",
  grainAxis: "Grain axis",
  ringScale: "Ring scale",
  ringWobble: "Ring wobble",
  noiseScale: "Noise scale",
  fibreScale: "Fibre scale",
  fibreStrength: "Fibre strength",
  earlyWood: "Early wood colour",
  lateWood: "Late wood colour",
  restRight: "Rest right",
  restUp: "Rest up",
  axisLocked: "Axis locked",
  riseSpeed: "Rise speed",
  flickerSpeed: "Flicker speed",
  turbulence: "Turbulence",
  coreColor: "Core colour",
  tipColor: "Tip colour",
  softness: "Softness",
  driftSpeed: "Drift speed",
  puffScale: "Puff scale",
  density: "Density",
  smokeColor: "Smoke colour",
};

export function specialParameterLabel(name: string): string {
  return tr(`special-param.${name}`, LABELS[name] ?? name, NS);
}

/** The decimals a step shows (0.01 -> 2, 0.0001 -> 4). */
export function stepDecimals(definition: ProgramParameterDefinition): number {
  if (definition.default.type === "int") return 0;
  const step = definition.step;
  if (step === undefined || !(step > 0)) return DEFAULT_DECIMALS;
  return Math.min(6, Math.max(0, Math.round(-Math.log10(step))));
}

/** The parameter's value as stored when it has the definition's type, else the definition's default. */
function currentValue(program: MaterialProgramData, definition: ProgramParameterDefinition): ProgramParameter {
  const stored = program.parameters.get(definition.name);
  return stored !== undefined && stored.type === definition.default.type ? stored : definition.default;
}

function components(parameter: ProgramParameter): number[] {
  if (parameter.type === "vec2") return [parameter.value.x, parameter.value.y];
  if (parameter.type === "vec3") return [parameter.value.x, parameter.value.y, parameter.value.z];
  return [];
}

function withComponent(parameter: ProgramParameter, index: number, value: number): ProgramParameter {
  const values = components(parameter);
  values[index] = value;
  if (parameter.type === "vec2") return { type: "vec2", value: new Vec2(values[0]!, values[1]!) };
  return { type: "vec3", value: new Vec3(values[0]!, values[1]!, values[2]!) };
}

interface ParameterRow {
  readonly element: HTMLElement;
  show(program: MaterialProgramData): void;
}

export class SpecialParameters {
  readonly element = element("div", "material-dialog-special-parameters");
  private shownProgram: string | undefined;
  private rows: ParameterRow[] = [];

  /** `edit` stores one parameter's new value into the material's program. */
  constructor(private readonly edit: (name: string, value: ProgramParameter) => void) {}

  /** Whether the program has parameters to show. */
  static hasParameters(program: MaterialProgramData | undefined): boolean {
    return program !== undefined && (materialProgramDefinition(program.name)?.parameters.length ?? 0) > 0;
  }

  /** Shows the program's values; the rows are built anew only when the program changed. */
  show(program: MaterialProgramData | undefined): void {
    const name = program?.name;
    if (name !== this.shownProgram) {
      this.shownProgram = name;
      const definitions = name === undefined ? [] : (materialProgramDefinition(name)?.parameters ?? []);
      this.rows = definitions.map((definition) => this.row(definition));
      this.element.replaceChildren(...this.rows.map((row) => row.element));
    }
    if (program !== undefined) for (const row of this.rows) row.show(program);
  }

  private row(definition: ProgramParameterDefinition): ParameterRow {
    const root = element("label", "material-dialog-row");
    root.dataset.parameter = definition.name;
    root.append(element("span", "material-dialog-label", specialParameterLabel(definition.name)));
    const type = definition.default.type;
    if (type === "bool") {
      const box = element("input", "material-dialog-special-check");
      box.type = "checkbox";
      box.addEventListener("change", () => this.edit(definition.name, { type: "bool", value: box.checked }));
      root.append(box);
      return { element: root, show: (program) => void (box.checked = currentValue(program, definition).value === true) };
    }
    const field = (value: number, change: (value: number) => void) =>
      new NumberInput({
        value,
        ...(definition.min === undefined ? {} : { minimum: definition.min }),
        ...(definition.max === undefined ? {} : { maximum: definition.max }),
        ...(definition.step === undefined ? {} : { step: definition.step }),
        decimals: stepDecimals(definition),
        onChange: change,
      });
    if (type === "int" || type === "float") {
      const input = field(definition.default.value as number, (value) => this.edit(definition.name, { type, value: type === "int" ? Math.round(value) : value }));
      root.append(input.element);
      return { element: root, show: (program) => input.set(currentValue(program, definition).value as number) };
    }
    let shown: ProgramParameter = definition.default;
    const inputs = components(definition.default).map((value, index) => {
      const input = field(value, (next) => this.edit(definition.name, withComponent(shown, index, next)));
      input.element.title = COMPONENTS[index]!;
      input.element.dataset.component = COMPONENTS[index]!;
      return input;
    });
    root.append(...inputs.map((input) => input.element));
    return {
      element: root,
      show: (program) => {
        shown = currentValue(program, definition);
        components(shown).forEach((value, index) => inputs[index]!.set(value));
      },
    };
  }
}
