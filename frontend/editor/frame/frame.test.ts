// The frame's rules: the width rules and the left toolbar's cycle, the
// quick-pick bar's order, filter and badges on the shipped H0 library, the
// status bar texts, the Align arithmetic and the new-element memory.
import { describe, expect, it } from "vitest";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { railOf } from "../../track/testing/track_registry";
import { shippedRegistry } from "../../track/testing/shipped_library";
import type { VectorEditor } from "../core/vector_editor";
import type { EditorMode } from "../modes/editor_mode";
import { alignOffsets, ALIGN_BUTTONS } from "./align";
import { FrameModes, type FrameModeContext } from "./frame_modes";
import { NewElementMemory, runNewElementDialog } from "./new_element_memory";
import { badgeText, quickPickItems, typeText } from "./quick_pick_items";
import { heightText, jobStatusText, selectionInfoText, sizeText } from "./status_texts";
import { LeftToolbarCycle, panelsForWidth, readLeftToolbarState, type PanelStates } from "./toolbar_rules";

describe("the panels and the window width", () => {
  const big: PanelStates = { left: 2, rightVisible: true };
  it.each([
    [340, big, { left: 0, rightVisible: false }],
    [349, big, { left: 0, rightVisible: false }],
    [350, big, { left: 1, rightVisible: false }],
    [499, { left: 0, rightVisible: true }, { left: 0, rightVisible: false }],
    [500, big, { left: 2, rightVisible: false }],
    [899, { left: 1, rightVisible: true }, { left: 1, rightVisible: false }],
    [900, big, big],
    [1000, { left: 0, rightVisible: false }, { left: 0, rightVisible: false }],
  ] as const)("at %i px the stored %o shows %o", (width, stored, shown) => {
    expect(panelsForWidth(width, stored)).toEqual(shown);
  });

  it("340 px hides both panels and 1000 px brings back what was stored, which the narrow window did not change", () => {
    const stored: PanelStates = { left: 2, rightVisible: true };
    expect(panelsForWidth(340, stored)).toEqual({ left: 0, rightVisible: false });
    expect(stored).toEqual({ left: 2, rightVisible: true });
    expect(panelsForWidth(1000, stored)).toEqual(stored);
  });

  it("the left handle goes big, small, hidden, small, big, naming the next step", () => {
    const cycle = new LeftToolbarCycle(2);
    const seen: [number, string][] = [];
    for (let i = 0; i < 5; i++) {
      seen.push([cycle.state, cycle.hint().text]);
      cycle.step();
    }
    expect(seen).toEqual([
      [2, "Collapse to small toolbar"],
      [1, "Hide toolbar"],
      [0, "Show small toolbar"],
      [1, "Show big toolbar"],
      [2, "Collapse to small toolbar"],
    ]);
  });

  it("starting small goes down, starting hidden goes up, and a stored value outside 0..2 reads as big", () => {
    expect(new LeftToolbarCycle(1).next()).toBe(0);
    const hidden = new LeftToolbarCycle(0);
    hidden.step();
    expect(hidden.next()).toBe(2);
    expect([readLeftToolbarState(3), readLeftToolbarState(-1), readLeftToolbarState(1.5), readLeftToolbarState(0)]).toEqual([2, 2, 2, 0]);
  });
});

describe("the quick-pick bar's content", () => {
  async function h0() {
    const registry = await shippedRegistry();
    const record = await registry.whenLoaded("Quillmore H0");
    return [{ moduleName: "Quillmore H0", rails: [...record.rails.values()] }];
  }

  it("orders by kind, curves by radius, then by path length, and gives each cell its badge", async () => {
    const items = quickPickItems(await h0(), { showDiscontinued: false, search: "" });
    expect(items.map((i) => [i.rail.id, i.badge])).toEqual([
      ["QH 2057 Straight 57.5 mm", "57.5"],
      ["QH 2115 Straight 115 mm", "115"],
      ["QH 2172 Straight 172.5 mm", "172.5"],
      ["QH 2230 Straight 230 mm", "230"],
      ["QH 2302 Curve R1 15°", "R360 15°"],
      ["QH 2301 Curve R1 30°", "R360 30°"],
      ["QH 2312 Curve R2 15°", "R421.6 15°"],
      ["QH 2311 Curve R2 30°", "R421.6 30°"],
      ["QH 2322 Curve R3 15°", "R483.2 15°"],
      ["QH 2321 Curve R3 30°", "R483.2 30°"],
      ["QH 2401 Turnout left 15°", "230"],
      ["QH 2402 Turnout right 15°", "230"],
      ["QH 2411 Curved turnout left", "R360/421.6 30°"],
      ["QH 2412 Curved turnout right", "R360/421.6 30°"],
      ["QH 2421 Three-way turnout 15°", "230"],
      ["QH 2501 Crossing 15°", "230"],
      ["QH 2511 Double slip 15°", "230"],
      ["QH 2901 Flexible track 690 mm", ""],
      ["QH 2950 Turntable 24 tracks", ""],
    ]);
  });

  it("searches name, library, remark and badge; a search without match leaves the bar empty", async () => {
    const sources = await h0();
    const ids = (search: string) => quickPickItems(sources, { showDiscontinued: false, search }).map((i) => i.rail.id);
    expect(ids("2411")).toEqual(["QH 2411 Curved turnout left"]);
    expect(ids("r483.2 30")).toEqual(["QH 2321 Curve R3 30°"]);
    expect(ids("cut to length")).toEqual(["QH 2901 Flexible track 690 mm"]);
    expect(ids("quillmore")).toHaveLength(19);
    expect(ids("no such piece")).toEqual([]);
  });

  it("never shows deprecated pieces, shows discontinued ones only when asked, and filters by rail type", () => {
    const rail = (name: string, status?: string) =>
      railOf(`<Rail name="${name}" kind="straight" info1="100"${status ? ` catalogStatus="${status}"` : ""}><Path name="p0" a="c0" b="c1"><LSeg len="100"/></Path></Rail>`);
    const sources = [{ moduleName: "M", rails: [rail("plain"), rail("active", "active"), rail("old", "discontinued"), rail("gone", "deprecated")] }];
    const names = (showDiscontinued: boolean, kinds?: ReadonlySet<string>) =>
      quickPickItems(sources, { showDiscontinued, search: "", ...(kinds ? { kinds } : {}) }).map((i) => i.rail.id).sort();
    expect(names(false)).toEqual(["active", "plain"]);
    expect(names(true)).toEqual(["active", "old", "plain"]);
    expect(names(true, new Set(["curve"]))).toEqual([]);
  });

  it("names switch and special subtypes in the hover text and leaves flex and special pieces without badge", () => {
    const curved = railOf('<Rail name="a" kind="switch" subtype="curved_left" info0="360" info2="30"/>');
    const table = railOf('<Rail name="b" kind="special" subtype="turntable" info0="155"/>');
    const flex = railOf('<Rail name="c" kind="flex" info1="690"/>');
    expect([typeText(curved), typeText(table), typeText(flex)]).toEqual(["switch-curved-left", "special-turntable", "flex"]);
    expect([badgeText(curved), badgeText(table), badgeText(flex)]).toEqual(["R360 30°", "", ""]);
  });
});

describe("the status bar texts", () => {
  it.each([
    [{ active: 0, queued: 0 }, undefined],
    [{ active: 0, queued: 3 }, "Working…"],
    [{ active: 1, queued: 0 }, "Working: 1 active"],
    [{ active: 3, queued: 0 }, "Working: 3 active"],
    [{ active: 2, queued: 5 }, "Working: 2 active + 5 queued"],
  ])("jobs %o read %s", (counts, text) => {
    expect(jobStatusText(counts)).toBe(text);
  });

  const box = { lower: { x: 10, y: -5, z: 2.4 }, upper: { x: 240, y: 25.04, z: 14 } };
  it("gives the selection's size and the height of its lowest point in millimetres with one decimal", () => {
    expect(sizeText(box, "mm")).toBe("230.0 × 30.0 × 11.6 mm");
    expect(heightText(box, "mm")).toBe("⌐ 2.4 mm");
    expect(selectionInfoText(box, "mm", { frame: "Bridge", parent: "Turntable (RefExt 7)" })).toBe("230.0 × 30.0 × 11.6 mm  ⌐ 2.4 mm  Rides on: Bridge (Turntable (RefExt 7))");
    expect(selectionInfoText(undefined, "mm")).toBe("");
  });

  it("uses the length texts of another unit", () => {
    expect(sizeText(box, "cm")).toBe("23.00cm × 3.00cm × 1.16cm");
    expect(heightText(box, "cm")).toBe("⌐ 0.24cm");
  });
});

describe("the Align panel", () => {
  const boxes = [
    { lower: { x: 0, y: 0, z: 0 }, upper: { x: 10, y: 10, z: 10 } },
    { lower: { x: 30, y: 50, z: 5 }, upper: { x: 40, y: 70, z: 7 } },
  ];
  const rules = (name: string) => ALIGN_BUTTONS.find((b) => b.name === name)!.rules;
  it.each([
    ["left", [[0, 0, 0], [-30, 0, 0]]],
    ["mid", [[15, 0, 0], [-15, 0, 0]]],
    ["right", [[30, 0, 0], [0, 0, 0]]],
    ["top", [[0, 60, 0], [0, 0, 0]]],
    ["center", [[0, 30, 0], [0, -25, 0]]],
    ["bottom", [[0, 0, 0], [0, -50, 0]]],
    ["top3d", [[0, 0, 0], [0, 0, 3]]],
    ["center3d", [[0, 0, 0], [0, 0, -1]]],
    ["bottom3d", [[0, 0, 0], [0, 0, -5]]],
  ])("%s moves the boxes by %o", (name, offsets) => {
    expect(alignOffsets(boxes, rules(name))).toEqual(offsets);
  });
});

class MemoryStore implements FileStore {
  readonly name = "new-elements";
  readonly files = new Map<string, string>();
  failWrites = false;
  async list(): Promise<string[]> {
    return [...this.files.keys()];
  }
  async read(name: string): Promise<Uint8Array | null> {
    const text = this.files.get(name);
    return text === undefined ? null : new TextEncoder().encode(text);
  }
  async write(name: string, bytes: Uint8Array): Promise<void> {
    if (this.failWrites) throw new Error("disk full");
    this.files.set(name, new TextDecoder().decode(bytes));
  }
  async delete(name: string): Promise<void> {
    this.files.delete(name);
  }
}

describe("the new-element dialogs' memory", () => {
  it("restores the last kind with its fields and parameters, and only a kind that is offered", async () => {
    const store = new MemoryStore();
    const memory = new NewElementMemory(store);
    const first = await runNewElementDialog(memory, "tree", ["oak", "pine"], async (restored) => {
      expect(restored).toEqual({ kind: undefined, fields: {}, parameters: {} });
      return { kind: "pine", fields: { count: 3 }, parameters: { height: 12000 } };
    });
    expect(first?.kind).toBe("pine");
    expect(JSON.parse(store.files.get("@last")!)).toEqual({ tree: { lastKind: "pine", byKind: { pine: { height: 12000 } }, byFields: { pine: { count: 3 } } } });
    expect(await memory.restore("tree", ["oak", "pine"])).toEqual({ kind: "pine", fields: { count: 3 }, parameters: { height: 12000 } });
    expect(await memory.restore("tree", ["oak"])).toEqual({ kind: undefined, fields: {}, parameters: {} });
    expect(await runNewElementDialog(memory, "tree", ["oak"], async () => null)).toBeNull();
    expect(JSON.parse(store.files.get("@last")!).tree.lastKind).toBe("pine");
  });

  it("logs a broken record or a failed write and goes on", async () => {
    const store = new MemoryStore();
    const logged: string[] = [];
    const memory = new NewElementMemory(store, (message) => logged.push(message));
    store.files.set("@last", "{not json");
    expect(await memory.restore("bridge", ["arch"])).toEqual({ kind: undefined, fields: {}, parameters: {} });
    store.failWrites = true;
    await memory.remember("bridge", { kind: "arch", fields: {}, parameters: {} });
    expect(logged).toEqual(["Could not restore the last settings for a new bridge", "Could not store the last settings for a new bridge"]);
  });
});

describe("the frame's mode registry", () => {
  it("starts a registered mode with the frame's context, refuses unknown ones and tells every change", () => {
    const entered: unknown[] = [];
    const editor = { enterMode: (mode: unknown) => entered.push(mode) } as unknown as VectorEditor;
    const context: FrameModeContext = {
      editor,
      insertTemplate: () => ({ moduleName: "Quillmore H0", railName: "QH 2230 Straight 230 mm" }),
      quickPickList: () => [],
      onTemplateChange: () => () => undefined,
      strokeColor: () => ({ r: 0, g: 0, b: 0, a: 1 }),
      fillColor: () => ({ r: 1, g: 1, b: 1, a: 1 }),
    };
    let changes = 0;
    const modes = new FrameModes(context, () => changes++);
    const mode = { name: "inserting_rails" } as unknown as EditorMode;
    let seen: FrameModeContext | undefined;
    expect(modes.start("inserting_rails")).toBe(false);
    const remove = modes.register("inserting_rails", (c) => {
      seen = c;
      return mode;
    });
    modes.register("measure", () => undefined);
    expect([modes.start("inserting_rails"), modes.start("measure"), modes.has("measure")]).toEqual([true, false, true]);
    expect([entered, seen?.insertTemplate()?.railName]).toEqual([[mode], "QH 2230 Straight 230 mm"]);
    remove();
    expect([modes.has("inserting_rails"), changes]).toEqual([false, 3]);
  });
});
