// `CommandDefinition`: one entry of a command table (id, scope, default keys,
// description, held and developer flags), and the registered command that also
// carries its handler and the user's override keys.

export interface CommandDefinition {
  id: string;
  /** Absent = global; otherwise the editor state or mode name in which the command is active. */
  mode?: string;
  /** Default key combinations in shortcut form. */
  keys: readonly string[];
  description: string;
  /** Active while its key is down: the handler receives true on press and false on release. */
  held?: boolean;
  /** Exists only with developer features. */
  developerOnly?: boolean;
}

export type CommandAction = () => void;
export type HeldAction = (active: boolean) => void;

export interface RegisteredCommand extends CommandDefinition {
  action?: CommandAction;
  setActive?: HeldAction;
  /** The user's keys from the shortcut settings, replacing the defaults. */
  overrideKeys?: readonly string[];
}

/**
 * The scopes that are editor states ("navigation" and the drags of
 * `EditorState`), not modes: no mode takes a command of these scopes, nor a
 * global one, that has no handler.
 */
const EDITOR_STATE_SCOPES: ReadonlySet<string> = new Set(["navigation", "dragging_elements", "dragging_handle", "rectangle_selection"]);

/**
 * Whether a command without handler still has something that runs it: the
 * mode its scope names, to which the keyboard manager forwards it (the
 * rotation, move and track insertion keys).
 */
export function runByItsMode(command: CommandDefinition): boolean {
  return command.mode !== undefined && !EDITOR_STATE_SCOPES.has(command.mode);
}

/** The scope name of a command in settings: "*" for global ones. */
export function scopeName(command: CommandDefinition): string {
  return command.mode ?? "*";
}

/** The id of the command's shortcut setting: scope + "." + id. */
export function shortcutSettingId(command: CommandDefinition): string {
  return `${scopeName(command)}.${command.id}`;
}
