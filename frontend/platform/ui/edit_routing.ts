// The page-wide routing of the edit commands (undo, redo, cut, copy, paste,
// delete, select all): the registered text-editor input that has the focus
// answers; otherwise, for each open focus layer from the top, the focused
// element (or the layer's last focused one) is looked up and the nearest
// registered component on its ancestor chain answers when it can; a plain
// text field answers for itself; a modal layer ends the search. The page's
// copy, cut and paste events go to the component that answers. In the
// desktop shell the native menu's Copy, Cut and Paste (and their keys) reach
// the page as those events, whose clipboard carries neither the element data
// nor the pictures: a component whose own commands write and read the shell's
// clipboard runs them instead.
import { shellClipboard } from "../clipboard";
import { focusLayers, type FocusLayers } from "./focus_layers";

/** A paste this soon after a middle-button release is the release's primary-selection paste. */
const MIDDLE_PASTE_MS = 100;

export type EditCommand = "undo" | "redo" | "cut" | "copy" | "paste" | "delete" | "selectAll";

export interface ClipboardText {
  text: string;
  html?: string;
  /** Further formats by MIME type (the plan editor's element JSON, SVG). */
  formats?: Record<string, string>;
  /** Files the paste event carries (a picture copied in another program comes as one). */
  files?: readonly File[];
}

/** The further formats a paste reads from the clipboard event. */
export const PASTED_FORMATS: readonly string[] = ["text/json", "image/svg+xml"];

/** What a registered editor or component offers the routing. */
export interface EditTarget {
  canPerform(command: EditCommand): boolean;
  perform(command: EditCommand): boolean;
  /** The clipboard content of the selection (copy and cut). */
  copyPayload(): ClipboardText | undefined;
  /** Pastes clipboard content; answers whether something was pasted. */
  pasteClipboard(clipboard: ClipboardText, plainOnly: boolean): boolean | Promise<boolean>;
  /**
   * Whether its copy, cut and paste commands write and read the clipboard
   * themselves (with every format): where the clipboard events cannot carry
   * them, those events run the commands.
   */
  readonly clipboardCommands?: boolean;
}

const targets = new WeakMap<Element, EditTarget>();
const editorInputs = new WeakSet<Element>();

/** Registers a component (a plan view, a list): it answers for every element inside it. Answers the remover. */
export function registerEditComponent(element: Element, target: EditTarget): () => void {
  targets.set(element, target);
  return () => {
    if (targets.get(element) === target) targets.delete(element);
  };
}

/** Registers the input element of a text editor. Answers the remover. */
export function registerTextEditorInput(input: Element, target: EditTarget): () => void {
  editorInputs.add(input);
  const remove = registerEditComponent(input, target);
  return () => {
    editorInputs.delete(input);
    remove();
  };
}

function isTextField(element: Element): element is HTMLInputElement | HTMLTextAreaElement {
  if (element instanceof HTMLTextAreaElement) return true;
  if (!(element instanceof HTMLInputElement)) return false;
  return ["text", "search", "url", "tel", "email", "password", "number", ""].includes(element.type);
}

/** A plain text field as an edit target: the browser does the work, the routing only answers what it can do. */
function textFieldTarget(field: HTMLInputElement | HTMLTextAreaElement): EditTarget {
  const selected = () => {
    try {
      return field.selectionStart !== null && field.selectionEnd !== null && field.selectionEnd > field.selectionStart;
    } catch {
      return false;
    }
  };
  const writable = () => !field.readOnly && !field.disabled;
  return {
    canPerform(command) {
      switch (command) {
        case "undo":
        case "redo":
          return writable();
        case "selectAll":
          return true;
        case "copy":
          return selected();
        case "cut":
        case "delete":
          return selected() && writable();
        case "paste":
          return false;
      }
    },
    perform(command) {
      if (command === "selectAll") field.select();
      else if (command === "undo" || command === "redo" || command === "delete") field.ownerDocument.execCommand(command === "delete" ? "delete" : command);
      else return false;
      return true;
    },
    copyPayload: () => undefined,
    pasteClipboard: () => false,
  };
}

/**
 * The target that answers a command for an element: a registered editor
 * input, the nearest registered component that can handle it, or a plain text
 * field; "field" when a plain field has the focus and leaves the command to
 * the browser (the search ends there).
 */
function targetFor(element: Element | null, command: EditCommand): EditTarget | "field" | undefined {
  if (element === null) return undefined;
  if (editorInputs.has(element)) return targets.get(element);
  if (isTextField(element) && !targets.has(element)) {
    const field = textFieldTarget(element);
    return field.canPerform(command) ? field : "field";
  }
  for (let at: Element | null = element; at !== null; at = at.parentElement) {
    const target = targets.get(at);
    if (target !== undefined && target.canPerform(command)) return target;
  }
  return undefined;
}

export class EditRouting {
  constructor(
    private readonly layers: FocusLayers = focusLayers(),
    private readonly doc: Document = document,
    /** Whether the shell's clipboard commands carry the clipboard in place of the page's clipboard events. */
    private readonly viaShell: () => boolean = shellClipboard,
  ) {}

  /** Whether a clipboard event for this target runs its own command (in the shell, for a target that has them). */
  private runsCommand(target: EditTarget): boolean {
    return target.clipboardCommands === true && this.viaShell();
  }

  /** The target that answers the command, if any. */
  target(command: EditCommand): EditTarget | undefined {
    const active = this.doc.activeElement;
    if (active !== null && editorInputs.has(active)) return targets.get(active);
    const upper: HTMLElement[] = [];
    for (const layer of this.layers.fromTop()) {
      const inLayer = active !== null && active !== this.doc.body && (layer.root === null ? !upper.some((root) => root.contains(active)) : layer.root.contains(active));
      const remembered = layer.lastFocused?.isConnected === true ? layer.lastFocused : null;
      const focused = inLayer ? active : remembered;
      if (layer.root !== null) upper.push(layer.root);
      const target = targetFor(focused ?? layer.root ?? this.doc.body, command);
      if (target === "field") return undefined;
      if (target !== undefined) return target;
      if (layer.root !== null && layer.root.closest("[data-nonmodal]") === null) return undefined;
    }
    return undefined;
  }

  canPerform(command: EditCommand): boolean {
    return this.target(command)?.canPerform(command) ?? false;
  }

  /** Performs the command at its target; answers whether one answered. */
  perform(command: EditCommand): boolean {
    const target = this.target(command);
    if (target === undefined || !target.canPerform(command)) return false;
    return target.perform(command);
  }

  /** Listens to the page's clipboard events; answers the remover. */
  attach(log: (message: string, error: unknown) => void = console.error): () => void {
    const doc = this.doc;
    const copy = (cut: boolean) => (event: ClipboardEvent) => {
      const command = cut ? "cut" : "copy";
      const target = this.target(command);
      if (target === undefined) {
        const selection = doc.getSelection();
        const fieldFocused = doc.activeElement !== null && isTextField(doc.activeElement);
        if (!fieldFocused && (selection === null || selection.isCollapsed || selection.toString() === "")) event.preventDefault();
        return;
      }
      if (this.runsCommand(target)) {
        event.preventDefault();
        target.perform(command);
        return;
      }
      const payload = target.copyPayload();
      if (payload === undefined) return;
      event.preventDefault();
      try {
        event.clipboardData?.setData("text/plain", payload.text);
        if (payload.html !== undefined) event.clipboardData?.setData("text/html", payload.html);
        for (const [type, value] of Object.entries(payload.formats ?? {})) event.clipboardData?.setData(type, value);
        if (cut) target.perform("delete");
      } catch (error) {
        log("Copy failed", error);
      }
    };
    // On Linux a middle-button release pastes the primary selection; in the
    // page's own components the middle button pans and is no paste command.
    let middleReleasedAt = Number.NEGATIVE_INFINITY;
    const pointerUp = (event: PointerEvent) => {
      if (event.button === 1) middleReleasedAt = performance.now();
    };
    const paste = (event: ClipboardEvent) => {
      const target = this.target("paste");
      if (target === undefined || event.clipboardData === null) return;
      event.preventDefault();
      if (performance.now() - middleReleasedAt < MIDDLE_PASTE_MS) return;
      if (this.runsCommand(target)) {
        target.perform("paste");
        return;
      }
      const data = event.clipboardData;
      const html = data.getData("text/html");
      const formats: Record<string, string> = {};
      for (const type of PASTED_FORMATS) {
        const value = data.getData(type);
        if (value !== "") formats[type] = value;
      }
      const files = Array.from(data.files ?? []);
      void target.pasteClipboard(
        { text: data.getData("text/plain"), ...(html === "" ? {} : { html }), ...(Object.keys(formats).length > 0 ? { formats } : {}), ...(files.length > 0 ? { files } : {}) },
        false,
      );
    };
    const prevent = (command: EditCommand) => (event: Event) => {
      if (this.target(command) !== undefined) event.preventDefault();
    };
    const listeners: [string, EventListener][] = [
      ["copy", copy(false) as EventListener],
      ["cut", copy(true) as EventListener],
      ["paste", paste as EventListener],
      ["beforecopy", prevent("copy")],
      ["beforecut", prevent("cut")],
      ["beforepaste", prevent("paste")],
      ["pointerup", pointerUp as EventListener],
    ];
    for (const [type, listener] of listeners) doc.addEventListener(type, listener);
    return () => {
      for (const [type, listener] of listeners) doc.removeEventListener(type, listener);
    };
  }
}

let pageRouting: EditRouting | undefined;

/** The page's edit routing, listening to its clipboard events from the first use. */
export function editRouting(): EditRouting {
  if (pageRouting === undefined) {
    pageRouting = new EditRouting();
    pageRouting.attach();
  }
  return pageRouting;
}
