// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Checkbox, MultiStateButton, startPauseButton, TextLabel } from "./controls";
import { IconButton } from "./icon_button";
import { ICON_PATHS } from "./icons";

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = "";
});
afterEach(() => vi.useRealTimers());

const mouse = (element: Element, type: string) => element.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0 }));

function mounted(button: IconButton): HTMLElement {
  const element = button.element();
  document.body.append(element);
  return element;
}

describe("icon buttons", () => {
  it("repeat after 600 ms, then every 300 ms, every 100 ms after the fifth repeat, until release", () => {
    const times: number[] = [];
    const start = Date.now();
    const element = mounted(new IconButton({ icon: ICON_PATHS.close, autoRepeat: true, action: () => times.push(Date.now() - start) }));
    mouse(element, "mousedown");
    vi.advanceTimersByTime(2050);
    mouse(window.document.body, "mouseup");
    window.dispatchEvent(new MouseEvent("mouseup"));
    mouse(element, "click");
    vi.advanceTimersByTime(1000);
    expect(times).toEqual([0, 600, 900, 1200, 1500, 1800, 1900, 2000]);
  });

  it("stop repeating when the window loses the focus", () => {
    let count = 0;
    const element = mounted(new IconButton({ autoRepeat: true, action: () => count++ }));
    mouse(element, "mousedown");
    vi.advanceTimersByTime(700);
    window.dispatchEvent(new Event("blur"));
    vi.advanceTimersByTime(2000);
    expect(count).toBe(2);
  });

  it.each([
    ["a long press with the function selector runs the long-press action instead of the click", true, 1000, [], ["long"]],
    ["a shorter press clicks", true, 999, ["click"], []],
    ["without the function selector a long press clicks", false, 1500, ["click"], []],
  ])("%s", (_, functionSelector, held, clicks, longs) => {
    const clicked: string[] = [];
    const longPressed: string[] = [];
    const element = mounted(
      new IconButton({ action: () => clicked.push("click"), longPress: () => longPressed.push("long"), functionSelector }),
    );
    mouse(element, "mousedown");
    vi.advanceTimersByTime(held);
    window.dispatchEvent(new MouseEvent("mouseup"));
    mouse(element, "click");
    expect(clicked).toEqual(clicks);
    expect(longPressed).toEqual(longs);
  });

  it("open the long-press action from the function selector, and act on Space and Enter", () => {
    const log: string[] = [];
    const element = mounted(new IconButton({ action: () => log.push("click"), longPress: () => log.push("long"), functionSelector: true }));
    element.querySelector<HTMLElement>(".function-selector")!.click();
    element.dispatchEvent(new KeyboardEvent("keydown", { key: " " }));
    element.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    expect(log).toEqual(["long", "click", "click"]);
    expect(element.getAttribute("role")).toBe("button");
    expect(element.className).toContain("icon-button");
  });

  it("cancel a touch that moves more than 10 px and suppress the context menu while pressed", () => {
    const log: string[] = [];
    const element = mounted(new IconButton({ action: () => log.push("click"), longPress: () => log.push("long"), functionSelector: true }));
    const touch = (type: string, x: number) =>
      element.dispatchEvent(new TouchEvent(type, { touches: type === "touchend" ? [] : [{ clientX: x, clientY: 0, identifier: 1, target: element } as unknown as Touch] }));
    touch("touchstart", 0);
    const menu = new MouseEvent("contextmenu", { cancelable: true });
    element.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
    touch("touchmove", 11);
    vi.advanceTimersByTime(1500);
    touch("touchend", 11);
    mouse(element, "click");
    expect(log).toEqual([]);
  });

  it("do nothing while disabled", () => {
    let count = 0;
    const button = new IconButton({ action: () => count++ });
    const element = mounted(button);
    button.setDisabled(true);
    mouse(element, "click");
    expect(count).toBe(0);
    expect(element.classList.contains("disabled")).toBe(true);
  });
});

describe("components", () => {
  it("keep their state across a rebuild of the container", () => {
    const label = new TextLabel("Saved");
    label.addClass("saved").setHint("The plan is saved").setKey("save/saved", "app", "statusbar").setTeachId("save-state");
    label.setHidden(true);
    const first = label.element();
    document.body.append(first);
    label.setText("Gespeichert");
    label.rebuild();
    const second = label.element();
    expect(second).not.toBe(first);
    expect(second.isConnected).toBe(true);
    expect(second.className).toBe("text-label saved");
    expect(second.title).toBe("The plan is saved");
    expect(second.dataset).toMatchObject({ translationKey: "save/saved", translationNamespace: "app", translationPrefix: "statusbar", teachId: "save-state" });
    expect(second.style.display).toBe("none");
    label.setHidden(false);
    expect(second.style.display).toBe("");
    expect(second.textContent).toBe("Gespeichert");
  });

  it("a cycling button advances on click and reports the new state; a checkbox toggles on Space", () => {
    const states: string[] = [];
    const button = new MultiStateButton(
      [
        { id: "one", icon: ICON_PATHS.check, hint: "One" },
        { id: "two", icon: ICON_PATHS.close, hint: "Two" },
      ],
      (state) => states.push(state.id),
    );
    document.body.append(button.element());
    mouse(button.element(), "click");
    mouse(button.element(), "click");
    expect(states).toEqual(["two", "one"]);
    expect(button.element().dataset.state).toBe("one");
    const running: boolean[] = [];
    const startPause = startPauseButton((on) => running.push(on));
    expect(startPause.element().dataset).toMatchObject({ state: "start", translationKey: "start-animation-button" });
    mouse(startPause.element(), "click");
    expect(running).toEqual([true]);
    expect(startPause.element().dataset.translationKey).toBe("stop-animation-button");
    const changes: boolean[] = [];
    const box = new Checkbox("Don't ask again", false, (checked) => changes.push(checked));
    box.element().dispatchEvent(new KeyboardEvent("keydown", { key: " " }));
    mouse(box.element(), "click");
    expect(changes).toEqual([true, false]);
    expect(box.element().getAttribute("aria-checked")).toBe("false");
  });
});
