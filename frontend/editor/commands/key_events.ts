// The page's key events for a `KeyboardManager`: which targets keep their keys
// (text fields, editable content, range inputs for arrows, buttons and
// check boxes for Space and Enter), where the editor's layer lies in the
// page's focus layers, and the listeners for keydown, keyup, blur and
// visibilitychange.
import { focusLayers, type FocusLayers } from "../../platform/ui/focus_layers";
import type { KeyboardManager, LayerPosition } from "./keyboard_manager";

const RANGE_KEYS = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);
const PRESSABLE_TYPES = new Set(["checkbox", "radio", "button", "submit", "reset"]);

/** Whether the key belongs to the element it was pressed in. */
export function keyBelongsToTarget(target: EventTarget | null, key: string): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag !== "INPUT") return false;
  const type = (target.getAttribute("type") ?? "text").toLowerCase();
  if (type === "range") return RANGE_KEYS.has(key);
  if (PRESSABLE_TYPES.has(type)) return key === " " || key === "Enter";
  return true;
}

/** The page layer at the bottom is the editor's; a layer above marked `data-nonmodal` lets the edit commands through. */
export function pageLayerPosition(layers: FocusLayers = focusLayers()): LayerPosition {
  if (layers.depth <= 1) return "top";
  const root = layers.top.root;
  return root?.closest("[data-nonmodal]") ? "non-modal-above" : "modal-above";
}

/** Listens on the document and window; answers the remover. */
export function attachKeyEvents(manager: KeyboardManager, doc: Document = document): () => void {
  const win = doc.defaultView;
  const down = (event: KeyboardEvent) => {
    if (keyBelongsToTarget(event.target, event.key)) return;
    if (manager.keyDown(event)) event.preventDefault();
  };
  const up = (event: KeyboardEvent) => {
    if (manager.keyUp(event)) event.preventDefault();
  };
  const release = () => manager.releaseAll();
  const visibility = () => {
    if (doc.visibilityState !== "visible") manager.releaseAll();
  };
  doc.addEventListener("keydown", down);
  doc.addEventListener("keyup", up);
  doc.addEventListener("visibilitychange", visibility);
  win?.addEventListener("blur", release);
  return () => {
    doc.removeEventListener("keydown", down);
    doc.removeEventListener("keyup", up);
    doc.removeEventListener("visibilitychange", visibility);
    win?.removeEventListener("blur", release);
  };
}
