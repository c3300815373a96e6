// The print-preview window's page: asks the opening page for the printable
// document, shows it, prints it and closes itself.
import { emitOnCurrentWindow, eventPayload, listenOnCurrentWindow } from "./host_events";
import { hostInterface } from "./host_interface";
import { PRINT_CONTENT_EVENT, PRINT_READY_EVENT } from "./print_handoff";

/** Elements that run, load or navigate something once they are in a live page. */
const ACTIVE_ELEMENTS = "script, iframe, frame, object, embed, link, meta, base, form, foreignObject";

/**
 * Leaves the parsed nodes inert before they join the live page: active
 * elements go, and so do event handler attributes and addresses that run
 * script (a parsed document runs nothing, but its nodes adopted here would).
 */
function makeInert(root: ParentNode): void {
  for (const active of Array.from(root.querySelectorAll(ACTIVE_ELEMENTS))) active.remove();
  for (const element of Array.from(root.querySelectorAll("*"))) {
    for (const attribute of Array.from(element.attributes)) {
      const runs = /^on/i.test(attribute.name) || (/(^|:)(href|src|action|formaction)$/i.test(attribute.name) && /^\s*javascript:/i.test(attribute.value));
      if (runs) element.removeAttributeNode(attribute);
    }
  }
}

/** Takes the document's title, the style elements of its head and the nodes of its body, made inert. */
export function showPrintDocument(html: string): void {
  const printed = new DOMParser().parseFromString(html, "text/html");
  makeInert(printed.body);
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
