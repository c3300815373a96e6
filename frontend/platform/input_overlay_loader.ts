// Follows the developer setting "showInputOverlay": on, the input overlay is
// installed, its script "input-overlay.js" first loaded as a module script
// when the page has not got it yet; off, it is uninstalled. A script that
// cannot be loaded shows an error and turns the setting off. The overlay's
// language follows the page's.
import { currentLanguage, tr } from "./i18n/page_translator";
import { notify } from "./notices";
import type { SettingsRegistry } from "./settings/settings_registry";

export const SHOW_INPUT_OVERLAY = "showInputOverlay";
export const INPUT_OVERLAY_SCRIPT = "input-overlay.js";
/** The overlay installs this long after its script loaded. */
const INSTALL_DELAY_MS = 50;

/** What the page uses of the overlay's global interface. */
interface OverlayGlobal {
  install(): void;
  uninstall(): void;
  setLanguage(language: string): void;
}

const overlayGlobal = () => (window as unknown as { inputOverlay?: OverlayGlobal }).inputOverlay;

export function followInputOverlay(settings: SettingsRegistry, saveSettings: () => void, scriptUrl = INPUT_OVERLAY_SCRIPT): () => void {
  let loading = false;
  const follow = () => {
    const on = settings.isRegisteredAs(SHOW_INPUT_OVERLAY, "BOOLEAN") && settings.getBoolean(SHOW_INPUT_OVERLAY);
    const overlay = overlayGlobal();
    if (!on) {
      overlay?.uninstall();
      return;
    }
    if (overlay !== undefined) {
      overlay.setLanguage(currentLanguage());
      overlay.install();
      return;
    }
    if (loading) return;
    loading = true;
    const script = document.createElement("script");
    script.type = "module";
    script.src = scriptUrl;
    script.addEventListener("load", () => {
      loading = false;
      setTimeout(follow, INSTALL_DELAY_MS);
    });
    script.addEventListener("error", () => {
      loading = false;
      script.remove();
      console.warn(`Could not load ${scriptUrl}`);
      notify("error", tr("app-settings/input-overlay-failed", "The input overlay could not be loaded"));
      settings.setBoolean(SHOW_INPUT_OVERLAY, false);
      settings.notifyListeners();
      saveSettings();
    });
    document.head.append(script);
  };
  follow();
  return settings.addListener(follow);
}
