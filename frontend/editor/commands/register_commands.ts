// Binding a command table to its handlers: held commands receive their handler
// as `setActive`, the others as `action`; a command without handler is
// forwarded to the active mode when it runs.
import type { CommandDefinition } from "./command_definition";
import type { KeyboardLog, KeyboardManager } from "./keyboard_manager";

/** Command id -> handler; held commands receive the held flag. */
export type CommandHandlers = Readonly<Record<string, (active?: boolean) => void>>;

export function registerCommands(manager: KeyboardManager, table: readonly CommandDefinition[], handlers: CommandHandlers, log: KeyboardLog = console): void {
  const declared = new Set(table.map((command) => command.id));
  for (const id of Object.keys(handlers)) {
    if (!declared.has(id)) log.warn("registerCommands: handler for a command that is not declared:", id);
  }
  for (const definition of table) {
    const handler = handlers[definition.id];
    const command = { ...definition, keys: [...definition.keys] };
    if (handler === undefined) manager.register(command);
    else if (definition.held) manager.register({ ...command, setActive: (active: boolean) => handler(active) });
    else manager.register({ ...command, action: () => handler() });
  }
}
