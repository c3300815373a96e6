// The view-mode buttons over the plan: the 2-D view, the 3-D view and the
// trackball view, the current one marked.
import { tr } from "../../platform/i18n/page_translator";
import type { ViewKind } from "../views/view_kinds";

interface ViewButton {
  label: string;
  className: string;
  kind: ViewKind;
  hint: string;
}

const VIEW_BUTTONS: readonly ViewButton[] = [
  { label: "2d", className: "2d-button", kind: "2d", hint: "Plan view from above" },
  { label: "3d", className: "3d-button", kind: "3d_quarn", hint: "3D view" },
  { label: "3d-trackball", className: "3d-trackball-button", kind: "3d_trackball", hint: "3D view turning about the plan" },
];

export class ViewModeOverlay {
  readonly element: HTMLElement;
  private readonly buttons = new Map<ViewKind, HTMLButtonElement>();

  constructor(choose: (kind: ViewKind) => void) {
    this.element = document.createElement("div");
    this.element.className = "view-mode-overlay";
    Object.assign(this.element.style, { position: "absolute", top: "28px", left: "50%", transform: "translateX(-50%)", zIndex: "6" });
    const row = document.createElement("div");
    row.className = "view-mode-button-row";
    for (const view of VIEW_BUTTONS) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = `view-mode-button ${view.className}`;
      button.textContent = tr(`view-mode/${view.label}`, view.label.toUpperCase());
      button.title = tr(`view-mode/${view.label}-hint`, view.hint);
      button.addEventListener("click", () => choose(view.kind));
      this.buttons.set(view.kind, button);
      row.append(button);
    }
    this.element.append(row);
  }

  /** Marks the button of the shown view. */
  show(kind: ViewKind): void {
    for (const [buttonKind, button] of this.buttons) button.classList.toggle("selected", buttonKind === kind);
  }
}
