// `InstrumentPanel`: the bar along the bottom of the window that a mode fills
// with its instruments. It slides in from below on open and out on close,
// has a title row (icon, title, extra buttons, minimise and close) and a
// horizontally scrolling content row.
import { tr } from "../../platform/i18n/page_translator";
import { iconSvg } from "../../platform/ui/icons";

const SLIDE_OUT_MS = 100;

export interface InstrumentPanelOpening {
  title: string;
  /** SVG path data of the mode's icon. */
  icon: string;
  /** Help topic of the help button; none shows no help button. */
  help?: string;
  openHelp?: (topic: string) => void;
}

export class InstrumentPanel {
  readonly element: HTMLElement;
  readonly content: HTMLElement;
  private readonly titleRow: HTMLElement;
  private readonly titleText: HTMLElement;
  private readonly iconHolder: HTMLElement;
  private readonly extras: HTMLElement;
  private readonly toggle: HTMLButtonElement;
  private removeTimer: ReturnType<typeof setTimeout> | undefined;
  private minimised = false;
  private shown = false;
  /** Called when the user closes the panel. */
  onClose: () => void = () => undefined;

  constructor(private readonly host: HTMLElement = document.body) {
    this.element = document.createElement("div");
    this.element.className = "instrument-panel";
    Object.assign(this.element.style, { position: "fixed", left: "0", right: "0", bottom: "0", zIndex: "100", transform: "translateY(100%)" });
    this.titleRow = document.createElement("div");
    this.titleRow.className = "instrument-panel-title";
    this.iconHolder = document.createElement("span");
    this.titleText = document.createElement("span");
    this.titleText.className = "instrument-panel-title-text";
    this.extras = document.createElement("span");
    this.toggle = this.button(tr("instrument-panel/minimize", "Minimize panel"), () => this.setMinimised(!this.minimised));
    this.toggle.classList.add("instrument-panel-toggle");
    const close = this.button(tr("instrument-panel/close", "Close panel"), () => this.onClose());
    close.classList.add("instrument-panel-close");
    close.textContent = "×";
    this.titleRow.append(this.iconHolder, this.titleText, this.extras, this.toggle, close);
    this.content = document.createElement("div");
    this.content.className = "instrument-panel-content";
    Object.assign(this.content.style, { overflowX: "auto", whiteSpace: "nowrap" });
    this.element.append(this.titleRow, this.content);
  }

  private button(title: string, action: () => void): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.title = title;
    button.addEventListener("click", action);
    return button;
  }

  get isOpen(): boolean {
    return this.shown;
  }

  /** Shows the panel with the title row filled; answers the empty content row. */
  open(opening: InstrumentPanelOpening): HTMLElement {
    clearTimeout(this.removeTimer);
    this.removeTimer = undefined;
    this.titleText.textContent = opening.title;
    this.iconHolder.replaceChildren(iconSvg(opening.icon, { width: 20, height: 20 }));
    this.extras.replaceChildren();
    if (opening.help !== undefined && opening.openHelp !== undefined) {
      const help = this.button(tr("instrument-panel/help", "Help"), () => opening.openHelp?.(opening.help!));
      help.textContent = "?";
      this.extras.append(help);
    }
    this.content.replaceChildren();
    this.setMinimised(false);
    if (!this.element.isConnected) this.host.append(this.element);
    this.shown = true;
    const slideIn = () => {
      if (this.shown) this.element.style.transform = "translateY(0)";
    };
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(slideIn);
    else slideIn();
    return this.content;
  }

  /** Adds a button to the title row. */
  addTitleButton(button: HTMLElement): void {
    this.extras.append(button);
  }

  close(): void {
    if (!this.shown) return;
    this.shown = false;
    this.element.style.transform = "translateY(100%)";
    clearTimeout(this.removeTimer);
    this.removeTimer = setTimeout(() => {
      if (!this.shown) this.element.remove();
    }, SLIDE_OUT_MS);
  }

  private setMinimised(minimised: boolean): void {
    this.minimised = minimised;
    this.content.style.display = minimised ? "none" : "";
    this.toggle.title = minimised ? tr("instrument-panel/maximize", "Maximize panel") : tr("instrument-panel/minimize", "Minimize panel");
    this.toggle.textContent = minimised ? "▴" : "▾";
  }

  get isMinimised(): boolean {
    return this.minimised;
  }
}
