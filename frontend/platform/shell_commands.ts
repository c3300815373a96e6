// The shell commands that other parts of the page send as plain calls.
import { invokeCommand } from "./invoke";
import { platformBridge } from "./platform_bridge";

export type InstallKind = "appimage" | "apt" | "dnf" | "package" | null;

const KNOWN_INSTALL_KINDS = new Set(["appimage", "apt", "dnf", "package"]);

const HELP_WINDOW_WIDTH = 1000;
const HELP_WINDOW_HEIGHT = 800;

/** Opens (or brings to the front) the shell's help window with this label; the system browser when the shell cannot. */
export async function openHelpWindow(url: string, title: string, label: string): Promise<void> {
  try {
    await invokeCommand("open_help_window", { url, title, width: HELP_WINDOW_WIDTH, height: HELP_WINDOW_HEIGHT, label });
  } catch (error) {
    console.warn("open_help_window failed, opening the page in the browser:", error);
    platformBridge().openUrlInBrowser(new URL(url, location.href).toString());
  }
}

/** Asks the shell to close every window, each page may refuse (macOS "Quit Quarn"); nothing without a shell. */
export async function quitApplication(): Promise<void> {
  await invokeCommand("quit_app", undefined, null);
}

/** How the application was installed, when the shell names a kind the page knows. */
export async function installKind(): Promise<InstallKind> {
  const answer = await invokeCommand("install_kind", undefined, "");
  return typeof answer === "string" && KNOWN_INSTALL_KINDS.has(answer) ? (answer as InstallKind) : null;
}
