// Processing with delay: a task that may take long runs at once, and only when
// it has not finished after 250 ms a modal dialog ("Processing", a 60-px
// spinner, "Please wait…" and "Abort") shows until it ends. "Abort" marks the
// task cancelled; the task polls its cancelled test and stops.
import { tr } from "../../platform/i18n/page_translator";
import { closeTopDialog, openDialog, openDialogCount } from "../../platform/ui/dialog";
import { DEFAULT_PROCESSING_TEXT, DEFAULT_PROCESSING_TITLE, loadingAnimation } from "../frame/indefinite_processing";

/** How long a task runs before the dialog shows (ms). */
export const PROCESSING_DELAY_MS = 250;
const SPINNER_SIZE = "60px";

export interface DelayedProcessingTexts {
  title?: string;
  waitingText?: string;
  abortText?: string;
}

/** An open processing dialog: `aborted` settles when the user presses its button; `close` ends it. */
export interface DelayedProcessingDialog {
  aborted: Promise<void>;
  close(): Promise<void>;
}

export type DelayedProcessingOpener = (title: string, waitingText: string, abortText: string) => DelayedProcessingDialog;

/** The platform dialog with its one button. */
export const platformDelayedDialog: DelayedProcessingOpener = (title, waitingText, abortText) => {
  const content = loadingAnimation("spinner", waitingText);
  content.classList.add("processing-dialog");
  content.style.setProperty("--loading-size", SPINNER_SIZE);
  const depth = openDialogCount() + 1;
  let answered = false;
  const aborted = openDialog(title, content, ["CLOSE"], { modal: true, texts: { CLOSE: abortText } }).then(() => {
    answered = true;
  });
  return {
    aborted,
    async close() {
      // Only this dialog, when it is still open and on top.
      if (!answered && openDialogCount() === depth) await closeTopDialog("OK");
    },
  };
};

/** Runs the task; answers its result and whether the user aborted it. */
export async function processingWithDelay<T>(
  task: (cancelled: () => boolean) => Promise<T>,
  texts: DelayedProcessingTexts = {},
  open: DelayedProcessingOpener = platformDelayedDialog,
): Promise<{ result: T; cancelled: boolean }> {
  let cancelled = false;
  let finished = false;
  let dialog: DelayedProcessingDialog | undefined;
  const timer = setTimeout(() => {
    if (finished) return;
    dialog = open(
      texts.title ?? tr("processing/title", DEFAULT_PROCESSING_TITLE),
      texts.waitingText ?? tr("processing/wait", DEFAULT_PROCESSING_TEXT),
      texts.abortText ?? tr("processing/abort", "Abort"),
    );
    void dialog.aborted.then(() => {
      if (!finished) cancelled = true;
    });
  }, PROCESSING_DELAY_MS);
  try {
    const result = await task(() => cancelled);
    return { result, cancelled };
  } finally {
    finished = true;
    clearTimeout(timer);
    await dialog?.close();
  }
}
