import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { ConditionState } from "../../document/links/conditions";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { HandleEditor } from "../framework/handle_editor";
import { advanceAnimations } from "../framework/parametric_animation";
import { ParametricObject } from "../framework/parametric_object";
import type { AnimationInputs } from "../framework/parametric_type";
import { BRIDGE, kindOf } from "./bridge";
import { BRIDGE_KINDS, MOVABLE_KINDS } from "./bridge_declarations";
import { bridgeLayout } from "./bridge_layout";
import { plateGirderLayout } from "./girder_kinds";
import { masonryOpenings } from "./masonry_and_trestle";
import { basculePierDepth } from "./movable_kinds";
import { bridgeDialogSetup, bridgeFromChoice } from "./insert_bridge";

type Values = Record<string, number | boolean | string>;

function bridge(kind = "masonry_arch", values: Values = {}): ParametricObject {
  const element = new ParametricObject(BRIDGE);
  element.id = `bridge-${kind}`;
  element.context = createElementContext({ scale: 1 });
  element.setKind(kind);
  for (const [name, value] of Object.entries(values)) {
    const declared = element.currentKind().declarations.find((d) => d.name === name)!;
    element.parameters.set(name, declared.type === "enum" ? "s" : declared.type, value);
  }
  return element;
}

/** Where the moving part's frame takes the unit vector along the bridge, rounded. */
function along(element: ParametricObject, frame = "span0"): number[] {
  const d = element.namedFrameTransform(frame)!.applyToDirection(new Vec3(0, 1, 0));
  return [d.x, d.y, d.z].map((v) => Math.round(v * 1000) / 1000 + 0);
}

function conditions(signals: Record<string, boolean>): AnimationInputs {
  const state = new ConditionState();
  state.set("switches", signals);
  return { condition: (text) => state.evaluate(text) };
}

const degrees = (radians: number) => Math.round((radians * 180) / Math.PI);

describe("ParamBridge layout", () => {
  it.each(["bascule", "swing", "lift"])("a movable %s ignores spanCount and abutments: one span, no abutments, no parapet", (kind) => {
    const element = bridge(kind, { spanCount: 5, abutments: true, parapet: "wall" });
    const layout = bridgeLayout(element.view(), kind);
    expect([layout.n, layout.abutments, layout.parapet, layout.piers.length, layout.L]).toEqual([1, false, "none", 0, 20000]);
  });

  it.each<[string, number, boolean]>([
    ["default height", 12000, true],
    ["lower than ring thickness plus a few per cent of the span", 2000, false],
  ])("a masonry arch bridge at %s gets %s openings", (_name, deckHeight, arched) => {
    const openings = masonryOpenings(bridge("masonry_arch", { deckHeight }).view(), bridgeLayout(bridge("masonry_arch", { deckHeight }).view(), "masonry_arch"));
    expect(openings.map((o) => o.arched)).toEqual([arched]);
  });

  it.each<[string, number, number]>([
    ["through", 5, 2],
    ["deck", 5, 5],
    ["deck", 1e9, 8],
  ])("a plate girder in position %s with girderCount %s has %s girders", (position, girderCount, girders) => {
    const element = bridge("plate_girder", { position, girderCount });
    expect(plateGirderLayout(element.view(), bridgeLayout(element.view(), "plate_girder")).xs).toHaveLength(girders);
  });

  it.each<[Values, number]>([
    [{}, 3000],
    [{ leaves: "single" }, 0.22 * 20000],
    [{ pierThickness: 1000, girderDepth: 5000 }, 6000],
  ])("the bascule pivot pier of %j is max(P, 1.2 girder depth, 0.22 leaf) = %s deep", (values, depth) => {
    const view = bridge("bascule", values).view();
    const leaf = view.choice("leaves") === "double" ? 10000 : 20000;
    expect(basculePierDepth(bridgeLayout(view, "bascule"), view.float("girderDepth"), leaf)).toBeCloseTo(depth);
  });

  it("reads broken values from a plan as defaults or within their clamps", () => {
    const element = bridge("truss", { spanCount: 1e9, deckWidth: Number.NaN, deckHeight: Number.POSITIVE_INFINITY, panelCount: -5 });
    const layout = bridgeLayout(element.view(), "truss");
    // A stored NaN is kept as 0, which builds at the declared minimum; an infinite height reads as the default.
    expect([layout.n, layout.b, layout.H]).toEqual([30, 250, 12000]);
    expect(BRIDGE.buildParts(element.view()).every((mesh) => mesh.triangleCount > 0)).toBe(true);
    const unknown = bridge();
    unknown.kind = "drawbridge";
    expect(kindOf(unknown.view())).toBe("masonry_arch");
  });
});

describe("ParamBridge opening", () => {
  it("a bascule on \"switch\" stays shut while the switch is on and opens 85 degrees over 30 s of frames when it goes off", () => {
    const element = bridge("bascule", { closedWhen: "switch" });
    expect(element.isAnimated()).toBe(true);
    for (let frame = 0; frame < 100; frame++) expect(element.advance(100, conditions({ switch: true }))).toBe(false);
    expect(element.openingFraction()).toBe(0);
    const off = conditions({ switch: false });
    for (let frame = 0; frame < 150; frame++) element.advance(100, off);
    expect(element.openingFraction()).toBeCloseTo(0.5);
    for (let frame = 0; frame < 200; frame++) element.advance(100, off);
    expect(element.openingFraction()).toBe(1);
    const [, y, z] = along(element, "span0");
    expect(degrees(Math.atan2(z!, y!))).toBe(85);
    expect(element.movingFrameLabels()).toEqual(["leaf1", "leaf2"]);
  });

  it("a swing bridge towards the right at 0.5 turns 45 degrees clockwise; mirrored it swings left", () => {
    const element = bridge("swing", { swingsTowards: "right", openPercent: 0.5 });
    expect(along(element)).toEqual([0.707, 0.707, 0]);
    const mirrored = element.transformedCopy(Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])) as ParametricObject;
    expect(mirrored.view().choice("swingsTowards")).toBe("left");
    expect(along(mirrored)).toEqual([-0.707, 0.707, 0]);
  });

  it.each<[string, Values, string, number]>([
    ["lift", { openPercent: 0.5 }, "span0", 7000],
    ["lift", { openPercent: 0.5 }, "span1", -7000],
    ["lift", { openPercent: 0.5 }, "span2", -7000],
  ])("the %s's frame %j %s moves by %s", (kind, values, frame, dz) => {
    const element = bridge(kind, values);
    expect(element.namedFrameTransform(frame)!.applyToPoint(new Vec3()).z).toBeCloseTo(dz);
    expect(element.movingFrameLabels()).toEqual(["lift", "weights1", "weights2"]);
  });

  it("the fraction is in the mesh and state keys, changes no revision and rebuilds nothing", () => {
    const element = bridge("lift");
    const key = element.meshKey();
    element.mesh();
    const builds = element.buildCount;
    const revision = element.parameterRevision;
    element.view().setFloat("openPercent", 0.25);
    expect([element.meshKey() !== key, element.stateKey(), element.parameterRevision]).toEqual([true, "0.2500", revision]);
    const raised = element.mesh();
    expect(element.buildCount).toBe(builds);
    expect(element.namedFrameTransform("span0")!.applyToPoint(new Vec3()).z).toBeCloseTo(0.25 * 14000);
    element.view().setFloat("openPercent", 0);
    expect(element.mesh()).not.toBe(raised);
    expect(element.buildCount).toBe(builds);
  });

  it("a copy continues from the copied fraction; an element read from a plan starts shut", () => {
    const element = bridge("lift", { closedWhen: "bridge_closed" });
    element.advance(15000, conditions({}));
    expect(element.openingFraction()).toBeCloseTo(0.5);
    expect((element.clone() as ParametricObject).openingFraction()).toBeCloseTo(0.5);
    expect(bridge("lift", { closedWhen: "bridge_closed" }).openingFraction()).toBe(0);
  });

  it("the window's animation step advances the bridges with a condition and drops their drawings", () => {
    const animated = bridge("swing", { closedWhen: "closed" });
    const still = bridge("swing", { openPercent: 0.5 });
    expect(advanceAnimations([animated, still], 3000, conditions({ closed: false }))).toEqual([animated]);
    expect(animated.openingFraction()).toBeCloseTo(0.1);
    expect(advanceAnimations([animated, still], 3000, conditions({ closed: true }))).toEqual([animated]);
    expect(animated.openingFraction()).toBe(0);
    expect(advanceAnimations([animated, still], 3000, conditions({ closed: true }))).toEqual([]);
  });

  it("fixed kinds and movable ones without a condition do not animate", () => {
    const withCondition = (kind: string) => {
      const element = bridge(kind);
      element.parameters.set("closedWhen", "s", "x");
      return element;
    };
    expect(BRIDGE_KINDS.filter((kind) => withCondition(kind.id).isAnimated()).map((kind) => kind.id)).toEqual([...MOVABLE_KINDS]);
    expect(bridge("swing").advance(1000, conditions({}))).toBe(false);
  });

  it("uses the united bodies only when each is a closed mesh without defects", async () => {
    const open = new TriMesh(true);
    open.addTriangle(open.addVertex({ x: 0, y: 0, z: 0 }), open.addVertex({ x: 1, y: 0, z: 0 }), open.addVertex({ x: 0, y: 1, z: 0 }));
    const element = bridge("lift");
    const draft = element.mesh().triangleCount;
    const services = { jobs: { submit: async () => open }, settled: () => {} };
    element.start("self", services);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(element.isReady("self")).toBe(true);
    expect(element.mesh().triangleCount).toBe(draft);
  });
});

describe("ParamBridge editing", () => {
  it("the first pier handle of the default bridge dragged to 4 m gives pierThickness 4000 and spanLength 18000, same length", () => {
    const element = bridge();
    const view = element.view();
    const editor = new HandleEditor(Mat4.identity(), BRIDGE.handles!(view), view);
    const pier = editor.handles.find((h) => editor.localPosition(h).equals(new Vec3(0, 3000, 0.18 * 12000)))!;
    expect(editor.movableAxes(pier)).toEqual(["y"]);
    editor.drag(pier, new Vec3(0, 4000, 0));
    expect([view.float("pierThickness"), view.float("spanLength"), bridgeLayout(view, "masonry_arch").L]).toEqual([4000, 18000, 26000]);
  });

  it.each<[string, Values, string[], string[]]>([
    ["bascule", {}, ["openPercent", "leaves"], ["spanCount", "abutments", "parapet", "openSeconds", "swingsTowards"]],
    ["swing", { closedWhen: "s" }, ["openSeconds", "swingsTowards"], ["openPercent"]],
    ["swing", { openPercent: 0.2 }, ["swingsTowards", "openPercent"], ["openSeconds"]],
    ["lift", {}, ["towerHeight"], ["pierThickness", "pierWidth"]],
    ["masonry_arch", {}, ["ringThickness"], ["pierWidth", "pierBatter", "riseRatio"]],
    ["masonry_arch", { archShape: "pointed" }, ["riseRatio"], []],
    ["concrete_beam", {}, ["girderForm"], ["haunch"]],
    ["concrete_beam", { spanCount: 3 }, ["haunch"], []],
    ["plate_girder", {}, ["girderCount"], []],
    ["plate_girder", { position: "through" }, [], ["girderCount"]],
  ])("the editor of a %s with %j lists %j and hides %j", (kind, values, shown, hidden) => {
    const view = bridge(kind, values).view();
    expect(shown.filter((name) => !BRIDGE.isParameterShown!(name, view))).toEqual([]);
    expect(hidden.filter((name) => BRIDGE.isParameterShown!(name, view))).toEqual([]);
  });

  it("draws the deck outline and the piers in the plan; the swing deck turns with the span", () => {
    const [deck, ...piers] = BRIDGE.planShapes!(bridge().view());
    expect(deck!.points).toEqual([{ x: -2800, y: 0 }, { x: 2800, y: 0 }, { x: 2800, y: 26000 }, { x: -2800, y: 26000 }]);
    expect(piers.map((shape) => [shape.points[0]!.y, shape.points[2]!.y])).toEqual([[0, 3000], [23000, 26000]]);
    const [turned] = BRIDGE.planShapes!(bridge("swing", { openPercent: 1 }).view());
    const ys = turned!.points.map((p) => p.y);
    // Turned a quarter: the deck lies across, within its half-width of the centre line y = S/2.
    expect(Math.max(...ys) - 10000).toBeCloseTo(2800);
  });
});

describe("Insert bridge", () => {
  it("offers the nine kinds under \"New bridge\" and builds the chosen one; an unknown choice gives the masonry arch", () => {
    const setup = bridgeDialogSetup();
    expect([setup.type, setup.kinds.length, setup.kinds[6]]).toEqual(["bridge", 9, { id: "bascule", text: "Bascule (movable)" }]);
    const context = createElementContext({ scale: 87 });
    expect([bridgeFromChoice({ kind: "lift", fields: {}, parameters: {} }, context).kind, bridgeFromChoice({ kind: "?", fields: {}, parameters: {} }, context).kind]).toEqual(["lift", "masonry_arch"]);
  });
});
