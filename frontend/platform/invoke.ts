// `invokeCommand`: the only way the page calls a shell command.
import { hostInterface, type InvokeArgs, type JsonValue } from "./host_interface";

export type CommandAnswer = JsonValue | ArrayBuffer;

/**
 * Calls a shell command. Without a fallback the call rejects when the host's
 * invoke is missing, and rethrows the shell's failure unchanged. With a third
 * argument, even `undefined`, every such failure answers the fallback instead.
 */
export function invokeCommand<T = CommandAnswer>(name: string, args?: InvokeArgs): Promise<T>;
export function invokeCommand<T = CommandAnswer, F = T>(name: string, args: InvokeArgs | undefined, fallback: F): Promise<T | F>;
export async function invokeCommand(name: string, args?: InvokeArgs, ...rest: unknown[]): Promise<unknown> {
  const hasFallback = rest.length > 0;
  const invoke = hostInterface()?.core?.invoke;
  if (typeof invoke !== "function") {
    if (hasFallback) return rest[0];
    throw new Error(`${name}: the host's invoke interface is not available`);
  }
  try {
    return await (args === undefined ? invoke(name) : invoke(name, args));
  } catch (failure) {
    if (hasFallback) return rest[0];
    throw failure;
  }
}
