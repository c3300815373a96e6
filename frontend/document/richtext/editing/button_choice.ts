// `ButtonChoice`: a row of toggle buttons of which one is selected; selecting
// one deselects the others and calls the handler. "No selection" is allowed
// only for a deselectable choice. A collapsed choice shows only the selected
// (or last selected) button and opens all of them in a pop-up on press.
import { IconButton } from "../../../platform/ui/icon_button";
import { tr } from "../../../platform/i18n/page_translator";

export interface ChoiceButton {
  id: string;
  /** SVG path data in the 100 x 100 view box. */
  icon: string;
  hint: string;
  key: string;
}

export class ButtonChoice {
  readonly element: HTMLDivElement;
  private readonly buttons = new Map<string, { button: IconButton; spec: ChoiceButton }>();
  private selectedId: string | undefined;
  private lastSelected: string | undefined;
  private collapsed = false;
  private popup: HTMLDivElement | undefined;

  constructor(
    private readonly specs: readonly ChoiceButton[],
    private readonly handler: (id: string | undefined) => void,
    private readonly deselectable = false,
  ) {
    this.element = document.createElement("div");
    this.element.className = "button-choice";
    for (const spec of specs) {
      const button = new IconButton({ icon: spec.icon, hint: tr(spec.key, spec.hint), action: () => this.pressed(spec.id) });
      button.element().dataset.choice = spec.id;
      this.buttons.set(spec.id, { button, spec });
      this.element.append(button.element());
    }
  }

  get selected(): string | undefined {
    return this.selectedId;
  }

  private pressed(id: string): void {
    if (this.collapsed && this.popup === undefined) {
      this.openPopup();
      return;
    }
    this.closePopup();
    const next = this.selectedId === id && this.deselectable ? undefined : id;
    this.select(next);
    this.handler(next);
  }

  /** Shows a selection without calling the handler. */
  select(id: string | undefined): void {
    if (id === undefined && !this.deselectable) throw new Error("Unselected not allowed");
    this.selectedId = id;
    if (id !== undefined) this.lastSelected = id;
    for (const [key, { button }] of this.buttons) button.setSelected(key === id);
    this.applyCollapse();
  }

  setCollapsed(collapsed: boolean): void {
    this.collapsed = collapsed;
    this.applyCollapse();
  }

  private applyCollapse(): void {
    const shown = this.lastSelected ?? this.specs[0]?.id;
    for (const [key, { button }] of this.buttons) button.element().style.display = !this.collapsed || key === shown ? "" : "none";
  }

  private openPopup(): void {
    const popup = document.createElement("div");
    popup.className = "context-tool-container";
    popup.dataset.transient = "";
    const rect = this.element.getBoundingClientRect();
    Object.assign(popup.style, { position: "fixed", left: `${rect.left}px`, top: `${rect.bottom}px`, display: "flex", zIndex: "1000" });
    for (const [, { button }] of this.buttons) {
      button.element().style.display = "";
      popup.append(button.element());
    }
    document.body.append(popup);
    this.popup = popup;
  }

  private closePopup(): void {
    if (this.popup === undefined) return;
    for (const [, { button }] of this.buttons) this.element.append(button.element());
    this.popup.remove();
    this.popup = undefined;
  }
}
