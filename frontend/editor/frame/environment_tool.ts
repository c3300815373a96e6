// The "Environment" tool window: the plan's place and compass direction, the
// sun and moon light, the ambient light, the sky, fog, ground and exposure, in
// collapsible sections whose open state the setting "environmentOpenSections"
// keeps. Each committed field writes the plan's "envCfg", "toneCfg" and
// "locationCfg" into a copy of its properties, put in place as one step of
// the plan's history, and hands the edited values to the view environment;
// undo and redo hand the plan's records back.
import type { Properties } from "../../document/plan/properties";
import { formatColor, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import { Vec2 } from "../../platform/core/vec2";
import { CollapsibleSection } from "../../io/widgets/collapsible_section";
import { NumberInput } from "../../io/widgets/number_input";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { element } from "../../platform/ui/element";
import type { ToolWindow } from "../modes/tool_window";
import type { ViewEnvironment } from "../views/view_environment";
import { readEnvironment, writeEnvironment, type EnvironmentSettings } from "../views/environment_properties";
import { editableMap, numberField, textField } from "../views/property_fields";
import { readLocationSettings, writeLocationSettings, type LocationSettings } from "../views/view_properties";
import type { ApplicationFrame } from "./application_frame";

/** The open sections of the window, comma-separated (registered with the application's settings). */
export const ENVIRONMENT_OPEN_SECTIONS = "environmentOpenSections";
const WINDOW_WIDTH = 340;

/** The tone record the window edits: exposure and how highlights are mapped. */
export interface ToneSettings {
  exposure: number;
  operator: "pbr-neutral" | "reinhard" | "clip";
}

/** Everything the window edits at once. */
export interface EnvironmentValues {
  env: EnvironmentSettings;
  location: LocationSettings;
  tone: ToneSettings;
}

/** Cloud cover of the "Clouds" choices. */
export const CLOUD_CHOICES: ReadonlyArray<[coverage: number, key: string, text: string]> = [
  [0, "environment/clouds-clear", "Clear"],
  [0.25, "environment/clouds-few", "A few clouds"],
  [0.5, "environment/clouds-scattered", "Scattered clouds"],
  [0.8, "environment/clouds-heavy", "Heavy clouds"],
];

/** Faintest stars (magnitude) of the "Night sky" choices. */
export const NIGHT_SKY_CHOICES: ReadonlyArray<[starLimit: number, key: string, text: string]> = [
  [2, "environment/night-city", "City"],
  [3.5, "environment/night-town", "Small town"],
  [4.5, "environment/night-countryside", "Countryside"],
  [6, "environment/night-alpine", "Alpine night"],
];

type Background = "sky" | "follows-sun" | "plain";

/** The "Background" choice of the sky settings. */
export function backgroundOf(env: EnvironmentSettings): Background {
  if (env.sky.backdrop === "gradient") return "sky";
  return env.sun.skyFollowsSun ? "follows-sun" : "plain";
}

function setBackground(env: EnvironmentSettings, background: Background): void {
  env.sky.backdrop = background === "sky" ? "gradient" : "none";
  env.sun.skyFollowsSun = background !== "plain";
}

/** The choice nearest to a value, so that a plan's own value still shows a choice. */
function nearest(choices: ReadonlyArray<[number, string, string]>, value: number): number {
  return choices.reduce((best, [candidate]) => (Math.abs(candidate - value) < Math.abs(best - value) ? candidate : best), choices[0]![0]);
}

function copyEnvironment(env: EnvironmentSettings): EnvironmentSettings {
  const copyColor = (color: Rgba | undefined) => (color === undefined ? undefined : { ...color });
  return {
    ambient2d: { ...env.ambient2d, color: { ...env.ambient2d.color } },
    ambient3d: { ...env.ambient3d, color: { ...env.ambient3d.color } },
    background3d: copyColor(env.background3d),
    sun: { ...env.sun, color: { ...env.sun.color } },
    sky: { ...env.sky, groundColor: copyColor(env.sky.groundColor) },
    fog: { ...env.fog, color: copyColor(env.fog.color) },
  };
}

/** The plan's tone record. */
export function readTone(properties: Properties): ToneSettings {
  const map = properties.valueOrDefault("toneCfg", "map");
  const operator = textField(map, "operator", "pbr-neutral");
  return { exposure: numberField(map, "exposure", 1), operator: operator === "clip" || operator === "reinhard" ? operator : "pbr-neutral" };
}

/** Writes the three records into (a copy of) the plan's properties. */
export function writeEnvironmentValues(properties: Properties, values: EnvironmentValues): void {
  writeEnvironment(properties, values.env);
  writeLocationSettings(properties, values.location);
  const tone = editableMap(properties.get("toneCfg", "map"));
  tone.silentSet("exposure", "f", values.tone.exposure);
  tone.silentSet("operator", "s", values.tone.operator);
  properties.set("toneCfg", "map", tone);
}

interface NumberField {
  key: string;
  text: string;
  get(): number;
  set(value: number): void;
  minimum?: number;
  maximum?: number;
  decimals?: number;
  step?: number;
  unit?: string;
}

/** The window's form over the values; `changed` runs after each committed field, `saveSettings` after a section opened or closed. */
export function environmentForm(values: EnvironmentValues, settings: SettingsRegistry, saveSettings: () => void, changed: () => void): HTMLElement {
  const { env, location, tone } = values;
  const form = element("div", "environment-tool");
  const openSections = new Set(settings.getString(ENVIRONMENT_OPEN_SECTIONS).split(",").filter((id) => id !== ""));
  const rows: Array<{ row: HTMLElement; shown(): boolean }> = [];
  const refreshRows = () => rows.forEach(({ row, shown }) => (row.hidden = !shown()));
  const commit = () => {
    refreshRows();
    changed();
  };

  const row = (key: string, text: string, control: HTMLElement, shown: () => boolean = () => true): HTMLElement => {
    const line = element("label", "environment-row");
    line.append(element("span", "environment-label", tr(key, text)), control);
    rows.push({ row: line, shown });
    return line;
  };
  const number = (field: NumberField, shown?: () => boolean): HTMLElement => {
    const input = new NumberInput({
      value: field.get(),
      decimals: field.decimals ?? 1,
      ...(field.minimum === undefined ? {} : { minimum: field.minimum }),
      ...(field.maximum === undefined ? {} : { maximum: field.maximum }),
      ...(field.step === undefined ? {} : { step: field.step }),
      ...(field.unit === undefined ? {} : { unit: field.unit }),
      onChange: (value) => {
        field.set(value);
        commit();
      },
    });
    input.input.dataset.field = field.key;
    return row(field.key, field.text, input.element, shown);
  };
  const check = (key: string, text: string, get: () => boolean, set: (on: boolean) => void, shown?: () => boolean): HTMLElement => {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = get();
    box.dataset.field = key;
    box.addEventListener("change", () => {
      set(box.checked);
      commit();
    });
    return row(key, text, box, shown);
  };
  const choice = <T extends string | number>(
    key: string,
    text: string,
    options: ReadonlyArray<[value: T, key: string, text: string]>,
    get: () => T,
    set: (value: T) => void,
    shown?: () => boolean,
  ): HTMLElement => {
    const select = document.createElement("select");
    select.dataset.field = key;
    for (const [value, optionKey, optionText] of options) {
      const option = document.createElement("option");
      option.value = String(value);
      option.textContent = tr(optionKey, optionText);
      select.append(option);
    }
    select.value = String(get());
    select.addEventListener("change", () => {
      const picked = options.find(([value]) => String(value) === select.value);
      if (picked === undefined) return;
      set(picked[0]);
      commit();
    });
    return row(key, text, select, shown);
  };
  const color = (key: string, text: string, get: () => Rgba, set: (color: Rgba) => void, shown?: () => boolean): HTMLElement => {
    const input = document.createElement("input");
    input.type = "color";
    input.dataset.field = key;
    input.value = `#${formatColor({ ...get(), a: 1 }, "translucent")}`;
    input.addEventListener("change", () => {
      const parsed = parseColor(input.value);
      if (parsed === undefined) return;
      set(parsed);
      commit();
    });
    return row(key, text, input, shown);
  };
  const section = (id: string, key: string, text: string, content: HTMLElement[]): HTMLElement => {
    const part = new CollapsibleSection(tr(key, text), {
      id: `environment-${id}`,
      open: openSections.has(id),
      onToggle: (open) => {
        if (open) openSections.add(id);
        else openSections.delete(id);
        settings.setString(ENVIRONMENT_OPEN_SECTIONS, [...openSections].join(","));
        settings.notifyListeners();
        saveSettings();
      },
    });
    part.body.append(...content);
    return part.element;
  };

  const manualSun = () => env.sun.posMode === "manual";
  const fogOn = () => env.fog.enabled;
  form.append(
    section("time", "environment/section-place", "Time and place", [
      number({ key: "environment/latitude", text: "Latitude", get: () => location.latLon.x, set: (v) => (location.latLon = new Vec2(v, location.latLon.y)), minimum: -90, maximum: 90, decimals: 4, unit: "°" }),
      number({ key: "environment/longitude", text: "Longitude", get: () => location.latLon.y, set: (v) => (location.latLon = new Vec2(location.latLon.x, v)), minimum: -180, maximum: 180, decimals: 4, unit: "°" }),
      number({ key: "environment/height-asl", text: "Height above sea level", get: () => location.heightAsl, set: (v) => (location.heightAsl = v), minimum: -500, maximum: 9000, decimals: 0, unit: "m" }),
      number({ key: "environment/north-angle", text: "Compass direction", get: () => location.northAngle, set: (v) => (location.northAngle = v), minimum: -360, maximum: 360, decimals: 1, unit: "°" }),
    ]),
    section("sun", "environment/section-sun", "Sun and moon light", [
      choice(
        "environment/sun-position",
        "Sun position",
        [
          ["simulation", "environment/sun-follows-clock", "Following the clock"],
          ["manual", "environment/sun-manual", "Manual"],
        ],
        () => env.sun.posMode,
        (mode) => (env.sun.posMode = mode),
      ),
      number({ key: "environment/azimuth", text: "Azimuth", get: () => env.sun.azimuthDeg, set: (v) => (env.sun.azimuthDeg = v), minimum: 0, maximum: 360, unit: "°" }, manualSun),
      number({ key: "environment/altitude", text: "Altitude", get: () => env.sun.elevationDeg, set: (v) => (env.sun.elevationDeg = v), minimum: -90, maximum: 90, unit: "°" }, manualSun),
      check("environment/moon-light", "Moon light at night", () => env.sun.moonEnabled, (on) => (env.sun.moonEnabled = on)),
      check("environment/moon-follows-phase", "Moonlight follows the phase", () => env.sun.moonFollowsPhase, (on) => (env.sun.moonFollowsPhase = on), () => env.sun.moonEnabled),
      check("environment/smooth-astronomy", "Smooth (rebuild every frame)", () => env.sky.smoothAstronomy, (on) => (env.sky.smoothAstronomy = on)),
    ]),
    section("ambient", "environment/section-ambient", "Ambient light", [
      check("environment/ambient-follows-sun", "Ambient follows the sun", () => env.sun.ambientFollowsSun, (on) => (env.sun.ambientFollowsSun = on)),
      number({ key: "environment/ambient-2d", text: "2D", get: () => env.ambient2d.intensity, set: (v) => (env.ambient2d.intensity = v), minimum: 0, maximum: 4, decimals: 2, step: 0.1 }),
      number({ key: "environment/ambient-3d", text: "3D", get: () => env.ambient3d.intensity, set: (v) => (env.ambient3d.intensity = v), minimum: 0, maximum: 4, decimals: 2, step: 0.1 }),
    ]),
    section("sky", "environment/section-sky", "Sky", [
      choice<Background>(
        "environment/background",
        "Background",
        [
          ["sky", "environment/background-sky", "Sky with sun, moon and stars"],
          ["follows-sun", "environment/background-follows-sun", "Background follows the sun"],
          ["plain", "environment/background-plain", "Plain background"],
        ],
        () => backgroundOf(env),
        (background) => setBackground(env, background),
      ),
      choice("environment/clouds", "Clouds", CLOUD_CHOICES, () => nearest(CLOUD_CHOICES, env.sky.cloudCoverage), (coverage) => (env.sky.cloudCoverage = coverage)),
      number({ key: "environment/wind-from", text: "Wind from", get: () => env.sky.cloudWindFrom, set: (v) => (env.sky.cloudWindFrom = v), minimum: 0, maximum: 360, decimals: 0, unit: "°" }, () => env.sky.cloudCoverage > 0),
      choice("environment/night-sky", "Night sky", NIGHT_SKY_CHOICES, () => nearest(NIGHT_SKY_CHOICES, env.sky.starLimit), (limit) => (env.sky.starLimit = limit)),
    ]),
    section("fog", "environment/section-fog", "Fog", [
      check("environment/fog", "Distance fog", () => env.fog.enabled, (on) => (env.fog.enabled = on)),
      number({ key: "environment/fog-start", text: "Fog start", get: () => env.fog.start, set: (v) => (env.fog.start = v), minimum: 0, maximum: 100_000, decimals: 0, unit: "m" }, fogOn),
      number({ key: "environment/fog-end", text: "Fog full", get: () => env.fog.end, set: (v) => (env.fog.end = v), minimum: 0, maximum: 100_000, decimals: 0, unit: "m" }, fogOn),
      check("environment/fog-background", "Use background color", () => env.fog.color === undefined, (on) => (env.fog.color = on ? undefined : { r: 0.8, g: 0.85, b: 0.9, a: 1 }), fogOn),
      color("environment/fog-color", "Fog color", () => env.fog.color ?? { r: 0.8, g: 0.85, b: 0.9, a: 1 }, (c) => (env.fog.color = c), () => fogOn() && env.fog.color !== undefined),
    ]),
    section("ground", "environment/section-ground", "3D background", [
      check("environment/ground", "Endless flat ground", () => env.sky.ground, (on) => (env.sky.ground = on)),
      check("environment/ground-from-sky", "Color from the sky", () => env.sky.groundColor === undefined, (on) => (env.sky.groundColor = on ? undefined : { r: 0.45, g: 0.5, b: 0.4, a: 1 }), () => env.sky.ground),
      color("environment/ground-color", "Ground color", () => env.sky.groundColor ?? { r: 0.45, g: 0.5, b: 0.4, a: 1 }, (c) => (env.sky.groundColor = c), () => env.sky.ground && env.sky.groundColor !== undefined),
    ]),
    section("exposure", "environment/section-exposure", "Exposure", [
      number({ key: "environment/exposure", text: "Exposure", get: () => tone.exposure, set: (v) => (tone.exposure = v), minimum: 0.05, maximum: 8, decimals: 2, step: 0.1 }),
      choice(
        "environment/highlights",
        "Highlights",
        [
          ["pbr-neutral", "environment/highlights-roll-off", "Roll off highlights"],
          ["reinhard", "environment/highlights-reinhard", "Reinhard"],
          ["clip", "environment/highlights-clip", "Clip at white"],
        ],
        () => tone.operator,
        (operator) => (tone.operator = operator),
      ),
    ]),
  );
  refreshRows();
  return form;
}

export interface EnvironmentToolParts {
  frame: ApplicationFrame;
  settings: SettingsRegistry;
  saveSettings(): void;
}

/** What the follower needs of the plan model. */
interface FollowedModel {
  existingProperties(): Properties | undefined;
  onChange(listener: () => void): () => void;
}

/**
 * Keeps the view environment on the plan's properties: whatever puts new plan
 * properties in place (an undo or redo, the compass's north handle, the snap
 * popup's grid) gives the environment the place and environment records of
 * the new properties, then `followed` runs. Before this the environment kept
 * the place it had, so the view went on showing the old north and the next
 * save wrote the old place back over the compass's. `adopted` tells it of
 * properties whose records the caller has handed over itself.
 */
export function followPlanProperties(model: FollowedModel, environment: ViewEnvironment, followed: () => void): { adopted(properties: Properties): void } {
  let current = model.existingProperties();
  model.onChange(() => {
    const properties = model.existingProperties();
    if (properties === undefined || properties === current) return;
    current = properties;
    environment.adoptEdited(properties, readEnvironment(properties, environment.env), readLocationSettings(properties));
    followed();
  });
  return { adopted: (properties) => (current = properties) };
}

/** The window's toggle: opens it over the frame's plan, or closes it when it is open. */
export function environmentToolToggle(parts: EnvironmentToolParts): () => void {
  const { frame, settings } = parts;
  const { model } = frame.editor;
  const environment = frame.environment;
  let open: ToolWindow | undefined;
  const currentValues = (): EnvironmentValues => {
    const stored = model.existingProperties();
    return {
      env: copyEnvironment(environment.env),
      location: { ...(environment.location ?? readLocationSettings(model.properties())) },
      tone: stored === undefined ? { exposure: 1, operator: "pbr-neutral" } : readTone(stored),
    };
  };
  const fill = (window: ToolWindow) => {
    const values = currentValues();
    window.body.replaceChildren(
      environmentForm(values, settings, parts.saveSettings, () => {
        const copy = model.properties().clone() as Properties;
        writeEnvironmentValues(copy, values);
        follower.adopted(copy);
        model.inChangeGroup(() => model.replace(copy.id, copy));
        environment.adoptEdited(copy, copyEnvironment(values.env), { ...values.location });
        frame.editor.requestRedraw();
      }),
    );
  };
  const follower = followPlanProperties(model, environment, () => {
    frame.editor.requestRedraw();
    if (open?.isOpen) fill(open);
  });
  return () => {
    if (open?.isOpen) {
      open.close();
      open = undefined;
      return;
    }
    open = frame.editor.ui.openToolWindow({ id: "environment-tool", title: tr("environment/title", "Environment"), width: WINDOW_WIDTH });
    fill(open);
  };
}
