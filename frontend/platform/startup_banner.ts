// The start-up failure banner: one fixed bar at the very top of the page that
// says the application did not finish starting and shows the error as text.
// Its texts fall back to English when the failure came before the tables.
import { tr } from "./i18n/page_translator";

export const STARTUP_BANNER_ID = "startup-failure-banner";
const MAX_LINES = 8;

/** The error's name, ": " and its message, then the stack unless it already begins with that text. */
export function startupErrorText(error: unknown): string {
  if (!(error instanceof Error)) return String(error);
  const head = `${error.name}: ${error.message}`;
  const stack = error.stack ?? "";
  if (stack === "") return head;
  return stack.startsWith(head) ? stack : `${head}\n${stack}`;
}

/** Shows the banner unless one is shown already; all texts go in as text, never as markup. */
export function showStartupBanner(error: unknown): HTMLElement {
  const existing = document.getElementById(STARTUP_BANNER_ID);
  if (existing) return existing;
  const banner = document.createElement("div");
  banner.id = STARTUP_BANNER_ID;
  banner.setAttribute("role", "alert");
  Object.assign(banner.style, {
    position: "fixed",
    top: "0",
    left: "0",
    right: "0",
    zIndex: "2147483647",
    background: "#8a1c1c",
    color: "#fff",
    font: "13px system-ui, sans-serif",
    padding: "8px 12px",
    boxSizing: "border-box",
  });
  const title = document.createElement("div");
  title.style.fontWeight = "bold";
  title.textContent = tr("startup/failed", "Quarn 5 did not finish starting; parts of the application are missing.");
  const details = document.createElement("pre");
  Object.assign(details.style, {
    fontFamily: "monospace",
    whiteSpace: "pre-wrap",
    margin: "6px 0",
    maxHeight: `${MAX_LINES * 1.3}em`,
    lineHeight: "1.3em",
    overflow: "auto",
  });
  details.textContent = startupErrorText(error);
  const dismiss = document.createElement("button");
  dismiss.type = "button";
  dismiss.textContent = tr("startup/dismiss", "Dismiss");
  dismiss.addEventListener("click", () => banner.remove());
  banner.append(title, details, dismiss);
  document.body.prepend(banner);
  return banner;
}
