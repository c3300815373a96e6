// The fields of a plan's own texts, shared by "Plan Properties" and the
// publishing dialog: the description in a rich text box with its toolbar
// (every run raised to at least 14 points), and the content licence choice
// with the link to the chosen licence's published text.
import { CONTENT_LICENSES, contentLicenseAddress, contentLicenseLabel, type ContentLicense } from "../../document/plan/content_license";
import type { StyledRun } from "../../document/properties/rich_text_runs";
import { RichTextBox } from "../../document/richtext/editing/rich_text_box";
import { RichTextToolbar } from "../../document/richtext/editing/rich_text_toolbar";
import { RichText } from "../../document/richtext/rich_text";
import { dialogColorPicker, type ColorDialogSettings } from "../../io/widgets/color_dialog";
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";

/** The label of a plan without a content licence. */
export const DEFAULT_LICENSE = "All rights reserved";
/** Description text smaller than this (points) is raised to it. */
export const MIN_DESCRIPTION_SIZE = 14;

/** The description as the box edits it: every run at least 14 points. */
export function raisedDescription(runs: readonly StyledRun[]): RichText {
  const text = RichText.fromStyledRuns(
    runs.map((run) => (run.character.size >= MIN_DESCRIPTION_SIZE ? run : { ...run, character: { ...run.character, size: MIN_DESCRIPTION_SIZE } })),
  );
  // Text typed into an empty description starts at 14 points too.
  text.defaultCharacter = { ...text.defaultCharacter, size: Math.max(MIN_DESCRIPTION_SIZE, text.defaultCharacter.size) };
  return text;
}

/** The size of a description box: millimetres of its text layout, and CSS pixels per millimetre. */
export interface DescriptionBoxSize {
  width: number;
  height: number;
  scale: number;
}

/** The description's box with its toolbar above it, in an element of the class; the caller destroys the box. */
export function descriptionField(className: string, runs: readonly StyledRun[], size: DescriptionBoxSize, colorSettings: ColorDialogSettings): { element: HTMLElement; box: RichTextBox } {
  const box = new RichTextBox(raisedDescription(runs), { ...size, background: "#ffffff" });
  const toolbar = new RichTextToolbar(box, { pickColor: dialogColorPicker(colorSettings) });
  const out = element("div", className);
  out.append(toolbar.element, box.element);
  return { element: out, box };
}

/**
 * The licence choice (classes `prefix` + "-license", "-license-link" and
 * "-license-controls"): the three licences, and first "All rights reserved"
 * (no licence) when `offerNone` is set; the link beside it follows the choice.
 */
export function licenseChoice(prefix: string, start: ContentLicense | undefined, offerNone: boolean): { element: HTMLElement; value(): ContentLicense | undefined } {
  const select = element("select", `${prefix}-license`);
  const option = (text: string, value: string) => {
    const entry = element("option", "", text);
    entry.value = value;
    select.append(entry);
  };
  if (offerNone) option(tr("plan-properties/license-default", DEFAULT_LICENSE), "");
  for (const id of CONTENT_LICENSES) option(contentLicenseLabel(id), id);
  select.value = start ?? (offerNone ? "" : CONTENT_LICENSES[0]);
  const value = () => CONTENT_LICENSES.find((id) => id === select.value);
  // Links of this class open in the system browser, after the confirmation the settings ask for.
  const link = element("a", `external-link ${prefix}-license-link`, tr("plan-properties/license-text", "License text"));
  link.rel = "noopener";
  const showLink = () => (link.href = contentLicenseAddress(value()));
  showLink();
  select.addEventListener("change", showLink);
  const out = element("span", `${prefix}-license-controls`);
  out.append(select, link);
  return { element: out, value };
}
