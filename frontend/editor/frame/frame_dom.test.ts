// @vitest-environment happy-dom
// The frame's DOM parts on their own: the toolbar's file buttons and touch
// toggles, the search field's keys, and the status bar's work and selection
// texts with the external status element.
import { describe, expect, it } from "vitest";
import type { ModifierToggle } from "../input/modifiers";
import { FrameStatus } from "./frame_status";
import { TopToolbar, type TopToolbarOptions } from "./top_toolbar";

function toolbar(overrides: Partial<TopToolbarOptions> = {}) {
  const logged: string[] = [];
  const searched: string[] = [];
  const toggles = new Set<ModifierToggle>();
  let entered = 0;
  const bar = new TopToolbar({
    handlers: {},
    undo: () => undefined,
    redo: () => undefined,
    toggles,
    search: {
      changed: (text) => searched.push(text),
      enter: () => {
        entered++;
        return searched.at(-1) === "2230";
      },
    },
    log: { warn: (m: string) => logged.push(`warn ${m}`), error: (m: string) => logged.push(`error ${m}`) },
    ...overrides,
  });
  document.body.append(bar.element);
  return { bar, logged, searched, toggles, entered: () => entered };
}

const press = (element: Element | null) => {
  element?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
  element?.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
  element?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
};

describe("the top toolbar", () => {
  it("warns about a file button without handler and logs a failing one", async () => {
    const { bar, logged } = toolbar({ handlers: { load: () => Promise.reject(new Error("no disk")) } });
    press(bar.element.querySelector(".toolbar-save"));
    press(bar.element.querySelector(".toolbar-load"));
    await new Promise((done) => setTimeout(done, 0));
    expect(logged).toEqual(["warn No save toolbar action configured", "error Failed to run load toolbar action"]);
    expect(bar.element.querySelector(".toolbar-example-plans")).toBeNull();
  });

  it("shows the touch toggles only with touch optimisation, and turning it off clears them", () => {
    const { bar, toggles } = toolbar();
    bar.setTouchMode(true);
    press(bar.element.querySelector(".touch-disableSnapping"));
    press(bar.element.querySelector(".touch-multiselect"));
    expect([...toggles].sort()).toEqual(["disableSnapping", "multiselect"]);
    bar.setTouchMode(false);
    expect(toggles.size).toBe(0);
    expect((bar.element.querySelector(".touch-toggles") as HTMLElement).hidden).toBe(true);
  });

  it("Enter takes the first match and clears the field, Escape clears it; without match Enter keeps the text", () => {
    const { bar, searched, entered } = toolbar();
    const field = bar.searchField;
    const type = (text: string) => {
      field.value = text;
      field.dispatchEvent(new Event("input"));
    };
    const key = (name: string) => field.dispatchEvent(new KeyboardEvent("keydown", { key: name }));
    type("nothing");
    key("Enter");
    expect(field.value).toBe("nothing");
    type("2230");
    key("Enter");
    expect([field.value, searched.at(-1), entered()]).toEqual(["", "", 2]);
    type("R360");
    key("Escape");
    expect([field.value, searched.at(-1)]).toEqual(["", ""]);
  });
});

describe("the status bar", () => {
  it("shows the work while jobs are pending and hides the external status element meanwhile", () => {
    const session = document.createElement("span");
    session.textContent = "plan.qzf";
    const external = document.createElement("div");
    const status = new FrameStatus(session, external);
    status.showJobs({ active: 2, queued: 1 });
    expect([status.texts.work, external.hidden]).toEqual(["Working: 2 active + 1 queued", true]);
    status.showJobs({ active: 0, queued: 0 });
    expect([status.texts.work, external.hidden]).toEqual([undefined, false]);
    status.showSelection({ lower: { x: 0, y: 0, z: 0 }, upper: { x: 230, y: 30, z: 12 } }, "mm");
    expect(status.texts.selection).toBe("230.0 × 30.0 × 12.0 mm  ⌐ 0.0 mm");
    expect(status.element.querySelector(".status-left")?.textContent).toBe("plan.qzf");
  });
});
