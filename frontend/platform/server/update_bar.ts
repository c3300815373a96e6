// The update bar: a row fixed to the top of the page announcing a newer
// version, coloured by its severity, with the link's button (opened only when
// https or loopback), "Ignore this version" and "Dismiss". Texts from the
// service are shown as text only.
import { tr } from "../i18n/page_translator";
import { namedIconSvg } from "../ui/icons";
import { element } from "../ui/element";
import { openServiceLink } from "./quota_dialogs";
import type { UpdateResult } from "./update_check";

export const UPDATE_BAR_ID = "quarn-update-topbar";

const LOOK: Record<1 | 2 | 3, { color: string; background: string; icon: "warning" | "info"; hint: () => string }> = {
  3: { color: "#8a1c1c", background: "#fdeaea", icon: "warning", hint: () => tr("update/info/security", "There is a high priority update, you should install this update") },
  2: { color: "#0b4f8a", background: "#e7f0fb", icon: "info", hint: () => tr("update/info/significant", "There are significant new features available, so you might want to install this update") },
  1: { color: "#2f5f2f", background: "#e8f5e9", icon: "info", hint: () => tr("update/info/regular", "If you are not experiencing any problems you can skip this update") },
};

export interface UpdateBarActions {
  /** Stores the timestamp in `updates.ignoredUpdate` and saves the settings. */
  ignore(timestamp: string): void;
}

/** Shows the bar for a result above severity 0 (once; a second call replaces it). */
export function showUpdateBar(result: UpdateResult, actions: UpdateBarActions): HTMLElement | null {
  if (result.severity === 0) return null;
  document.getElementById(UPDATE_BAR_ID)?.remove();
  const look = LOOK[result.severity];
  const bar = element("div", "update-topbar");
  bar.id = UPDATE_BAR_ID;
  Object.assign(bar.style, {
    position: "fixed", top: "0", left: "0", right: "0", zIndex: "10000", display: "flex", alignItems: "center", gap: "8px",
    padding: "6px 10px", font: "14px system-ui, sans-serif", color: look.color, background: look.background, boxShadow: "0 2px 6px rgba(0,0,0,0.15)",
  });
  const icon = element("span", "update-icon");
  icon.title = look.hint();
  icon.append(namedIconSvg(look.icon, { width: 18, height: 18, strokeWidth: 8 }));
  const message = element("span", "update-message", result.message);
  message.style.flex = "1";
  const remove = () => {
    bar.remove();
    document.body.style.paddingTop = "";
  };
  const button = (className: string, text: string, run: () => void) => {
    const b = element("button", `update-button ${className}`, text);
    b.type = "button";
    b.addEventListener("click", run);
    return b;
  };
  const download = /\.(exe|dmg)$/i.test(result.link);
  const open = button("update-open", download ? tr("update/download", "Download") : tr("update/open", "Open"), () => openServiceLink(result.link));
  const ignore = button("update-ignore", tr("update/ignore", "Ignore this version"), () => {
    actions.ignore(result.timestamp);
    remove();
  });
  const dismiss = button("update-dismiss", "", remove);
  dismiss.title = tr("update/dismiss", "Dismiss");
  dismiss.setAttribute("aria-label", dismiss.title);
  dismiss.append(namedIconSvg("close", { width: 14, height: 14, strokeWidth: 10 }));
  bar.append(icon, message, open, ignore, dismiss);
  document.body.prepend(bar);
  requestAnimationFrame(() => {
    if (bar.isConnected) document.body.style.paddingTop = `${bar.offsetHeight}px`;
  });
  return bar;
}
