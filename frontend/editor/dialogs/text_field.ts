// The text field of the dialogs: a line of text whose input callback fires on
// every keystroke and whose change callback fires on Enter or the browser's
// change event, only when the value differs from the last one reported; a
// clear button "×" shows while the field is non-empty, enabled and editable;
// a validation text can be shown under it.
import { tr } from "../../platform/i18n/page_translator";

export interface TextFieldOptions {
  value?: string;
  placeholder?: string;
  onInput?(value: string): void;
  onChange?(value: string): void;
}

export class TextField {
  readonly element: HTMLElement;
  readonly input: HTMLInputElement;
  private readonly clearButton: HTMLButtonElement;
  private readonly validation: HTMLElement;
  private reported: string;

  constructor(private readonly options: TextFieldOptions = {}) {
    this.element = document.createElement("div");
    this.element.className = "text-field";
    const line = document.createElement("div");
    line.className = "text-field-line";
    this.input = document.createElement("input");
    this.input.type = "text";
    this.input.value = options.value ?? "";
    if (options.placeholder !== undefined) this.input.placeholder = options.placeholder;
    this.reported = this.input.value;
    this.clearButton = document.createElement("button");
    this.clearButton.type = "button";
    this.clearButton.className = "text-field-clear";
    this.clearButton.textContent = "×";
    this.clearButton.title = tr("text-field/clear", "Clear");
    this.validation = document.createElement("div");
    this.validation.className = "validation-error";
    this.validation.hidden = true;
    line.append(this.input, this.clearButton);
    this.element.append(line, this.validation);
    this.input.addEventListener("input", () => this.typed());
    this.input.addEventListener("change", () => this.report());
    this.input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") this.report();
    });
    this.clearButton.addEventListener("click", () => {
      this.input.value = "";
      this.typed();
      this.report();
      this.input.focus();
    });
    this.showClear();
  }

  get value(): string {
    return this.input.value;
  }

  /** Sets the text without calling back; it counts as reported. */
  set value(text: string) {
    this.input.value = text;
    this.reported = text;
    this.showClear();
  }

  /** Shows the text under the field, or hides it. */
  setValidation(text: string | undefined): void {
    this.validation.textContent = text ?? "";
    this.validation.hidden = text === undefined || text === "";
  }

  private typed(): void {
    this.showClear();
    this.options.onInput?.(this.input.value);
  }

  private report(): void {
    if (this.input.value === this.reported) return;
    this.reported = this.input.value;
    this.options.onChange?.(this.reported);
  }

  private showClear(): void {
    this.clearButton.hidden = this.input.value === "" || this.input.disabled || this.input.readOnly;
  }
}
