// The one place where a failure that interrupts some work is reported: it is logged,
// then handed to the installed reporter (the editor installs one that shows a toast).

export type ErrorReporter = (context: string, error: unknown, elementId?: string) => void;

let reporter: ErrorReporter | null = null;

/** Installs the reporter that `reportError` hands every error to; null removes it. */
export function setErrorReporter(next: ErrorReporter | null): void {
  reporter = next;
}

export function reportError(context: string, error: unknown, elementId?: string): void {
  const element = elementId === undefined || elementId === "" ? "" : ` element ${elementId}`;
  console.error(`[${context}]${element}`, error);
  if (!reporter) return;
  try {
    reporter(context, error, elementId);
  } catch (failure) {
    console.error("[error reporter failed]", failure);
  }
}

/** The message of any thrown value. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}
