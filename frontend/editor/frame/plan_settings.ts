// Plan-wide settings that the subsystems register: each is a plan property of
// a name and type, with its default as a function of the plan's properties and
// its row in "Plan Properties". A setting's value is the stored property of
// that name and type, else its default. The registry hands every value to the
// editor's context under its name when a plan is loaded or its properties
// change, and the dialog shows every registered row.
import type { PlanModel } from "../../document/plan/plan_model";
import { Properties } from "../../document/plan/properties";
import { NumberInput } from "../../io/widgets/number_input";

export type PlanSettingValue = number | string | boolean;
export type PlanSettingType = "f" | "i" | "s" | "b";

/** A text of the window: its key and English text. */
export interface PlanSettingText {
  key: string;
  text: string;
}

/** A setting's row in the dialog. */
export interface PlanSettingRow {
  readonly control: HTMLElement;
  /** The dialog's scale changed: a row still showing its default shows the default of that scale. */
  follow(draft: Properties): void;
  /** The value to store; none leaves the plan reading the default. */
  value(): PlanSettingValue | undefined;
}

export interface PlanSetting {
  name: string;
  type: PlanSettingType;
  label: PlanSettingText;
  hint?: PlanSettingText;
  defaultValue(properties: Properties): PlanSettingValue;
  /** The row, starting with the stored value (none: the plan reads the default). */
  row(stored: PlanSettingValue | undefined, properties: Properties): PlanSettingRow;
}

/** The stored value of the setting's name and type; none when the plan does not hold one. */
export function storedSetting(properties: Properties, setting: PlanSetting): PlanSettingValue | undefined {
  return properties.get(setting.name, setting.type);
}

export function settingValue(properties: Properties, setting: PlanSetting): PlanSettingValue {
  return storedSetting(properties, setting) ?? setting.defaultValue(properties);
}

function store(properties: Properties, setting: PlanSetting, value: PlanSettingValue): void {
  if (setting.type === "s" && typeof value === "string") properties.set(setting.name, "s", value);
  else if (setting.type === "b" && typeof value === "boolean") properties.set(setting.name, "b", value);
  else if ((setting.type === "f" || setting.type === "i") && typeof value === "number") properties.set(setting.name, setting.type, value);
}

export class PlanSettingRegistry {
  private readonly entries: PlanSetting[] = [];

  /** Adds a setting; a second one of the same name replaces the first. */
  register(setting: PlanSetting): void {
    const index = this.entries.findIndex((entry) => entry.name === setting.name);
    if (index >= 0) this.entries[index] = setting;
    else this.entries.push(setting);
  }

  get settings(): readonly PlanSetting[] {
    return this.entries;
  }

  /** The values the rows answered, stored into (a copy of) the plan's properties. */
  write(properties: Properties, values: ReadonlyMap<string, PlanSettingValue | undefined>): void {
    for (const setting of this.entries) {
      const value = values.get(setting.name);
      if (value !== undefined) store(properties, setting, value);
    }
  }

  /** Every setting's value of the plan, by name. */
  values(properties: Properties): Map<string, PlanSettingValue> {
    return new Map(this.entries.map((setting) => [setting.name, settingValue(properties, setting)]));
  }

  /**
   * Hands every value to the receiver now, after every change of the plan and
   * when it is replaced; a value is handed again only when it changed, then
   * `changed` runs once. `handOver` does it at once (after properties were set
   * outside the history, as a new plan's scale is).
   */
  follow(model: PlanModel, receive: (name: string, value: PlanSettingValue) => void, changed: () => void = () => undefined): PlanSettingFollower {
    const last = new Map<string, PlanSettingValue>();
    const handOver = () => {
      let any = false;
      for (const [name, value] of this.values(model.existingProperties() ?? new Properties())) {
        if (last.get(name) === value) continue;
        if (last.has(name)) any = true;
        last.set(name, value);
        receive(name, value);
      }
      if (any) changed();
    };
    handOver();
    const stopChanges = model.onChange(handOver);
    return {
      handOver,
      stop: stopChanges,
    };
  }
}

export interface PlanSettingFollower {
  handOver(): void;
  stop(): void;
}

/** The default smallest curve radius at a scale: 66294 / N, or 762 mm without a scale. */
const radiusDefault = (properties: Properties) => properties.defaultOf("minTrackRadius", "f")!;

/** "Smallest curve radius" (`minTrackRadius`): reshaped pieces bent tighter are marked in the plan; 0 turns the mark off. */
export const MIN_TRACK_RADIUS_SETTING: PlanSetting = {
  name: "minTrackRadius",
  type: "f",
  label: { key: "plan-properties/min-track-radius", text: "Smallest curve radius" },
  hint: { key: "plan-properties/min-track-radius-hint", text: "Curves tighter than this are marked in the plan. 0 turns the warning off." },
  defaultValue: radiusDefault,
  row(stored, properties) {
    let edited = false;
    const input = new NumberInput({
      value: typeof stored === "number" ? stored : radiusDefault(properties),
      minimum: 0,
      decimals: 1,
      unit: "mm",
      onChange: () => (edited = true),
    });
    input.input.classList.add("plan-properties-radius");
    return {
      control: input.element,
      follow: (draft) => {
        if (stored === undefined && !edited) input.set(radiusDefault(draft));
      },
      value: () => (stored !== undefined || edited ? input.value : undefined),
    };
  },
};

/** The registry of the product's plan-wide settings. */
export function planSettingRegistry(): PlanSettingRegistry {
  const registry = new PlanSettingRegistry();
  registry.register(MIN_TRACK_RADIUS_SETTING);
  return registry;
}
