// The left tool panel: the drawing toolbar with its multi-option buttons, and
// in its big state the overview, the rail-type filter, the mode chooser, the Properties panel and
// the Align panel.
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { IconButton } from "../../platform/ui/icon_button";
import { ICON_PATHS } from "../../platform/ui/icons";
import { RAIL_KINDS } from "../../track/model/rail_kinds";
import { ALIGN_BUTTONS, type AlignRules } from "./align";
import type { FrameModeName } from "./frame_modes";
import type { MultiOptionButton } from "./multi_option_button";
import type { LeftToolbarState } from "./toolbar_rules";

export interface DrawingTool {
  id: string;
  hint: string;
  icon: string;
  /** Shown only with developer features. */
  developer?: boolean;
  /** The mode the tool starts; tools without one run `action`. */
  mode?: FrameModeName;
  action?: () => void;
}

export interface LeftPanelOptions {
  tools: readonly DrawingTool[];
  startMode: (name: FrameModeName) => boolean;
  hasMode: (name: FrameModeName) => boolean;
  developer: () => boolean;
  align: (rules: AlignRules) => void;
  /** The rail-type filter changed: the kinds shown. */
  railTypesChanged: (kinds: ReadonlySet<string>) => void;
  overview?: HTMLElement;
  /** The multi-option buttons after the tools (annotation kinds, insert groups). */
  multiButtons?: readonly MultiOptionButton[];
  /** Opens a page of the manual (the active mode's help). */
  openHelp?: (topic: string) => void;
}

const ALIGN_ICONS: Record<string, string> = {
  left: "M15 10v80M25 25h50v15H25zM25 60h30v15H25z",
  mid: "M50 10v80M25 25h50v15H25zM35 60h30v15H35z",
  right: "M85 10v80M25 25h50v15H25zM45 60h30v15H45z",
  top: "M10 15h80M25 25h15v50H25zM60 25h15v30H60z",
  center: "M10 50h80M25 25h15v50H25zM60 35h15v30H60z",
  bottom: "M10 85h80M25 25h15v50H25zM60 45h15v30H60z",
  top3d: "M10 15h80M30 25l20-8 20 8v40l-20 8-20-8z",
  center3d: "M10 50h80M30 30l20-8 20 8v40l-20 8-20-8z",
  bottom3d: "M10 85h80M30 35l20-8 20 8v40l-20 8-20-8z",
};

export class LeftPanel {
  readonly element: HTMLElement;
  readonly toolbar: HTMLElement;
  readonly tools: HTMLElement;
  readonly modeChooserContainer: HTMLElement;
  readonly properties: HTMLElement;
  readonly railTypeFilter: HTMLElement;
  private readonly propertiesTitle: HTMLElement;
  private readonly modeHelp: IconButton;
  private helpTopic: string | undefined;
  private readonly toolButtons: { tool: DrawingTool; button: IconButton }[] = [];
  private readonly shownKinds = new Set<string>(RAIL_KINDS);
  private readonly texts = new PanelTexts();

  constructor(private readonly options: LeftPanelOptions) {
    this.element = document.createElement("div");
    this.element.className = "left-tool-panel";
    this.toolbar = document.createElement("div");
    this.toolbar.className = "vertical-left-toolbar";
    for (const tool of options.tools) {
      const button = new IconButton({ icon: tool.icon, hoverable: true, size: "medium", action: () => this.run(tool) });
      this.texts.set(() => button.setHint(tr(`drawing-toolbar/${tool.id}`, tool.hint)));
      button.addClass(tool.id.replaceAll("/", "-"));
      this.toolButtons.push({ tool, button });
      this.toolbar.append(button.element());
    }
    for (const multi of options.multiButtons ?? []) this.toolbar.append(multi.element);
    this.tools = document.createElement("div");
    this.tools.className = "left-tools";
    if (options.overview) this.tools.append(options.overview);
    this.railTypeFilter = this.makeRailTypeFilter();
    this.modeChooserContainer = document.createElement("div");
    this.modeChooserContainer.className = "mode-chooser-container";
    this.properties = document.createElement("div");
    this.properties.className = "properties-panel";
    this.propertiesTitle = this.title("frame/properties", "Properties");
    this.modeHelp = new IconButton({
      icon: ICON_PATHS.question,
      hoverable: true,
      action: () => {
        if (this.helpTopic !== undefined) this.options.openHelp?.(this.helpTopic);
      },
    });
    this.modeHelp.addClass("mode-help");
    this.texts.set(() => this.modeHelp.setHint(tr("frame/mode-help", "Help on this mode")));
    this.propertiesTitle.append(this.modeHelp.element());
    this.setModeActive(false);
    this.tools.append(this.railTypeFilter, this.separator(), this.modeChooserContainer, this.separator(), this.propertiesTitle, this.properties, this.makeAlignPanel());
    this.element.append(this.toolbar, this.tools);
    this.refreshTools();
  }

  private run(tool: DrawingTool): void {
    if (tool.mode !== undefined) this.options.startMode(tool.mode);
    else tool.action?.();
  }

  /** Developer tools show only with developer features; a mode tool shows only once its mode is registered. */
  refreshTools(): void {
    const developer = this.options.developer();
    for (const { tool, button } of this.toolButtons) {
      button.setHidden((tool.developer === true && !developer) || (tool.mode !== undefined && !this.options.hasMode(tool.mode)));
    }
    for (const multi of this.options.multiButtons ?? []) multi.refresh();
  }

  private title(key: string, text: string): HTMLElement {
    const title = document.createElement("div");
    title.className = "left-tools-title";
    // The title's first child is its text; the mode help button may follow it.
    const label = document.createTextNode("");
    title.append(label);
    this.texts.set(() => (label.textContent = tr(key, text)));
    return title;
  }

  private separator(): HTMLElement {
    const separator = document.createElement("div");
    separator.className = "toolbar-separator";
    return separator;
  }

  private makeRailTypeFilter(): HTMLElement {
    const filter = document.createElement("div");
    filter.className = "rail-type-filter";
    for (const kind of RAIL_KINDS) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = `rail-type rail-type-${kind} selected`;
      this.texts.set(() => (button.textContent = tr(`rail-type/${kind}`, kind)));
      button.addEventListener("click", () => {
        if (this.shownKinds.has(kind)) this.shownKinds.delete(kind);
        else this.shownKinds.add(kind);
        button.classList.toggle("selected", this.shownKinds.has(kind));
        this.options.railTypesChanged(this.shownKinds);
      });
      filter.append(button);
    }
    return filter;
  }

  private makeAlignPanel(): HTMLElement {
    const panel = document.createElement("div");
    panel.className = "align-panel";
    panel.append(this.title("frame/align", "Align"));
    const grid = document.createElement("div");
    grid.className = "align-buttons";
    for (const entry of ALIGN_BUTTONS) {
      const button = new IconButton({ icon: ALIGN_ICONS[entry.name] ?? "", hoverable: true, action: () => this.options.align(entry.rules) });
      this.texts.set(() => button.setHint(tr(`align-${entry.name}`, entry.hint)));
      button.addClass(`align-${entry.name}`);
      grid.append(button.element());
    }
    panel.append(grid);
    return panel;
  }

  /** Sets every text of the panel again in the page language. */
  relabel(): void {
    this.texts.relabel();
    for (const multi of this.options.multiButtons ?? []) multi.refresh();
  }

  /** Shows the state: 0 hidden, 1 the drawing toolbar only, 2 with the left tools. */
  show(state: LeftToolbarState): void {
    this.element.hidden = state === 0;
    this.tools.hidden = state !== 2;
    this.element.dataset.state = String(state);
  }

  /** The Properties panel (the mode's property container) shows while a mode is active, with the mode's help topic (its name + "-help"). */
  setModeActive(active: boolean, modeName?: string): void {
    this.propertiesTitle.hidden = !active;
    this.properties.hidden = !active;
    this.helpTopic = active && modeName !== undefined && modeName !== "" ? `${modeName}-help` : undefined;
    this.modeHelp.setHidden(this.helpTopic === undefined || this.options.openHelp === undefined);
  }

  /** The help topic offered for the active mode. */
  get modeHelpTopic(): string | undefined {
    return this.helpTopic;
  }

  /** The filter and the track search are hidden while rails are inserted. */
  setInsertingRails(inserting: boolean): void {
    this.railTypeFilter.hidden = inserting;
  }
}
