// The web service's base address: the configured default, or the shell's override.
import { hostInterface } from "./host_interface";
import { invokeCommand } from "./invoke";

export const DEFAULT_SERVER_ADDRESS = "https://quarn.app/quarn/";

/** The address to use: a non-empty override (with a "/" at the end), else the default. */
export async function resolveServerAddress(defaultAddress: string = DEFAULT_SERVER_ADDRESS): Promise<string> {
  if (typeof hostInterface()?.core?.invoke !== "function") return defaultAddress;
  let override: unknown;
  try {
    override = await invokeCommand("get_server_url_override");
  } catch {
    console.log("quarn5: failed to query server override, falling back to default");
    return defaultAddress;
  }
  if (typeof override !== "string" || override.trim() === "") return defaultAddress;
  const trimmed = override.trim();
  const address = trimmed.endsWith("/") ? trimmed : `${trimmed}/`;
  console.log("quarn5: using server override:", address);
  return address;
}
