// Collapsible section: a header bar with an arrow that opens and closes the
// body on a click, Enter or Space; the open state can follow a setting.
import { iconSvg, ICON_PATHS } from "../../platform/ui/icons";

export interface SectionOptions {
  open?: boolean;
  /** Called with the new state after the user toggled the section. */
  onToggle?(open: boolean): void;
  /** The element id of the section. */
  id?: string;
}

export class CollapsibleSection {
  readonly element: HTMLElement;
  readonly body: HTMLElement;
  private readonly header: HTMLElement;
  private readonly arrow: HTMLElement;
  private openState: boolean;

  constructor(title: string, private readonly options: SectionOptions = {}) {
    this.openState = options.open ?? true;
    this.element = document.createElement("section");
    this.element.className = "collapsible-section";
    if (options.id !== undefined) this.element.id = options.id;
    this.header = document.createElement("div");
    this.header.className = "collapsible-section-header";
    this.header.tabIndex = 0;
    this.header.setAttribute("role", "button");
    this.arrow = document.createElement("span");
    this.arrow.className = "collapsible-section-arrow";
    const text = document.createElement("span");
    text.className = "collapsible-section-title";
    text.textContent = title;
    this.header.append(this.arrow, text);
    this.body = document.createElement("div");
    this.body.className = "collapsible-section-body";
    this.element.append(this.header, this.body);
    this.header.addEventListener("click", () => this.toggle());
    this.header.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      this.toggle();
    });
    this.show();
  }

  get open(): boolean {
    return this.openState;
  }

  setOpen(open: boolean): void {
    this.openState = open;
    this.show();
  }

  private toggle(): void {
    this.setOpen(!this.openState);
    this.options.onToggle?.(this.openState);
  }

  private show(): void {
    this.body.hidden = !this.openState;
    this.header.setAttribute("aria-expanded", String(this.openState));
    this.element.classList.toggle("open", this.openState);
    this.arrow.replaceChildren(iconSvg(this.openState ? ICON_PATHS["arrow-down"] : ICON_PATHS["arrow-right"], { width: 12, height: 12, strokeWidth: 10 }));
  }
}
