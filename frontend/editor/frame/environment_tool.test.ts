// @vitest-environment happy-dom
// The "Environment" window's form: each committed field changes its value
// (the choices map to the sky's and tone's values), rows that do not apply
// are hidden, the sections' open state is kept in its setting, and the three
// records are written into the plan's properties.
import { describe, expect, it, vi } from "vitest";
import { Properties } from "../../document/plan/properties";
import { Vec2 } from "../../platform/core/vec2";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { editorDefaults, readEnvironment } from "../views/environment_properties";
import { readLocationSettings } from "../views/view_properties";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { PlanModel } from "../../document/plan/plan_model";
import { ViewEnvironment, type ViewTarget } from "../views/view_environment";
import { defaultViewSettings } from "../views/view_properties";
import { SimulationClock } from "../views/simulation_clock";
import { dateText, timeText, withDate, withTime } from "./environment_clock";
import { backgroundOf, skyColorOf, type EnvironmentLive, ENVIRONMENT_OPEN_SECTIONS, environmentForm, followPlanProperties, READOUT_REFRESH_MS, readTone, writeEnvironmentValues, type EnvironmentValues } from "./environment_tool";

/** A Wednesday noon in this computer's time zone. */
const NOW = new Date(2026, 5, 17, 12, 0, 0).getTime();
const PLAN_BACKGROUND = { r: 1, g: 1, b: 1, a: 1 };

function setUp() {
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  const values: EnvironmentValues = {
    env: editorDefaults(),
    location: { latLon: new Vec2(46.9, 7.4), northAngle: 0, heightAsl: 540 },
    tone: { exposure: 1, operator: "pbr-neutral" },
  };
  let commits = 0;
  let saved = 0;
  const events: string[] = [];
  const clock = new SimulationClock(() => NOW);
  const live: EnvironmentLive = {
    clock: {
      clock,
      changed: () => events.push(`changed ${clock.mode}`),
      storeAsStart: () => events.push("stored"),
      backToStart: () => clock.setMode("realtime"),
    },
    sun: () => ({ azimuthDeg: values.env.sun.azimuthDeg, elevationDeg: values.env.sun.elevationDeg }),
    planBackground: () => PLAN_BACKGROUND,
    allSettings: { shown: false },
  };
  const form = environmentForm(values, settings, () => void saved++, () => void commits++, live);
  document.body.replaceChildren(form);
  const field = <T extends HTMLElement>(key: string) => form.querySelector<T>(`[data-field="environment/${key}"]`)!;
  return { settings, values, form, field, clock, events, live, commits: () => commits, saved: () => saved };
}

const enter = (input: HTMLInputElement | HTMLSelectElement, value: string) => {
  input.value = value;
  input.dispatchEvent(new Event("change"));
};
const tick = (box: HTMLInputElement) => {
  box.checked = !box.checked;
  box.dispatchEvent(new Event("change"));
};
const rowShown = (input: HTMLElement) => !input.closest<HTMLElement>(".environment-row")!.hidden;

describe("the environment window", () => {
  it.each([
    ["latitude", "12.5", (v: EnvironmentValues) => v.location.latLon.x, 12.5],
    ["north-angle", "30", (v: EnvironmentValues) => v.location.northAngle, 30],
    ["ambient-3d", "0.8", (v: EnvironmentValues) => v.env.ambient3d.intensity, 0.8],
    ["clouds", "0.5", (v: EnvironmentValues) => v.env.sky.cloudCoverage, 0.5],
    ["night-sky", "6", (v: EnvironmentValues) => v.env.sky.starLimit, 6],
    ["exposure", "1.5", (v: EnvironmentValues) => v.tone.exposure, 1.5],
    ["highlights", "reinhard", (v: EnvironmentValues) => v.tone.operator, "reinhard"],
    ["background", "sky", (v: EnvironmentValues) => backgroundOf(v.env), "sky"],
    ["background", "plain", (v: EnvironmentValues) => [v.env.sky.backdrop, v.env.sun.skyFollowsSun].join(), "none,false"],
  ])("%s set to %s commits once", (key, text, read, expected) => {
    const { values, field, commits } = setUp();
    enter(field(key), text);
    expect([read(values), commits()]).toEqual([expected, 1]);
  });

  it("shows the sun's angles only when set by hand, and the fog's rows only with fog", () => {
    const { values, field } = setUp();
    expect([rowShown(field("azimuth")), rowShown(field("fog-start"))]).toEqual([true, false]);
    enter(field("sun-position"), "simulation");
    tick(field("fog"));
    expect([values.env.sun.posMode, values.env.fog.enabled]).toEqual(["simulation", true]);
    expect([rowShown(field("azimuth")), rowShown(field("fog-start")), rowShown(field("fog-color"))]).toEqual([false, true, false]);
    tick(field("fog-background"));
    expect([rowShown(field("fog-color")), values.env.fog.color !== undefined]).toEqual([true, true]);
  });

  it("keeps the open sections in its setting", () => {
    const { settings, form, saved } = setUp();
    expect(form.querySelector("#environment-time")!.querySelector(".collapsible-section-body")).not.toBeNull();
    form.querySelector<HTMLElement>("#environment-fog .collapsible-section-header")!.click();
    form.querySelector<HTMLElement>("#environment-time .collapsible-section-header")!.click();
    expect([settings.getString(ENVIRONMENT_OPEN_SECTIONS), saved()]).toEqual(["sun,fog", 2]);
  });

  it("sets the clock's mode, date and time without a step of the plan, and stores it as the start through its button", () => {
    const { field, clock, events, commits } = setUp();
    expect([field<HTMLInputElement>("date").value, field<HTMLInputElement>("time").value]).toEqual(["2026-06-17", "12:00:00"]);
    enter(field("clock"), "fixed");
    enter(field("date"), "2026-12-24");
    enter(field("time"), "18:30");
    expect([dateText(clock.time()), timeText(clock.time()), clock.mode, clock.running]).toEqual(["2026-12-24", "18:30:00", "fixed", false]);
    enter(field("time"), "25:00");
    expect(field<HTMLInputElement>("time").value).toBe("18:30:00");
    tick(field("follow-simulation"));
    expect([clock.mode, clock.running]).toEqual(["running", true]);
    field("store-start").click();
    field("back-to-start").click();
    expect([clock.mode, commits()]).toEqual(["realtime", 0]);
    expect(events).toEqual(["changed fixed", "changed fixed", "changed fixed", "changed running", "stored", "changed realtime"]);
  });

  it.each([
    ["2026-02-29", "12:00", undefined, "not a leap year"],
    ["2028-02-29", "07:05:09", new Date(2028, 1, 29, 7, 5, 9).getTime(), "a leap day"],
    ["24.12.2026", "12:00", undefined, "another date form"],
    ["2026-06-17", "12:60", undefined, "minute 60"],
  ])("date %s and time %s read as %s (%s)", (date, time, expected, _case) => {
    const moved = withDate(NOW, date);
    expect(moved === undefined ? undefined : withTime(moved, time)).toBe(expected);
  });

  it("shows the advanced rows with All settings only", () => {
    const { field, live, commits } = setUp();
    expect([rowShown(field("height-asl")), rowShown(field("highlights")), rowShown(field("latitude"))]).toEqual([false, false, true]);
    tick(field("all-settings"));
    expect([live.allSettings.shown, rowShown(field("height-asl")), rowShown(field("highlights")), commits()]).toEqual([true, true, true, 0]);
  });

  it("shows the sun's position now, refreshed while the window is open", async () => {
    vi.useFakeTimers();
    try {
      const { values, field } = setUp();
      expect(field("sun-now").textContent).toBe("Azimuth 180.0°, Altitude 60.0°");
      values.env.sun.azimuthDeg = 95.25;
      await vi.advanceTimersByTimeAsync(READOUT_REFRESH_MS);
      expect(field("sun-now").textContent).toBe("Azimuth 95.3°, Altitude 60.0°");
    } finally {
      vi.useRealTimers();
    }
  });

  it("the sky colour is the daylight blue or the plan's background; a plain background is the plan's", () => {
    const { values, field } = setUp();
    enter(field("background"), "sky");
    expect([skyColorOf(values.env, PLAN_BACKGROUND), values.env.background3d]).toEqual(["daylight", undefined]);
    enter(field("sky-color"), "plan");
    expect(values.env.background3d).toEqual(PLAN_BACKGROUND);
    enter(field("background"), "follows-sun");
    expect(skyColorOf(values.env, PLAN_BACKGROUND)).toBe("plan");
    enter(field("sky-color"), "daylight");
    expect([skyColorOf(values.env, PLAN_BACKGROUND), values.env.background3d?.r]).toEqual(["daylight", 0x9c / 255]);
    enter(field("background"), "plain");
    expect([values.env.background3d, rowShown(field("sky-color"))]).toEqual([undefined, false]);
  });

  it("writes the environment, location and tone records that read back the same", () => {
    const properties = new Properties();
    const values: EnvironmentValues = {
      env: { ...editorDefaults(), fog: { enabled: true, color: undefined, start: 50, end: 400 } },
      location: { latLon: new Vec2(-33.9, 151.2), northAngle: 15, heightAsl: 20 },
      tone: { exposure: 0.7, operator: "clip" },
    };
    writeEnvironmentValues(properties, values);
    expect(readEnvironment(properties).fog).toEqual(values.env.fog);
    expect(readLocationSettings(properties)).toEqual(values.location);
    expect(readTone(properties)).toEqual(values.tone);
  });
});

describe("the view environment follows the plan's properties", () => {
  const setUp = () => {
    const settings = new SettingsRegistry();
    registerApplicationSettings(settings, { platform: "linux" });
    const model = new PlanModel();
    model.properties();
    const environment = new ViewEnvironment({ settings, target: {} as ViewTarget, shared: new Map(), paintTexture: () => undefined });
    environment.readPlan(model.properties());
    let followed = 0;
    const follower = followPlanProperties(model, environment, () => void followed++);
    return { model, environment, follower, followed: () => followed };
  };
  const savedNorth = (environment: ViewEnvironment, model: PlanModel) => {
    const copy = model.properties().clone() as Properties;
    environment.writePlan(copy, defaultViewSettings(), 1);
    return readLocationSettings(copy).northAngle;
  };

  it("a north angle set through the element context (the compass's handle) is shown and saved, and undone again", () => {
    const { model, environment, followed } = setUp();
    model.inChangeGroup(() => model.context.setPlanProperty("northAngle", 30));
    expect([environment.location?.northAngle, savedNorth(environment, model), followed()]).toEqual([30, 30, 1]);
    model.undo();
    expect([environment.location?.northAngle, savedNorth(environment, model), followed()]).toEqual([0, 0, 2]);
  });

  it("properties the caller handed over itself are not read again", () => {
    const { model, follower, followed } = setUp();
    const copy = model.properties().clone() as Properties;
    copy.setPlanProperty("northAngle", 45);
    follower.adopted(copy);
    model.replace(copy.id, copy);
    expect(followed()).toBe(0);
  });
});
