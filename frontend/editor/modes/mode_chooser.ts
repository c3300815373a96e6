// The mode chooser: a translate and a rotate button (when transform modes
// exist) and one button per mode offered for the single selected element. It
// sits in the frame's container when there is one, else in its own tool
// window "Edit Modes", opened the first time it is needed.
import { tr } from "../../platform/i18n/page_translator";
import { iconSvg } from "../../platform/ui/icons";
import type { EditorMode } from "./editor_mode";
import type { ToolWindow, ToolWindowOpener } from "./tool_window";

export interface ModeChooserContent {
  /** Transform buttons are shown when transform modes exist. */
  transformModes: boolean;
  hasSelection: boolean;
  /** The modes offered for the single selected element (empty otherwise). */
  modes: readonly EditorMode[];
}

export interface ModeChooserActions {
  translate(): void;
  rotate(): void;
  enter(mode: EditorMode): void;
}

const TRANSLATE_ICON = "M50 10v80M10 50h80M50 10l-10 12M50 10l10 12M50 90l-10-12M50 90l10-12M10 50l12-10M10 50l12 10M90 50l-12-10M90 50l-12 10";
const ROTATE_ICON = "M80 50a30 30 0 1 1-9-21M71 14v15h-15";

export class ModeChooser {
  private window: ToolWindow | undefined;
  private readonly list: HTMLElement;

  constructor(
    private readonly actions: ModeChooserActions,
    private readonly container: HTMLElement | undefined,
    private readonly openWindow: ToolWindowOpener,
  ) {
    this.list = document.createElement("div");
    this.list.className = "mode-chooser";
    container?.append(this.list);
  }

  get element(): HTMLElement {
    return this.list;
  }

  /** Fills the chooser; nothing to show empties it. */
  fill(content: ModeChooserContent | undefined): void {
    this.list.replaceChildren();
    if (content === undefined) return;
    if (content.transformModes) {
      this.list.append(this.button(TRANSLATE_ICON, tr("mode-translate", "Translate", "mode-selector"), !content.hasSelection, () => this.actions.translate()));
      this.list.append(this.button(ROTATE_ICON, tr("mode-rotate", "Rotate", "mode-selector"), !content.hasSelection, () => this.actions.rotate()));
    }
    for (const mode of content.modes) {
      this.list.append(this.button(mode.icon(), tr(`mode-${mode.name}`, mode.name, "mode-selector"), false, () => this.actions.enter(mode)));
    }
    if (this.container === undefined && this.list.childElementCount > 0 && this.window === undefined) {
      this.window = this.openWindow({ id: "modeChooser", title: tr("mode-chooser-title", "Edit Modes"), left: 20, top: 80, width: 220 });
      this.window.body.append(this.list);
    }
  }

  private button(icon: string, title: string, disabled: boolean, action: () => void): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "mode-chooser-button";
    button.title = title;
    button.disabled = disabled;
    button.append(iconSvg(icon, { width: 24, height: 24 }));
    button.addEventListener("click", action);
    return button;
  }

  close(): void {
    this.window?.close();
    this.window = undefined;
    this.list.remove();
  }
}
