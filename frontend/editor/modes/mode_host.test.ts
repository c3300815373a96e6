// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { ElementKinds } from "../core/element_kinds";
import { EditorDriver } from "../testing/editor_driver";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { EditorMode } from "./editor_mode";
import { ModeChooser } from "./mode_chooser";
import { SingleElementEditors } from "./single_element_editors";
import type { ToolWindowOptions } from "./tool_window";

class Mode extends EditorMode {
  readonly events: string[];
  panelBody: HTMLElement | undefined;
  constructor(
    readonly name: string,
    events: string[] = [],
    private readonly wants: { action?: boolean; panel?: boolean; undoSteps?: number } = {},
  ) {
    super();
    this.events = events;
  }
  override wantsActionWindow(): boolean {
    return this.wants.action ?? false;
  }
  override wantsInstrumentPanel(): boolean {
    return this.wants.panel ?? false;
  }
  override setInstrumentPanelContent(container: HTMLElement): void {
    this.panelBody = container;
  }
  override enter(...args: Parameters<EditorMode["enter"]>): void {
    super.enter(...args);
    this.events.push(`enter ${this.name}`);
  }
  override undo(): boolean {
    if ((this.wants.undoSteps ?? 0) <= 0) return false;
    this.wants.undoSteps! -= 1;
    this.events.push(`undo in ${this.name}`);
    return true;
  }
  leave(): void {
    this.events.push(`leave ${this.name}`);
  }
}

function driver(): EditorDriver {
  const windows: ToolWindowOptions[] = [];
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()) });
  d.ui.openToolWindow = ((options: ToolWindowOptions) => {
    windows.push(options);
    const body = document.createElement("div");
    let open = true;
    return {
      body,
      get isOpen() {
        return open;
      },
      close: () => (open = false),
    };
  }) as never;
  (d as unknown as { windows: ToolWindowOptions[] }).windows = windows;
  d.add([testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 50, 5) }), testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 50, 5) })]);
  return d;
}

describe("modes offered for one element", () => {
  const element = testBox({ id: "x", at: new Vec3(), size: new Vec3(1, 1, 1) });

  it("sorts by priority, then non-fallback before fallback, then registration order, without repeated names", () => {
    const editors = new SingleElementEditors(() => undefined);
    editors.register(() => new Mode("late"), { priority: 0 });
    editors.register(() => new Mode("first"), { priority: 5 });
    editors.register(() => new Mode("late"), { priority: 0 });
    editors.register(() => new Mode("fallback"), { priority: 9, fallback: true });
    editors.register(() => undefined);
    expect(editors.offeredModes(element).map((m) => m.name)).toEqual(["first", "late"]);
  });

  it("offers every fallback mode when only fallbacks are offered, and skips providers that throw", () => {
    const logged: string[] = [];
    const editors = new SingleElementEditors((message) => logged.push(message));
    editors.register(() => new Mode("b"), { fallback: true });
    editors.register(() => {
      throw new Error("broken");
    });
    editors.register(() => new Mode("a"), { fallback: true, priority: 1 });
    expect(editors.offeredModes(element).map((m) => m.name)).toEqual(["a", "b"]);
    expect(logged).toEqual(["Single-element editor provider failed"]);
  });
});

describe("entering and leaving modes", () => {
  it("opens the action window titled with the mode name and leaves the mode when it is closed", () => {
    const d = driver();
    const windows = (d as unknown as { windows: ToolWindowOptions[] }).windows;
    const mode = new Mode("shape-family-mode", [], { action: true });
    d.editor.enterMode(mode);
    expect(windows.map((w) => [w.id, w.title])).toEqual([["actionToolWindow", "shape-family-mode Actions"]]);
    expect(mode.actionContainer).toBeDefined();
    windows[0]!.onClose?.();
    d.expectMode(undefined);
  });

  it("keeps the instrument panel open across a switch and closes it when the last mode leaves", () => {
    const d = driver();
    const events: string[] = [];
    d.editor.enterMode(new Mode("first", events, { panel: true }));
    const panel = d.editor.modes.instrumentPanel!;
    expect(panel.isOpen).toBe(true);
    expect(document.querySelector(".instrument-panel")).not.toBeNull();
    const second = new Mode("second", events, { panel: true });
    d.editor.enterMode(second);
    expect([panel.isOpen, events]).toEqual([true, ["enter first", "leave first", "enter second"]]);
    expect(second.panelBody?.parentElement).toBe(panel.element);
    d.editor.leaveMode();
    expect(panel.isOpen).toBe(false);
  });

  it("lets the mode undo its own steps first", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0));
    d.keyDown("Delete", { code: "Delete" });
    d.expectNoElement("a");
    const events: string[] = [];
    d.editor.enterMode(new Mode("drawing", events, { undoSteps: 1 }));
    d.keyDown("z", { ctrl: true });
    d.expectMode("drawing").expectNoElement("a");
    d.keyDown("z", { ctrl: true });
    d.expectMode(undefined).expectElement("a");
    expect(events).toEqual(["enter drawing", "undo in drawing", "leave drawing"]);
  });

  it("brings a parent mode back with its element selected when the child mode leaves", () => {
    const d = driver();
    const events: string[] = [];
    const parent = new Mode("parent", events);
    d.editor.registerSingleElementEditor((e: PlanElement) => (e.id === "a" ? new Mode("parent", events) : new Mode("child", events)));
    d.editor.enterMode(parent);
    let resumed: string | undefined;
    d.editor.modes.storeResume(parent, { elementId: "a", preferredMode: "parent", onResume: (mode) => (resumed = mode?.name) });
    d.editor.enterMode(new Mode("child", events));
    d.editor.leaveMode();
    d.expectMode(undefined);
    d.clock.advance(1);
    d.expectMode("parent").expectSelection(["a"]);
    expect(resumed).toBe("parent");
  });

  it("fills the chooser with the transform buttons and one button per offered mode", () => {
    const d = driver();
    const holder = document.createElement("div");
    const chooser = new ModeChooser({ translate: () => undefined, rotate: () => undefined, enter: (mode) => d.editor.enterMode(mode) }, holder, d.ui.openToolWindow);
    d.editor.modes.chooser = chooser;
    d.editor.modes.transformModes = true;
    d.editor.registerSingleElementEditor(() => new Mode("mesh-editor"));
    d.editor.announceSelection();
    const buttons = () => [...holder.querySelectorAll("button")].map((b) => [b.title, b.disabled]);
    expect(buttons()).toEqual([
      ["Translate", true],
      ["Rotate", true],
    ]);
    d.click(new Vec3(10, 10, 0));
    expect(buttons()).toEqual([
      ["Translate", false],
      ["Rotate", false],
      ["mesh-editor", false],
    ]);
    (holder.querySelectorAll("button")[2] as HTMLButtonElement).click();
    d.expectMode("mesh-editor");
  });
});
