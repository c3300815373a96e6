// The "About" dialog: the logo, the build number and date, where the user's
// files are kept (settings, backups, own modules and vehicles, each with
// "Copy path" and, where the platform can reveal folders, "Show in folder"),
// and the developer switch: ten presses on the logo turn the developer
// features on; while they are on, a button turns them off.
import { BUILD_DATE, BUILD_NUMBER } from "../../platform/build_info";
import { notify } from "../../platform/notices";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";

/** Presses on the logo that turn the developer features on. */
export const DEVELOPER_PRESSES = 10;
const LOGO_SIZE = 200;

/** The platform's folders and file-manager calls the storage section uses. */
export interface AboutStorage {
  configFolder(): Promise<string | null>;
  /** The desktop backups folder; null where backups live in the browser. */
  backupsFolder(): Promise<string | null>;
  userFilesFolder(collection: string): Promise<string | null>;
  /** Absent where the platform cannot reveal folders. */
  revealInFileManager?: (path: string) => Promise<void>;
  copyText(text: string): Promise<void>;
}

export interface AboutDialogParts {
  settings: SettingsRegistry;
  saveSettings(): void | Promise<void>;
  storage: AboutStorage;
}

interface StorageLocation {
  key: string;
  title: string;
  path: string;
}

/** The locations that exist on this platform; none when they cannot be found. */
async function storageLocations(storage: AboutStorage): Promise<StorageLocation[]> {
  try {
    const found: Array<[key: string, title: string, path: string | null]> = [
      ["about/storage-settings", "Settings", await storage.configFolder()],
      ["about/storage-backups", "Backups", await storage.backupsFolder()],
      ["about/storage-modules", "Your own modules", await storage.userFilesFolder("modules")],
      ["about/storage-vehicles", "Your own vehicles", await storage.userFilesFolder("vehicles")],
    ];
    return found.filter((entry): entry is [string, string, string] => entry[2] !== null && entry[2] !== "").map(([key, title, path]) => ({ key, title, path }));
  } catch (error) {
    console.warn("Could not resolve storage locations", error);
    return [];
  }
}

function button(className: string, text: string, action: () => void): HTMLButtonElement {
  const out = document.createElement("button");
  out.type = "button";
  out.className = className;
  out.textContent = text;
  out.addEventListener("click", action);
  return out;
}

function storageSection(locations: readonly StorageLocation[], storage: AboutStorage): HTMLElement {
  const section = element("section", "about-storage");
  const heading = document.createElement("h3");
  heading.textContent = tr("about/storage-title", "Where your files are kept");
  section.append(heading);
  for (const location of locations) {
    const row = element("div", "about-storage-row");
    const title = document.createElement("strong");
    title.textContent = tr(location.key, location.title);
    const path = element("code", "about-storage-path", location.path);
    row.append(
      title,
      path,
      button("about-copy-path", tr("about/copy-path", "Copy path"), () =>
        void storage.copyText(location.path).catch((error: unknown) => console.warn("Could not copy the path", error)),
      ),
    );
    const reveal = storage.revealInFileManager;
    if (reveal !== undefined) {
      row.append(
        button("about-show-in-folder", tr("about/show-in-folder", "Show in folder"), () =>
          void reveal(location.path).catch((error: unknown) => console.warn("Could not show the folder", error)),
        ),
      );
    }
    section.append(row);
  }
  return section;
}

/** Our logo: two rails with sleepers on a rounded green tile. */
function logo(): SVGSVGElement {
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", "0 0 100 100");
  svg.setAttribute("width", String(LOGO_SIZE));
  svg.setAttribute("height", String(LOGO_SIZE));
  svg.setAttribute("class", "about-logo");
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", "Quarn");
  const shape = (name: string, attributes: Record<string, string>) => {
    const element = document.createElementNS(ns, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    svg.append(element);
  };
  shape("rect", { x: "4", y: "4", width: "92", height: "92", rx: "18", fill: "#2f7d4a" });
  for (let y = 18; y <= 82; y += 16) shape("rect", { x: "26", y: String(y - 3), width: "48", height: "6", rx: "1.5", fill: "#8a5a33" });
  for (const x of [36, 64]) shape("rect", { x: String(x - 2.5), y: "10", width: "5", height: "80", fill: "#d9dde2" });
  return svg;
}

/** The developer switch: logo presses while off, the "Turn off developer mode" button while on. */
function developerSwitch(parts: AboutDialogParts, logoButton: HTMLButtonElement, footer: HTMLElement): void {
  let presses = 0;
  const setDeveloper = async (on: boolean): Promise<void> => {
    try {
      parts.settings.setBoolean("devel", on);
      parts.settings.notifyListeners();
      await parts.saveSettings();
      notify("info", on ? tr("about/developer-enabled", "Developer mode enabled") : tr("about/developer-disabled", "Developer mode disabled"));
    } catch (error) {
      // The switch stays where it was when it cannot be stored.
      parts.settings.setBoolean("devel", !on);
      parts.settings.notifyListeners();
      console.warn("Could not switch the developer features", error);
      notify("error", on ? tr("about/developer-enable-failed", "Failed to enable developer mode") : tr("about/developer-disable-failed", "Failed to disable developer mode"));
    }
    show();
  };
  const turnOff = button("about-developer-off", tr("about/developer-off", "Turn off developer mode"), () => void setDeveloper(false));
  const show = () => {
    turnOff.hidden = !parts.settings.getBoolean("devel");
  };
  logoButton.addEventListener("click", () => {
    if (parts.settings.getBoolean("devel")) return;
    presses++;
    if (presses < DEVELOPER_PRESSES) return;
    presses = 0;
    void setDeveloper(true);
  });
  footer.append(turnOff);
  show();
}

/** Opens the About dialog; answers when it closes. */
export async function showAboutDialog(parts: AboutDialogParts): Promise<void> {
  const content = element("div", "about-dialog");
  const logoButton = document.createElement("button");
  logoButton.type = "button";
  logoButton.className = "about-logo-button";
  logoButton.append(logo());
  const build = element("p", "about-build", tr("about/build", "Build: ") + BUILD_NUMBER);
  const date = element("p", "about-date", tr("about/date", "Date: ") + BUILD_DATE);
  content.append(logoButton, build, date);
  const locations = await storageLocations(parts.storage);
  if (locations.length > 0) content.append(storageSection(locations, parts.storage));
  const developer = element("div", "about-developer");
  content.append(developer);
  developerSwitch(parts, logoButton, developer);
  await openDialog(tr("about/title", "About"), content, ["CLOSE"], { titleKey: "about/title" });
}
