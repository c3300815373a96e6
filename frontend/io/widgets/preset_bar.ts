// The preset bar of a dialog: a choice of the built-in presets and the user's
// own (a `PresetStore`), "Custom" while none is active, the active one marked
// " (modified)" once the edited values differ; buttons save, save as, rename,
// delete and revert. Choosing a preset writes its values into what the dialog
// edits.
import { tr } from "../../platform/i18n/page_translator";
import { notify } from "../../platform/notices";
import { element } from "../../platform/ui/element";
import { confirmDialog, promptText } from "../../platform/ui/message_dialogs";
import { uniquePresetName, type Preset, type PresetStore } from "./preset_store";

export interface PresetBarOptions<T> {
  builtIns: readonly Preset<T>[];
  store: PresetStore<T>;
  /** The values the dialog opened with. */
  start: T;
  same: (a: T, b: T) => boolean;
  /** The dialog's values now. */
  current: () => T;
  /** Writes a preset's values into what the dialog edits. */
  apply: (value: T) => void;
  log?: (message: string, error: unknown) => void;
}

const CUSTOM = "";

export class PresetBar<T> {
  readonly element = element("div", "preset-bar");
  readonly choice = element("select", "preset-bar-choice");
  private readonly buttons: Record<"save" | "saveAs" | "rename" | "delete" | "revert", HTMLButtonElement>;
  private active: Preset<T> | undefined;
  private readonly startActive: Preset<T> | undefined;

  constructor(private readonly options: PresetBarOptions<T>) {
    this.active = this.all().find((p) => options.same(p.value, options.start));
    this.startActive = this.active;
    this.choice.addEventListener("change", () => {
      const preset = this.all().find((p) => p.id === this.choice.value);
      if (preset === undefined) return;
      this.active = preset;
      options.apply(preset.value);
      this.show();
    });
    const button = (className: string, text: string, action: () => Promise<void>) => {
      const b = element("button", `preset-bar-button ${className}`, text);
      b.type = "button";
      b.addEventListener("click", () => void action().catch((error) => this.failed(error)));
      return b;
    };
    this.buttons = {
      save: button("preset-bar-save", tr("preset-bar/save", "Save preset"), () => this.save()),
      saveAs: button("preset-bar-save-as", tr("preset-bar/save-as", "Save as new preset…"), () => this.saveAs()),
      rename: button("preset-bar-rename", tr("preset-bar/rename", "Rename preset"), () => this.rename()),
      delete: button("preset-bar-delete", tr("preset-bar/delete", "Delete preset"), () => this.delete()),
      revert: button("preset-bar-revert", tr("preset-bar/revert", "Revert to values from when the dialog opened"), async () => this.revert()),
    };
    const row = element("label", "preset-bar-row");
    row.append(element("span", "", tr("preset-bar/preset", "Preset")), this.choice);
    const actions = element("div", "preset-bar-actions");
    actions.append(...Object.values(this.buttons));
    this.element.append(row, actions);
    this.show();
  }

  private all(): Preset<T>[] {
    return [...this.options.builtIns, ...this.options.store.presets()];
  }

  private isOwn(preset: Preset<T> | undefined): preset is Preset<T> {
    return preset !== undefined && this.options.store.find(preset.id) !== undefined;
  }

  /** Lists the presets again against the dialog's values now. */
  show(): void {
    const values = this.options.current();
    const option = (preset: Preset<T>, bold: boolean) => {
      const changed = preset === this.active && !this.options.same(preset.value, values);
      const o = element("option", bold ? "preset-bar-built-in" : "", changed ? `${preset.name}${tr("preset-bar/modified", " (modified)")}` : preset.name);
      o.value = preset.id;
      return o;
    };
    const children: HTMLElement[] = [];
    if (this.active === undefined) {
      const custom = element("option", "", tr("preset-bar/custom", "Custom"));
      custom.value = CUSTOM;
      children.push(custom);
    }
    const own = this.options.store.presets();
    const builtIns = this.options.builtIns.map((p) => option(p, true));
    const owned = own.map((p) => option(p, false));
    if (builtIns.length > 0 && owned.length > 0) {
      const group = (label: string, options: HTMLElement[]) => {
        const g = element("optgroup", "");
        g.label = label;
        g.append(...options);
        return g;
      };
      children.push(group(tr("preset-bar/built-in", "Built-in"), builtIns), group(tr("preset-bar/my-presets", "My presets"), owned));
    } else children.push(...builtIns, ...owned);
    this.choice.replaceChildren(...children);
    this.choice.value = this.active?.id ?? CUSTOM;
    const ownActive = this.isOwn(this.active);
    this.buttons.rename.disabled = !ownActive;
    this.buttons.delete.disabled = !ownActive;
  }

  /** Overwrites the active user preset; for a built-in or custom values it saves as a new one. */
  private async save(): Promise<void> {
    const active = this.active;
    if (!this.isOwn(active)) return this.saveAs();
    await this.options.store.update(active.id, this.options.current());
    this.active = this.options.store.find(active.id);
    this.show();
    notify("info", tr("preset-bar/saved", "Preset saved"));
  }

  private async saveAs(): Promise<void> {
    const base = this.active === undefined ? tr("preset-bar/default-name", "Preset") : `${tr("preset-bar/copy-of", "Copy of")} ${this.active.name}`;
    const suggested = uniquePresetName(base, this.all().map((p) => p.name));
    const name = await promptText(tr("preset-bar/name", "Preset name"), suggested, tr("preset-bar/save-as-title", "Save preset as"), { validator: (text) => text !== "" });
    if (name === null) return;
    this.active = await this.options.store.add(uniquePresetName(name, this.all().map((p) => p.name)), this.options.current());
    this.show();
  }

  private async rename(): Promise<void> {
    const active = this.active;
    if (!this.isOwn(active)) return;
    const name = await promptText(tr("preset-bar/name", "Preset name"), active.name, tr("preset-bar/rename", "Rename preset"), { validator: (text) => text !== "" });
    if (name === null || name === active.name) return;
    await this.options.store.rename(active.id, uniquePresetName(name, this.all().filter((p) => p.id !== active.id).map((p) => p.name)));
    this.active = this.options.store.find(active.id);
    this.show();
  }

  private async delete(): Promise<void> {
    const active = this.active;
    if (!this.isOwn(active)) return;
    const answer = await confirmDialog(tr("preset-bar/delete-question", "Delete preset?"), { title: tr("preset-bar/delete", "Delete preset"), secondLine: `"${active.name}"` });
    if (answer !== "OK") return;
    await this.options.store.remove(active.id);
    this.active = undefined;
    this.show();
  }

  private revert(): void {
    this.active = this.all().find((p) => p.id === this.startActive?.id);
    this.options.apply(this.options.start);
    this.show();
  }

  private failed(error: unknown): void {
    (this.options.log ?? ((m, e) => console.warn(m, e)))("Preset could not be stored", error);
    notify("error", tr("preset-bar/store-failed", "The preset could not be stored"), { detail: error instanceof Error ? error.message : String(error) });
  }
}
