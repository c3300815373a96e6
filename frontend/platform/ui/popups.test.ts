// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { notify, setNoticePresenter } from "../notices";
import { SettingsRegistry } from "../settings/settings_registry";
import { registerSettingGroups } from "../settings/general_settings";
import { installExternalLinks, registerExternalLinkSettings } from "./external_link";
import { closeTopDialog, openDialogCount } from "./dialog";
import { ICON_PATHS } from "./icons";
import type { MenuTreeEntry } from "./menu_tree";
import { openPopupList } from "./popup_list";
import { openPopupMenu, type PopupMenuOutcome } from "./popup_menu";
import { SingleSelect } from "./single_select";
import { applyTheme } from "./theme";
import { reportError, setErrorReporter } from "../core/report_error";
import { presentNoticesAsToasts, presentReportedErrorsAsToasts, setToastHost, showToast } from "./toasts";

const key = (name: string) => document.dispatchEvent(new KeyboardEvent("keydown", { key: name, cancelable: true }));
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const anchor = { left: 10, top: 10, right: 60, bottom: 30 };

beforeEach(() => {
  document.body.innerHTML = "";
});
afterEach(() => {
  setNoticePresenter(null);
  vi.useRealTimers();
});

function menu(log: string[]): MenuTreeEntry[] {
  const action = (id: string) => void log.push(id);
  return [
    { id: "new", title: "New", action, shortcut: "Ctrl+N", icon: ICON_PATHS.check },
    { id: "sep", title: "-" },
    { id: "off", title: "Disabled", action, disabled: true },
    {
      id: "recent",
      title: "Recent",
      children: [
        { id: "a", title: "a.qzf", action },
        { id: "b", title: "b.qzf", action, isEnabled: () => false },
        { id: "c", title: "c.qzf", action, isChecked: () => true },
      ],
    },
    { id: "quit", title: "Quit", action, hint: "Closes the window" },
  ];
}

const rows = () => Array.from(document.querySelectorAll<HTMLElement>(".popup-menu")).map((box) => Array.from(box.querySelectorAll<HTMLElement>(".popup-menu-entry")));
const focusedId = () => (document.activeElement as HTMLElement | null)?.dataset.id;

describe("popup menus", () => {
  it("show titles, shortcuts, icons and disabled entries, and run the chosen action", async () => {
    const log: string[] = [];
    const outcome = openPopupMenu(menu(log), anchor);
    const [top] = rows();
    expect(top!.map((row) => row.querySelector(".popup-menu-title")!.textContent)).toEqual(["New", "Disabled", "Recent", "Quit"]);
    expect(top![0]!.querySelector(".key-hint")!.textContent).toBe("Ctrl+N");
    expect(top![1]!.classList.contains("disabled")).toBe(true);
    expect(top![1]!.tabIndex).toBe(-1);
    expect(top![3]!.title).toBe("Closes the window");
    expect(document.querySelector(".popup-blanket")!.getAttribute("data-transient")).toBe("true");
    top![1]!.click();
    top![2]!.click();
    const [, sub] = rows();
    expect(sub!.map((row) => row.getAttribute("role"))).toEqual(["menuitem", "menuitem", "menuitemcheckbox"]);
    expect(sub!.map((row) => row.querySelectorAll(".popup-menu-check svg").length)).toEqual([0, 0, 1]);
    expect(sub!.every((row) => row.querySelector(".popup-menu-check") !== null)).toBe(true);
    expect(sub![2]!.getAttribute("aria-checked")).toBe("true");
    sub![0]!.click();
    expect(await outcome).toBe("done");
    expect(log).toEqual(["a"]);
    expect(document.querySelector(".popup-blanket")).toBeNull();
  });

  it("move over enabled entries with the keys and open and close submenus", async () => {
    const log: string[] = [];
    const outcome = openPopupMenu(menu(log), anchor);
    key("x");
    expect(focusedId()).toBe("new");
    key("ArrowDown");
    expect(focusedId()).toBe("recent");
    key("ArrowDown");
    key("ArrowDown");
    expect(focusedId()).toBe("new");
    key("ArrowUp");
    key("ArrowUp");
    expect(focusedId()).toBe("recent");
    key("ArrowRight");
    expect(focusedId()).toBe("a");
    key("ArrowDown");
    expect(focusedId()).toBe("c");
    key("ArrowLeft");
    expect(rows()).toHaveLength(1);
    expect(focusedId()).toBe("recent");
    key("ArrowDown");
    key("Enter");
    expect(await outcome).toBe("done");
    expect(log).toEqual(["quit"]);
  });

  it.each<[string[], PopupMenuOutcome]>([
    [["x", "Escape"], "escape"],
    [["Escape"], "escape"],
    [["x", "ArrowRight"], "next"],
    [["x", "ArrowLeft"], "previous"],
  ])("the keys %j end with %s", async (keys, expected) => {
    const outcome = openPopupMenu(menu([]), anchor);
    for (const name of keys) key(name);
    expect(await outcome).toBe(expected);
  });

  it("close on a pointer down outside, and let the intercept hook take a choice", async () => {
    const outside = openPopupMenu(menu([]), anchor);
    document.body.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    expect(await outside).toBe("outside");
    const log: string[] = [];
    const taken: string[] = [];
    const outcome = openPopupMenu(menu(log), anchor, { intercept: (id) => (taken.push(id), true), dense: true });
    expect(document.querySelector(".popup-menu")!.classList.contains("dense")).toBe(true);
    rows()[0]![0]!.click();
    expect(await outcome).toBe("done");
    expect(taken).toEqual(["new"]);
    expect(log).toEqual([]);
  });
});

describe("popup lists and single selects", () => {
  const options = [
    { id: "h", text: "Units", header: true },
    { id: "mm", text: "Millimetres" },
    { id: "cm", text: "Centimetres", disabled: true },
    { id: "in", text: "Inches" },
  ];

  it("move cyclically over choosable entries and answer the chosen id, or the old one on an outside click", async () => {
    const chosen = openPopupList(options, "mm", anchor);
    expect(focusedId()).toBe("mm");
    key("ArrowDown");
    expect(focusedId()).toBe("in");
    key("ArrowDown");
    expect(focusedId()).toBe("mm");
    key("ArrowUp");
    key(" ");
    expect(await chosen).toBe("in");
    const kept = openPopupList(options, "mm", anchor);
    document.body.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    expect(await kept).toBe("mm");
  });

  it("a single select shows its choice and reports a new one", async () => {
    const changes: string[] = [];
    const select = new SingleSelect(options, "mm", (id) => changes.push(id));
    document.body.append(select.element());
    expect(select.element().textContent).toBe("Millimetres");
    select.element().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    document.querySelector<HTMLElement>('.popup-list [data-id="in"]')!.click();
    await flush();
    expect(changes).toEqual(["in"]);
    expect(select.element().textContent).toBe("Inches");
  });
});

describe("toasts", () => {
  it("close after the toast duration + 500 ms, or stay until closed when sticky", () => {
    vi.useFakeTimers();
    setToastHost({ duration: () => 2 });
    showToast("info", "Saved plan.qzf");
    showToast("error", "Could not save the file.", { sticky: true });
    expect(document.querySelectorAll(".toast")).toHaveLength(2);
    vi.advanceTimersByTime(2499);
    expect(document.querySelectorAll(".toast")).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(Array.from(document.querySelectorAll(".toast"), (t) => t.className)).toEqual(["toast toast-error"]);
    vi.advanceTimersByTime(60_000);
    const close = document.querySelector<HTMLElement>(".toast-close")!;
    expect(close.title).toBe("Close");
    close.click();
    expect(document.querySelectorAll(".toast")).toHaveLength(0);
  });

  it("present the platform's notices with their detail", () => {
    presentNoticesAsToasts();
    notify("warning", "Could not open the plan", { key: "loader/plan-load-failed", detail: "/p/a.qzf" });
    const toast = document.querySelector(".toast")!;
    expect(toast.className).toBe("toast toast-warning");
    expect(toast.textContent).toBe("Could not open the plan: /p/a.qzf");
  });

  it("show reported failures with and without the element", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    presentReportedErrorsAsToasts();
    reportError("rebuild", new Error("no mesh"), "el-7");
    reportError("save", "disk full");
    setErrorReporter(null);
    expect(Array.from(document.querySelectorAll(".toast"), (t) => [t.className, t.textContent])).toEqual([
      ["toast toast-error", "rebuild failed (element el-7): no mesh"],
      ["toast toast-error", "save failed: disk full"],
    ]);
  });
});

describe("themes and external links", () => {
  it("force the theme only for light and dark", () => {
    applyTheme("dark");
    expect(document.documentElement.dataset.forceTheme).toBe("dark");
    applyTheme("system");
    expect(document.documentElement.hasAttribute("data-force-theme")).toBe(false);
  });

  it("ask before opening, switch the question off, and hide links as the settings say", async () => {
    const shell = new FakeShell();
    const restore = installFakeHost(shell.page("main"));
    const settings = new SettingsRegistry();
    registerSettingGroups(settings);
    registerExternalLinkSettings(settings);
    let saves = 0;
    const stop = installExternalLinks(settings, async () => void saves++);
    document.body.innerHTML = '<a class="external-link" href="https://example.invalid/shop">Shop</a><a class="affiliate-link" href="https://example.invalid/a">A</a>';
    const link = document.querySelector<HTMLAnchorElement>(".external-link")!;
    // Counted from what is open already: test files share their worker's dialog stack.
    const before = openDialogCount();
    link.click();
    await flush();
    expect(openDialogCount()).toBe(before + 1);
    const modal = document.querySelector(".vukla-modal")!;
    expect(modal.querySelector(".vukla-dialog-title")!.textContent).toBe("Open external link?");
    expect(Array.from(modal.querySelectorAll(".checkbox-label"), (l) => l.textContent)).toEqual(["Don't ask again", "Don't show external links"]);
    modal.querySelector<HTMLElement>(".checkbox")!.click();
    modal.querySelector<HTMLElement>('[data-result="OK"]')!.click();
    await flush();
    expect(shell.opened.urls).toEqual(["https://example.invalid/shop"]);
    expect(settings.getBoolean("externalLinks.confirmExternal")).toBe(false);
    expect(saves).toBe(1);
    link.click();
    await flush();
    expect(openDialogCount()).toBe(before);
    expect(shell.opened.urls).toHaveLength(2);
    document.querySelector<HTMLAnchorElement>(".affiliate-link")!.click();
    await flush();
    await closeTopDialog();
    await flush();
    expect(shell.opened.urls).toHaveLength(2);
    settings.setBoolean("externalLinks.showAffiliate", false);
    settings.notifyListeners();
    expect(document.documentElement.classList.contains("hide-affiliate-links")).toBe(true);
    expect(settings.group("general")!.children.map((g) => g.id)).toContain("externalLinks");
    stop();
    restore();
  });
});
