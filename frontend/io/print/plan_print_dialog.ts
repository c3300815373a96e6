// The "Print" dialog of the plan: its dimensions, the paper, the scale 1:N
// with "Fit on page" and the page count, the picture options and the info box
// corner; "Save as PDF" writes the plan at exactly that scale and saves it
// under the plan's name (a download in a plain browser).
import { replaceExtension } from "../../platform/core/paths";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { hostInterface } from "../../platform/host_interface";
import { printPdf, printViaBrowser } from "../../platform/print_handoff";
import { closeTopDialog, manualHeaderIcon, openDialog, type DialogResult } from "../../platform/ui/dialog";
import type { PlanElement } from "../../document/elements/plan_element";
import { element } from "../../platform/ui/element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { userLengthUnit } from "../../editor/units/length_format";
import { lengthText } from "../../editor/units/length_text";
import { NumberInput } from "../widgets/number_input";
import { canvasPictureReader, canvasTextRasterizer, loadPictures } from "./canvas_pictures";
import { INFO_BOX_CORNERS, INFO_BOX_SETTING, printableArea, readPageDescription, type InfoBoxCorner } from "./page_settings";
import { PageFormatWidget } from "./page_format_widget";
import { pictureSources, planBox, planPdf, type PlanPrintJob } from "./plan_pdf";
import { fitOnPageScale, infoEntries, pageGrid, scaleText, type TextMeasure } from "./print_layout";
import { printText } from "./print_texts";
import { namedPictureData } from "../export/picture_data";
import { planHtml } from "./printable_html";

export const PRINT_HELP_TOPIC = "printing";

export interface PlanPrintParts {
  editor: VectorEditor;
  bridge: PlatformBridge;
  settings: SettingsRegistry;
  saveSettings(): void;
  /** The plan's file name. */
  planName(): string;
  /** The address of a texture's picture (for pictures that name one); none when it has none. */
  pictureAddress(texture: string): string | undefined;
}

const MAX_SCALE = 100_000;

/** Widths of 9-point texts in points, as the page's Arial measures them (Helvetica's metrics). */
function canvasMeasure(): TextMeasure {
  const context = new OffscreenCanvas(1, 1).getContext("2d")!;
  return (text, bold) => {
    context.font = `${bold ? "600 " : ""}9px Arial, Helvetica, sans-serif`;
    return context.measureText(text).width;
  };
}

function section(title: string, ...children: HTMLElement[]): HTMLElement {
  const box = element("fieldset", "print-section");
  box.append(element("legend", "print-section-title", title), ...children);
  return box;
}

function checkBox(className: string, text: string, checked: boolean, changed: (on: boolean) => void): HTMLLabelElement {
  const label = element("label", `print-option ${className}`);
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = checked;
  box.addEventListener("change", () => changed(box.checked));
  label.append(box, text);
  return label;
}

/** Opens the dialog; "Save as PDF" closes it and saves the PDF. */
export async function openPlanPrintDialog(parts: PlanPrintParts): Promise<void> {
  const { editor, settings } = parts;
  const box = planBox(editor.model.elements, editor.kinds, (e) => editor.isVisible(e));
  const planWidth = box.isEmpty() ? 0 : box.size().x;
  const planHeight = box.isEmpty() ? 0 : box.size().y;
  const unit = userLengthUnit(settings);
  const content = element("div", "print-dialog");

  const dimensions = section(
    printText("plan-dimensions", "Plan dimensions"),
    element("div", "print-plan-width", `${printText("width", "Width:")} ${lengthText(planWidth, unit)}`),
    element("div", "print-plan-height", `${printText("height", "Height:")} ${lengthText(planHeight, unit)}`),
  );
  const paper = new PageFormatWidget(settings);
  const fitScale = () => {
    const area = printableArea(paper.page());
    return fitOnPageScale(area.width, area.height, planWidth, planHeight);
  };
  const pages = element("span", "print-pages");
  const showPages = () => {
    const area = printableArea(paper.page());
    const grid = pageGrid(area.width, area.height, planWidth, planHeight, scale.value);
    pages.textContent = `${printText("pages", "Pages:")} ${grid.columns * grid.rows} (${grid.columns} x ${grid.rows})`;
  };
  const scale = new NumberInput({ value: fitScale(), minimum: 0.01, maximum: MAX_SCALE, decimals: 2, onChange: showPages });
  scale.input.classList.add("print-scale");
  const fit = element("button", "print-fit", printText("fit", "Fit on page"));
  fit.type = "button";
  fit.addEventListener("click", () => {
    scale.set(fitScale());
    showPages();
  });
  paper.onChange(() => {
    parts.saveSettings();
    showPages();
  });
  const scaleRow = element("div", "print-scale-row", "1:");
  scaleRow.append(scale.element, fit, pages);
  showPages();

  const store = (key: string, on: boolean) => {
    settings.setBoolean(key, on);
    parts.saveSettings();
  };
  const pictures = section(
    printText("pictures", "Pictures"),
    checkBox("print-jpeg", printText("jpeg", "Compress pictures (JPEG)"), settings.getBoolean("printImagesJpeg"), (on) => store("printImagesJpeg", on)),
    checkBox("print-downsample", printText("downsample", "Reduce pictures to print resolution"), settings.getBoolean("printImagesDownsample"), (on) => store("printImagesDownsample", on)),
  );
  const corner = element("select", "print-info-corner");
  const cornerTexts: Record<InfoBoxCorner, string> = {
    off: printText("info-off", "No info box"),
    "top-left": printText("info-top-left", "Top left"),
    "top-right": printText("info-top-right", "Top right"),
    "bottom-left": printText("info-bottom-left", "Bottom left"),
    "bottom-right": printText("info-bottom-right", "Bottom right"),
  };
  for (const id of INFO_BOX_CORNERS) corner.add(new Option(cornerTexts[id], id));
  corner.value = settings.getSingleSelect(INFO_BOX_SETTING);
  corner.addEventListener("change", () => {
    settings.setSingleSelect(INFO_BOX_SETTING, corner.value);
    parts.saveSettings();
  });
  const cornerRow = element("label", "print-info-row", printText("info-corner", "Corner of the assembled plan"));
  cornerRow.append(corner);

  content.append(dimensions, section(printText("paper", "Paper Options"), paper.element), section(printText("scale", "Scale Factor"), scaleRow), pictures, section(printText("info-box", "Info box"), cornerRow));
  // The footer: "Export (html)", on the desktop "Print via System Browser" (on Linux "Print", the shell
  // printing the PDF), and "Save as PDF".
  const desktop = hostInterface()?.opener !== undefined;
  const shellPrints = desktop && parts.bridge.system === "linux";
  const hints: Partial<Record<DialogResult, string>> = {
    NO: printText("export-html-hint", "Printable html file"),
    YES: shellPrints ? printText("print-hint", "Print the plan at exactly this scale") : printText("browser-hint", "Print via system browser"),
    OK: printText("save-pdf-hint", "A PDF at exactly this scale, without the browser's header and footer"),
  };
  const answer = await openDialog(printText("title", "Print"), content, desktop ? ["CLOSE", "NO", "YES", "OK"] : ["CLOSE", "NO", "OK"], {
    texts: {
      OK: printText("save-pdf", "Save as PDF"),
      NO: printText("export-html", "Export (html)"),
      YES: shellPrints ? printText("print", "Print") : printText("browser", "Print via System Browser"),
      CLOSE: printText("cancel", "Cancel"),
    },
    headerIcons: [manualHeaderIcon(PRINT_HELP_TOPIC)],
    onOpen: () => {
      for (const [result, hint] of Object.entries(hints)) {
        const button = content.closest(".vukla-dialog")?.querySelector<HTMLElement>(`button[data-result="${result}"]`);
        if (button) button.title = hint;
      }
    },
  });
  if (answer === "OK") await savePlanPdf(parts, scale.value);
  else if (answer === "YES" && shellPrints) await printPlanPdf(parts, scale.value);
  else if (answer === "NO" || answer === "YES") await printPlanHtml(parts, scale.value, answer === "NO" ? "file" : "browser");
}

/** The print job of the plan at 1:N as the settings and plan properties describe it. */
function planJob(parts: PlanPrintParts, scale: number): PlanPrintJob {
  const { editor, settings } = parts;
  const name = parts.planName();
  const properties = editor.model.properties();
  const info = infoEntries(
    { plan: name, scale: scaleText(scale), author: properties.author(), description: properties.description().map((run) => run.text).join("") },
    { plan: printText("info-plan", "Plan"), scale: printText("info-scale", "Scale"), author: printText("info-author", "Author"), description: printText("info-description", "Description") },
  );
  return {
    fileName: name,
    elements: editor.model.elements,
    kinds: editor.kinds,
    visible: (e: PlanElement) => editor.isVisible(e),
    page: readPageDescription(settings),
    scale,
    info,
    infoCorner: settings.getSingleSelect(INFO_BOX_SETTING) as InfoBoxCorner,
  };
}

/** "Export (html)" saves the printable HTML as the plan's name with ".html"; the system-browser route prints it there. */
async function printPlanHtml(parts: PlanPrintParts, scale: number, to: "file" | "browser"): Promise<void> {
  try {
    const job = planJob(parts, scale);
    // Pictures drawn by a texture name go in as the texture's data address (the document must carry them itself).
    const html = planHtml(job, await namedPictureData(pictureSources(job.elements, job.kinds, job.visible), parts.pictureAddress));
    if (to === "browser") await printViaBrowser(html);
    else await parts.bridge.saveFileAs("html", replaceExtension(parts.planName() || "plan.qzf", "html"), new TextEncoder().encode(html));
  } catch (error) {
    notify("error", printText("failed", "Printing failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}

/** "Save as PDF": the PDF as the plan's name with ".pdf". */
function savePlanPdf(parts: PlanPrintParts, scale: number): Promise<void> {
  return withPlanPdf(parts, scale, (pdf, job) => parts.bridge.saveFileAs("pdf", replaceExtension(job.fileName || "plan.qzf", "pdf"), pdf).then(() => {}));
}

/**
 * Printing through the shell, which prints PDFs on Linux. A failure shows its
 * error and offers the system-browser route instead (it used to end the print
 * without a way on).
 */
function printPlanPdf(parts: PlanPrintParts, scale: number): Promise<void> {
  return withPlanPdf(parts, scale, async (pdf, job) => {
    try {
      await printPdf(pdf, `Quarn - ${job.fileName}`, { widthMm: job.page.widthMm, heightMm: job.page.heightMm });
    } catch (error) {
      const message = element("div", "print-failed-message", `${printText("pdf-failed", "The plan could not be printed:")} ${error instanceof Error ? error.message : String(error)}`);
      const answer = await openDialog(printText("title", "Print"), message, ["CLOSE", "YES"], {
        texts: { YES: printText("browser", "Print via System Browser"), CLOSE: printText("cancel", "Cancel") },
      });
      if (answer === "YES") await printPlanHtml(parts, scale, "browser");
    }
  });
}

/** Writes the PDF under "Generating Print Layout" and hands it on. */
async function withPlanPdf(parts: PlanPrintParts, scale: number, deliver: (pdf: Uint8Array, job: PlanPrintJob) => Promise<void>): Promise<void> {
  const { settings } = parts;
  const wait = element("div", "print-generating", printText("generating-text", "Please wait while generating the print layout…"));
  let open = true;
  const waiting = openDialog(printText("generating", "Generating Print Layout"), wait, [], { modal: true }).then(() => (open = false));
  const stopWaiting = async () => {
    if (open) await closeTopDialog();
    await waiting;
  };
  try {
    // The waiting dialog shows before the pages are drawn.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const job = planJob(parts, scale);
    const loaded = await loadPictures(pictureSources(job.elements, job.kinds, job.visible), parts.pictureAddress);
    const pdf = planPdf(
      job,
      {
        textPictures: canvasTextRasterizer,
        pictures: canvasPictureReader({ jpeg: settings.getBoolean("printImagesJpeg"), downsample: settings.getBoolean("printImagesDownsample") }, loaded),
        measure: canvasMeasure(),
      },
    );
    await stopWaiting();
    await deliver(pdf, job);
  } catch (error) {
    await stopWaiting();
    notify("error", printText("failed", "Printing failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}
