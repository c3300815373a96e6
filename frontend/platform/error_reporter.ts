// The window-error reporter: logs every uncaught error of the page and sends a
// report to the page's own origin, at most one every 10 s after the first two.

export const ERROR_REPORT_PATH = "/quarn/feedback/api/exception";
const THROTTLE_MS = 10_000;
const FREE_REPORTS = 2;

export interface ErrorReport {
  pageUrl: string;
  message?: string;
  url?: string;
  line?: number;
  column?: number;
  error?: string;
}

export interface ErrorReporterOptions {
  send?: (report: ErrorReport) => void;
  now?: () => number;
  pageUrl?: () => string;
}

/** Posts the report as JSON; the answer is ignored and every failure swallowed. */
export function postErrorReport(report: ErrorReport): void {
  try {
    const request = new XMLHttpRequest();
    request.open("POST", new URL(ERROR_REPORT_PATH, location.origin).href);
    request.setRequestHeader("Content-Type", "application/json;charset=UTF-8");
    request.onerror = () => {};
    request.send(JSON.stringify(report));
  } catch {
    // Reporting must never raise a second error.
  }
}

function errorText(error: unknown): string | undefined {
  if (error === undefined || error === null) return undefined;
  if (error instanceof Error) return error.stack ?? `${error.name}: ${error.message}`;
  return String(error);
}

/** The handler for the window's error events, counting errors and throttling reports. */
export function createErrorReporter(options: ErrorReporterOptions = {}): (event: ErrorEvent) => void {
  const send = options.send ?? postErrorReport;
  const now = options.now ?? Date.now;
  const pageUrl = options.pageUrl ?? (() => location.href);
  let seen = 0;
  let lastSent = -Infinity;
  return (event: ErrorEvent) => {
    console.error("Uncaught error:", event.error ?? event.message);
    seen++;
    if (seen > FREE_REPORTS && now() - lastSent < THROTTLE_MS) {
      console.log("not sending error to server");
      return;
    }
    lastSent = now();
    const report: ErrorReport = { pageUrl: pageUrl() };
    if (event.message) report.message = event.message;
    if (event.filename) report.url = event.filename;
    if (event.lineno) report.line = event.lineno;
    if (event.colno) report.column = event.colno;
    const error = errorText(event.error);
    if (error !== undefined) report.error = error;
    send(report);
  };
}

export function installErrorReporter(options: ErrorReporterOptions = {}): () => void {
  const handler = createErrorReporter(options);
  window.addEventListener("error", handler);
  return () => window.removeEventListener("error", handler);
}
