// Message dialogs on the dialog framework: warning and error (OK only), the
// confirmation (question icon, message, an optional second line; OK and
// Cancel, optionally Yes and No) and a one-line text prompt.
import { tr } from "../i18n/page_translator";
import { DIALOG_NAMESPACE, openDialog, type DialogOptions, type DialogResult } from "./dialog";
import { Icon, type IconName } from "./icons";

function messageContent(icon: Icon, message: string, second?: { text: string; icon?: IconName; warning?: boolean }): HTMLElement {
  const content = document.createElement("div");
  content.className = "message-dialog";
  const line = document.createElement("div");
  line.className = "message-line";
  const text = document.createElement("span");
  text.className = "message-text";
  text.textContent = message;
  line.append(icon.element(), text);
  content.append(line);
  if (second !== undefined) {
    const extra = document.createElement("div");
    extra.className = "message-second-line";
    if (second.warning) extra.classList.add("warning");
    if (second.icon !== undefined) extra.append(Icon.named(second.icon, "small").element());
    const extraText = document.createElement("span");
    extraText.textContent = second.text;
    extra.append(extraText);
    content.append(extra);
  }
  return content;
}

export async function showWarning(message: string, title = tr("warning-title", "Warning", DIALOG_NAMESPACE)): Promise<void> {
  await openDialog(title, messageContent(Icon.named("warning").addClass("warning-color"), message), ["OK"]);
}

export async function showError(message: string, title = tr("error-title", "Error", DIALOG_NAMESPACE)): Promise<void> {
  await openDialog(title, messageContent(Icon.named("warning").addClass("error-color"), message), ["OK"]);
}

export interface ConfirmOptions {
  title?: string;
  /** A second line below the message. */
  secondLine?: string;
  secondLineIcon?: IconName;
  /** Shows the second line in the warning colour. */
  warning?: boolean;
  okText?: string;
  cancelText?: string;
  /** Adds YES and NO with these texts. */
  yesText?: string;
  noText?: string;
  /** Leaves OK out (a choice between YES, NO and Cancel). */
  withoutOk?: boolean;
  /** Further content below the message (checkboxes, explanations). */
  extraContent?: Node[];
  dialog?: DialogOptions;
}

/** Asks a question; answers the button's result (CLOSE for Cancel and Escape). */
export function confirmDialog(message: string, options: ConfirmOptions = {}): Promise<DialogResult> {
  const buttons: DialogResult[] = ["CLOSE"];
  if (!options.withoutOk) buttons.push("OK");
  if (options.yesText !== undefined) buttons.push("YES");
  if (options.noText !== undefined) buttons.push("NO");
  const texts: Partial<Record<DialogResult, string>> = {
    OK: options.okText ?? tr("confirm-ok-button", "OK", DIALOG_NAMESPACE),
    CLOSE: options.cancelText ?? tr("confirm-cancel-button", "Cancel", DIALOG_NAMESPACE),
    ...(options.yesText !== undefined ? { YES: options.yesText } : {}),
    ...(options.noText !== undefined ? { NO: options.noText } : {}),
  };
  const second =
    options.secondLine === undefined
      ? undefined
      : { text: options.secondLine, ...(options.secondLineIcon ? { icon: options.secondLineIcon } : {}), ...(options.warning ? { warning: true } : {}) };
  const content = messageContent(Icon.named("question"), message, second);
  content.append(...(options.extraContent ?? []));
  return openDialog(options.title ?? "", content, buttons, { ...options.dialog, texts: { ...texts, ...options.dialog?.texts } });
}

export interface PromptOptions {
  /** On by default. */
  trim?: boolean;
  placeholder?: string;
  /** OK is enabled only while this accepts the (trimmed) text. */
  validator?: (text: string) => boolean;
  /** A text area instead of one wide line; Enter then starts a new line. */
  multiline?: boolean;
  /** The one-line field's type ("text" unless given, for example "email" or "password"). */
  inputType?: string;
  autocomplete?: AutoFill;
}

/** Asks for a text (one line, or several in a text area); answers it, or null when cancelled. */
export async function promptText(label: string, initial: string, title = tr("prompt/default-title", "Input", DIALOG_NAMESPACE), options: PromptOptions = {}): Promise<string | null> {
  const trim = options.trim ?? true;
  const content = document.createElement("div");
  content.className = "prompt-dialog";
  const caption = document.createElement("label");
  caption.className = "prompt-label";
  caption.textContent = label;
  const input: HTMLInputElement | HTMLTextAreaElement = options.multiline ? document.createElement("textarea") : document.createElement("input");
  if (input instanceof HTMLInputElement) input.type = options.inputType ?? "text";
  else input.rows = 6;
  input.className = options.multiline ? "prompt-input prompt-multiline" : "prompt-input";
  input.value = initial;
  if (options.placeholder !== undefined) input.placeholder = options.placeholder;
  if (options.autocomplete !== undefined) input.autocomplete = options.autocomplete;
  caption.append(input);
  content.append(caption);
  const value = () => (trim ? input.value.trim() : input.value);
  const accepts = () => options.validator?.(value()) ?? true;
  let enableOk: (enabled: boolean) => void = () => {};
  let ok: HTMLButtonElement | null = null;
  input.addEventListener("input", () => enableOk(accepts()));
  (input as HTMLElement).addEventListener("keydown", (event) => {
    if (event.key === "Enter" && !options.multiline && accepts()) {
      event.preventDefault();
      ok?.click();
    }
  });
  const result = await openDialog(title, content, ["CLOSE", "OK"], {
    onOpen: (button) => {
      ok = button;
      input.focus();
      input.select();
    },
    okEnabler: (enable) => {
      enableOk = enable;
      enable(accepts());
    },
    veto: (answer) => answer !== "OK" || accepts(),
  });
  return result === "OK" ? value() : null;
}
