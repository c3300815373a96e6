// The shortcut grammar: lower-case tokens joined by "+" (modifiers, then one
// key), the effective form a command is matched in, the display form of
// menus and tooltips per platform, the accelerator form of native menus, and
// the shortcut string of a key event.

/** "mac" writes modifier symbols and makes "mod" the Meta key; "other" writes words and makes "mod" Ctrl. */
export type ShortcutPlatform = "mac" | "other";

export const MODIFIER_TOKENS: readonly string[] = ["ctrl", "meta", "alt", "shift", "mod"];
/** The order in which key events name their modifiers. */
const EVENT_ORDER: readonly string[] = ["ctrl", "meta", "alt", "shift"];

export interface ParsedShortcut {
  modifiers: string[];
  key: string;
}

export function platformOf(system: string): ShortcutPlatform {
  return /mac|darwin|iphone|ipad/i.test(system) ? "mac" : "other";
}

export function primaryModifier(platform: ShortcutPlatform): "meta" | "ctrl" {
  return platform === "mac" ? "meta" : "ctrl";
}

/**
 * Leading tokens that are modifiers are modifiers, the rest joined back with
 * "+" is the key ("shift++" is Shift with "+"); a string of modifiers only
 * has its last one as key ("shift").
 */
export function parseShortcut(text: string): ParsedShortcut {
  const tokens = text.split("+");
  let count = 0;
  while (count < tokens.length - 1 && MODIFIER_TOKENS.includes(tokens[count]!)) count++;
  return { modifiers: tokens.slice(0, count), key: tokens.slice(count).join("+") };
}

function canonicalKey(key: string): string {
  return key === " " || key === "spacebar" ? "space" : key;
}

/**
 * The effective form of one shortcut: trimmed, lower-cased, "spacebar" and a
 * blank read as "space", "mod" replaced by the platform's primary modifier and
 * the modifiers in the order key events give them; undefined for an empty text.
 */
export function effectiveShortcut(text: string, platform: ShortcutPlatform): string | undefined {
  if (text === " ") return "space";
  const trimmed = text.trim().toLowerCase();
  if (trimmed === "") return undefined;
  const parsed = parseShortcut(trimmed);
  const modifiers = new Set(parsed.modifiers.map((m) => (m === "mod" ? primaryModifier(platform) : m)));
  const ordered = EVENT_ORDER.filter((m) => modifiers.has(m));
  return [...ordered, canonicalKey(parsed.key)].join("+");
}

/** The effective forms of a list, empty ones dropped and repeats removed (the first kept). */
export function effectiveShortcuts(texts: readonly string[], platform: ShortcutPlatform): string[] {
  const out: string[] = [];
  for (const text of texts) {
    const effective = effectiveShortcut(text, platform);
    if (effective !== undefined && !out.includes(effective)) out.push(effective);
  }
  return out;
}

/** The key part of a shortcut (what held commands are matched on). */
export function keyPart(shortcut: string): string {
  return parseShortcut(shortcut).key;
}

const MAC_SYMBOLS: Record<string, string> = { mod: "⌘", meta: "⌘", ctrl: "⌃", shift: "⇧", alt: "⌥" };
const WORDS: Record<string, string> = { mod: "Ctrl", meta: "Ctrl", ctrl: "Ctrl", shift: "Shift", alt: "Alt" };

/** Keys whose lower-cased token reads better in the browser's own spelling. */
const BROWSER_NAMES: Record<string, string> = { pageup: "PageUp", pagedown: "PageDown", home: "Home", end: "End", insert: "Insert", tab: "Tab" };

function displayKeyName(key: string, platform: ShortcutPlatform): string {
  switch (key) {
    case "space":
      return "␣";
    case "arrowup":
      return "↑";
    case "arrowdown":
      return "↓";
    case "arrowleft":
      return "←";
    case "arrowright":
      return "→";
    case "enter":
      return "↵";
    case "backspace":
      return platform === "mac" ? "⌫" : "Backspace";
    case "delete":
      return platform === "mac" ? "⌦" : "Del";
    case "escape":
      return "Esc";
    default:
      if (/^[a-z]$/.test(key) || /^f[1-9][0-9]?$/.test(key)) return key.toUpperCase();
      return BROWSER_NAMES[key] ?? key;
  }
}

/** The display form: an optional prefix up to ":" kept; symbols without separators on Mac, words joined by "+" elsewhere. */
export function displayShortcut(text: string, platform: ShortcutPlatform): string {
  const colon = text.indexOf(":");
  const prefix = colon >= 0 && colon < text.length - 1 ? text.slice(0, colon + 1) : "";
  const { modifiers, key } = parseShortcut(text.slice(prefix.length));
  const modifierKey = MODIFIER_TOKENS.includes(key) ? (platform === "mac" ? MAC_SYMBOLS[key] : WORDS[key]) : undefined;
  const name = modifierKey ?? displayKeyName(key, platform);
  if (platform === "mac") return prefix + modifiers.map((m) => MAC_SYMBOLS[m] ?? m).join("") + name;
  return prefix + [...modifiers.map((m) => WORDS[m] ?? m), name].join("+");
}

const ACCELERATOR_TOKENS: Record<string, string> = {
  mod: "CommandOrControl",
  meta: "CommandOrControl",
  ctrl: "Control",
  shift: "Shift",
  alt: "Alt",
  arrowup: "Up",
  arrowdown: "Down",
  arrowleft: "Left",
  arrowright: "Right",
};

/** The native menu's accelerator: "mod+shift+s" is "CommandOrControl+Shift+S". */
export function acceleratorOf(text: string): string {
  const { modifiers, key } = parseShortcut(text.trim().toLowerCase());
  const token = (t: string) => ACCELERATOR_TOKENS[t] ?? (t === "" ? t : t[0]!.toUpperCase() + t.slice(1));
  return [...modifiers, key].map(token).join("+");
}

/** What a keyboard event carries for this purpose. */
export interface KeyStroke {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_KEYS: Record<string, string> = { control: "ctrl", meta: "meta", alt: "alt", shift: "shift" };

/** "ctrl+", "meta+", "alt+", "shift+" for the held modifiers, then the key; a modifier key alone names only itself once. */
export function shortcutOfKeyEvent(event: KeyStroke): string {
  let key = event.key.toLowerCase();
  if (key === " " || key === "spacebar") key = "space";
  else if (key === "esc") key = "escape";
  else if (key === "del") key = "delete";
  const held: [boolean, string][] = [
    [event.ctrlKey, "ctrl"],
    [event.metaKey, "meta"],
    [event.altKey, "alt"],
    [event.shiftKey, "shift"],
  ];
  const own = MODIFIER_KEYS[key];
  const parts = held.filter(([down, name]) => down && name !== own).map(([, name]) => name);
  parts.push(own ?? key);
  return parts.join("+");
}
