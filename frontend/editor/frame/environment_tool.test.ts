// @vitest-environment happy-dom
// The "Environment" window's form: each committed field changes its value
// (the choices map to the sky's and tone's values), rows that do not apply
// are hidden, the sections' open state is kept in its setting, and the three
// records are written into the plan's properties.
import { describe, expect, it } from "vitest";
import { Properties } from "../../document/plan/properties";
import { Vec2 } from "../../platform/core/vec2";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { editorDefaults, readEnvironment } from "../views/environment_properties";
import { readLocationSettings } from "../views/view_properties";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { PlanModel } from "../../document/plan/plan_model";
import { ViewEnvironment, type ViewTarget } from "../views/view_environment";
import { defaultViewSettings } from "../views/view_properties";
import { backgroundOf, ENVIRONMENT_OPEN_SECTIONS, environmentForm, followPlanProperties, readTone, writeEnvironmentValues, type EnvironmentValues } from "./environment_tool";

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
  const form = environmentForm(values, settings, () => void saved++, () => void commits++);
  document.body.replaceChildren(form);
  const field = <T extends HTMLElement>(key: string) => form.querySelector<T>(`[data-field="environment/${key}"]`)!;
  return { settings, values, form, field, commits: () => commits, saved: () => saved };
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
