// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readQuarnState } from "../state_probe";
import { registerHelpOpener, type HelpWindow } from "../i18n/help";
import { closeTopDialog, manualHeaderIcon, openDialog, openDialogCount, type DialogResult } from "./dialog";
import { focusLayers } from "./focus_layers";
import { confirmDialog, promptText, showError } from "./message_dialogs";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const escape = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true }));
const buttonsOf = (modal: Element) => Array.from(modal.querySelectorAll<HTMLButtonElement>(".vukla-close-button"));
const topModal = () => Array.from(document.querySelectorAll(".vukla-modal")).at(-1)!;

function content(html = ""): HTMLElement {
  const element = document.createElement("div");
  element.innerHTML = html;
  return element;
}

beforeEach(() => {
  document.body.innerHTML = '<button id="page-button">Page</button>';
});
// The page goes with each test: an element a test focuses would otherwise stay
// focused in the document the worker's later files share, and their edit
// commands (undo, redo) would go to it.
afterEach(async () => {
  await closeAllDialogs();
  document.body.replaceChildren();
});

describe("dialogs", () => {
  it("put the buttons in the order CLOSE, NO, YES, OK with their default texts", async () => {
    const result = openDialog("Question", content(), ["OK", "YES", "CLOSE", "NO"]);
    const buttons = buttonsOf(topModal());
    expect(buttons.map((b) => [b.dataset.result, b.textContent, b.classList.contains("secondary")])).toEqual([
      ["CLOSE", "Close", true],
      ["NO", "No", true],
      ["YES", "Yes", true],
      ["OK", "Ok", false],
    ]);
    expect(document.body.classList.contains("modal-open")).toBe(true);
    expect(readQuarnState().modal).toEqual({ title: "Question", buttons: ["CLOSE", "NO", "YES", "OK"] });
    buttons[2]!.click();
    expect(await result).toBe("YES");
    expect(document.body.classList.contains("modal-open")).toBe(false);
    expect(document.querySelector(".vukla-modal")).toBeNull();
  });

  it("a lone CLOSE button is the primary one; a click beside closes unless the dialog is modal", async () => {
    const plain = openDialog("Info", content());
    const [close] = buttonsOf(topModal());
    expect(close!.classList.contains("primary")).toBe(true);
    topModal().dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(await plain).toBe("CLOSE");
    let closed = false;
    void openDialog("Modal", content(), ["OK"], { modal: true }).then(() => (closed = true));
    topModal().dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    await flush();
    expect(closed).toBe(false);
  });

  it("keep the page out of the tab order while open and restore it after", async () => {
    const page = document.getElementById("page-button")!;
    page.setAttribute("tabindex", "3");
    const result = openDialog("Info", content('<input id="inside">'));
    expect(page.getAttribute("tabindex")).toBe("-1");
    expect(document.getElementById("inside")!.hasAttribute("tabindex")).toBe(false);
    escape();
    await result;
    expect(page.getAttribute("tabindex")).toBe("3");
  });

  it("stay open when the veto refuses CLOSE, and close at most once for two Escapes while the veto runs", async () => {
    const asked: DialogResult[] = [];
    let answer: (value: boolean) => void = () => {};
    const closes: DialogResult[] = [];
    const result = openDialog("Edit", content(), ["CLOSE", "OK"], {
      veto: (r) => (asked.push(r), new Promise<boolean>((resolve) => (answer = resolve))),
      onClose: (r) => closes.push(r),
    });
    escape();
    escape();
    answer(false);
    await flush();
    expect(asked).toEqual(["CLOSE"]);
    expect(openDialogCount()).toBe(1);
    escape();
    escape();
    await flush();
    answer(true);
    await flush();
    expect(await result).toBe("CLOSE");
    expect(asked).toEqual(["CLOSE", "CLOSE"]);
    expect(closes).toEqual(["CLOSE"]);
  });

  it("give the focus back through nested dialogs", async () => {
    const page = document.getElementById("page-button")!;
    page.focus();
    const first = openDialog("First", content('<input id="first-field">'));
    const field = document.getElementById("first-field") as HTMLInputElement;
    field.focus();
    const second = openDialog("Second", content('<input id="second-field">'));
    document.getElementById("second-field")!.focus();
    expect(readQuarnState().focus).toBe("dialog-field");
    escape();
    expect(await second).toBe("CLOSE");
    expect(document.activeElement).toBe(field);
    escape();
    expect(await first).toBe("CLOSE");
    expect(document.activeElement).toBe(page);
    expect(focusLayers().depth).toBe(1);
  });

  it("let a handled Escape pass, and close the topmost from outside with a result", async () => {
    const result = openDialog("Form", content('<input id="own-escape">'), ["CLOSE", "OK"]);
    const own = document.getElementById("own-escape")!;
    own.addEventListener("keydown", (event) => event.preventDefault());
    own.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    await flush();
    expect(openDialogCount()).toBe(1);
    await closeTopDialog("OK");
    expect(await result).toBe("OK");
  });

  it("open their manual page from the Help icon of the header, which does not start a drag", async () => {
    const opened: HelpWindow[] = [];
    registerHelpOpener({ address: (page) => `doc/de/${page}.html`, open: async (help) => void opened.push(help) });
    const result = openDialog("Backups", content(), ["CLOSE"], { headerIcons: [manualHeaderIcon("opening-and-saving")] });
    const icon = topModal().querySelector<HTMLButtonElement>(".vukla-dialog-header-icon")!;
    expect(icon.title).toBe("Help");
    icon.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    icon.click();
    await flush();
    expect(opened).toEqual([{ url: "doc/de/opening-and-saving.html", title: "Manual", label: "help-manual" }]);
    expect(topModal().querySelector<HTMLElement>(".vukla-dialog")!.style.transform).toBe("");
    registerHelpOpener(null);
    await closeTopDialog();
    await result;
  });

  it("let the OK enabler switch OK and the on-open hook see it", async () => {
    let seen: HTMLButtonElement | null = null;
    let enable: (enabled: boolean) => void = () => {};
    void openDialog("Form", content(), ["CLOSE", "OK"], { onOpen: (ok) => (seen = ok), okEnabler: (e) => (enable = e) });
    enable(false);
    expect(seen).not.toBeNull();
    expect(seen!.disabled).toBe(true);
  });
});

describe("message dialogs", () => {
  it("confirm with OK and Cancel, and optionally Yes and No", async () => {
    const answer = confirmDialog("Open the plan in a new tab?", { title: "Open in new tab?", okText: "Open in new tab", noText: "Load here", secondLine: "Recommended", warning: true });
    const modal = topModal();
    expect(buttonsOf(modal).map((b) => b.textContent)).toEqual(["Cancel", "Load here", "Open in new tab"]);
    expect(modal.querySelector(".message-second-line.warning")!.textContent).toBe("Recommended");
    buttonsOf(modal)[1]!.click();
    expect(await answer).toBe("NO");
  });

  it("show an error with OK only", async () => {
    const shown = showError("Could not save the file.");
    expect(readQuarnState().modal).toEqual({ title: "Error", buttons: ["OK"] });
    buttonsOf(topModal())[0]!.click();
    await shown;
  });

  it("prompt for a text that the validator accepts, trimmed, or null when cancelled", async () => {
    const valid = (text: string) => text.length > 0 && !text.includes("/");
    const answer = promptText("Name of the plan (.qzf)", "yard", "Rename plan", { validator: valid });
    const input = topModal().querySelector("input")!;
    const ok = buttonsOf(topModal()).find((b) => b.dataset.result === "OK")!;
    input.value = "a/b";
    input.dispatchEvent(new Event("input"));
    expect(ok.disabled).toBe(true);
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    await flush();
    expect(openDialogCount()).toBe(1);
    input.value = "  station  ";
    input.dispatchEvent(new Event("input"));
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    expect(await answer).toBe("station");
    const cancelled = promptText("Name", "x");
    escape();
    expect(await cancelled).toBeNull();
  });

  it("prompt for several lines in a text area where Enter does not confirm, untrimmed when asked", async () => {
    const answer = promptText("Description", "", "Plan", { multiline: true, trim: false, validator: (text) => text.trim() !== "" });
    const area = topModal().querySelector("textarea")!;
    const ok = buttonsOf(topModal()).find((b) => b.dataset.result === "OK")!;
    expect(ok.disabled).toBe(true);
    area.value = "first line\nsecond line ";
    area.dispatchEvent(new Event("input"));
    area.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    await flush();
    expect(openDialogCount()).toBe(1);
    ok.click();
    expect(await answer).toBe("first line\nsecond line ");
  });
});

describe("focus layers", () => {
  it("refuse to remove the last layer and fire a layer's events only while it is on top", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const layers = focusLayers();
    layers.remove(layers.top);
    expect(warn).toHaveBeenCalledWith("don't pop last layer");
    const heard: string[] = [];
    const lower = layers.push();
    lower.on(document, "keydown", () => heard.push("lower"));
    const upper = layers.push();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    layers.remove(upper);
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "b" }));
    layers.remove(lower);
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "c" }));
    expect(heard).toEqual(["lower"]);
    warn.mockRestore();
  });

  it("do not take the focus back from an element that keeps it", () => {
    const layers = focusLayers();
    const page = document.getElementById("page-button")!;
    page.focus();
    const layer = layers.push();
    const other = document.createElement("input");
    document.body.append(other);
    other.focus();
    layers.remove(layer);
    expect(document.activeElement).toBe(other);
  });
});
