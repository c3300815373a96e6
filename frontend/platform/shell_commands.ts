// The shell commands that other parts of the page send as plain calls.
import { invokeCommand } from "./invoke";

export type InstallKind = "appimage" | "apt" | "dnf" | "package" | null;

const KNOWN_INSTALL_KINDS = new Set(["appimage", "apt", "dnf", "package"]);

/** Opens (or brings to the front) the help window with this label; a browser window without the host. */
export async function openHelpWindow(url: string, title: string, label: string): Promise<void> {
  try {
    await invokeCommand("open_help_window", { url, title, width: 1000, height: 800, label });
  } catch (error) {
    console.warn("open_help_window failed, opening a browser window instead:", error);
    window.open(url, "_blank");
  }
}

/** Asks the shell to close every window, each page may refuse (macOS "Quit Quarn"). */
export async function quitApplication(): Promise<void> {
  await invokeCommand("quit_app");
}

/** How the application was installed, when the shell names a kind the page knows. */
export async function installKind(): Promise<InstallKind> {
  const answer = await invokeCommand("install_kind", undefined, "");
  return typeof answer === "string" && KNOWN_INSTALL_KINDS.has(answer) ? (answer as InstallKind) : null;
}
