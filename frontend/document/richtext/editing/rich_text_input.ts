// `RichTextInput`: the hidden input element that feeds keyboard, input-method
// and clipboard input into a `RichTextController`. It mirrors up to ten
// units of the current line before the caret (with the caret at its end) so
// that input methods and automatic correction see context, shows a
// composition in the text while it runs and inserts the committed text once.
// It is the registered editor input of the page's edit routing.
import { registerTextEditorInput, type ClipboardText, type EditCommand, type EditTarget } from "../../../platform/ui/edit_routing";
import { PARAGRAPH_END } from "../text_units";
import { pastedContent, plainParagraphs, selectionClipboard } from "./rich_text_clipboard";
import type { RichTextController } from "./rich_text_controller";

const MIRRORED_UNITS = 10;
/** Input types whose text arrives another way (clipboard, drop, composition) or replaces a range. */
const OTHER_ROUTES = new Set(["insertFromPaste", "insertFromPasteAsQuotation", "insertFromDrop", "insertCompositionText", "insertFromComposition", "insertReplacementText"]);

export type FocusSource = "keyboard" | "pointer";

export interface RichTextInputOptions {
  /** Called when the editor is left (Escape, Ctrl+Tab; Enter for a single line). */
  leave?(): void;
  /** The text is one line: Enter leaves the editor instead of starting a paragraph. */
  singleLine?: boolean;
  focusChanged?(focused: boolean): void;
  /** After every change of the text or the caret made by the input. */
  changed?(): void;
  log?(message: string, error: unknown): void;
}

export class RichTextInput {
  readonly element: HTMLInputElement;
  focusedByKeyboard = true;
  private pointerFocus = false;
  private mirrored = "";
  private composition: { start: number; length: number } | undefined;
  private shiftHeld = false;
  private readonly removers: (() => void)[] = [];
  private readonly target: EditTarget;

  constructor(
    readonly controller: RichTextController,
    private readonly options: RichTextInputOptions = {},
  ) {
    this.target = this.editTarget();
    const input = document.createElement("input");
    input.type = "text";
    input.className = "rich-text-input";
    input.inputMode = "text";
    input.autocomplete = "off";
    input.spellcheck = false;
    Object.assign(input.style, { position: "fixed", left: "-10000px", top: "0", width: "1px", height: "1px", opacity: "0", pointerEvents: "none" });
    this.element = input;
    const on = <K extends keyof HTMLElementEventMap>(type: K, handler: (event: HTMLElementEventMap[K]) => void) => {
      input.addEventListener(type, handler);
      this.removers.push(() => input.removeEventListener(type, handler));
    };
    on("keydown", (event) => this.keyDown(event));
    on("keyup", (event) => {
      this.shiftHeld = event.shiftKey;
    });
    on("beforeinput", (event) => this.beforeInput(event));
    on("input", (event) => this.input(event as InputEvent));
    on("compositionstart", () => this.compositionStart());
    on("compositionupdate", (event) => this.compositionUpdate(event.data ?? ""));
    on("compositionend", (event) => this.compositionEnd(event.data ?? ""));
    on("focus", () => {
      this.focusedByKeyboard = !this.pointerFocus;
      this.pointerFocus = false;
      this.mirror();
      this.options.focusChanged?.(true);
    });
    on("blur", () => {
      this.composition = undefined;
      this.options.focusChanged?.(false);
    });
    this.removers.push(registerTextEditorInput(input, this.target));
  }

  /**
   * Runs an edit command that reached the page by another way than a key in
   * the input (a menu, a window accelerator) on this text; a command that
   * cannot run now does nothing. The focus comes back to the input.
   */
  performEditCommand(command: EditCommand): void {
    if (this.target.canPerform(command)) this.target.perform(command);
    this.refocus();
  }

  get focused(): boolean {
    return this.element.ownerDocument.activeElement === this.element;
  }

  focus(by: FocusSource): void {
    if (this.focused) {
      if (by === "pointer") this.focusedByKeyboard = false;
      return;
    }
    this.pointerFocus = by === "pointer";
    this.element.focus({ preventScroll: true });
  }

  /** Gives the focus back after a toolbar action, keeping how it first came. */
  refocus(): void {
    if (this.focused) return;
    const byKeyboard = this.focusedByKeyboard;
    this.element.focus({ preventScroll: true });
    this.focusedByKeyboard = byKeyboard;
  }

  blur(): void {
    this.element.blur();
  }

  destroy(): void {
    for (const remove of this.removers.splice(0)) remove();
  }

  /** The current line before the caret, at most ten units, paragraph ends as line feeds; the caret at its end. */
  mirror(): void {
    const controller = this.controller;
    const caret = controller.caret;
    const lines = controller.layout.lines();
    const line = lines[controller.layout.lineOf(caret)];
    const from = Math.max(line?.start ?? 0, caret - MIRRORED_UNITS);
    let text = "";
    for (let p = from; p < caret; p++) {
      const unit = controller.text.unitAt(p);
      text += unit === PARAGRAPH_END ? "\n" : unit;
    }
    this.element.value = text;
    this.mirrored = this.element.value;
    const end = this.mirrored.length;
    try {
      this.element.setSelectionRange(end, end);
    } catch {
      // An input that is not rendered refuses selections; the mirror still holds.
    }
  }

  /** After a change made through the input or the toolbar: the mirror follows and the owner hears of it. */
  changed(): void {
    if (this.composition === undefined) this.mirror();
    this.options.changed?.();
  }

  // ---- keys ----

  private keyDown(event: KeyboardEvent): void {
    this.shiftHeld = event.shiftKey;
    if (event.isComposing || this.composition !== undefined || event.key === "Process") return;
    const mod = event.ctrlKey || event.metaKey;
    const handled = this.ownKey(event, mod) ?? this.controller.handleKey(event);
    if (!handled) return;
    event.preventDefault();
    event.stopPropagation();
    this.changed();
  }

  /** The keys the input handles itself; undefined for the controller's. */
  private ownKey(event: KeyboardEvent, mod: boolean): boolean | undefined {
    switch (event.key) {
      case "Tab":
        if (event.ctrlKey || event.altKey) {
          this.options.leave?.();
          return true;
        }
        // Reached by keyboard: the browser moves the focus on.
        if (this.focusedByKeyboard) return false;
        this.controller.insert("\t");
        return true;
      case "Escape":
        this.options.leave?.();
        return true;
      case "Enter":
        if (this.options.singleLine !== true) break;
        this.options.leave?.();
        return true;
    }
    if (!mod) return undefined;
    switch (event.key.toLowerCase()) {
      case "c":
      case "x":
        return false;
      case "v":
        // The paste event follows; with Shift it pastes plain text.
        return false;
      case "t":
        console.log(this.controller.text.toStyledRuns());
        return true;
      case "l":
        console.log(this.controller.layout.lines());
        return true;
    }
    return undefined;
  }

  // ---- text input ----

  private beforeInput(event: InputEvent): void {
    if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
      event.preventDefault();
      if (event.inputType === "historyUndo") this.controller.undo();
      else this.controller.redo();
      this.changed();
    }
  }

  private input(event: InputEvent): void {
    if (this.composition !== undefined || event.isComposing) return;
    const type = event.inputType;
    if (type === "insertText" || type === "insertReplacementText") {
      if (event.data !== null && event.data !== "") this.controller.insert(event.data);
    } else if (type.startsWith("insert") && !OTHER_ROUTES.has(type)) {
      const value = this.element.value;
      const extra = value.startsWith(this.mirrored) ? value.slice(this.mirrored.length) : "";
      if (extra !== "") this.controller.insert(plainParagraphs(extra));
    }
    this.changed();
  }

  private withoutHistory(body: () => void): void {
    const text = this.controller.text;
    const history = text.history;
    text.history = undefined;
    try {
      body();
    } finally {
      text.history = history;
    }
  }

  private compositionStart(): void {
    this.controller.deleteSelection();
    this.composition = { start: this.controller.caret, length: 0 };
  }

  /** Shows the composed text: the previous one removed, the new one inserted at the composition start. */
  private compositionUpdate(data: string): void {
    const composition = this.composition;
    if (composition === undefined) return;
    this.withoutHistory(() => {
      const controller = this.controller;
      if (composition.length > 0) controller.text.delete(composition.start, composition.length);
      controller.moveCaret(composition.start);
      composition.length = controller.insert(data);
    });
    this.options.changed?.();
  }

  private compositionEnd(data: string): void {
    const composition = this.composition;
    this.composition = undefined;
    if (composition === undefined) return;
    const controller = this.controller;
    this.withoutHistory(() => {
      if (composition.length > 0) controller.text.delete(composition.start, composition.length);
      controller.moveCaret(composition.start);
    });
    controller.insert(data);
    this.changed();
  }

  // ---- clipboard ----

  /** Pastes clipboard content: plain text only when asked or with Shift held. */
  paste(clipboard: ClipboardText, plainOnly: boolean): boolean {
    const plain = plainOnly || this.shiftHeld;
    let count = 0;
    try {
      count = this.controller.insert(plain ? plainParagraphs(clipboard.text) : pastedContent(clipboard, this.controller.typingStyle(), this.log));
    } catch (error) {
      this.log("Paste handling failed", error);
      count = this.controller.insert(plainParagraphs(clipboard.text));
    }
    this.changed();
    return count > 0;
  }

  private get log(): (message: string, error: unknown) => void {
    return this.options.log ?? ((message, error) => console.warn(message, error));
  }

  /** Copy or cut through the asynchronous clipboard (a menu command, no clipboard event). */
  async copyToClipboard(cut: boolean): Promise<void> {
    const content = selectionClipboard(this.controller);
    if (content === undefined) return;
    const clipboard = navigator.clipboard;
    try {
      if (typeof ClipboardItem === "function" && typeof clipboard?.write === "function") {
        await clipboard.write([new ClipboardItem({ "text/plain": new Blob([content.text], { type: "text/plain" }), "text/html": new Blob([content.html ?? ""], { type: "text/html" }) })]);
      } else await clipboard.writeText(content.text);
    } catch {
      try {
        await clipboard.writeText(content.text);
      } catch (error) {
        this.log("Copy failed", error);
        return;
      }
    }
    if (cut) {
      this.controller.deleteSelection();
      this.changed();
    }
  }

  /** Paste through the asynchronous clipboard; a refusal of the platform pastes nothing. */
  async pasteFromClipboard(plainOnly: boolean): Promise<boolean> {
    const clipboard = navigator.clipboard;
    try {
      if (!plainOnly && typeof clipboard?.read === "function") {
        for (const item of await clipboard.read()) {
          const html = item.types.includes("text/html") ? await (await item.getType("text/html")).text() : undefined;
          const text = item.types.includes("text/plain") ? await (await item.getType("text/plain")).text() : "";
          if (html !== undefined || text !== "") return this.paste(html === undefined ? { text } : { text, html }, false);
        }
      }
      return this.paste({ text: await clipboard.readText() }, true);
    } catch (error) {
      this.log("Paste handling failed", error);
      return false;
    }
  }

  private editTarget(): EditTarget {
    const controller = this.controller;
    return {
      canPerform: (command: EditCommand) => {
        switch (command) {
          case "undo":
            return (controller.text.history?.undoList.length ?? 0) > 0;
          case "redo":
            return (controller.text.history?.redoList.length ?? 0) > 0;
          case "cut":
          case "copy":
            return controller.hasSelection();
          case "delete":
            return controller.hasSelection() || controller.caret < controller.text.length;
          case "paste":
          case "selectAll":
            return true;
        }
      },
      perform: (command: EditCommand) => {
        switch (command) {
          case "undo":
            controller.undo();
            break;
          case "redo":
            controller.redo();
            break;
          case "selectAll":
            controller.selectAll();
            break;
          case "delete":
            controller.deleteForward();
            break;
          case "copy":
          case "cut":
            void this.copyToClipboard(command === "cut");
            return true;
          case "paste":
            void this.pasteFromClipboard(false);
            return true;
        }
        this.changed();
        return true;
      },
      copyPayload: () => selectionClipboard(controller),
      pasteClipboard: (clipboard, plainOnly) => this.paste(clipboard, plainOnly),
    };
  }
}
