// The small controls: `TextLabel`, `Button`, `MultiStateButton` (one of a
// list of states, optionally cycling on click) and `Checkbox`.
import { UIComponent } from "./component";
import { iconSvg, ICON_PATHS } from "./icons";
import { IconButton } from "./icon_button";

/** A span with a settable text and an optional click handler. */
export class TextLabel extends UIComponent {
  constructor(
    private textValue = "",
    private readonly onClick?: (event: MouseEvent) => void,
  ) {
    super();
  }

  protected override createContainer(): HTMLElement {
    const span = document.createElement("span");
    span.className = "text-label";
    span.textContent = this.textValue;
    if (this.onClick) {
      const onClick = this.onClick;
      span.addEventListener("click", (event) => {
        if (!this.disabled) onClick(event);
      });
    }
    return span;
  }

  get text(): string {
    return this.textValue;
  }

  setText(text: string): void {
    this.textValue = text;
    if (this.isCreated) this.element().textContent = text;
  }
}

export interface ButtonOptions {
  text: string;
  key?: string;
  namespace?: string;
  icon?: string;
  primary?: boolean;
  action?: () => void;
}

/** A text button with an optional icon: "primary" for the main action, "secondary" otherwise. */
export class Button extends UIComponent {
  constructor(private readonly options: ButtonOptions) {
    super();
    if (options.key !== undefined) this.setKey(options.key, options.namespace);
  }

  protected override createContainer(): HTMLElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = this.options.primary ? "primary" : "secondary";
    if (this.options.icon !== undefined) button.append(iconSvg(this.options.icon, { width: 16, height: 16 }));
    button.append(document.createTextNode(this.options.text));
    button.addEventListener("click", () => {
      if (!this.disabled) this.options.action?.();
    });
    return button;
  }

  override setDisabled(disabled: boolean): void {
    super.setDisabled(disabled);
    if (this.isCreated) (this.element() as HTMLButtonElement).disabled = disabled;
  }
}

export interface ButtonState {
  id: string;
  icon: string;
  hint: string;
  key?: string;
}

/** Shows its current state; the cycling variant advances on click and reports the new state. */
export class MultiStateButton extends UIComponent {
  private index = 0;
  private button: IconButton | null = null;

  constructor(
    readonly states: readonly ButtonState[],
    private readonly onChange: (state: ButtonState) => void,
    readonly cycle = true,
  ) {
    super();
    if (states.length === 0) throw new Error("MultiStateButton needs at least one state");
  }

  get state(): ButtonState {
    return this.states[this.index]!;
  }

  setState(id: string): void {
    const at = this.states.findIndex((state) => state.id === id);
    if (at < 0 || at === this.index) return;
    this.index = at;
    this.refresh();
  }

  protected override createContainer(): HTMLElement {
    const state = this.state;
    this.button = new IconButton({
      icon: state.icon,
      hint: state.hint,
      ...(state.key !== undefined ? { key: state.key } : {}),
      action: () => {
        if (this.disabled) return;
        if (this.cycle) {
          this.index = (this.index + 1) % this.states.length;
          this.refresh();
        }
        this.onChange(this.state);
      },
    });
    const element = this.button.element();
    element.classList.add("multi-state-button");
    element.dataset.state = state.id;
    return element;
  }
}

/** The start/pause pair of animations. */
export function startPauseButton(onChange: (running: boolean) => void): MultiStateButton {
  return new MultiStateButton(
    [
      { id: "start", icon: "M30 18 L80 50 L30 82 Z", hint: "Start animation", key: "start-animation-button" },
      { id: "stop", icon: "M30 18 L30 82 M70 18 L70 82", hint: "Pause animation", key: "stop-animation-button" },
    ],
    (state) => onChange(state.id === "stop"),
  );
}

/** A two-state icon with a label; Space or Enter toggles it. */
export class Checkbox extends UIComponent {
  constructor(
    private readonly label: string,
    private checkedState = false,
    private readonly onChange?: (checked: boolean) => void,
  ) {
    super();
    this.focusable = true;
  }

  get checked(): boolean {
    return this.checkedState;
  }

  setChecked(checked: boolean): void {
    this.checkedState = checked;
    if (this.isCreated) this.showState(this.element());
  }

  private showState(element: HTMLElement): void {
    element.setAttribute("aria-checked", String(this.checkedState));
    element.classList.toggle("checked", this.checkedState);
  }

  private toggle(): void {
    if (this.disabled) return;
    this.setChecked(!this.checkedState);
    this.onChange?.(this.checkedState);
  }

  protected override createContainer(): HTMLElement {
    const element = document.createElement("div");
    element.className = "checkbox";
    element.setAttribute("role", "checkbox");
    const box = document.createElement("span");
    box.className = "checkbox-box";
    box.append(iconSvg(ICON_PATHS.check, { strokeWidth: 12 }));
    const text = document.createElement("span");
    text.className = "checkbox-label";
    text.textContent = this.label;
    element.append(box, text);
    this.showState(element);
    element.addEventListener("mousedown", () => element.classList.add("pressed"));
    element.addEventListener("mouseup", () => element.classList.remove("pressed"));
    element.addEventListener("mouseleave", () => element.classList.remove("pressed"));
    element.addEventListener("click", () => this.toggle());
    element.addEventListener("keydown", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      event.preventDefault();
      this.toggle();
    });
    return element;
  }
}
