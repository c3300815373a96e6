// The keyboard panel's state: the modifiers held and a queue of the newest
// ten keys pressed, with when they were pressed and whether they are held.

export const MAX_KEYS = 10;
/** A released key shows, fading, until it is this old. */
export const KEY_SHOWN_MS = 2000;
/** A released key older than this shows fading. */
export const KEY_FADE_MS = 500;

const MODIFIERS = ["Meta", "Control", "Alt", "Shift"] as const;
type Modifier = (typeof MODIFIERS)[number];
/** The order in which held modifiers are shown. */
const MODIFIER_ORDER = ["⌘", "Cmd", "Meta", "⌃", "Ctrl", "⌥", "Alt", "Option", "⇧", "Shift"];

export interface KeyEventLike {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export interface ShownKey {
  name: string;
  held: boolean;
  fading: boolean;
}

const NAMED: Readonly<Record<string, string>> = {
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
  Enter: "↵",
  Backspace: "⌫",
  Delete: "⌦",
  Escape: "Esc",
  Tab: "⇥",
  CapsLock: "⇪",
};

/** The name a key shows with. */
export function keyName(key: string, mac: boolean, spaceLabel: string): string {
  if (key === " ") return spaceLabel;
  const modifier = MODIFIERS.indexOf(key as Modifier);
  if (modifier >= 0) return (mac ? ["⌘", "⌃", "⌥", "⇧"] : ["Meta", "Ctrl", "Alt", "Shift"])[modifier]!;
  if (NAMED[key] !== undefined) return NAMED[key];
  return key.length === 1 ? key.toUpperCase() : key;
}

const isModifier = (key: string) => (MODIFIERS as readonly string[]).includes(key);
const flagOf = (event: KeyEventLike, key: Modifier) => ({ Meta: event.metaKey, Control: event.ctrlKey, Alt: event.altKey, Shift: event.shiftKey })[key];

interface QueuedKey {
  key: string;
  name: string;
  time: number;
  held: boolean;
  /** The modifiers held when it was pressed. */
  with: Modifier[];
}

export class KeyQueue {
  private readonly modifiers = new Map<Modifier, string>();
  private queue: QueuedKey[] = [];

  constructor(private readonly name: (key: string) => string) {}

  down(event: KeyEventLike, now: number): void {
    if (isModifier(event.key)) {
      this.modifiers.set(event.key as Modifier, this.name(event.key));
      return;
    }
    this.queue.push({ key: event.key, name: this.name(event.key), time: now, held: true, with: [...this.modifiers.keys()] });
    if (this.queue.length > MAX_KEYS) this.queue = this.queue.slice(-MAX_KEYS);
  }

  up(event: KeyEventLike): void {
    if (isModifier(event.key)) {
      const released = event.key as Modifier;
      this.modifiers.delete(released);
      // The keys pressed with it count as released, and as half a second older.
      for (const entry of this.queue) {
        if (!entry.held || !entry.with.includes(released)) continue;
        entry.held = false;
        entry.time -= KEY_FADE_MS;
      }
    } else {
      for (const entry of this.queue) if (entry.key.toLowerCase() === event.key.toLowerCase()) entry.held = false;
    }
    for (const modifier of [...this.modifiers.keys()]) if (!flagOf(event, modifier)) this.modifiers.delete(modifier);
  }

  /** Nothing held: the panel may fade. */
  idle(): boolean {
    return this.modifiers.size === 0 && !this.queue.some((entry) => entry.held);
  }

  clear(): void {
    this.modifiers.clear();
    this.queue = [];
  }

  /** What the panel shows: the held modifiers, then the queued keys once each. */
  shown(now: number): ShownKey[] {
    const rank = (name: string) => {
      const at = MODIFIER_ORDER.indexOf(name);
      return at < 0 ? MODIFIER_ORDER.length : at;
    };
    const out: ShownKey[] = [...this.modifiers.values()].sort((a, b) => rank(a) - rank(b)).map((name) => ({ name, held: true, fading: false }));
    this.queue = this.queue.filter((entry) => entry.held || now - entry.time <= KEY_SHOWN_MS);
    const seen = new Set<string>();
    for (const entry of [...this.queue].reverse()) {
      if (seen.has(entry.name)) continue;
      seen.add(entry.name);
      out.push({ name: entry.name, held: entry.held, fading: !entry.held && now - entry.time > KEY_FADE_MS });
    }
    const keys = out.splice(this.modifiers.size);
    return [...out, ...keys.reverse()];
  }
}
