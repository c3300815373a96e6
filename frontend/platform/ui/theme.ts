// The page's look: the forced theme from the `theme` setting ("system"
// follows the system's colour scheme), the dense menus of `menu_density`, and
// `--vh100`, the window's inner height in pixels.
import type { SettingsRegistry } from "../settings/settings_registry";

/** "system" removes `data-force-theme`; "light" and "dark" set it. */
export function applyTheme(theme: string): void {
  const root = document.documentElement;
  if (theme === "light" || theme === "dark") root.dataset.forceTheme = theme;
  else delete root.dataset.forceTheme;
}

/** Applies the `theme` setting now and after every settings change. */
export function followThemeSetting(registry: SettingsRegistry): () => void {
  const apply = () => applyTheme(registry.isRegisteredAs("theme", "SINGLESELECT") ? registry.getSingleSelect("theme") : "system");
  apply();
  return registry.addListener(apply);
}

/** Whether menus use the dense style. */
export function denseMenus(registry: SettingsRegistry): boolean {
  return registry.isRegisteredAs("menu_density", "SINGLESELECT") && registry.getSingleSelect("menu_density") === "dense";
}

/** Keeps `--vh100` equal to the window's inner height. */
export function followWindowHeight(): () => void {
  const update = () => document.documentElement.style.setProperty("--vh100", `${window.innerHeight}px`);
  update();
  window.addEventListener("resize", update);
  return () => window.removeEventListener("resize", update);
}
