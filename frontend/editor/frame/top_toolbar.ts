// The top toolbar: the file buttons and undo/redo, the touch toggles between
// two separators (shown with touch optimisation), the mode's action
// container, and the track search field on the right.
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { IconButton } from "../../platform/ui/icon_button";
import type { ModifierToggle } from "../input/modifiers";

export type ToolbarAction = "example plans" | "load" | "save";

export interface TopToolbarOptions {
  handlers: Partial<Record<ToolbarAction, () => unknown>>;
  undo: () => void;
  redo: () => void;
  /** The editor's modifier toggles. */
  toggles: Set<ModifierToggle>;
  search: {
    changed: (text: string) => void;
    /** Enter: answers whether a match became the insert template. */
    enter: () => boolean;
  };
  log?: Pick<Console, "warn" | "error">;
}

const ICONS = {
  examples: "M20 15h45l15 15v55H20zM35 45h30M35 60h30M35 75h20",
  load: "M10 30h30l8 8h42v45H10zM10 45h80",
  save: "M18 15h54l10 10v60H18zM30 15v22h36V15M30 60h40v25H30z",
  undo: "M35 30L18 47l17 17M18 47h42a20 20 0 0 1 0 40H40",
  redo: "M65 30l17 17-17 17M82 47H40a20 20 0 0 0 0 40h20",
  multiselect: "M15 15h30v30H15zM55 55h30v30H55zM55 15h30v30H55z",
  disableSnapping: "M30 20v35a20 20 0 0 0 40 0V20h-12v35a8 8 0 0 1-16 0V20zM15 85L85 15",
  angleConstraint: "M15 85h70M15 85l50-50M40 85a25 25 0 0 0-7-18",
  disableLinking: "M35 50h30M20 35a15 15 0 0 0 0 30M80 35a15 15 0 0 1 0 30M15 85L85 15",
} as const;

const TOUCH_TOGGLES: readonly { name: ModifierToggle; hint: string }[] = [
  { name: "multiselect", hint: "Toggle multiselect for touch devices" },
  { name: "disableSnapping", hint: "Place freely, ignoring snap points." },
  { name: "angleConstraint", hint: "Constrain what is dragged to fixed angles." },
  { name: "disableLinking", hint: "Do not link elements that are dropped together." },
];

export class TopToolbar {
  readonly element: HTMLElement;
  readonly actionContainer: HTMLElement;
  readonly searchField: HTMLInputElement;
  private readonly touchGroup: HTMLElement;
  private readonly toggleButtons = new Map<ModifierToggle, IconButton>();
  private readonly texts = new PanelTexts();

  constructor(private readonly options: TopToolbarOptions) {
    this.element = document.createElement("div");
    this.element.className = "top toolbar border-bottom";
    if (options.handlers["example plans"] !== undefined) {
      this.element.append(this.fileButton("example plans", ICONS.examples, "menu/file-example-plans-toolbar", "Example Plans…"));
    }
    this.element.append(
      this.fileButton("load", ICONS.load, "toolbar/load", "Load…"),
      this.fileButton("save", ICONS.save, "toolbar/save", "Save"),
      this.button("toolbar-undo", ICONS.undo, "toolbar/undo", "Undo", options.undo),
      this.button("toolbar-redo", ICONS.redo, "toolbar/redo", "Redo", options.redo),
    );
    this.touchGroup = document.createElement("div");
    this.touchGroup.className = "touch-toggles";
    this.touchGroup.append(this.separator());
    for (const toggle of TOUCH_TOGGLES) {
      const button = new IconButton({ icon: ICONS[toggle.name], action: () => this.flip(toggle.name) });
      this.texts.set(() => button.setHint(tr(`toolbar/touch-${toggle.name}`, toggle.hint)));
      button.addClass(`touch-${toggle.name}`);
      this.toggleButtons.set(toggle.name, button);
      this.touchGroup.append(button.element());
    }
    this.touchGroup.append(this.separator());
    this.element.append(this.touchGroup);
    this.actionContainer = document.createElement("div");
    this.actionContainer.className = "action-container";
    this.element.append(this.actionContainer);
    this.searchField = this.makeSearch();
    this.element.append(this.searchField);
  }

  private fileButton(name: ToolbarAction, icon: string, key: string, text: string): HTMLElement {
    const log = this.options.log ?? console;
    return this.button(`toolbar-${name.replace(" ", "-")}`, icon, key, text, () => {
      const handler = this.options.handlers[name];
      if (handler === undefined) {
        log.warn(`No ${name} toolbar action configured`);
        return;
      }
      try {
        void Promise.resolve(handler()).catch((error: unknown) => log.error(`Failed to run ${name} toolbar action`, error));
      } catch (error) {
        log.error(`Failed to run ${name} toolbar action`, error);
      }
    });
  }

  private button(className: string, icon: string, key: string, text: string, action: () => void): HTMLElement {
    const button = new IconButton({ icon, action, hoverable: true, size: "medium" });
    this.texts.set(() => button.setHint(tr(key, text)));
    button.addClass(className);
    return button.element();
  }

  private separator(): HTMLElement {
    const separator = document.createElement("div");
    separator.className = "toolbar-separator vertical";
    return separator;
  }

  private flip(name: ModifierToggle): void {
    const toggles = this.options.toggles;
    if (toggles.has(name)) toggles.delete(name);
    else toggles.add(name);
    this.toggleButtons.get(name)?.setSelected(toggles.has(name));
  }

  /** Shows the touch toggles with touch optimisation; turning it off deselects them and clears the toggles. */
  setTouchMode(touch: boolean): void {
    this.touchGroup.hidden = !touch;
    if (touch) return;
    for (const [name, button] of this.toggleButtons) {
      this.options.toggles.delete(name);
      button.setSelected(false);
    }
  }

  private makeSearch(): HTMLInputElement {
    const field = document.createElement("input");
    field.type = "search";
    field.className = "track-search";
    this.texts.set(() => {
      field.placeholder = tr("toolbar/track-search-placeholder", "Track number");
      field.title = tr("toolbar/track-search-hint", "Find a track by its number, name or size");
    });
    field.addEventListener("input", () => this.options.search.changed(field.value));
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        if (this.options.search.enter()) this.clearSearch();
      } else if (event.key === "Escape") {
        event.preventDefault();
        this.clearSearch();
        field.blur();
      }
    });
    return field;
  }

  /** Sets every text of the toolbar again in the page language. */
  relabel(): void {
    this.texts.relabel();
  }

  clearSearch(): void {
    this.searchField.value = "";
    this.options.search.changed("");
  }

  /** The command "findTrack": focus the field and select its text. */
  focusSearch(): void {
    this.searchField.focus();
    this.searchField.select();
  }
}
