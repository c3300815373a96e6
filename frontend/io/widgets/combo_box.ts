// `ComboBox`: a text field with a list of choices below it. Typing filters
// the list by the words of the text (search matching); a click on a choice,
// or the arrow keys and Enter, choose one; Escape or leaving the field
// closes the list and shows the chosen choice again.
import { element } from "../../platform/ui/element";
import { matchesSearch, searchIndex } from "./search_match";

export interface ComboChoice {
  value: string;
  text: string;
}

export interface ComboBoxOptions {
  choices: readonly ComboChoice[];
  value?: string;
  placeholder?: string;
  onChoose(value: string): void;
}

/** Choices listed at once; typing narrows a longer list. */
const LISTED = 300;

export class ComboBox {
  readonly element: HTMLElement;
  readonly input: HTMLInputElement;
  private readonly list: HTMLElement;
  private readonly indexed: Array<ComboChoice & { index: string }>;
  private shown: ComboChoice[] = [];
  private active = -1;
  private chosen: string | undefined;

  constructor(private readonly options: ComboBoxOptions) {
    this.element = element("div", "combo-box");
    this.input = document.createElement("input");
    this.input.type = "text";
    this.input.className = "combo-box-input";
    this.input.setAttribute("role", "combobox");
    this.input.setAttribute("aria-expanded", "false");
    if (options.placeholder !== undefined) this.input.placeholder = options.placeholder;
    this.list = element("div", "combo-box-list");
    this.list.setAttribute("role", "listbox");
    this.list.hidden = true;
    this.element.append(this.input, this.list);
    this.indexed = options.choices.map((choice) => ({ ...choice, index: searchIndex(choice.text) }));
    this.chosen = options.value;
    this.input.value = this.textOf(options.value);
    this.input.addEventListener("focus", () => {
      this.input.select();
      this.open("");
    });
    this.input.addEventListener("input", () => this.open(this.input.value));
    this.input.addEventListener("keydown", (event) => this.key(event));
    this.input.addEventListener("blur", () => this.close());
    // A press on a choice keeps the focus in the field until the click has chosen it.
    this.list.addEventListener("mousedown", (event) => event.preventDefault());
  }

  get value(): string | undefined {
    return this.chosen;
  }

  private textOf(value: string | undefined): string {
    return this.options.choices.find((choice) => choice.value === value)?.text ?? "";
  }

  private open(query: string): void {
    this.shown = this.indexed.filter((choice) => matchesSearch(choice.index, query)).slice(0, LISTED);
    this.active = this.shown.findIndex((choice) => choice.value === this.chosen);
    this.list.replaceChildren(
      ...this.shown.map((choice, i) => {
        const row = element("div", "combo-box-choice", choice.text);
        row.setAttribute("role", "option");
        row.dataset.value = choice.value;
        if (i === this.active) row.classList.add("active");
        row.addEventListener("click", () => this.choose(choice.value));
        return row;
      }),
    );
    this.list.hidden = this.shown.length === 0;
    this.input.setAttribute("aria-expanded", String(!this.list.hidden));
  }

  private close(): void {
    this.list.hidden = true;
    this.input.setAttribute("aria-expanded", "false");
    this.input.value = this.textOf(this.chosen);
  }

  private choose(value: string): void {
    this.chosen = value;
    this.close();
    this.options.onChoose(value);
  }

  private key(event: KeyboardEvent): void {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      if (this.list.hidden) this.open(this.input.value);
      if (this.shown.length === 0) return;
      this.active = (this.active + (event.key === "ArrowDown" ? 1 : this.shown.length - 1)) % this.shown.length;
      [...this.list.children].forEach((row, i) => row.classList.toggle("active", i === this.active));
      this.list.children[this.active]?.scrollIntoView({ block: "nearest" });
      event.preventDefault();
    } else if (event.key === "Enter" && !this.list.hidden) {
      const picked = this.shown[this.active] ?? (this.shown.length === 1 ? this.shown[0] : undefined);
      if (picked) this.choose(picked.value);
      event.preventDefault();
      event.stopPropagation();
    } else if (event.key === "Escape" && !this.list.hidden) {
      this.close();
      event.preventDefault();
      event.stopPropagation();
    }
  }
}
