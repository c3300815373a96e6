// The print hand-off: printable HTML goes to the print-preview window of the
// desktop shell, else to the system browser through a temporary file; on Linux
// plan prints may go to the shell as PDF.
import { encodeBase64 } from "./core/base64";
import { ByteWriter } from "./core/bytes";
import { hostInterface } from "./host_interface";
import { canCreateWindows, createAppWindow } from "./host_windows";
import { invokeCommand } from "./invoke";
import { sha256, toHex } from "./sha256";
import { PRINT_WINDOW_LABEL } from "./window_role";

export const PRINT_WINDOW_PAGE = "print-window.html";
export const PRINT_READY_EVENT = "new-window-ready";
export const PRINT_CONTENT_EVENT = "print-content";
const PRINT_WINDOW_WAIT_MS = 1500;

declare global {
  interface Window {
    /** The printable HTML of the last print, for the preview window. */
    __quarn_print_html?: string;
    /** The PDF of the last print sent to the shell. */
    __quarn_print_pdf?: Uint8Array;
  }
}

export interface PdfPageSize {
  widthMm: number;
  heightMm: number;
}

function documentTitle(html: string): string {
  return new DOMParser().parseFromString(html, "text/html").title;
}

function utcStamp(date: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${date.getUTCFullYear()}${two(date.getUTCMonth() + 1)}${two(date.getUTCDate())}${two(date.getUTCHours())}${two(date.getUTCMinutes())}${two(date.getUTCSeconds())}`;
}

/** The script that prints the page on load and closes it 100 ms after printing ends. */
export const PRINT_SCRIPT = "addEventListener('load',function(){print();});addEventListener('afterprint',function(){setTimeout(function(){close();},100);});";

/** The policy source that allows exactly the print script: its SHA-256 in base64. */
export const PRINT_SCRIPT_SOURCE = `'sha256-${encodeBase64(sha256(PRINT_SCRIPT))}'`;

const POLICY = /(<meta\s+http-equiv=["']Content-Security-Policy["']\s+content=")([^"]*)(")/i;

/**
 * The HTML with the print script before its closing body tag. The printable
 * document's policy allows no script, so the script's hash is added to it as
 * its only script source (an inline script is not run otherwise).
 */
export function withPrintScript(html: string): string {
  const script = `<script>${PRINT_SCRIPT}</script>`;
  const allowed = html.replace(POLICY, (_, start: string, policy: string, end: string) => `${start}${policy.replace(/;?\s*$/, "")}; script-src ${PRINT_SCRIPT_SOURCE}${end}`);
  const end = allowed.toLowerCase().lastIndexOf("</body>");
  return end < 0 ? allowed + script : allowed.slice(0, end) + script + allowed.slice(end);
}

/** Prints in the page itself through a hidden frame (a plain browser has no system browser to hand over to). */
async function printInFrame(html: string): Promise<void> {
  const frame = document.createElement("iframe");
  frame.style.position = "fixed";
  frame.style.width = frame.style.height = "0";
  frame.style.border = "0";
  frame.srcdoc = html;
  const loaded = new Promise<void>((resolve) => frame.addEventListener("load", () => resolve(), { once: true }));
  document.body.append(frame);
  await loaded;
  frame.contentWindow?.print();
  frame.remove();
}

/**
 * "quarn_" + UTC time + "_" + 32 random hex digits + ".html": the shared
 * temporary folder is open to every local user, and a name made of the time
 * alone could be taken or read ahead by someone else.
 */
export function temporaryPrintName(date: Date): string {
  const random = crypto.getRandomValues(new Uint8Array(16));
  return `quarn_${utcStamp(date)}_${toHex(random)}.html`;
}

/** Writes the HTML under a temporary print name in the temporary folder and opens it with the system opener. */
export async function printViaBrowser(html: string): Promise<void> {
  const host = hostInterface();
  if (!host?.fs || !host.path || !host.opener) {
    await printInFrame(html);
    return;
  }
  const path = await host.path.join(await host.path.tempDir(), temporaryPrintName(new Date()));
  // Made exclusively and readable by the user alone: the temporary folder is shared.
  await host.fs.writeTextFile(path, withPrintScript(html), { createNew: true, mode: 0o600 });
  await host.opener.openPath(path);
}

/**
 * Hands the HTML to a "preview" window, which asks for it with "new-window-ready".
 * When the window cannot be created, closes, or does not ask within 1,500 ms of
 * its creation, the HTML goes to the system browser instead. Resolves when the
 * printing was handed over.
 */
export async function printHtml(html: string): Promise<void> {
  window.__quarn_print_html = html;
  if (!canCreateWindows()) {
    await printViaBrowser(html);
    return;
  }
  await new Promise<void>((resolve, reject) => {
    let settled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const { ref, created, destroyed } = createAppWindow(
      PRINT_WINDOW_LABEL,
      { url: PRINT_WINDOW_PAGE, title: documentTitle(html), width: 400, height: 400 },
      (win) => {
        void win.once(PRINT_READY_EVENT, () => {
          if (settled) return;
          settled = true;
          clearTimeout(timer);
          win.emit(PRINT_CONTENT_EVENT, { html }).then(resolve, (error) => fallBack(`the print content could not be sent: ${String(error)}`, true));
        });
      },
    );
    const fallBack = (reason: string, force = false) => {
      if (settled && !force) return;
      settled = true;
      clearTimeout(timer);
      console.warn("Printing through the system browser instead:", reason);
      ref.close().catch(() => {});
      printViaBrowser(html).then(resolve, reject);
    };
    created.then(
      () => {
        timer = setTimeout(() => fallBack("the print window did not ask for the document"), PRINT_WINDOW_WAIT_MS);
      },
      (error) => fallBack(`the print window could not be created: ${String(error)}`),
    );
    void destroyed.then(() => fallBack("the print window closed before it asked for the document"));
  });
}

/** The `print_pdf` body: u32 little-endian length N, N bytes of JSON {title, widthMm, heightMm}, the PDF. */
export function encodePrintPdf(pdf: Uint8Array, title: string, size: PdfPageSize): Uint8Array {
  const header = new TextEncoder().encode(JSON.stringify({ title, widthMm: size.widthMm, heightMm: size.heightMm }));
  return new ByteWriter().u32(header.length).bytes(header).bytes(pdf).toBytes();
}

/** Sends a PDF to the shell's printing (Linux only); the PDF also stays in `window.__quarn_print_pdf`. */
export async function printPdf(pdf: Uint8Array, title: string, size: PdfPageSize): Promise<void> {
  window.__quarn_print_pdf = pdf;
  await invokeCommand("print_pdf", encodePrintPdf(pdf, title, size));
}
