// The status bar of the frame: the session's plan name and saved state on the
// left, the background work in the centre, the selection info and the
// pointer's position on the right.
import type { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { hoveredElementText, positionText } from "../units/length_text";
import { jobStatusText, selectionInfoText, type BoxLike, type JobCounts } from "./status_texts";

const SPINNER_BARS = 5;

export class FrameStatus {
  readonly element: HTMLElement;
  private readonly work: HTMLElement;
  private readonly workText: HTMLElement;
  private readonly selection: HTMLElement;
  private readonly position: HTMLElement;

  constructor(
    sessionElement: HTMLElement,
    private readonly externalStatus?: HTMLElement,
  ) {
    this.element = document.createElement("div");
    this.element.className = "status-footer-content";
    const left = document.createElement("div");
    left.className = "status-left";
    left.append(sessionElement);
    this.work = document.createElement("div");
    this.work.className = "status-work";
    this.work.hidden = true;
    const spinner = document.createElement("span");
    spinner.className = "wave-spinner";
    for (let i = 0; i < SPINNER_BARS; i++) spinner.append(document.createElement("span"));
    this.workText = document.createElement("span");
    this.workText.className = "status-work-text";
    this.work.append(spinner, this.workText);
    const right = document.createElement("div");
    right.className = "status-right";
    this.selection = document.createElement("span");
    this.selection.className = "status-selection-info";
    this.position = document.createElement("span");
    this.position.className = "status-position-info";
    right.append(this.selection, this.position);
    this.element.append(left, this.work, right);
  }

  /** Shows or hides the background work; while shown, the external status element is hidden. */
  showJobs(counts: JobCounts): void {
    const text = jobStatusText(counts);
    this.work.hidden = text === undefined;
    this.workText.textContent = text ?? "";
    if (this.externalStatus) this.externalStatus.hidden = text !== undefined;
  }

  showSelection(box: BoxLike | undefined, unit: string, ridesOn?: { frame: string; parent: string }): void {
    this.selection.textContent = selectionInfoText(box, unit, ridesOn);
  }

  showPosition(position: Vec3 | undefined, unit: string, element?: { id: string; pieceName?: string }): void {
    if (position === undefined) {
      this.position.textContent = "";
      return;
    }
    const hovered = element === undefined ? "" : ` ${hoveredElementText(element.id, element.pieceName)}`;
    this.position.textContent = `${positionText(position, unit)}${hovered}`;
    this.position.title = tr("status/position-hint", "Pointer position and the element under it");
  }

  get texts(): { work: string | undefined; selection: string; position: string } {
    return { work: this.work.hidden ? undefined : this.workText.textContent ?? "", selection: this.selection.textContent ?? "", position: this.position.textContent ?? "" };
  }
}
