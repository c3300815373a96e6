// `PointerModifiers`: what the keys held during one pointer event (and the
// touch toolbar's toggles) mean to the editor.

export interface KeyState {
  shift: boolean;
  ctrl: boolean;
  alt: boolean;
  meta: boolean;
}

export const NO_KEYS: KeyState = { shift: false, ctrl: false, alt: false, meta: false };

/** Names of the touch toolbar's modifier toggles. */
export type ModifierToggle = "multiselect" | "disableSnapping" | "angleConstraint" | "disableLinking";

export interface PointerModifiers {
  /** "multiselect" toggle, Ctrl or Meta. */
  multiselect: boolean;
  /** "disableSnapping" toggle or Shift. */
  noSnapping: boolean;
  /** Ctrl. */
  exact: boolean;
  /** "angleConstraint" toggle, or Alt without Shift. */
  angleConstraint: boolean;
  /** "disableLinking" toggle, or Alt with Shift. */
  noLinking: boolean;
  /** The keys themselves. */
  keys: KeyState;
}

export function pointerModifiers(keys: KeyState, toggles: ReadonlySet<string> = new Set()): PointerModifiers {
  return {
    multiselect: toggles.has("multiselect") || keys.ctrl || keys.meta,
    noSnapping: toggles.has("disableSnapping") || keys.shift,
    exact: keys.ctrl,
    angleConstraint: toggles.has("angleConstraint") || (keys.alt && !keys.shift),
    noLinking: toggles.has("disableLinking") || (keys.alt && keys.shift),
    keys: { ...keys },
  };
}

/** The keys of a DOM event. */
export function keysOf(event: { shiftKey: boolean; ctrlKey: boolean; altKey: boolean; metaKey: boolean } | undefined): KeyState {
  if (event === undefined) return { ...NO_KEYS };
  return { shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey };
}
