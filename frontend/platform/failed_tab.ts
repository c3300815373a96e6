// A new window opened for a plan that it could not open: it says why in an
// error dialog and closes again once the user has read it, rather than
// staying behind as an empty window.
import { hostInterface } from "./host_interface";
import { tr } from "./i18n/page_translator";
import { onNotice } from "./notices";
import type { TabPayloadReception } from "./payload_reception";
import { showError } from "./ui/message_dialogs";

export interface FailedTabParts {
  /** Shows the reason and settles once the user closed the message. */
  tell(message: string, title: string): Promise<void>;
  /** Closes this window without asking. */
  close(): Promise<void>;
}

const defaultParts: FailedTabParts = {
  tell: (message, title) => showError(message, title),
  close: async () => {
    const destroy = hostInterface()?.window?.destroy;
    if (typeof destroy === "function") await destroy();
    else window.close();
  },
};

/** Watches the reception of a tab window: a payload that fails to load closes the window, naming the last error notice. */
export function closeWhenTabLoadFails(reception: TabPayloadReception, parts: FailedTabParts = defaultParts): Promise<void> {
  let reason: string | undefined;
  const stop = onNotice((kind, text, options) => {
    if (kind !== "error") return;
    const shown = options.key === undefined ? text : tr(options.key, text);
    reason = options.detail === undefined ? shown : `${shown}: ${options.detail}`;
  });
  return reception.loaded.then(async (loaded) => {
    stop();
    if (loaded) return;
    const title = tr("loader/tab-load-failed", "The new window could not open the plan and closes again");
    await parts.tell(reason ?? tr("loader/plan-load-failed", "Could not open the plan"), title);
    await parts.close();
  });
}
