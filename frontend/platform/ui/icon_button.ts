// `IconButton`: an icon with a hint that acts as a button (Space or Enter
// activate it), with the press handling of long press and auto-repeat and an
// optional function-selector arrow that opens the long-press action.
import { UIComponent } from "./component";
import { iconSvg, ICON_PATHS, type IconSize } from "./icons";
import { attachPress } from "./press";

export interface IconButtonOptions {
  /** SVG path data in the 100 x 100 view box. */
  icon?: string;
  hint?: string;
  /** The i18n key of the hint. */
  key?: string;
  size?: IconSize;
  action?: () => void;
  onPress?: () => void;
  longPress?: () => void;
  /** Shows the small arrow that opens the long-press action; long pressing works only with it. */
  functionSelector?: boolean;
  autoRepeat?: boolean;
  buttonLook?: boolean;
  hoverable?: boolean;
}

export class IconButton extends UIComponent {
  private selected = false;

  constructor(private readonly options: IconButtonOptions) {
    super();
    this.focusable = true;
    if (options.hint !== undefined) this.setHint(options.hint);
    if (options.key !== undefined) this.setKey(options.key);
  }

  private run(action: (() => void) | undefined): void {
    if (!this.disabled && action) action();
  }

  protected override createContainer(): HTMLElement {
    const { options } = this;
    const button = document.createElement("div");
    button.setAttribute("role", "button");
    button.className = "icon-button";
    button.classList.add(options.size ?? "small");
    if (options.buttonLook) button.classList.add("button-look");
    if (options.hoverable) button.classList.add("hoverable");
    button.classList.toggle("selected", this.selected);
    if (options.icon !== undefined) button.append(iconSvg(options.icon));
    const longPress = options.functionSelector && options.longPress ? () => this.run(options.longPress) : undefined;
    attachPress(button, {
      action: () => this.run(options.action),
      ...(options.onPress ? { onPress: options.onPress } : {}),
      ...(longPress ? { longPress } : {}),
      ...(options.autoRepeat ? { autoRepeat: true } : {}),
    });
    button.addEventListener("keydown", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      event.preventDefault();
      this.run(options.action);
    });
    if (longPress) {
      const arrow = document.createElement("span");
      arrow.className = "function-selector";
      arrow.append(iconSvg(ICON_PATHS["arrow-down"], { strokeWidth: 10 }));
      arrow.addEventListener("mousedown", (event) => event.stopPropagation());
      arrow.addEventListener("touchstart", (event) => event.stopPropagation(), { passive: true });
      arrow.addEventListener("click", (event) => {
        event.stopPropagation();
        longPress();
      });
      button.append(arrow);
    }
    return button;
  }

  setSelected(selected: boolean): void {
    this.selected = selected;
    if (this.isCreated) this.element().classList.toggle("selected", selected);
  }

  get isSelected(): boolean {
    return this.selected;
  }
}
