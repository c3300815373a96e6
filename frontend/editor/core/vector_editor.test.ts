import { describe, expect, it } from "vitest";
import { Box2 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { RenderGroup } from "../../render/scene/render_object";
import { LAYER_SHOWN_DATA } from "../../document/elements/group_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { EditorMode } from "../modes/editor_mode";
import { EditorDriver } from "../testing/editor_driver";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { joinedStraights } from "../testing/track_fixture";
import { Diagnostics } from "./diagnostics";
import { filledRectangle } from "./drawing_helpers";
import { EDITOR_LAYERS } from "./editor_scene";
import { DrawingWithUnselectedPart, ElementKinds } from "./element_kinds";
import { meshJobFailureText, meshWorkerCount, type MeshJobFailure, type MeshJobService } from "./mesh_jobs";
import { colourText, currentUsedColoursProvider, installUsedColoursProvider, usedColoursOf } from "./page_providers";
import { PROCEDURAL_PROGRAMS, ProceduralProgramTables, registerProceduralPrograms } from "./procedural_programs";

function driver(options: ConstructorParameters<typeof EditorDriver>[0] = {}): EditorDriver {
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()), ...options });
  d.add([testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 50, 5) }), testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 50, 5) })]);
  d.view(new Vec3(50, 0, 0), 1);
  return d;
}

const layerIds = (d: EditorDriver, layer: string) => d.editor.scene.layer(layer).objects.map((o) => o.data);

describe("the editor's scene", () => {
  it("creates its layers in order and draws elements into the plan layer", () => {
    const d = driver();
    const named = EDITOR_LAYERS.filter((id) => id !== "dynamic");
    expect([...d.editor.scene.layers.keys()].filter((id) => named.includes(id))).toEqual(named);
    expect(layerIds(d, "plan")).toEqual(["a", "b"]);
  });

  it("draws the selection apart while it is dragged and puts it back afterwards", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0));
    d.drag(new Vec3(10, 10, 0), new Vec3(10, 100, 0), { release: false });
    expect([layerIds(d, "plan"), layerIds(d, "selection")]).toEqual([["b"], ["a"]]);
    d.pointerUp(new Vec3(10, 100, 0));
    expect(layerIds(d, "plan").sort()).toEqual(["a", "b"]);
  });

  it("draws an element of a faint layer with the faint variant of its drawing", () => {
    const d = driver();
    d.layers.add({ name: "faint", alias: "", visible: true, locked: false, display: "faint" });
    const b = d.model.find("b") as PositionedElement;
    b.layer = "faint";
    d.editor.rebuildScene();
    const drawn = d.editor.scene.layer("plan").objects.find((o) => o.data === "b")!;
    expect(drawn).not.toBe(b.caches.drawing2d);
    expect(drawn.meshes()[0]!.colors[0]).toBeGreaterThan(0.5);
  });

  it("draws anew when the view changes between plan and 3-D, and reuses the drawing within one", () => {
    const d = driver();
    const a = d.model.find("a") as PositionedElement;
    const planDrawing = a.caches.drawing2d;
    expect(planDrawing).toBeDefined();
    d.editor.setViewKind("3d_quarn");
    const drawing3d = a.caches.drawing2d;
    expect(drawing3d).not.toBe(planDrawing);
    d.editor.rebuildScene();
    expect(a.caches.drawing2d).toBe(drawing3d);
  });

  it("shows a drawing's unselected part only while its element is not selected, redrawing no element on a selection change", () => {
    const drawn: string[] = [];
    class OutlinedBoxKind extends TestBoxKind {
      override drawing(element: PositionedElement): RenderGroup {
        drawn.push(element.id);
        const box = this.bounds(element);
        return new DrawingWithUnselectedPart(super.drawing(element).buffers, [filledRectangle(box.grow(2), { r: 0, g: 0, b: 1, a: 1 }, box.upper.z + 1)]);
      }
    }
    const d = driver({ kinds: new ElementKinds().register(new OutlinedBoxKind()) });
    const plan = d.editor.scene.layer("plan");
    const planRevision = plan.revision;
    const partLeft = () => d.editor.scene.layer("unselected").objects.find((o) => o.data === "a")?.bounds().lower.x;
    expect(layerIds(d, "unselected")).toEqual(["a", "b"]);
    const rebuilds = d.editor.sceneBuilder.fullRebuilds;
    drawn.length = 0;
    d.click(new Vec3(10, 10, 0));
    expect(layerIds(d, "unselected")).toEqual(["b"]);
    d.click(new Vec3(10, 300, 0));
    expect(layerIds(d, "unselected")).toEqual(["a", "b"]);
    expect([drawn, d.editor.sceneBuilder.fullRebuilds, plan.revision]).toEqual([[], rebuilds, planRevision]);
    // While a drags, b keeps its part; dropped and deselected, a's part stands where a went.
    expect(partLeft()).toBe(-2);
    d.click(new Vec3(10, 10, 0));
    d.drag(new Vec3(10, 10, 0), new Vec3(40, 10, 0), { release: false });
    expect(layerIds(d, "unselected")).toEqual(["b"]);
    d.pointerUp(new Vec3(40, 10, 0));
    d.click(new Vec3(10, 300, 0));
    expect(partLeft()).toBe(28);
  });

  it.each([
    ["the page rectangle", { pageRectangle: Box2.of([new Vec2(0, 0), new Vec2(210, 297)]) }, [0, 0, 210, 297]],
    ["the empty-scene size without a page", { pageRectangle: new Box2() }, [-500, -500, 500, 500]],
    ["the unit cube without either", { pageRectangle: new Box2(), main: false }, [0, 0, 1, 1]],
  ])("an empty plan's bounds are %s", (_name, options, [x0, y0, x1, y1]) => {
    const d = new EditorDriver(options);
    const box = d.editor.sceneBounds(false);
    expect([box.lower.x, box.lower.y, box.upper.x, box.upper.y]).toEqual([x0, y0, x1, y1]);
  });
});

describe("new elements, names and the context menu", () => {
  it("inserts a new element at the view centre and drags it; Escape takes it away again", () => {
    const d = driver();
    const box = testBox({ id: "", at: new Vec3(), size: new Vec3(10, 10, 10) });
    d.editor.insertElement(box);
    d.expectState("dragging_elements");
    expect(box.id).not.toBe("");
    expect(box.worldTransform(true).applyToPoint(new Vec3())).toEqual(new Vec3(50, 0, 0));
    d.keyDown("Escape", { code: "Escape" });
    expect(d.model.find(box.id)).toBeUndefined();
  });

  it("offers the name command for one element and writes the answer as its label", async () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0));
    const entries = d.editor.contextMenuEntries();
    const entry = entries.find((e) => e.id === "set-name-context-menu")!;
    expect([entry.title, entry.namespace, entry.prefix]).toEqual(["Set name…", "app", "vector-editor"]);
    d.ui.answers.push("  Shed  ");
    await entry.action!(entry.id);
    expect((d.model.find("a") as PositionedElement).label).toBe("Shed");
    expect(d.ui.prompts[0]).toMatchObject({ title: "Name this element", label: "Name", placeholder: "TestBox" });
    expect(d.editor.contextMenuEntries().some((e) => e.id === "rename-context-menu")).toBe(true);
  });

  it("names a track piece by its rail in the name dialog, not by its internal type", async () => {
    const d = await joinedStraights();
    d.click(new Vec3(300, 0, 0));
    const entry = d.editor.contextMenuEntries().find((e) => e.id === "set-name-context-menu")!;
    d.ui.answers.push(null);
    await entry.action!(entry.id);
    expect(d.ui.prompts[0]?.placeholder).toMatch(/Straight/);
  });

  it("shows the mode's entries while a mode is active, and the developer entries after a separator", () => {
    const d = driver();
    d.editor.menuSources.developer = () => [{ id: "dump", title: "Dump" }];
    d.settings.setBoolean("devel", true);
    expect(d.editor.contextMenuEntries().map((e) => e.id)).toEqual(["developer_tools_separator", "dump"]);
    class Tool extends EditorMode {
      readonly name = "tool";
      leave(): void {}
      override contextMenuEntries() {
        return [{ id: "undo", title: "Undo", namespace: "tools" }];
      }
    }
    d.editor.enterMode(new Tool());
    const [undo] = d.editor.contextMenuEntries();
    expect([undo!.id, undo!.namespace, undo!.shortcut]).toEqual(["undo", "tools", "Ctrl+Z"]);
  });

  it("opens the context menu on a long touch, and not when the touch moved or a mouse press waited before moving", () => {
    const d = driver();
    d.click(new Vec3(10, 10, 0));
    d.pointerDown(new Vec3(10, 10, 0), { touch: true });
    d.clock.advance(900);
    expect(d.ui.menus).toHaveLength(1);
    d.pointerUp(new Vec3(10, 10, 0), { touch: true });
    d.pointerDown(new Vec3(10, 10, 0), { touch: true }).pointerMove(new Vec3(40, 10, 0), { touch: true });
    d.clock.advance(900);
    d.pointerUp(new Vec3(40, 10, 0), { touch: true });
    expect(d.ui.menus).toHaveLength(1);
    d.pointerDown(new Vec3(10, 10, 0));
    d.clock.advance(900);
    expect(d.ui.menus).toHaveLength(1);
  });
});

describe("background mesh jobs and page-wide providers", () => {
  it("shows failures with the operation and element, and rebuilds after a job", () => {
    const d = driver();
    let listener: ((id: string | undefined, failure: MeshJobFailure | undefined) => void) | undefined;
    const service: MeshJobService = {
      cancelAll: () => undefined,
      terminate: () => undefined,
      busyElements: () => new Map(),
      onFinished: (l) => {
        listener = l;
        return () => (listener = undefined);
      },
    };
    d.editor.setMeshJobs(service);
    const rebuilds = d.editor.sceneBuilder.fullRebuilds;
    listener!("a", { operation: "union", message: "open mesh" });
    listener!(undefined, { operation: "subtract", message: "timeout" });
    d.frame();
    expect(d.ui.notices).toEqual([
      ["error", "union failed (element a): open mesh"],
      ["error", "subtract failed: timeout"],
    ]);
    expect(d.editor.sceneBuilder.fullRebuilds).toBeGreaterThan(rebuilds);
    expect(meshJobFailureText({ operation: "x", message: "y" }, undefined)).toBe("x failed: y");
    expect([meshWorkerCount(undefined), meshWorkerCount(1), meshWorkerCount(4), meshWorkerCount(16)]).toEqual([3, 2, 3, 4]);
  });

  it("installs the used colours while it lives, most used first, and puts back what was there", () => {
    const before = () => ({ stroke: ["#123456"], fill: [] });
    const restore = installUsedColoursProvider(before);
    const d = driver({ main: true });
    const a = d.model.find("a") as PositionedElement;
    const b = d.model.find("b") as PositionedElement;
    a.fillColor = { r: 1, g: 0, b: 0, a: 1 };
    b.fillColor = { r: 0, g: 0, b: 1, a: 1 };
    b.lineColor = { r: 0, g: 0, b: 1, a: 0 };
    const extra = testBox({ id: "c", at: new Vec3(), size: new Vec3(1, 1, 1) });
    extra.fillColor = { r: 0, g: 0, b: 1, a: 1 };
    d.add([extra]);
    expect(currentUsedColoursProvider()!()).toEqual({ stroke: [], fill: ["#0000ff", "#ff0000"] });
    expect(usedColoursOf(d.model.elements, d.editor.kinds).fill).toEqual(["#0000ff", "#ff0000"]);
    d.editor.destroy();
    expect(currentUsedColoursProvider()).toBe(before);
    restore();
    expect(colourText({ r: 0.5, g: 1, b: 0, a: 0.2 })).toBe("#80ff00");
  });

  it("registers the eight procedural material programs", () => {
    const tables = new ProceduralProgramTables();
    registerProceduralPrograms(tables);
    expect(tables.names()).toEqual(["brick", "roof", "rust", "patina", "stone", "corrugated", "surface", "wood"]);
    expect(PROCEDURAL_PROGRAMS["brick"]!.find((p) => p.name === "seed")).toMatchObject({ type: "i", min: 0, max: 16777215, default: 10099713 });
  });
});

describe("the layer check the editor gives its plan", () => {
  it("answers whether a layer is shown, so that groups offer only their members on shown layers", () => {
    const d = new EditorDriver();
    d.layers.add({ name: "scenery", alias: "", visible: false, locked: false, display: "normal" });
    d.layers.add({ name: "rails", alias: "", visible: true, locked: false, display: "normal" });
    const shown = d.model.context.data.get(LAYER_SHOWN_DATA) as (layer: string) => boolean;
    expect([shown("scenery"), shown("rails"), shown("unknown")]).toEqual([false, true, true]);
  });
});

describe("diagnostics of named operations", () => {
  it("traces overlapping operations and operations with more than one update", () => {
    const traces: string[] = [];
    const diagnostics = new Diagnostics({ trace: (m) => traces.push(m), warn: () => undefined, error: () => undefined });
    diagnostics.begin("pointerDown");
    diagnostics.begin("undo");
    diagnostics.countRebuild(false);
    diagnostics.countRebuild(true);
    diagnostics.countDraw();
    diagnostics.end("redo");
    expect(traces).toEqual(["entering undo but already in pointerDown", "ending redo but was in undo.", "redo has 1 full updates, 1 selection updates and 1 draws"]);
  });
});

describe("the view", () => {
  it("keeps its kind, zoom and centre in the view settings and takes them back", () => {
    const d = driver();
    d.view(new Vec3(123, 45, 0), 2.5);
    const settings = d.editor.viewSettings();
    expect([settings.mode, settings.ortho]).toEqual(["2d", { enabled: true, scale: 2.5 }]);
    d.view(new Vec3(0, 0, 0), 1);
    d.editor.applyViewSettings(settings);
    expect([d.editor.camera.center, d.editor.camera.zoom]).toEqual([new Vec3(123, 45, 0), 2.5]);
  });

  it("zooms about the pointer with a pinch and pans with a two-finger move", () => {
    const d = driver();
    const screen = d.screenOf(new Vec3(100, 20, 0));
    d.editor.router.gesture(2, undefined, screen, new Vec2());
    expect(d.editor.camera.zoom).toBe(2);
    expect(d.screenOf(new Vec3(100, 20, 0)).distance(screen)).toBeLessThan(1e-9);
    d.editor.router.gesture(undefined, undefined, screen, new Vec2(30, 0));
    expect(d.screenOf(new Vec3(100, 20, 0)).x).toBeCloseTo(screen.x + 30, 9);
  });
});
