// User notices (toasts) raised by the platform layer. The UI components install
// the presenter; until then, and in tests, notices go to the console.

export type NoticeKind = "info" | "warning" | "error";

export interface NoticeOptions {
  /** The i18n key of the English text. */
  key?: string;
  /** Shown after the text and ": ", as text (never as markup). */
  detail?: string;
}

export type NoticePresenter = (kind: NoticeKind, text: string, options: NoticeOptions) => void;

const consolePresenter: NoticePresenter = (kind, text, options) => {
  const line = options.detail === undefined ? text : `${text}: ${options.detail}`;
  if (kind === "error") console.error(line);
  else if (kind === "warning") console.warn(line);
  else console.info(line);
};

let presenter: NoticePresenter = consolePresenter;
const listeners = new Set<NoticePresenter>();

/** Installs the presenter of notices; null returns to the console. */
export function setNoticePresenter(next: NoticePresenter | null): void {
  presenter = next ?? consolePresenter;
}

/** Hears every notice besides the presenter (a window that must tell why it closes); answers the removal. */
export function onNotice(listener: NoticePresenter): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function notify(kind: NoticeKind, text: string, options: NoticeOptions = {}): void {
  presenter(kind, text, options);
  for (const listener of [...listeners]) listener(kind, text, options);
}
