// The state probe `window.__quarn_state` for automated checks: dialogs, document
// state, focus and the state hash of the plan.
import { BUILD_DATE, BUILD_NUMBER } from "./build_info";
import { stateHash } from "./state_hash";

/** What the editor tells the probe; the editor installs it once it exists. */
export interface StateSource {
  modified(): boolean;
  fileName(): string;
  /** Top-level elements of the plan. */
  elementCount(): number;
  /** Top-level node counts of the written plan by type. */
  types(): Record<string, number>;
  selectionCount(): number;
  canUndo(): boolean;
  canRedo(): boolean;
  mode(): string;
  /** The plan's document text (plan form). */
  documentText(): string;
}

export interface ProbeDialog {
  title: string;
  buttons: string[];
}

export type ProbeFocus = "dialog-field" | "dialog" | "field" | "plan";

export interface QuarnState {
  modal: ProbeDialog | null;
  dialogs: number;
  modified: boolean;
  fileName: string;
  build: string;
  buildDate: string;
  elementCount: number;
  types: Record<string, number>;
  selectionCount: number;
  canUndo: boolean;
  canRedo: boolean;
  focus: ProbeFocus;
  mode: string;
  stateHash: string;
}

declare global {
  interface Window {
    __quarn_state?: () => QuarnState;
  }
}

function isVisible(element: HTMLElement): boolean {
  return element.isConnected && getComputedStyle(element).display !== "none" && !element.hidden;
}

function visibleDialogs(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>(".vukla-modal")).filter(isVisible);
}

function isTextField(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !["button", "checkbox", "radio", "submit", "reset", "range", "color", "file"].includes(element.type);
  return element instanceof HTMLElement && element.isContentEditable;
}

function describeDialog(modal: HTMLElement): ProbeDialog {
  const header = modal.querySelector(".vukla-dialog-header");
  const buttons = Array.from(modal.querySelectorAll<HTMLElement>(".vukla-dialog-footer button, .vukla-close-button"));
  return {
    title: (header?.textContent ?? "").trim(),
    buttons: [...new Set(buttons)].map((b) => b.dataset.result ?? (b.textContent ?? "").trim()),
  };
}

let source: StateSource | null = null;

/** Connects the probe to the editor's state; null disconnects it. */
export function setStateSource(next: StateSource | null): void {
  source = next;
}

export function readQuarnState(): QuarnState {
  const dialogs = visibleDialogs();
  const top = dialogs[dialogs.length - 1] ?? null;
  const active = document.activeElement;
  let focus: ProbeFocus = "plan";
  if (top && active && top.contains(active)) focus = isTextField(active) ? "dialog-field" : "dialog";
  else if (isTextField(active)) focus = "field";
  return {
    modal: top ? describeDialog(top) : null,
    dialogs: dialogs.length,
    modified: source?.modified() ?? false,
    fileName: source?.fileName() ?? "",
    build: BUILD_NUMBER,
    buildDate: BUILD_DATE,
    elementCount: source?.elementCount() ?? 0,
    types: source?.types() ?? {},
    selectionCount: source?.selectionCount() ?? 0,
    canUndo: source?.canUndo() ?? false,
    canRedo: source?.canRedo() ?? false,
    focus,
    mode: source?.mode() ?? "",
    stateHash: source ? stateHash(source.documentText()) : "",
  };
}

export function installStateProbe(): void {
  window.__quarn_state = readQuarnState;
}
