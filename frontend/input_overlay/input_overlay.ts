// Entry of the dependency-free script "input-overlay.js": sets the global
// `inputOverlay` and enables its shortcut Ctrl+Shift+I, which toggles the
// overlay and logs "Input Overlay enabled" or "… disabled".
import { InputOverlay, POSITIONS, type OverlayConfiguration, type OverlayPosition } from "./overlay";

export interface InputOverlayInterface {
  toggle(): boolean;
  install(): void;
  uninstall(): void;
  get(configuration?: Partial<OverlayConfiguration>): InputOverlay;
  enableShortcut(shortcut?: string): void;
  cyclePosition(): OverlayPosition;
  setPosition(position: OverlayPosition): void;
  setLanguage(language: string): void;
  setStrings(strings: Record<string, string>): void;
  setTranslations(translations: Record<string, Record<string, string>>): void;
}

declare global {
  interface Window {
    inputOverlay?: InputOverlayInterface;
  }
}

let instance: InputOverlay | undefined;
const get = (configuration: Partial<OverlayConfiguration> = {}): InputOverlay => {
  instance ??= new InputOverlay();
  instance.configure(configuration);
  return instance;
};
const shortcuts = new Set<string>();

/** "ctrl+shift+i": exactly these modifiers and the key. */
function matches(shortcut: string, event: KeyboardEvent): boolean {
  const parts = shortcut.toLowerCase().split("+");
  const key = parts.pop() ?? "";
  const wanted = (name: string) => parts.includes(name);
  return (
    event.key.toLowerCase() === key &&
    event.ctrlKey === wanted("ctrl") &&
    event.shiftKey === wanted("shift") &&
    event.altKey === wanted("alt") &&
    event.metaKey === (wanted("meta") || wanted("cmd"))
  );
}

const overlay: InputOverlayInterface = {
  toggle() {
    const current = get();
    if (current.isInstalled) current.uninstall();
    else current.install();
    return current.isInstalled;
  },
  install: () => get().install(),
  uninstall: () => instance?.uninstall(),
  get,
  enableShortcut(shortcut = "ctrl+shift+i") {
    if (shortcuts.has(shortcut)) return;
    shortcuts.add(shortcut);
    document.addEventListener("keydown", (event) => {
      if (!matches(shortcut, event)) return;
      const on = overlay.toggle();
      console.log(`Input Overlay ${get().text(on ? "enabled" : "disabled")}`);
    });
  },
  cyclePosition: () => get().cyclePosition(),
  setPosition(position) {
    if ((POSITIONS as readonly string[]).includes(position)) get().setPosition(position);
  },
  setLanguage: (language) => get().configure({ language }),
  setStrings(strings) {
    get().overrides.strings = { ...strings };
  },
  setTranslations(translations) {
    get().overrides.translations = { ...translations };
  },
};

window.inputOverlay = overlay;
overlay.enableShortcut("ctrl+shift+i");
