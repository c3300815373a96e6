// Editing a "COMMANDSHORTCUTS" setting: a row of `ShortcutInput` fields (each a
// read-only box that records the next key press while focused) and an "Add"
// button; fields whose key another command of the scope uses are marked with
// the titles of those commands.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { shortcutSettingId, type RegisteredCommand } from "./command_definition";
import type { KeyboardManager } from "./keyboard_manager";
import { shortcutTitle } from "./shortcut_settings";
import { shortcutOfKeyEvent } from "./shortcut_keys";

const FLASH_MS = 120;
const NONE = "<none>";

/** The non-empty trimmed entries. */
export function shortcutValue(entries: readonly string[]): string[] {
  return entries.map((entry) => entry.trim()).filter((entry) => entry !== "");
}

/** Equal when the trimmed, case-folded, de-duplicated lists are equal in order. */
export function sameShortcutValue(a: readonly string[], b: readonly string[]): boolean {
  const fold = (list: readonly string[]) => [...new Set(shortcutValue(list).map((entry) => entry.toLowerCase()))];
  const x = fold(a);
  const y = fold(b);
  return x.length === y.length && x.every((entry, i) => entry === y[i]);
}

/** One shortcut field: a read-only box and its clear button. */
export class ShortcutInput {
  readonly element: HTMLElement;
  readonly input: HTMLInputElement;
  private value: string;
  private recording = false;
  private flashTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    initial: string,
    private readonly changed: (input: ShortcutInput) => void,
    private readonly cleared: (input: ShortcutInput) => void,
  ) {
    this.value = initial;
    this.element = document.createElement("span");
    this.element.className = "shortcut-field";
    this.input = document.createElement("input");
    this.input.type = "text";
    this.input.readOnly = true;
    this.input.style.width = "100px";
    const clear = document.createElement("button");
    clear.type = "button";
    clear.className = "shortcut-clear";
    clear.textContent = "×";
    clear.title = tr("shortcut-clear", "Clear");
    clear.addEventListener("click", () => this.cleared(this));
    this.element.append(this.input, clear);
    this.input.addEventListener("focus", () => this.setRecording(true));
    this.input.addEventListener("blur", () => this.setRecording(false));
    this.input.addEventListener("keydown", (event) => this.keyDown(event));
    this.show();
  }

  get text(): string {
    return this.value;
  }

  get isRecording(): boolean {
    return this.recording;
  }

  private setRecording(on: boolean): void {
    this.recording = on;
    this.show();
  }

  private keyDown(event: KeyboardEvent): void {
    if (event.key === "Tab") return;
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Escape") {
      this.input.blur();
      this.setRecording(false);
      return;
    }
    this.value = shortcutOfKeyEvent(event);
    this.show();
    this.flash();
    this.changed(this);
  }

  private flash(): void {
    this.input.classList.add("updated");
    clearTimeout(this.flashTimer);
    this.flashTimer = setTimeout(() => this.input.classList.remove("updated"), FLASH_MS);
  }

  private show(): void {
    this.input.placeholder = this.recording ? tr("shortcut-press", "Press shortcut…") : "";
    this.input.value = this.value === "" && !this.recording ? NONE : this.value;
  }

  /** Marks the field as conflicting with the titles given, or clears the mark. */
  markConflicts(titles: readonly string[]): void {
    this.input.classList.toggle("shortcut-conflict", titles.length > 0);
    this.input.title = titles.length > 0 ? `${tr("shortcut-conflicts", "Conflicts with: ")}${titles.join(", ")}` : "";
  }
}

/** The row editing one command's shortcut setting. */
export class ShortcutEditor {
  readonly element: HTMLElement;
  private readonly fields: ShortcutInput[] = [];
  private readonly list: HTMLElement;

  constructor(
    private readonly command: RegisteredCommand,
    private readonly manager: KeyboardManager,
    private readonly settings: SettingsRegistry,
    private readonly onChange: (value: string[]) => void = () => undefined,
  ) {
    this.element = document.createElement("div");
    this.element.className = "shortcut-editor";
    this.list = document.createElement("span");
    const add = document.createElement("button");
    add.type = "button";
    add.className = "add-shortcut";
    add.textContent = tr("add-shortcut", "Add");
    add.addEventListener("click", () => {
      const field = this.addField("");
      field.input.focus();
    });
    this.element.append(this.list, add);
    for (const key of settings.getCommandShortcuts(shortcutSettingId(command))) this.addField(key);
    this.checkConflicts();
  }

  private addField(text: string): ShortcutInput {
    const field = new ShortcutInput(text, () => this.changed(), (f) => this.remove(f));
    this.fields.push(field);
    this.list.append(field.element);
    return field;
  }

  private remove(field: ShortcutInput): void {
    this.fields.splice(this.fields.indexOf(field), 1);
    field.element.remove();
    this.changed();
  }

  private changed(): void {
    this.checkConflicts();
    this.onChange(this.value());
  }

  value(): string[] {
    return shortcutValue(this.fields.map((field) => field.text));
  }

  private titleOf(other: RegisteredCommand): string {
    return this.settings.option(shortcutSettingId(other))?.title ?? shortcutTitle(other);
  }

  private checkConflicts(): void {
    const scope = this.command.mode ?? "*";
    for (const field of this.fields) {
      const others = field.text.trim() === "" ? [] : this.manager.conflicts(field.text, scope, this.command.id);
      field.markConflicts(others.map((other) => this.titleOf(other)));
    }
  }

  get inputs(): readonly ShortcutInput[] {
    return this.fields;
  }
}
