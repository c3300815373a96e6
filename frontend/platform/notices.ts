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

/** Installs the presenter of notices; null returns to the console. */
export function setNoticePresenter(next: NoticePresenter | null): void {
  presenter = next ?? consolePresenter;
}

export function notify(kind: NoticeKind, text: string, options: NoticeOptions = {}): void {
  presenter(kind, text, options);
}
