// The indefinite processing dialog: a modal dialog without buttons, which the
// user cannot close, shown while work of unknown length runs (a plan being
// read). Calls nest: only the first begin opens the dialog, the last end
// closes it. And the frame's plan loading inside that dialog.
import { delay } from "../../platform/core/time_slices";
import { tr } from "../../platform/i18n/page_translator";
import { closeTopDialog, openDialog, openDialogCount } from "../../platform/ui/dialog";

export type LoadingAnimationKind = "spinner" | "pulse" | "dots" | "bounce" | "wave";

export const DEFAULT_PROCESSING_TITLE = "Processing";
export const DEFAULT_PROCESSING_TEXT = "Please wait…";

const BARS: Readonly<Record<LoadingAnimationKind, number>> = { spinner: 0, pulse: 0, dots: 3, bounce: 3, wave: 5 };

/** The loading animation's element: class "loading-animation" with the kind, its dots or bars, and the text. */
export function loadingAnimation(kind: LoadingAnimationKind, text?: string): HTMLElement {
  const element = document.createElement("div");
  element.className = `loading-animation loading-${kind}`;
  const figure = document.createElement("div");
  figure.className = "loading-figure";
  for (let i = 0; i < BARS[kind]; i++) figure.append(document.createElement("span"));
  element.append(figure);
  if (text !== undefined && text !== "") {
    const label = document.createElement("div");
    label.className = "loading-text";
    label.textContent = text;
    element.append(label);
  }
  return element;
}

/** An open processing dialog: closes it. */
export interface ProcessingDialogHandle {
  close(): Promise<void>;
}

/** Opens the dialog (throws when it cannot). */
export type ProcessingDialogOpener = (animation: LoadingAnimationKind, title: string, text: string) => ProcessingDialogHandle;

const WAIT_FOR_TOP_MS = 100;

/** The platform dialog: no buttons, no closing by Escape or a click beside it. */
export const platformProcessingDialog: ProcessingDialogOpener = (animation, title, text) => {
  let ending = false;
  const depth = openDialogCount() + 1;
  const content = loadingAnimation(animation, text);
  content.classList.add("processing-dialog");
  void openDialog(title, content, [], { modal: true, veto: () => ending });
  return {
    async close() {
      ending = true;
      // A dialog opened above this one (a question during loading) closes first.
      while (openDialogCount() > depth) await delay(WAIT_FOR_TOP_MS);
      if (openDialogCount() === depth) await closeTopDialog();
    },
  };
};

/** The nesting counter over one dialog. */
export class IndefiniteProcessing {
  private count = 0;
  private dialog: ProcessingDialogHandle | undefined;

  constructor(
    private readonly open: ProcessingDialogOpener = platformProcessingDialog,
    private readonly log: (message: string, error?: unknown) => void = (m, e) => console.error(m, e),
  ) {}

  get depth(): number {
    return this.count;
  }

  get isShown(): boolean {
    return this.dialog !== undefined;
  }

  /** Counts in; the first opens the dialog. Resolves after a millisecond so that the dialog can paint. */
  async begin(
    animation: LoadingAnimationKind = "dots",
    title = tr("processing/title", DEFAULT_PROCESSING_TITLE),
    text = tr("processing/wait", DEFAULT_PROCESSING_TEXT),
  ): Promise<void> {
    this.count++;
    if (this.count === 1) {
      try {
        this.dialog = this.open(animation, title, text);
      } catch (error) {
        this.count--;
        this.log("[processing] Failed to open processing dialog", error);
        throw error;
      }
    }
    await delay(1);
  }

  /** Counts out; the last closes the dialog. An end without begin does nothing. */
  async end(): Promise<void> {
    if (this.count === 0) return;
    this.count--;
    if (this.count > 0) return;
    const dialog = this.dialog;
    this.dialog = undefined;
    await dialog?.close();
  }

  /** Runs the task inside the dialog. */
  async run<T>(task: () => Promise<T>, title?: string, text?: string): Promise<T> {
    await this.begin("dots", title, text);
    try {
      return await task();
    } finally {
      await this.end();
    }
  }
}

export const PLAN_LOAD_FAILED = "The plan could not be loaded";

export interface PlanLoadOptions {
  /** Tells the user about a failure (the caller may report it itself instead). */
  report?: (text: string) => void;
  log?: (message: string, error?: unknown) => void;
}

/**
 * Reads a plan inside the processing dialog. A dialog that cannot be opened
 * is logged and the plan is read without it; a failed read is logged,
 * reported and passed on.
 */
export async function loadPlanInProcessing(processing: IndefiniteProcessing, load: () => Promise<void>, options: PlanLoadOptions = {}): Promise<void> {
  const log = options.log ?? ((m, e) => console.error(m, e));
  let shown = false;
  try {
    await processing.begin();
    shown = true;
  } catch (error) {
    log("[quarn] startIndefiniteProcessing failed, continuing without dialog", error);
  }
  try {
    await load();
  } catch (error) {
    log("Error loading plan:", error);
    options.report?.(tr("loader/plan-not-loaded", PLAN_LOAD_FAILED));
    throw error;
  } finally {
    if (shown) await processing.end();
  }
}
