// The page-format widget: format and orientation selects, width and height in
// millimetres and the four margins in a collapsible "Margins" section. Every
// change is stored in the settings at once and told to the change listener.
import { PAPER_FORMATS } from "../../platform/core/paper";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { element } from "../../platform/ui/element";
import { CollapsibleSection } from "../widgets/collapsible_section";
import { NumberInput } from "../widgets/number_input";
import { chooseFormat, chooseOrientation, CUSTOM_FORMAT, editMargins, editSize, PLAN_PRINT, readPageDescription, type Orientation, type PageDescription } from "./page_settings";
import { printText } from "./print_texts";

const MINIMUM_SIZE_MM = 0.01;

export class PageFormatWidget {
  readonly element: HTMLElement;
  private readonly listeners: ((page: PageDescription) => void)[] = [];
  private readonly format: HTMLSelectElement;
  private readonly orientation: HTMLSelectElement;
  private readonly width: NumberInput;
  private readonly height: NumberInput;
  private readonly margins: Record<"top" | "left" | "right" | "bottom", NumberInput>;

  constructor(
    private readonly settings: SettingsRegistry,
    private readonly prefix = PLAN_PRINT,
  ) {
    this.element = element("div", "page-format-widget");
    this.format = element("select", "page-format");
    for (const name of [...Object.keys(PAPER_FORMATS), CUSTOM_FORMAT]) this.format.add(new Option(name === CUSTOM_FORMAT ? printText("format-custom", "Custom") : name, name));
    this.format.addEventListener("change", () => this.changed(() => chooseFormat(settings, this.format.value, prefix)));
    this.orientation = element("select", "page-orientation");
    this.orientation.add(new Option(printText("portrait", "Portrait"), "portrait"));
    this.orientation.add(new Option(printText("landscape", "Landscape"), "landscape"));
    this.orientation.addEventListener("change", () => this.changed(() => chooseOrientation(settings, this.orientation.value as Orientation, prefix)));
    const size = (className: string) => {
      const input = new NumberInput({ value: 0, minimum: MINIMUM_SIZE_MM, decimals: 1, unit: "mm", onChange: () => this.changed(() => editSize(settings, this.width.value, this.height.value, prefix)) });
      input.input.classList.add(className);
      return input;
    };
    this.width = size("page-width");
    this.height = size("page-height");
    const margin = (className: string) => {
      const input = new NumberInput({ value: 0, minimum: 0, decimals: 1, unit: "mm", onChange: () => this.changed(() => editMargins(settings, this.marginValues(), prefix)) });
      input.input.classList.add(className);
      return input;
    };
    this.margins = { top: margin("margin-top"), left: margin("margin-left"), right: margin("margin-right"), bottom: margin("margin-bottom") };
    const row = (label: string, ...controls: HTMLElement[]) => {
      const line = element("label", "page-format-row", label);
      line.append(...controls);
      return line;
    };
    const section = new CollapsibleSection(printText("margins", "Margins"), { open: false });
    section.body.append(
      row(printText("margin-top", "Top:"), this.margins.top.element),
      row(printText("margin-left", "Left:"), this.margins.left.element),
      row(printText("margin-right", "Right:"), this.margins.right.element),
      row(printText("margin-bottom", "Bottom:"), this.margins.bottom.element),
    );
    this.element.append(
      row(printText("format", "Format:"), this.format),
      row(printText("orientation", "Orientation:"), this.orientation),
      row(printText("page-width", "Width:"), this.width.element),
      row(printText("page-height", "Height:"), this.height.element),
      section.element,
    );
    this.show();
  }

  /** The page as stored. */
  page(): PageDescription {
    return readPageDescription(this.settings, this.prefix);
  }

  onChange(listener: (page: PageDescription) => void): void {
    this.listeners.push(listener);
  }

  private marginValues() {
    return { top: this.margins.top.value, left: this.margins.left.value, right: this.margins.right.value, bottom: this.margins.bottom.value };
  }

  private changed(store: () => void): void {
    store();
    this.show();
    const page = this.page();
    for (const listener of this.listeners) listener(page);
  }

  private show(): void {
    const page = this.page();
    this.format.value = page.format ?? CUSTOM_FORMAT;
    this.orientation.value = page.orientation;
    this.width.set(page.widthMm);
    this.height.set(page.heightMm);
    this.margins.top.set(page.marginTopMm);
    this.margins.left.set(page.marginLeftMm);
    this.margins.right.set(page.marginRightMm);
    this.margins.bottom.set(page.marginBottomMm);
  }
}
