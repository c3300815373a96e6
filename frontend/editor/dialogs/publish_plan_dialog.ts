// "Publish Plan" and "Create Share Link" (File > "Publish"): the plan's
// preview picture, title, author, description (rich text, every run at least
// 14 points) and content licence, for publishing also "Email me once the plan
// is published". OK ("Publish" / "Create Link") is enabled only with a title
// and an author; it stores author, description and licence in the plan's
// properties (one change) and sends the saved plan with the preview to the
// service. A failure keeps the dialog open for another try. The share link
// shown is built by the client from the service's origin and the answer's
// page path, never taken as the answer gives it; everything from the service
// is shown as text.
import { planContentLicense, type ContentLicense } from "../../document/plan/content_license";
import type { Properties } from "../../document/plan/properties";
import type { StyledRun } from "../../document/properties/rich_text_runs";
import { toPlainText } from "../../document/richtext/text_export";
import type { ColorDialogSettings } from "../../io/widgets/color_dialog";
import { tr } from "../../platform/i18n/page_translator";
import { notify } from "../../platform/notices";
import type { GallerySubmissionResult, ServerClient } from "../../platform/server/server_client";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { descriptionField, licenseChoice } from "./plan_text_fields";

const NS = "publish-plan";
const t = (key: string, english: string) => tr(`${NS}/${key}`, english);

export type SubmissionKind = "publish" | "share";

/** The description box: millimetres of its text layout, and CSS pixels per millimetre. */
const DESCRIPTION_BOX = { width: 110, height: 35, scale: 4 };

/** What the dialog starts with. */
export interface PublishValues {
  title: string;
  author: string;
  license: ContentLicense;
  description: StyledRun[];
}

/** The plan's name without ".qzf" or ".qln". */
export function publishTitleOf(planName: string): string {
  return planName.replace(/\.(qzf|qln)$/i, "");
}

/** Title = the plan name; author = the plan's, else the account's display name; licence = the plan's, else CC0. */
export function publishValuesOf(properties: Properties, planName: string, displayName: string): PublishValues {
  const author = properties.author().trim();
  return {
    title: publishTitleOf(planName),
    author: author === "" ? displayName : properties.author(),
    license: planContentLicense(properties) ?? "cc0",
    description: properties.description(),
  };
}

/** OK needs a title and an author (blanks alone count as none). */
export function canSubmit(title: string, author: string): boolean {
  return title.trim() !== "" && author.trim() !== "";
}

/** The text of a failed submission. */
export function submissionFailureText(result: Exclude<GallerySubmissionResult, { ok: true }>): string {
  switch (result.reason) {
    case "rate-limited":
      return t("rate-limited", "Submission limit reached — please try again tomorrow.");
    case "network":
      return t("network-failed", "Upload failed — check your connection and try again.");
    case "no-link":
      return t("no-link", "The service answered without a usable share link.");
    case "http":
      return `HTTP ${result.status}: ${result.message}`;
  }
}

/** The plan properties the dialog writes: author, description and licence. */
export interface PublishedProperties {
  author: string;
  license: ContentLicense;
  description: StyledRun[];
}

export interface PublishPlanDeps {
  client: ServerClient;
  /** The plan's properties as they are now. */
  properties: () => Properties;
  /** The name the plan is shown under ("yard.qzf"). */
  planName: string;
  /** The account's display name, the author when the plan names none. */
  displayName: string;
  /** The preview picture (PNG); null when none could be made. */
  preview: () => Promise<Uint8Array | null>;
  /** Stores the values in the plan's properties as one change. */
  store: (values: PublishedProperties) => void;
  /** The saved plan's bytes (after `store`). */
  planBytes: () => Uint8Array;
  copyText: (text: string) => Promise<void>;
  colorSettings: ColorDialogSettings;
}

function labelled(className: string, caption: string, control: HTMLElement): HTMLElement {
  const row = element("label", `publish-row ${className}`);
  row.append(element("span", "publish-caption", caption), control);
  return row;
}

function textInput(value: string): HTMLInputElement {
  const input = element("input", "publish-input");
  input.type = "text";
  input.value = value;
  return input;
}

const sameRuns = (a: readonly StyledRun[], b: readonly StyledRun[]) => JSON.stringify(a) === JSON.stringify(b);

/** Opens the dialog; answers whether the plan was submitted. */
export async function openPublishPlanDialog(deps: PublishPlanDeps, kind: SubmissionKind): Promise<boolean> {
  // The preview is taken before the dialog covers the plan.
  const png = await deps.preview().catch((error: unknown) => {
    console.warn("The plan preview could not be made:", error instanceof Error ? error.message : String(error));
    return null;
  });
  const start = publishValuesOf(deps.properties(), deps.planName, deps.displayName);
  const content = element("div", `publish-plan-dialog publish-${kind}`);
  const picture = element("div", "publish-preview");
  let pictureUrl: string | null = null;
  if (png !== null) {
    pictureUrl = URL.createObjectURL(new Blob([png as BlobPart], { type: "image/png" }));
    const image = element("img", "publish-preview-image");
    image.alt = t("preview", "Preview");
    image.src = pictureUrl;
    picture.append(image);
  } else {
    picture.append(element("span", "publish-preview-none", t("no-preview", "No preview picture")));
  }
  const title = textInput(start.title);
  title.classList.add("publish-title");
  const author = textInput(start.author);
  author.classList.add("publish-author");
  const { element: description, box } = descriptionField("publish-description", start.description, DESCRIPTION_BOX, deps.colorSettings);
  const license = licenseChoice("publish", start.license, false);
  const notifyBox = element("input", "publish-notify-box");
  notifyBox.type = "checkbox";
  notifyBox.checked = true;
  const notifyRow = element("label", "publish-notify");
  notifyRow.append(notifyBox, element("span", "", t("notify", "Email me once the plan is published")));
  const note = element(
    "div",
    "publish-note",
    kind === "publish"
      ? t("note-publish", "Please check the image, author, description and license: once the plan is approved, all of them become public.")
      : t("note-share", "The link works immediately for anyone who has it; the plan is not listed in the public gallery. It will still be reviewed afterwards."),
  );
  const problem = element("div", "publish-problem");
  problem.setAttribute("role", "alert");
  content.append(
    picture,
    labelled("publish-title-row", t("title-label", "Title"), title),
    labelled("publish-author-row", t("author", "Author"), author),
    element("div", "publish-caption", t("description", "Description")),
    description,
    labelled("publish-license-row", t("license", "License"), license.element),
    ...(kind === "publish" ? [notifyRow] : []),
    note,
    problem,
  );

  let enableOk: (enabled: boolean) => void = () => {};
  let sending = false;
  const validate = () => enableOk(!sending && canSubmit(title.value, author.value));
  title.addEventListener("input", validate);
  author.addEventListener("input", validate);
  let link: string | null = null;

  const submit = async (): Promise<boolean> => {
    if (!canSubmit(title.value, author.value)) return false;
    sending = true;
    validate();
    problem.textContent = "";
    try {
      const values: PublishedProperties = { author: author.value.trim(), license: license.value() ?? "cc0", description: box.controller.text.toStyledRuns() };
      // A second try with the same values adds no further change.
      const current = deps.properties();
      if (current.author() !== values.author || current.license() !== values.license || !sameRuns(current.description(), values.description)) deps.store(values);
      const result = await deps.client.submitPlan({
        kind,
        title: title.value.trim(),
        author: values.author,
        description: toPlainText(box.controller.text),
        license: values.license,
        notify: notifyBox.checked,
        plan: deps.planBytes(),
        image: png,
      });
      if (result.ok) {
        link = result.link;
        return true;
      }
      const text = submissionFailureText(result);
      console.warn(`The plan could not be ${kind === "publish" ? "published" : "shared"}:`, text);
      problem.textContent = text;
      return false;
    } catch (error) {
      console.error("The plan could not be submitted:", error);
      problem.textContent = t("network-failed", "Upload failed — check your connection and try again.");
      return false;
    } finally {
      sending = false;
      validate();
    }
  };

  const heading = kind === "publish" ? t("title", "Publish Plan") : t("share-title", "Create Share Link");
  let result: string;
  try {
    result = await openDialog(heading, content, ["CLOSE", "OK"], {
      modal: true,
      titleKey: `${NS}/${kind === "publish" ? "title" : "share-title"}`,
      headerIcons: [manualHeaderIcon("account-and-server")],
      texts: { OK: kind === "publish" ? t("publish", "Publish") : t("create-link", "Create Link"), CLOSE: t("cancel", "Cancel") },
      onOpen: () => title.focus(),
      okEnabler: (enable) => {
        enableOk = enable;
        validate();
      },
      veto: (answer) => (answer === "OK" ? submit() : !sending),
    });
  } finally {
    box.destroy();
    if (pictureUrl !== null) URL.revokeObjectURL(pictureUrl);
  }
  if (result !== "OK") return false;
  if (kind === "share" && link !== null) await showShareLink(link, deps.copyText);
  else if (kind === "publish") await showSubmitted(notifyBox.checked);
  return true;
}

/** "Plan submitted": the review note and, with notification, the email line. */
async function showSubmitted(withEmail: boolean): Promise<void> {
  const content = element("div", "publish-submitted");
  content.append(element("p", "publish-submitted-text", t("submitted-text", "Thank you! Your plan is now in the review queue; publication can take a few days.")));
  if (withEmail) content.append(element("p", "publish-submitted-email", t("submitted-email", "You will get an email once it is published.")));
  await openDialog(t("submitted-title", "Plan submitted"), content, ["OK"], { titleKey: `${NS}/submitted-title` });
}

/** "Your share link is ready:" with the link as text and "Copy link". */
async function showShareLink(link: string, copyText: (text: string) => Promise<void>): Promise<void> {
  const content = element("div", "publish-share-link");
  const field = element("input", "publish-share-link-text");
  field.type = "text";
  field.readOnly = true;
  field.value = link;
  field.addEventListener("focus", () => field.select());
  const copy = element("button", "publish-copy-link secondary", t("copy-link", "Copy link"));
  copy.type = "button";
  copy.addEventListener("click", () => {
    copyText(link).then(
      () => notify("info", t("link-copied", "Link copied.")),
      (error: unknown) => {
        console.warn("The share link could not be copied:", error instanceof Error ? error.message : String(error));
        notify("error", t("copy-failed", "The link could not be copied."));
      },
    );
  });
  const row = element("div", "publish-share-link-row");
  row.append(field, copy);
  content.append(element("p", "publish-share-link-caption", t("link-ready", "Your share link is ready:")), row);
  await openDialog(t("share-title", "Create Share Link"), content, ["OK"], { titleKey: `${NS}/share-title` });
}

/** Writes the published values into (a copy of) the plan's properties. */
export function writePublishedProperties(properties: Properties, values: PublishedProperties): void {
  properties.set("author", "s", values.author);
  properties.set("license", "s", values.license);
  properties.set("description", "text", values.description);
}

/** The largest preview picture sent, in pixels. */
export const PREVIEW_SIZE = { width: 640, height: 400 };

/** The view's picture (a PNG data address) scaled down to fit the preview size, as PNG bytes; null when it cannot be read. */
export async function previewPng(dataUrl: string, max = PREVIEW_SIZE): Promise<Uint8Array | null> {
  if (!dataUrl.startsWith("data:image/")) return null;
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  if (image.naturalWidth === 0 || image.naturalHeight === 0) return null;
  const scale = Math.min(1, max.width / image.naturalWidth, max.height / image.naturalHeight);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(image.naturalWidth * scale));
  canvas.height = Math.max(1, Math.round(image.naturalHeight * scale));
  const context = canvas.getContext("2d");
  if (context === null) return null;
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return blob === null ? null : new Uint8Array(await blob.arrayBuffer());
}
