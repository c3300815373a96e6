// The manual and the help windows: the address of a manual page in the
// page's language, the help opener the page registers (the shell's help
// window), and the help entries of the menu. Without a registered opener an
// address goes to the system browser.
import { platformBridge } from "../platform_bridge";
import { openHelpWindow } from "../shell_commands";
import { currentLanguage } from "./page_translator";
import manualContents from "../../assets/doc/manual.json";

export const MANUAL_LANGUAGES = ["de", "en", "es", "fr", "it", "zh"] as const;

export interface HelpWindow {
  url: string;
  title: string;
  label: string;
}

export const MANUAL_WINDOW = { title: "Manual", label: "help-manual" } as const;
export const LICENSES_WINDOW: HelpWindow = { url: "doc/legal/open-source-licenses.html", title: "Open Source Licenses", label: "help-licenses" };
export const SBOM_WINDOW: HelpWindow = { url: "doc/legal/sbom.html", title: "Software Bill of Materials (SBOM)", label: "help-sbom" };

/** "doc/" + code + "/" + page + ".html": the setting's language, else the translator's, else "en"; unknown codes read "en". */
export function manualPageAddress(page = "index", languageSetting?: string): string {
  const chosen = (languageSetting || currentLanguage() || "en").toLowerCase().split("-")[0]!;
  const code = (MANUAL_LANGUAGES as readonly string[]).includes(chosen) ? chosen : "en";
  return `doc/${code}/${page}.html`;
}

export interface HelpOpener {
  /** The address of a manual page. */
  address(page: string): string;
  open(window: HelpWindow): Promise<void>;
}

let opener: HelpOpener | null = null;

/** Registers the page's help opener; null removes it. */
export function registerHelpOpener(next: HelpOpener | null): void {
  opener = next;
}

/** The opener of an application window: the shell's help window, else the system browser. */
export function shellHelpOpener(languageSetting: () => string | undefined): HelpOpener {
  return {
    address: (page) => manualPageAddress(page, languageSetting()),
    open: (help) => openHelpWindow(help.url, help.title, help.label),
  };
}

/** Opens a help page through the registered opener, else in the system browser. */
export async function openHelp(help: HelpWindow): Promise<void> {
  if (opener === null) {
    platformBridge().openUrlInBrowser(new URL(help.url, location.href).toString());
    return;
  }
  await opener.open(help);
}

interface ManualEntry {
  page: string;
  children?: readonly ManualEntry[];
}

const pagesOf = (entries: readonly ManualEntry[]): string[] => entries.flatMap((entry) => [entry.page, ...pagesOf(entry.children ?? [])]);

/** The pages the manual has in every language: those its contents (doc/manual.json) list. */
export const MANUAL_PAGES: readonly string[] = pagesOf(manualContents.pages);

/** The page itself when the manual has it, else its index: an address of no page would be answered by the application's page. */
export function manualPage(page: string): string {
  return MANUAL_PAGES.includes(page) ? page : "index";
}

/** Opens a page of the manual (the index when none is named or the manual has no such page). */
export function openManualPage(page = "index"): Promise<void> {
  const shown = manualPage(page);
  const url = opener?.address(shown) ?? manualPageAddress(shown);
  return openHelp({ url, ...MANUAL_WINDOW });
}
