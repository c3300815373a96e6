// The print-preview window's page: asks the opening page for the printable
// document, shows it, prints it and closes itself.
import { emitOnCurrentWindow, eventPayload, listenOnCurrentWindow } from "./host_events";
import { hostInterface } from "./host_interface";
import { PRINT_CONTENT_EVENT, PRINT_READY_EVENT } from "./print_handoff";

/** Takes the document's title, the style elements of its head and the nodes of its body. */
export function showPrintDocument(html: string): void {
  const printed = new DOMParser().parseFromString(html, "text/html");
  document.title = printed.title;
  for (const style of Array.from(printed.head.querySelectorAll("style"))) document.head.append(document.adoptNode(style));
  document.body.replaceChildren(...Array.from(printed.body.childNodes).map((node) => document.adoptNode(node)));
}

function closeSelf(): void {
  const close = hostInterface()?.window?.close;
  if (typeof close !== "function") return;
  close.call(hostInterface()!.window).catch((error: unknown) => console.error("Failed to close print window:", error));
}

export async function runPrintWindow(): Promise<void> {
  if (!hostInterface()) {
    console.error("The print window needs the desktop host's script interface; nothing to print.");
    return;
  }
  await listenOnCurrentWindow(
    PRINT_CONTENT_EVENT,
    (event) => {
      const payload = eventPayload(event) as { html?: unknown } | null;
      if (typeof payload?.html !== "string") return;
      showPrintDocument(payload.html);
      void document.body.offsetHeight;
      window.addEventListener("afterprint", closeSelf, { once: true });
      window.print();
    },
    true,
  );
  await emitOnCurrentWindow(PRINT_READY_EVENT);
}
