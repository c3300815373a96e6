// `SingleSelect`: shows the selected option's text and icons; a click, Space
// or Enter opens the popup list of the options below it.
import { UIComponent } from "./component";
import { iconSvg, ICON_PATHS } from "./icons";
import { openPopupList, optionContent, type ListOption } from "./popup_list";

export class SingleSelect extends UIComponent {
  private open = false;

  constructor(
    private options: readonly ListOption[],
    private selectedId: string,
    private readonly onChange?: (id: string) => void,
  ) {
    super();
    this.focusable = true;
  }

  get value(): string {
    return this.selectedId;
  }

  setValue(id: string): void {
    this.selectedId = id;
    this.refresh();
  }

  setOptions(options: readonly ListOption[]): void {
    this.options = options;
    this.refresh();
  }

  protected override createContainer(): HTMLElement {
    const element = document.createElement("div");
    element.className = "single-select";
    element.setAttribute("role", "combobox");
    element.setAttribute("aria-expanded", "false");
    const selected = this.options.find((option) => option.id === this.selectedId);
    const shown = document.createElement("span");
    shown.className = "single-select-value";
    if (selected) shown.append(...optionContent(selected));
    const arrow = iconSvg(ICON_PATHS["arrow-down"], { width: 12, height: 12, strokeWidth: 10 });
    element.append(shown, arrow);
    element.addEventListener("click", () => void this.choose());
    element.addEventListener("keydown", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      event.preventDefault();
      void this.choose();
    });
    return element;
  }

  private async choose(): Promise<void> {
    if (this.disabled || this.open) return;
    this.open = true;
    const element = this.element();
    element.setAttribute("aria-expanded", "true");
    const r = element.getBoundingClientRect();
    const chosen = await openPopupList(this.options, this.selectedId, { left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    this.open = false;
    element.setAttribute("aria-expanded", "false");
    if (chosen === this.selectedId) return;
    this.setValue(chosen);
    this.onChange?.(chosen);
  }
}
