// `KeyboardManager`: every registered command, the lookup of a key press in the
// current scope, held commands while their key is down, the override keys from
// the shortcut settings, and the shortcut a menu shows for a command.
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { runByItsMode, scopeName, shortcutSettingId, type RegisteredCommand } from "./command_definition";
import { ensureShortcutSetting, storedOverrides, type ShortcutOverride } from "./shortcut_settings";
import { effectiveShortcuts, keyPart, parseShortcut, primaryModifier, shortcutOfKeyEvent, type KeyStroke, type ShortcutPlatform } from "./shortcut_keys";

/** Passes a command without handler on (to the active mode); answers whether it was handled. */
export type CommandForwarder = (commandId: string, scope: string | undefined) => boolean;

/** Where the editor's layer lies in the page's layer stack. */
export type LayerPosition = "top" | "non-modal-above" | "modal-above";

export interface KeyInput extends KeyStroke {
  /** The physical key ("KeyA", "ShiftLeft"). */
  code: string;
}

export interface KeyboardLog {
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

export interface KeyboardManagerOptions {
  settings: SettingsRegistry;
  platform: ShortcutPlatform;
  /** Developer features on (the setting "devel" by default). */
  developer?: () => boolean;
  log?: KeyboardLog;
}

/** The commands that still run while a non-modal layer lies above the editor's. */
export const EDIT_COMMANDS: ReadonlySet<string> = new Set(["undo", "redo", "cut", "copy", "paste", "delete", "selectAll"]);
const CLIPBOARD_KEYS = new Set(["c", "x", "v"]);

/** Scope and id joined by a character neither holds. */
function overrideKey(scope: string, id: string): string {
  return `${scope}\u0000${id}`;
}

/** The stored overrides by scope and id; the first of a pair wins. */
function overrideTable(overrides: readonly ShortcutOverride[]): Map<string, string[]> {
  const table = new Map<string, string[]>();
  for (const override of overrides) {
    const key = overrideKey(override.scope, override.id);
    if (!table.has(key)) table.set(key, override.keys);
  }
  return table;
}

export class KeyboardManager {
  readonly commands: RegisteredCommand[] = [];
  readonly platform: ShortcutPlatform;
  private readonly settings: SettingsRegistry;
  private readonly developer: () => boolean;
  private readonly log: KeyboardLog;
  private forwarder: CommandForwarder | undefined;
  /** Physical key code -> the held command it keeps active. */
  private readonly held = new Map<string, RegisteredCommand>();
  /**
   * Each command's effective keys with the key list they were made from: a
   * key press and the shortcut settings' conflict marks look at every
   * command, so the keys are parsed again only when the list changed.
   */
  /** The first registered command of each shortcut setting key. */
  private readonly bySetting = new Map<string, RegisteredCommand>();
  private readonly effective = new WeakMap<RegisteredCommand, { from: readonly string[]; keys: readonly string[] }>();
  private readonly removeSettingsListener: () => void;
  /** The active mode's name, else the editor state. */
  scope: () => string = () => "navigation";
  layerPosition: () => LayerPosition = () => "top";
  /** Ctrl or Meta with C, X or V: the editor leaves its mode; the browser's clipboard events do the rest. */
  onClipboardKey: () => void = () => undefined;

  constructor(options: KeyboardManagerOptions) {
    this.settings = options.settings;
    this.platform = options.platform;
    this.developer = options.developer ?? (() => this.settings.option("devel") !== undefined && this.settings.getBoolean("devel"));
    this.log = options.log ?? console;
    this.removeSettingsListener = this.settings.addListener(() => this.readOverrides());
  }

  // ---- registration ----

  register(command: RegisteredCommand): void {
    const keys = this.effectiveKeys(command);
    for (const key of keys) {
      const others = this.commands.filter((c) => c.mode === command.mode && c.id !== command.id && this.effectiveKeys(c).includes(key));
      if (others.length > 0) {
        this.log.warn(`shortcut '${key}' for command '${command.id}' is already taken by ${others.map((c) => c.id).join(", ")}`);
      }
    }
    this.commands.push(command);
    const setting = shortcutSettingId(command);
    if (!this.bySetting.has(setting)) this.bySetting.set(setting, command);
    ensureShortcutSetting(this.settings, command);
    command.overrideKeys = overrideTable(storedOverrides(this.settings)).get(overrideKey(scopeName(command), command.id));
  }

  setForwarder(forwarder: CommandForwarder | undefined): void {
    this.forwarder = forwarder;
  }

  /** Takes the stored shortcut lists as override keys. */
  readOverrides(): void {
    const overrides = overrideTable(storedOverrides(this.settings));
    for (const command of this.commands) command.overrideKeys = overrides.get(overrideKey(scopeName(command), command.id));
  }

  effectiveKeys(command: RegisteredCommand): readonly string[] {
    const from = command.overrideKeys ?? command.keys;
    const known = this.effective.get(command);
    if (known?.from === from) return known.keys;
    const keys = effectiveShortcuts(from, this.platform);
    this.effective.set(command, { from, keys });
    return keys;
  }

  private takesPart(command: RegisteredCommand): boolean {
    return !command.developerOnly || this.developer();
  }

  // ---- lookup and running ----

  /** With a scope other than "*": that scope's command, else the global one; without scope the first of the id. */
  find(id: string, scope?: string): RegisteredCommand | undefined {
    if (scope === undefined) return this.commands.find((c) => c.id === id);
    if (scope !== "*") {
      const scoped = this.commands.find((c) => c.id === id && c.mode === scope);
      if (scoped !== undefined) return scoped;
    }
    return this.commands.find((c) => c.id === id && c.mode === undefined);
  }

  /** The command whose shortcut setting has the key. */
  commandOfSetting(key: string): RegisteredCommand | undefined {
    return this.bySetting.get(key);
  }

  /**
   * Whether the command is offered to the user (its shortcut setting listed):
   * it has a handler, which installers may give it after registration, or
   * the mode its scope names runs it. A command whose feature is not built
   * has neither.
   */
  offered(command: RegisteredCommand): boolean {
    return command.action !== undefined || command.setActive !== undefined || runByItsMode(command);
  }

  /** The command's action, else the forwarder with its scope; answers whether something handled it. */
  run(id: string): boolean {
    const command = this.find(id);
    if (command === undefined) return false;
    return this.runCommand(command);
  }

  private runCommand(command: RegisteredCommand): boolean {
    if (command.action !== undefined) {
      command.action();
      return true;
    }
    if (this.forwarder === undefined) return false;
    try {
      return this.forwarder(command.id, command.mode);
    } catch (error) {
      this.log.error("KeyboardManager forwarder threw", error);
      return false;
    }
  }

  /** The first non-held command of the scope with the key, else the first non-held global one. */
  pressCommand(key: string, scope: string): RegisteredCommand | undefined {
    const matches = (c: RegisteredCommand) => !c.held && this.takesPart(c) && this.effectiveKeys(c).includes(key);
    return this.commands.find((c) => c.mode === scope && matches(c)) ?? this.commands.find((c) => c.mode === undefined && matches(c));
  }

  /** Held commands matched on the key part alone, in the same scope order. */
  heldCommand(key: string, scope: string): RegisteredCommand | undefined {
    const part = keyPart(key);
    const matches = (c: RegisteredCommand) => c.held === true && this.takesPart(c) && this.effectiveKeys(c).some((k) => keyPart(k) === part);
    return this.commands.find((c) => c.mode === scope && matches(c)) ?? this.commands.find((c) => c.mode === undefined && matches(c));
  }

  /** The shortcut a menu shows: the first key with the primary modifier, on Mac "backspace" when Delete is bound too, else the first. */
  displayKey(id: string, scope?: string): string {
    const command = this.find(id, scope);
    if (command === undefined) return "";
    const keys = this.effectiveKeys(command);
    const primary = primaryModifier(this.platform);
    const withPrimary = keys.find((k) => parseShortcut(k).modifiers.includes(primary));
    if (withPrimary !== undefined) return withPrimary;
    if (this.platform === "mac" && keys.includes("backspace") && keys.includes("delete")) return "backspace";
    return keys[0] ?? "";
  }

  /** Commands other than `exceptId` whose effective keys hold the key, in the scope ("*" = global) or global. */
  conflicts(key: string, scope: string, exceptId: string): RegisteredCommand[] {
    const wanted = effectiveShortcuts([key], this.platform)[0];
    if (wanted === undefined) return [];
    const mode = scope === "*" ? undefined : scope;
    return this.commands.filter(
      (c) => c.id !== exceptId && (c.mode === undefined || c.mode === mode) && this.takesPart(c) && this.effectiveKeys(c).includes(wanted),
    );
  }

  // ---- key events ----

  /** A key press; answers whether the default action is to be prevented. */
  keyDown(input: KeyInput): boolean {
    const key = shortcutOfKeyEvent(input);
    if ((input.ctrlKey || input.metaKey) && CLIPBOARD_KEYS.has(input.key.toLowerCase())) {
      this.onClipboardKey();
      return false;
    }
    const layer = this.layerPosition();
    if (layer === "modal-above") return false;
    const scope = this.scope();
    const command = this.pressCommand(key, scope);
    if (command !== undefined && (layer === "top" || EDIT_COMMANDS.has(command.id)) && this.runCommand(command)) return true;
    if (layer !== "top") return false;
    if (this.held.has(input.code)) return true;
    const heldCommand = this.heldCommand(key, scope);
    if (heldCommand === undefined) return false;
    const alreadyActive = [...this.held.values()].includes(heldCommand);
    this.held.set(input.code, heldCommand);
    if (!alreadyActive) heldCommand.setActive?.(true);
    return true;
  }

  /** A key release; answers whether the default action is to be prevented. */
  keyUp(input: KeyInput): boolean {
    const command = this.held.get(input.code);
    if (command === undefined) return false;
    this.held.delete(input.code);
    if (![...this.held.values()].includes(command)) command.setActive?.(false);
    return true;
  }

  /** Window blur and hidden pages release every held command. */
  releaseAll(): void {
    const active = new Set(this.held.values());
    this.held.clear();
    for (const command of active) command.setActive?.(false);
  }

  isHeld(id: string): boolean {
    return [...this.held.values()].some((c) => c.id === id);
  }

  destroy(): void {
    this.releaseAll();
    this.removeSettingsListener();
  }
}
