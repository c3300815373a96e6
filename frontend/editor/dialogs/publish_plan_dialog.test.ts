// @vitest-environment happy-dom
// "Publish Plan" and "Create Share Link": the values the dialog starts with,
// OK disabled without a title or an author, a failed try that keeps the
// dialog open and stores the plan's values once, and the failure texts.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { Properties } from "../../document/plan/properties";
import { defaultCharacterStyle, defaultParagraphStyle } from "../../document/properties/rich_text_runs";
import type { GallerySubmission, GallerySubmissionResult, ServerClient } from "../../platform/server/server_client";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { closeAllDialogs } from "../../testing/close_dialogs";
import { canSubmit, openPublishPlanDialog, publishTitleOf, publishValuesOf, submissionFailureText, writePublishedProperties, type PublishPlanDeps, type PublishedProperties } from "./publish_plan_dialog";
import { stubTextCanvas } from "../../document/richtext/testing/text_canvas_stub";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const field = <T extends HTMLElement>(selector: string) => document.querySelector<T>(`.publish-plan-dialog ${selector}`)!;
const okButton = () => document.querySelector<HTMLButtonElement>('.vukla-dialog:has(.publish-plan-dialog) button[data-result="OK"]')!;
const type = (input: HTMLInputElement, text: string) => {
  input.value = text;
  input.dispatchEvent(new Event("input"));
};

// The description box measures and draws its text on a 2-D canvas, which the test page lacks.
beforeAll(stubTextCanvas);

afterEach(closeAllDialogs);

function planProperties(values: { author?: string; license?: string } = {}): Properties {
  const properties = new Properties();
  if (values.author !== undefined) properties.set("author", "s", values.author);
  if (values.license !== undefined) properties.set("license", "s", values.license);
  return properties;
}

function deps(answers: GallerySubmissionResult[], properties = planProperties()) {
  const sent: GallerySubmission[] = [];
  const stored: PublishedProperties[] = [];
  const client = {
    submitPlan: async (submission: GallerySubmission) => {
      sent.push(submission);
      return answers.shift() ?? { ok: false, reason: "network" };
    },
  } as unknown as ServerClient;
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  const given: PublishPlanDeps = {
    client,
    properties: () => properties,
    planName: "yard.qln",
    displayName: "Ann",
    preview: async () => null,
    store: (values) => {
      stored.push(values);
      writePublishedProperties(properties, values);
    },
    planBytes: () => new Uint8Array([1, 2, 3]),
    copyText: async () => {},
    colorSettings: { settings },
  };
  return { given, sent, stored };
}

describe("the values the dialog starts with", () => {
  it("title = the plan name without .qzf or .qln; author = the plan's, else the account's; licence = the plan's, else CC0", () => {
    expect([publishTitleOf("yard.qzf"), publishTitleOf("yard.QLN"), publishTitleOf("yard.qzf.bak")]).toEqual(["yard", "yard", "yard.qzf.bak"]);
    expect(publishValuesOf(planProperties(), "yard.qzf", "Ann")).toMatchObject({ title: "yard", author: "Ann", license: "cc0" });
    expect(publishValuesOf(planProperties({ author: "Ben", license: "cc-by-sa" }), "yard.qzf", "Ann")).toMatchObject({ author: "Ben", license: "cc-by-sa" });
    expect(publishValuesOf(planProperties({ author: "  ", license: "CC BY" }), "yard.qzf", "Ann")).toMatchObject({ author: "Ann", license: "cc0" });
  });

  it.each([
    ["yard", "Ann", true],
    ["", "Ann", false],
    ["   ", "Ann", false],
    ["yard", "", false],
  ])("title %j and author %j: OK enabled %s", (title, author, enabled) => {
    expect(canSubmit(title, author)).toBe(enabled);
  });
});

describe("the dialog", () => {
  it("publishing with an empty title keeps the OK button disabled; closing then sends nothing", async () => {
    const { given, sent } = deps([]);
    const answer = openPublishPlanDialog(given, "publish");
    await flush();
    expect(field<HTMLInputElement>(".publish-title").value).toBe("yard");
    expect(okButton().disabled).toBe(false);
    type(field(".publish-title"), "");
    expect(okButton().disabled).toBe(true);
    await closeTopDialog("OK");
    expect(openDialogCount()).toBe(1);
    expect(sent).toEqual([]);
    type(field(".publish-author"), "");
    type(field(".publish-title"), "Yard");
    expect(okButton().disabled).toBe(true);
    await closeTopDialog("CLOSE");
    expect(await answer).toBe(false);
  });

  it("a failed try stays open with its text; the second try stores nothing again and sends the same texts", async () => {
    const { given, sent, stored } = deps([{ ok: false, reason: "rate-limited" }, { ok: false, reason: "http", status: 503, message: "<b>busy</b>" }]);
    void openPublishPlanDialog(given, "share");
    await flush();
    expect(document.querySelector(".publish-notify-box")).toBeNull();
    await closeTopDialog("OK");
    expect(openDialogCount()).toBe(1);
    expect(field(".publish-problem").textContent).toBe("Submission limit reached — please try again tomorrow.");
    await closeTopDialog("OK");
    expect(field(".publish-problem").textContent).toBe("HTTP 503: <b>busy</b>");
    expect(field(".publish-problem").querySelector("b")).toBeNull();
    expect(stored).toEqual([{ author: "Ann", license: "cc0", description: [] }]);
    expect(sent.map((s) => [s.kind, s.title, s.author, s.license, [...s.plan], s.image])).toEqual([
      ["share", "yard", "Ann", "cc0", [1, 2, 3], null],
      ["share", "yard", "Ann", "cc0", [1, 2, 3], null],
    ]);
  });

  it("published: the plan's values go along, the submitted note names the email when asked for", async () => {
    const properties = planProperties({ author: "Ben", license: "cc-by" });
    properties.set("description", "text", [{ text: "Small", character: { ...defaultCharacterStyle(), size: 9 }, paragraph: defaultParagraphStyle() }]);
    const { given, sent, stored } = deps([{ ok: true, id: "g1", link: null }], properties);
    const answer = openPublishPlanDialog(given, "publish");
    await flush();
    await closeTopDialog("OK");
    await flush();
    expect(document.querySelector(".publish-submitted")?.textContent).toBe(
      "Thank you! Your plan is now in the review queue; publication can take a few days.You will get an email once it is published.",
    );
    await closeTopDialog("OK");
    expect(await answer).toBe(true);
    expect(sent[0]).toMatchObject({ kind: "publish", author: "Ben", license: "cc-by", notify: true });
    expect(sent[0]!.description.trim()).toBe("Small");
    // The description is raised to 14 points in the box, which is a change of the plan.
    expect(stored.map((s) => s.description.map((run) => run.character.size))).toEqual([[14]]);
  });
});

describe("failure texts", () => {
  it.each([
    [{ ok: false, reason: "rate-limited" }, "Submission limit reached — please try again tomorrow."],
    [{ ok: false, reason: "network" }, "Upload failed — check your connection and try again."],
    [{ ok: false, reason: "http", status: 400, message: "Bad Request" }, "HTTP 400: Bad Request"],
  ] as const)("%j reads %j", (result, text) => {
    expect(submissionFailureText(result)).toBe(text);
  });
});
