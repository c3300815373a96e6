// @vitest-environment happy-dom
// "Plan Properties": the values read from a plan (licence default, radius
// left to the scale), the dialog's scale choice and the radius following it,
// the annotation factor's lower bound, the licence choice with its link, the
// description raised to 14 points, and the values written back.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { Properties } from "../../document/plan/properties";
import { defaultCharacterStyle, defaultParagraphStyle } from "../../document/properties/rich_text_runs";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { planPropertyValues, showPlanPropertiesDialog, writePlanPropertyValues, type PlanPropertyValues } from "./plan_properties_dialog";
import { raisedDescription } from "../dialogs/plan_text_fields";
import { planSettingRegistry } from "./plan_settings";
import { closeAllDialogs } from "../../testing/close_dialogs";
import { stubTextCanvas } from "../../document/richtext/testing/text_canvas_stub";

const registry = planSettingRegistry();
const radiusOf = (values: PlanPropertyValues | undefined) => values?.settings.get("minTrackRadius");

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};
const field = <T extends HTMLElement>(selector: string) => document.querySelector<T>(`.plan-properties-dialog ${selector}`)!;
const commit = (input: HTMLInputElement, text: string) => {
  input.value = text;
  input.dispatchEvent(new Event("change"));
};
const run = (text: string, size: number) => ({ text, character: { ...defaultCharacterStyle(), size }, paragraph: defaultParagraphStyle() });

async function edit(start: PlanPropertyValues, change: () => void, result: "OK" | "CLOSE" = "OK") {
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  const answer = showPlanPropertiesDialog(start, registry, { settings });
  await flush();
  change();
  await closeTopDialog(result);
  return answer;
}

// The description box measures and draws its text on a 2-D canvas, which the test page lacks.
beforeAll(stubTextCanvas);

afterEach(closeAllDialogs);

describe("plan properties", () => {
  it("reads a plan without values as its defaults: the radius stays the scale's, the licence reads All rights reserved", () => {
    const properties = new Properties();
    properties.set("scale", "f", 87);
    const values = planPropertyValues(properties, registry);
    expect(values).toMatchObject({ scale: 87, annotationScale: 1, author: "", license: undefined });
    expect(radiusOf(values)).toBeUndefined();
  });

  it.each([
    ["cc-by-sa", "cc-by-sa"],
    ["CC BY 4.0", undefined],
    ["", undefined],
  ])("reads the stored licence %j as %j", (stored, license) => {
    const properties = new Properties();
    properties.set("license", "s", stored);
    expect(planPropertyValues(properties, registry).license).toBe(license);
  });

  it("offers All rights reserved and the three licences, each with the link to its text", async () => {
    const start = planPropertyValues(new Properties(), registry);
    const links: string[] = [];
    const answer = await edit(start, () => {
      const select = field<HTMLSelectElement>(".plan-properties-license");
      const link = field<HTMLAnchorElement>(".plan-properties-license-link");
      expect([...select.options].map((entry) => [entry.value, entry.textContent])).toEqual([
        ["", "All rights reserved"],
        ["cc0", "CC0 (Public Domain)"],
        ["cc-by", "CC BY 4.0"],
        ["cc-by-sa", "CC BY-SA 4.0"],
      ]);
      expect(link.classList.contains("external-link")).toBe(true);
      for (const id of ["", "cc0", "cc-by", "cc-by-sa"]) {
        select.value = id;
        select.dispatchEvent(new Event("change"));
        links.push(link.href);
      }
    });
    expect(links).toEqual([
      "https://creativecommons.org/",
      "https://creativecommons.org/publicdomain/zero/1.0/",
      "https://creativecommons.org/licenses/by/4.0/",
      "https://creativecommons.org/licenses/by-sa/4.0/",
    ]);
    expect(answer?.license).toBe("cc-by-sa");
  });

  it.each([
    ["a preset", () => ((field<HTMLSelectElement>(".plan-properties-scale").value = "N"), field(".plan-properties-scale").dispatchEvent(new Event("change"))), 160, "N", 414.3],
    ["a custom ratio", () => commit(field(".plan-properties-ratio"), "100"), 100, "custom", 662.9],
    ["a ratio of a preset typed in", () => commit(field(".plan-properties-ratio"), "220"), 220, "Z", 301.3],
  ])("takes %s as the scale, and a radius the plan does not store follows it", async (_name, change, scale, preset, radius) => {
    const start = planPropertyValues(new Properties(), registry);
    const answer = edit({ ...start, scale: 87 }, () => {
      change();
      expect(field<HTMLSelectElement>(".plan-properties-scale").value).toBe(preset);
      expect(Number(field<HTMLInputElement>(".plan-properties-radius").value)).toBeCloseTo(radius, 1);
    });
    const edited = await answer;
    expect(edited?.scale).toBe(scale);
    expect(radiusOf(edited)).toBeUndefined();
  });

  it("keeps a stored radius when the scale changes, clamps the annotation factor and answers nothing on Close", async () => {
    const start = { ...planPropertyValues(new Properties(), registry), scale: 87, settings: new Map([["minTrackRadius", 500]]) };
    const edited = await edit(start, () => {
      commit(field(".plan-properties-ratio"), "160");
      commit(field(".plan-properties-annotation"), "0");
      commit(field(".plan-properties-author"), "Ann");
      field<HTMLInputElement>(".plan-properties-author").value = "Ann";
    });
    expect(edited).toMatchObject({ scale: 160, annotationScale: 0.01, author: "Ann" });
    expect(radiusOf(edited)).toBe(500);
    expect(await edit(start, () => commit(field(".plan-properties-ratio"), "160"), "CLOSE")).toBeUndefined();
  });

  it("raises description text below 14 points to 14 and leaves larger text", () => {
    const runs = raisedDescription([run("small ", 9), run("large", 20)]).toStyledRuns();
    expect(runs.map((r) => [r.text, r.character.size])).toEqual([["small ", 14], ["large", 20]]);
    expect(raisedDescription([]).characterStyleAt(0).size).toBe(14);
  });

  it("writes every value into the properties", () => {
    const properties = new Properties();
    const values: PlanPropertyValues = {
      scale: 160,
      settings: new Map([["minTrackRadius", undefined]]),
      annotationScale: 2,
      backgroundColor: { r: 1, g: 0, b: 0, a: 1 },
      author: "Ann",
      license: "cc-by",
      description: [run("Hello", 14)],
    };
    writePlanPropertyValues(properties, values, registry);
    expect(planPropertyValues(properties, registry)).toEqual(values);
    expect(properties.minTrackRadius()).toBeCloseTo(66294 / 160);
    expect(properties.license()).toBe("cc-by");
    writePlanPropertyValues(properties, { ...values, license: undefined, settings: new Map([["minTrackRadius", 300]]) }, registry);
    expect([properties.license(), properties.minTrackRadius()]).toEqual(["", 300]);
  });
});
