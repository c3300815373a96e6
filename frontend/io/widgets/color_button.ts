// Colour selector button: shows its colour as a swatch and opens the colour
// dialog on a click; the dialog's changes show at once and are reported, a
// cancelled dialog goes back to the colour it opened with.
import { tr } from "../../platform/i18n/page_translator";
import { colorsEqual, type Rgba } from "../../document/syntax/attribute_texts";
import { colorSwatch, type SwatchStyle } from "./color_swatch";
import { openColorDialog, type ColorSelectorOptions } from "./color_dialog";
import { colorHex } from "./color_model";

export interface ColorButtonOptions extends Omit<ColorSelectorOptions, "color" | "onChange"> {
  color: Rgba | undefined;
  style?: SwatchStyle;
  /** The button's hint; "Choose a color" unless given. */
  hint?: string;
  /** Called with each colour the dialog shows and, on cancel after changes, with the opening colour again. */
  onChange?(color: Rgba | undefined): void;
}

export class ColorButton {
  readonly element: HTMLButtonElement;
  private current: Rgba | undefined;

  constructor(private readonly options: ColorButtonOptions) {
    this.current = options.color;
    this.element = document.createElement("button");
    this.element.type = "button";
    this.element.className = "color-button";
    this.element.title = options.hint ?? tr("color-selector/choose", "Choose a color");
    this.element.addEventListener("click", () => void this.choose());
    this.show();
  }

  get color(): Rgba | undefined {
    return this.current;
  }

  /** Shows a colour without reporting it. */
  setColor(color: Rgba | undefined): void {
    this.current = color;
    this.show();
  }

  private async choose(): Promise<void> {
    const opening = this.current;
    const report = (color: Rgba | undefined) => {
      this.setColor(color);
      this.options.onChange?.(color);
    };
    const { color: _color, onChange: _onChange, style: _style, hint: _hint, ...selector } = this.options;
    const result = await openColorDialog({ ...selector, color: opening, onChange: report });
    if (!result.accepted && !colorsEqual(this.current, opening)) report(opening);
  }

  private show(): void {
    this.element.dataset.color = this.current === undefined ? "unset" : colorHex(this.current, true);
    this.element.replaceChildren(colorSwatch(this.current, this.options.style ?? "generic", 18));
  }
}
