// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createHash } from "node:crypto";
import { encodePrintPdf, PRINT_SCRIPT, printHtml, printPdf, temporaryPrintName, withPrintScript } from "./print_handoff";
import { runPrintWindow, showPrintDocument } from "./print_window";
import { FakeShell, installFakeHost } from "./testing/fake_host";

const HTML = "<!DOCTYPE html><html><head><title>Quarn - yard.qzf</title><style>.page{width:10mm}</style><meta name=x></head><body><div class=page>P1</div></body></html>";

let restore: () => void = () => {};
afterEach(() => {
  restore();
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

function tempPrintFile(shell: FakeShell): [string, string] | undefined {
  const entry = [...shell.files.files].find(([path]) => /^\/tmp\/quarn_\d{14}_[0-9a-f]{32}\.html$/.test(path));
  return entry && [entry[0], new TextDecoder().decode(entry[1])];
}

describe("printHtml", () => {
  it("hands the document to the preview window when it asks for it", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    const done = printHtml(HTML);
    await flush();
    expect(shell.windows.get("preview")).toMatchObject({ url: "print-window.html", title: "Quarn - yard.qzf", width: 400, height: 400 });
    expect(window.__quarn_print_html).toBe(HTML);
    const preview = shell.page("preview");
    const content = new Promise((resolve) => void preview.window.once!("print-content", (event) => resolve(event.payload)));
    await preview.window.emit!("new-window-ready");
    await done;
    expect(await content).toEqual({ html: HTML });
    expect(tempPrintFile(shell)).toBeUndefined();
  });

  it("prints through the system browser when the preview does not ask within 1,500 ms", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    const done = printHtml(HTML);
    await vi.advanceTimersByTimeAsync(1499);
    expect(tempPrintFile(shell)).toBeUndefined();
    await vi.advanceTimersByTimeAsync(2);
    await done;
    expect(warn).toHaveBeenCalledWith("Printing through the system browser instead:", "the print window did not ask for the document");
    const [path, text] = tempPrintFile(shell)!;
    expect(shell.opened.paths).toEqual([path]);
    // Made exclusively, readable by the user alone (the temporary folder is shared).
    expect(shell.files.modes.get(path)).toBe(0o600);
    expect(text).toContain("print();");
    expect(text.indexOf("<script>")).toBeLessThan(text.indexOf("</body>"));
    expect(shell.windows.has("preview")).toBe(false);
  });

  it.each([
    ["cannot be created", (shell: FakeShell) => void (shell.windowCreationError = "no display"), async () => {}, "the print window could not be created: no display"],
    ["closes first", () => {}, async (shell: FakeShell) => (await flush(), shell.destroyWindow("preview")), "the print window closed before it asked for the document"],
  ])("prints through the system browser when the preview %s", async (_, before, after, reason) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    before(shell);
    const done = printHtml(HTML);
    await after(shell);
    await done;
    expect(warn).toHaveBeenCalledWith("Printing through the system browser instead:", reason);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(shell.opened.paths).toHaveLength(1);
  });

  it("adds the print script at the end of a document without a body tag", () => {
    expect(withPrintScript("<p>x</p>")).toMatch(/^<p>x<\/p><script>/);
  });

  it("allows exactly the print script by its hash in a document whose policy allows no script", () => {
    const html = `<html><head><meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; img-src data:"></head><body></body></html>`;
    const hash = createHash("sha256").update(PRINT_SCRIPT).digest("base64");
    const printed = withPrintScript(html);
    expect(printed).toContain(`content="default-src 'none'; style-src 'unsafe-inline'; img-src data:; script-src 'sha256-${hash}'"`);
    expect(printed).toContain(`<script>${PRINT_SCRIPT}</script></body>`);
  });

  it("names the temporary file by the time and 128 random bits", () => {
    const date = new Date(Date.UTC(2026, 11, 17, 9, 5, 3));
    const [first, second] = [temporaryPrintName(date), temporaryPrintName(date)];
    expect(first).toMatch(/^quarn_20261217090503_[0-9a-f]{32}\.html$/);
    expect(second).not.toBe(first);
  });
});

describe("printPdf", () => {
  it("sends the length, the JSON and the PDF bytes and keeps the PDF in the page", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    const pdf = new TextEncoder().encode("%PDF-1.4");
    await printPdf(pdf, "Yard", { widthMm: 297, heightMm: 210 });
    const sent = shell.printedPdfs[0]!;
    expect(sent).toEqual(encodePrintPdf(pdf, "Yard", { widthMm: 297, heightMm: 210 }));
    const length = new DataView(sent.buffer).getUint32(0, true);
    expect(JSON.parse(new TextDecoder().decode(sent.slice(4, 4 + length)))).toEqual({ title: "Yard", widthMm: 297, heightMm: 210 });
    expect(new TextDecoder().decode(sent.slice(4 + length))).toBe("%PDF-1.4");
    expect(window.__quarn_print_pdf).toBe(pdf);
  });
});

describe("the print window", () => {
  it("takes the title, the head's styles and the body, prints and closes after printing", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("preview"));
    const print = vi.fn();
    window.print = print;
    await runPrintWindow();
    expect(shell.eventsNamed("new-window-ready")).toEqual([{ from: "preview", target: "preview", name: "new-window-ready", payload: null }]);
    shell.emitFromShell("print-content", { html: HTML }, "preview");
    await flush();
    expect(document.title).toBe("Quarn - yard.qzf");
    expect(document.head.querySelector("style")!.textContent).toBe(".page{width:10mm}");
    expect(document.head.querySelector("meta[name=x]")).toBeNull();
    expect(document.body.querySelector(".page")!.textContent).toBe("P1");
    expect(print).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("afterprint"));
    await flush();
    expect(shell.windows.has("preview")).toBe(false);
  });

  it("does nothing without the host", async () => {
    restore = installFakeHost(undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await runPrintWindow();
    expect(error).toHaveBeenCalled();
  });

  it("never runs scripts of the printed document", () => {
    showPrintDocument("<html><body><script>window.__printed_script_ran = true</script><p>ok</p></body></html>");
    expect((window as { __printed_script_ran?: boolean }).__printed_script_ran).toBeUndefined();
    expect(document.body.textContent).toContain("ok");
  });

  it("adopts only inert nodes: handlers, script addresses and active elements stay behind, texts and drawings come", () => {
    showPrintDocument(
      [
        '<html><body><p>&lt;img src=x onerror=alert(1)&gt;</p><img src="x" onerror="window.__printed_script_ran = true">',
        '<a href="javascript:alert(1)">link</a><embed src="x"><object data="x"></object>',
        '<svg><image xlink:href="data:image/png;base64,iVBOR" onload="alert(1)"/><foreignObject><p>hidden</p></foreignObject></svg></body></html>',
      ].join(""),
    );
    expect(document.body.querySelector("p")!.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(document.body.querySelector("img")!.getAttribute("onerror")).toBeNull();
    expect(document.body.querySelector("a")!.getAttribute("href")).toBeNull();
    expect(document.body.querySelectorAll("embed, object, foreignObject")).toHaveLength(0);
    const image = document.body.querySelector("image")!;
    expect([image.getAttribute("xlink:href"), image.getAttribute("onload")]).toEqual(["data:image/png;base64,iVBOR", null]);
    expect((window as { __printed_script_ran?: boolean }).__printed_script_ran).toBeUndefined();
  });
});
