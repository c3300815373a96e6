// Toasts: short notices stacked at the bottom of the window, each closing
// after the `toastDuration` setting (seconds) + 500 ms, or staying until
// its close icon is pressed when sticky. They present the platform's notices.
import { tr } from "../i18n/page_translator";
import { errorMessage, setErrorReporter } from "../core/report_error";
import { setNoticePresenter, type NoticeKind } from "../notices";
import { DIALOG_NAMESPACE } from "./dialog";
import { namedIconSvg } from "./icons";

export const DEFAULT_TOAST_SECONDS = 5;
export const TOAST_GRACE_MS = 500;

export interface ToastOptions {
  /** Stays until its close icon is pressed. */
  sticky?: boolean;
  /** A button beside the text (the toast stays open after it). */
  action?: { text: string; run(): void };
}

export interface Toast {
  element: HTMLElement;
  close(): void;
}

/** Where the toasts go, and how long they stay. */
export interface ToastHost {
  /** Seconds; the `toastDuration` setting. */
  duration(): number;
}

let host: ToastHost = { duration: () => DEFAULT_TOAST_SECONDS };

export function setToastHost(next: ToastHost): void {
  host = next;
}

function stack(): HTMLElement {
  let element = document.getElementById("toast-stack");
  if (element === null) {
    element = document.createElement("div");
    element.id = "toast-stack";
    element.className = "toast-stack";
    element.dataset.transient = "true";
    element.setAttribute("role", "status");
    element.setAttribute("aria-live", "polite");
    document.body.append(element);
  }
  return element;
}

export function showToast(kind: NoticeKind, text: string, options: ToastOptions = {}): Toast {
  const element = document.createElement("div");
  element.className = `toast toast-${kind}`;
  if (kind !== "info") element.append(namedIconSvg("warning", { width: 18, height: 18, strokeWidth: 8 }));
  else element.append(namedIconSvg("info", { width: 18, height: 18, strokeWidth: 8 }));
  const message = document.createElement("span");
  message.className = "toast-text";
  message.textContent = text;
  element.append(message);
  if (options.action !== undefined) {
    const { text: label, run } = options.action;
    const action = document.createElement("button");
    action.type = "button";
    action.className = "toast-action";
    action.textContent = label;
    action.addEventListener("click", () => run());
    element.append(action);
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const close = () => {
    clearTimeout(timer);
    element.remove();
  };
  if (options.sticky) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "toast-close";
    const closeText = tr("dialog/button-close", "Close", DIALOG_NAMESPACE);
    button.title = closeText;
    button.setAttribute("aria-label", closeText);
    button.append(namedIconSvg("close", { width: 14, height: 14, strokeWidth: 10 }));
    button.addEventListener("click", close);
    element.append(button);
  } else {
    timer = setTimeout(close, host.duration() * 1000 + TOAST_GRACE_MS);
  }
  stack().append(element);
  return { element, close };
}

/** Shows the platform's notices as toasts, translated by their key, with the detail after ": ". */
export function presentNoticesAsToasts(): void {
  setNoticePresenter((kind, text, options) => {
    const shown = options.key === undefined ? text : tr(options.key, text);
    showToast(kind, options.detail === undefined ? shown : `${shown}: ${options.detail}`);
  });
}

/** The text of a reported failure: "{0} failed (element {1}): {2}", or "{0} failed: {1}" without an element. */
export function errorReportText(context: string, error: unknown, elementId?: string): string {
  const message = errorMessage(error);
  if (elementId === undefined || elementId === "") return tr("error-report/failed", "{0} failed: {1}").replace("{0}", context).replace("{1}", message);
  return tr("error-report/failed-element", "{0} failed (element {1}): {2}").replace("{0}", context).replace("{1}", elementId).replace("{2}", message);
}

/** Shows every failure handed to `reportError` as an error toast. */
export function presentReportedErrorsAsToasts(): void {
  setErrorReporter((context, error, elementId) => void showToast("error", errorReportText(context, error, elementId)));
}
