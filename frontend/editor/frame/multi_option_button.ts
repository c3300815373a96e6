// A multi-option button of the drawing toolbar: it shows its current option
// and a click runs it; the small arrow, or holding the button down, opens the
// other options, and choosing one makes it current and runs it.
import { tr } from "../../platform/i18n/page_translator";
import { IconButton } from "../../platform/ui/icon_button";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { openPopupMenu } from "../../platform/ui/popup_menu";

export interface ButtonOption {
  id: string;
  /** The i18n key and English text of the option's hint. */
  key: string;
  text: string;
  icon: string;
  /** Offered only with developer features. */
  developer?: boolean;
  run: () => void;
}

export interface MultiOptionButtonOptions {
  /** The button's class and the key of its hint. */
  id: string;
  hint: string;
  options: readonly ButtonOption[];
  developer: () => boolean;
  /** Shows the options to choose from; the default is the popup menu beside the button. */
  showOptions?: (entries: MenuTreeEntry[], anchor: DOMRect) => void;
}

export class MultiOptionButton {
  readonly element: HTMLElement;
  private currentId: string | undefined;

  constructor(private readonly options: MultiOptionButtonOptions) {
    this.element = document.createElement("div");
    this.element.className = `multi-option-button ${options.id}`;
    this.element.dataset.teachId = "multi-option-button";
    this.refresh();
  }

  /** The options offered now (developer-only ones only with developer features). */
  offered(): ButtonOption[] {
    const developer = this.options.developer();
    return this.options.options.filter((option) => option.developer !== true || developer);
  }

  get current(): ButtonOption | undefined {
    const offered = this.offered();
    return offered.find((option) => option.id === this.currentId) ?? offered[0];
  }

  /** Draws the current option; a button without options hides. */
  refresh(): void {
    const current = this.current;
    this.element.replaceChildren();
    this.element.hidden = current === undefined;
    if (current === undefined) return;
    const button = new IconButton({
      icon: current.icon,
      hint: tr(current.key, current.text),
      hoverable: true,
      size: "medium",
      functionSelector: this.offered().length > 1,
      action: () => current.run(),
      longPress: () => this.openOptions(),
    });
    button.addClass(`option-${current.id}`);
    this.element.title = tr(this.options.id, this.options.hint);
    this.element.append(button.element());
  }

  /** Makes the option current and runs it. */
  choose(id: string): void {
    const option = this.offered().find((candidate) => candidate.id === id);
    if (option === undefined) return;
    this.currentId = id;
    this.refresh();
    option.run();
  }

  /** Opens the options beside the button. */
  openOptions(): void {
    const entries: MenuTreeEntry[] = this.offered().map((option) => ({
      id: option.id,
      title: tr(option.key, option.text),
      icon: option.icon,
      action: () => this.choose(option.id),
    }));
    const anchor = this.element.getBoundingClientRect();
    if (this.options.showOptions) this.options.showOptions(entries, anchor);
    else void openPopupMenu(entries, anchor, { direction: "right" });
  }
}
