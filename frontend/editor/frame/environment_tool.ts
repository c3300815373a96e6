// The "Environment" tool window: the plan's place and compass direction, the
// sun and moon light, the ambient light, the sky, fog, ground and exposure, in
// collapsible sections whose open state the setting "environmentOpenSections"
// keeps. Each committed field writes the plan's "envCfg", "toneCfg" and
// "locationCfg" into a copy of its properties, put in place as one step of
// the plan's history, and hands the edited values to the view environment;
// undo and redo hand the plan's records back.
import { Properties } from "../../document/plan/properties";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { Vec2 } from "../../platform/core/vec2";
import { CollapsibleSection } from "../../io/widgets/collapsible_section";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { element } from "../../platform/ui/element";
import type { ToolWindow } from "../modes/tool_window";
import { propertiesWithClock, readClockRecord } from "../views/simulation_clock";
import type { ViewEnvironment } from "../views/view_environment";
import { readEnvironment, writeEnvironment, type EnvironmentSettings } from "../views/environment_properties";
import { editableMap, numberField, textField } from "../views/property_fields";
import { readLocationSettings, writeLocationSettings, type LocationSettings } from "../views/view_properties";
import { SKY_BLUE } from "../views/background";
import type { ApplicationFrame } from "./application_frame";
import { clockRows, type ClockRowParts } from "./environment_clock";
import { EnvironmentRows, type Choices, type NumberField, type RowRule } from "./environment_rows";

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

/** What the window shows besides the plan's records: the clock, the sun now, the plan's background. */
export interface EnvironmentLive {
  clock: ClockRowParts;
  /** The sun as the views show it now. */
  sun(): { azimuthDeg: number; elevationDeg: number };
  planBackground(): Rgba;
  /** "All settings" (kept while the window is refilled). */
  allSettings: { shown: boolean };
  /** The location picker and the moon read-out, where the sky's astronomy is there. */
  sky?: EnvironmentSky;
}

/** A place the location picker answers. */
export interface PickedPlace {
  latitude: number;
  longitude: number;
  height: number;
}

/** What the window asks of the sky's astronomy. */
export interface EnvironmentSky {
  /** Opens the location picker at the place; answers the chosen place, or nothing. */
  pickLocation(current: PickedPlace): Promise<PickedPlace | undefined>;
  /** The moon's illuminated fraction and brightness factor at the clock's time. */
  moonPhase(timeMs: number): { illuminatedFraction: number; brightness: number };
  /** The window is filled anew (after a picked place changed its fields). */
  refill?: () => void;
}

/** The moon read-out: the lit share and the brightness factor. */
export function moonPhaseText(phase: { illuminatedFraction: number; brightness: number }): string {
  return `${Math.round(phase.illuminatedFraction * 100)} % ${tr("environment/moon-lit", "lit")}, ${tr("environment/moon-brightness", "brightness")} ${phase.brightness.toFixed(2)}`;
}

/** Read-outs and clock fields are refreshed this often while the window is on the page. */
export const READOUT_REFRESH_MS = 500;

type SkyColor = "daylight" | "plan";

const sameColor = (a: Rgba, b: Rgba) => Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b) < 1 / 255;

/** The sky colour choice: the 3-D background is the daylight blue or the plan's background. */
export function skyColorOf(env: EnvironmentSettings, planBackground: Rgba): SkyColor {
  if (env.background3d === undefined) return env.sky.backdrop === "gradient" ? "daylight" : "plan";
  return sameColor(env.background3d, planBackground) ? "plan" : "daylight";
}

/** Sets the 3-D background for the choice; left unset where the views take that colour anyway. */
function setSkyColor(env: EnvironmentSettings, choice: SkyColor, planBackground: Rgba): void {
  const skyShown = env.sky.backdrop === "gradient";
  if (choice === "daylight") env.background3d = skyShown ? undefined : { ...SKY_BLUE };
  else env.background3d = skyShown ? { ...planBackground, a: 1 } : undefined;
}

/** The sun read-out: its azimuth and altitude. */
export function sunPositionText(sun: { azimuthDeg: number; elevationDeg: number }): string {
  return `${tr("environment/azimuth", "Azimuth")} ${sun.azimuthDeg.toFixed(1)}°, ${tr("environment/altitude", "Altitude")} ${sun.elevationDeg.toFixed(1)}°`;
}

/** The window's form over the values; `changed` runs after each committed field, `saveSettings` after a section opened or closed. */
export function environmentForm(values: EnvironmentValues, settings: SettingsRegistry, saveSettings: () => void, changed: () => void, live: EnvironmentLive): HTMLElement {
  const { env, location, tone } = values;
  const form = element("div", "environment-tool");
  const openSections = new Set(settings.getString(ENVIRONMENT_OPEN_SECTIONS).split(",").filter((id) => id !== ""));
  const rows = new EnvironmentRows(changed, () => live.allSettings.shown);
  const number = (field: NumberField, rule?: RowRule) => rows.number(field, rule);
  const check = (key: string, text: string, get: () => boolean, set: (on: boolean) => void, rule?: RowRule) => rows.check(key, text, get, set, rule);
  const choice = <T extends string | number>(key: string, text: string, options: Choices<T>, get: () => T, set: (value: T) => void, rule?: RowRule) =>
    rows.choice(key, text, options, get, set, rule);
  const color = (key: string, text: string, get: () => Rgba, set: (color: Rgba) => void, rule?: RowRule) => rows.color(key, text, get, set, rule);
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
  const advanced = { advanced: true };

  const manualSun = { shown: () => env.sun.posMode === "manual" };
  const fogOn = () => env.fog.enabled;
  form.append(
    check("environment/all-settings", "All settings", () => live.allSettings.shown, (on) => (live.allSettings.shown = on), { keepsPlan: true }),
    section("time", "environment/section-place", "Time and place", [
      ...clockRows(rows, live.clock),
      ...(live.sky ? [locationButton(rows, location, live.sky, changed)] : []),
      number({ key: "environment/latitude", text: "Latitude", get: () => location.latLon.x, set: (v) => (location.latLon = new Vec2(v, location.latLon.y)), minimum: -90, maximum: 90, decimals: 4, unit: "°" }),
      number({ key: "environment/longitude", text: "Longitude", get: () => location.latLon.y, set: (v) => (location.latLon = new Vec2(location.latLon.x, v)), minimum: -180, maximum: 180, decimals: 4, unit: "°" }),
      number({ key: "environment/height-asl", text: "Height above sea level", get: () => location.heightAsl, set: (v) => (location.heightAsl = v), minimum: -500, maximum: 9000, decimals: 0, unit: "m" }, advanced),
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
      rows.readout("environment/sun-now", "Sun position:", () => sunPositionText(live.sun())),
      check("environment/moon-light", "Moon light at night", () => env.sun.moonEnabled, (on) => (env.sun.moonEnabled = on)),
      check("environment/moon-follows-phase", "Moonlight follows the phase", () => env.sun.moonFollowsPhase, (on) => (env.sun.moonFollowsPhase = on), { shown: () => env.sun.moonEnabled, advanced: true }),
      ...(live.sky ? [rows.readout("environment/moon-phase", "Moon phase:", () => moonPhaseText(live.sky!.moonPhase(live.clock.clock.time())), { shown: () => env.sun.moonEnabled })] : []),
      check("environment/smooth-astronomy", "Smooth (rebuild every frame)", () => env.sky.smoothAstronomy, (on) => (env.sky.smoothAstronomy = on), advanced),
    ]),
    section("ambient", "environment/section-ambient", "Ambient light", [
      check("environment/ambient-follows-sun", "Ambient follows the sun", () => env.sun.ambientFollowsSun, (on) => (env.sun.ambientFollowsSun = on)),
      number({ key: "environment/ambient-2d", text: "2D", get: () => env.ambient2d.intensity, set: (v) => (env.ambient2d.intensity = v), minimum: 0, maximum: 4, decimals: 2, step: 0.1 }, advanced),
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
        (background) => {
          setBackground(env, background);
          if (background === "plain") env.background3d = undefined;
        },
      ),
      choice<SkyColor>(
        "environment/sky-color",
        "Sky color",
        [
          ["daylight", "environment/sky-color-daylight", "Daylight blue"],
          ["plan", "environment/sky-color-plan", "Same as plan background"],
        ],
        () => skyColorOf(env, live.planBackground()),
        (choice) => setSkyColor(env, choice, live.planBackground()),
        { shown: () => backgroundOf(env) !== "plain" },
      ),
      choice("environment/clouds", "Clouds", CLOUD_CHOICES, () => nearest(CLOUD_CHOICES, env.sky.cloudCoverage), (coverage) => (env.sky.cloudCoverage = coverage)),
      number({ key: "environment/wind-from", text: "Wind from", get: () => env.sky.cloudWindFrom, set: (v) => (env.sky.cloudWindFrom = v), minimum: 0, maximum: 360, decimals: 0, unit: "°" }, { shown: () => env.sky.cloudCoverage > 0, advanced: true }),
      choice("environment/night-sky", "Night sky", NIGHT_SKY_CHOICES, () => nearest(NIGHT_SKY_CHOICES, env.sky.starLimit), (limit) => (env.sky.starLimit = limit)),
    ]),
    section("fog", "environment/section-fog", "Fog", [
      check("environment/fog", "Distance fog", () => env.fog.enabled, (on) => (env.fog.enabled = on)),
      number({ key: "environment/fog-start", text: "Fog start", get: () => env.fog.start, set: (v) => (env.fog.start = v), minimum: 0, maximum: 100_000, decimals: 0, unit: "m" }, { shown: fogOn }),
      number({ key: "environment/fog-end", text: "Fog full", get: () => env.fog.end, set: (v) => (env.fog.end = v), minimum: 0, maximum: 100_000, decimals: 0, unit: "m" }, { shown: fogOn }),
      check("environment/fog-background", "Use background color", () => env.fog.color === undefined, (on) => (env.fog.color = on ? undefined : { r: 0.8, g: 0.85, b: 0.9, a: 1 }), { shown: fogOn }),
      color("environment/fog-color", "Fog color", () => env.fog.color ?? { r: 0.8, g: 0.85, b: 0.9, a: 1 }, (c) => (env.fog.color = c), { shown: () => fogOn() && env.fog.color !== undefined }),
    ]),
    section("ground", "environment/section-ground", "3D background", [
      check("environment/ground", "Endless flat ground", () => env.sky.ground, (on) => (env.sky.ground = on)),
      check("environment/ground-from-sky", "Color from the sky", () => env.sky.groundColor === undefined, (on) => (env.sky.groundColor = on ? undefined : { r: 0.45, g: 0.5, b: 0.4, a: 1 }), { shown: () => env.sky.ground }),
      color("environment/ground-color", "Ground color", () => env.sky.groundColor ?? { r: 0.45, g: 0.5, b: 0.4, a: 1 }, (c) => (env.sky.groundColor = c), { shown: () => env.sky.ground && env.sky.groundColor !== undefined }),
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
        advanced,
      ),
    ]),
  );
  rows.refresh();
  const timer = setInterval(() => {
    if (form.isConnected) rows.follow();
    else clearInterval(timer);
  }, READOUT_REFRESH_MS);
  return form;
}

/** "Select location…": the picker's place becomes the plan's latitude, longitude and height. */
function locationButton(rows: EnvironmentRows, location: LocationSettings, sky: EnvironmentSky, changed: () => void): HTMLElement {
  return rows.button("environment/select-location", "Select location…", () => {
    void sky.pickLocation({ latitude: location.latLon.x, longitude: location.latLon.y, height: location.heightAsl }).then((picked) => {
      if (!picked) return;
      location.latLon = new Vec2(picked.latitude, picked.longitude);
      location.heightAsl = picked.height;
      changed();
      sky.refill?.();
    });
  });
}

export interface EnvironmentToolParts {
  frame: ApplicationFrame;
  settings: SettingsRegistry;
  saveSettings(): void;
  /** The window changed the simulation clock (the clock display shows it). */
  clockChanged(): void;
  sky?: EnvironmentSky;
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
/** Opens the window, or closes it when open; `openOnly` leaves an open window open. */
export function environmentToolToggle(parts: EnvironmentToolParts): (openOnly?: boolean) => void {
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
  const clock = environment.clock;
  const clockChanged = () => {
    frame.editor.requestRedraw();
    parts.clockChanged();
  };
  const live: EnvironmentLive = {
    clock: {
      clock,
      changed: clockChanged,
      storeAsStart: () => {
        const copy = propertiesWithClock(model.properties(), clock.record());
        follower.adopted(copy);
        model.inChangeGroup(() => model.replace(copy.id, copy));
      },
      backToStart: () => clock.restore(readClockRecord(model.existingProperties() ?? new Properties())),
    },
    sun: () => environment.sun(),
    planBackground: () => environment.planBackground,
    allSettings: { shown: false },
    ...(parts.sky ? { sky: { ...parts.sky, refill: () => open?.isOpen && fill(open) } } : {}),
  };
  const fill = (window: ToolWindow) => {
    const values = currentValues();
    const commit = () => {
      const copy = model.properties().clone() as Properties;
      writeEnvironmentValues(copy, values);
      follower.adopted(copy);
      model.inChangeGroup(() => model.replace(copy.id, copy));
      environment.adoptEdited(copy, copyEnvironment(values.env), { ...values.location });
      frame.editor.requestRedraw();
    };
    window.body.replaceChildren(environmentForm(values, settings, parts.saveSettings, commit, live));
  };
  const follower = followPlanProperties(model, environment, () => {
    frame.editor.requestRedraw();
    if (open?.isOpen) fill(open);
  });
  return (openOnly = false) => {
    if (open?.isOpen && openOnly) return;
    if (open?.isOpen) {
      open.close();
      open = undefined;
      return;
    }
    open = frame.editor.ui.openToolWindow({ id: "environment-tool", title: tr("environment/title", "Environment"), width: WINDOW_WIDTH, storeSize: true });
    fill(open);
  };
}
