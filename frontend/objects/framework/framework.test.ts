import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { Pose } from "../../platform/core/pose";
import { ParameterSet } from "../../document/properties/parameter_set";
import { boxMesh } from "../../render/mesh/box_builder";
import { TriMesh } from "../../render/mesh/tri_mesh";
import type { BooleanOperation } from "../../mesh/wire/mesh_request";
import { SolidEvaluator } from "../solids/solid_evaluator";
import type { SolidJobs } from "../solids/solid_source";
import { Formula } from "./formula";
import { HandleEditor } from "./handle_editor";
import { declare, kindOrFallback, parameterHandle, type ParameterDeclaration } from "./parameter_declaration";
import { ParameterView } from "./parameter_view";
import { ParametricObject } from "./parametric_object";
import type { ParametricType } from "./parametric_type";
import { CHIMNEY } from "../types/chimney";

function recordingLog() {
  const lines: string[] = [];
  return { lines, log: { warn: (text: string) => lines.push(text), error: (text: string) => lines.push(text) } };
}

const DECLARATIONS: ParameterDeclaration[] = [
  declare.length("sizeX", "Width", 900, { min: 150, max: 6000 }),
  declare.length("sizeY", "Depth", 600, { min: 150, max: 6000 }),
  declare.length("height", "Height", 1600, { min: 100, max: 60000 }),
  declare.length("wallThickness", "Wall", 120, { min: "1", max: "min(sizeX,sizeY)/2-0.1" }),
  declare.length("inner", "Inner", 500, { min: "wallThickness*2+0.1" }),
  declare.length("depthBelow", "Below", -10, { min: "-height", max: 0 }),
  declare.length("broken", "Broken", 5, { max: "sizeX/(sizeY-sizeY)" }),
  declare.length("unparsable", "Unparsable", 5, { max: "sizeX*" }),
  declare.length("stranger", "Stranger", 5, { max: "nobody+7" }),
  declare.int("count", "Count", 2, { min: 1, max: 8 }),
  declare.angle("pitch", "Pitch", 0, { min: -60, max: 60 }),
  declare.choice("capStyle", "Cap", ["none", "crown", "pots"], "pots"),
  declare.bool("open", "Open", false),
];

function view(values: (set: ParameterSet) => void = () => {}) {
  const parameters = new ParameterSet();
  values(parameters);
  const { lines, log } = recordingLog();
  return { view: new ParameterView(DECLARATIONS, parameters, log), parameters, lines };
}

describe("formulas", () => {
  const values: Record<string, number> = { wallThickness: 120, sizeX: 900, sizeY: 600, height: 1600, x: 3 };
  const lookup = (name: string) => values[name];
  it.each([
    ["wallThickness*2+0.1", 240.1],
    ["min(sizeX,sizeY)/2-0.1", 299.9],
    ["-height", -1600],
    ["1+2*3", 7],
    ["-(1+2)*2", -6],
    ["max(1, x)", 3],
    ["max(1, -x)", 1],
    ["sizeX / 2 / 3", 150],
    ["2e3", 2000],
    ["--x", 3],
  ])("%s = %d", (text, expected) => {
    expect(Formula.of(text).evaluate(lookup)).toBeCloseTo(expected, 9);
  });

  it.each(["1+", "(1", "foo(1)", "1 2", "sizeX*", ")", "min()"])("%s does not parse", (text) => {
    expect(Formula.parse(text)).toHaveProperty("error");
  });

  it("an unknown name is reported and counts 0; the names read are listed", () => {
    const unknown: string[] = [];
    const formula = Formula.of("nobody + max(x, sizeX)");
    expect(formula.evaluate(lookup, (name) => unknown.push(name))).toBe(900);
    expect(unknown).toEqual(["nobody"]);
    expect(formula.names).toEqual(["nobody", "x", "sizeX"]);
  });
});

describe("ParameterView", () => {
  it("clamps writes to the bounds evaluated at the moment of writing, and does not re-clamp later", () => {
    const { view: v, parameters } = view();
    v.setFloat("wallThickness", 1000);
    expect(v.float("wallThickness")).toBeCloseTo(299.9, 9);
    v.setFloat("inner", 10);
    expect(v.float("inner")).toBeCloseTo(599.9, 9);
    v.setFloat("sizeY", 150);
    expect(v.float("wallThickness")).toBeCloseTo(299.9, 9);
    expect(v.boundedFloat("wallThickness")).toBeCloseTo(74.9, 9);
    v.setFloat("depthBelow", -5000);
    expect(v.float("depthBelow")).toBe(-1600);
    v.setInt("count", 40.4);
    expect(parameters.get("count", "i")).toBe(8);
  });

  it("reports bounds that cannot be evaluated and treats them as absent", () => {
    const { view: v, lines } = view();
    v.setFloat("broken", 1e9);
    v.setFloat("unparsable", 1e9);
    v.setFloat("stranger", 1e9);
    expect([v.float("broken"), v.float("unparsable"), v.float("stranger")]).toEqual([1e9, 1e9, 7]);
    expect(lines).toEqual(["Failed to evaluate expression: sizeX/(sizeY-sizeY)", "Failed to evaluate expression: sizeX*", "Unknown config key: nobody"]);
  });

  it("converts units of the same quantity and refuses another quantity", () => {
    const { view: v } = view();
    v.setFloat("sizeX", 2.5, "m");
    expect([v.float("sizeX"), v.float("sizeX", "cm"), v.float("sizeX", "m")]).toEqual([2500, 250, 2.5]);
    v.setFloat("pitch", Math.PI / 6, "rad");
    expect(v.float("pitch")).toBeCloseTo(30, 9);
    expect(() => v.float("sizeX", "deg")).toThrow("Expected unit mm for config key: sizeX");
  });

  it("reads defaults for missing, mistyped, non-finite and unknown enum values; the stored text stays", () => {
    const { view: v, parameters } = view((set) => {
      set.set("height", "f", Number.POSITIVE_INFINITY);
      set.set("sizeX", "i", 5);
      set.set("capStyle", "s", "hood");
      set.set("count", "i", 1e9);
    });
    expect([v.float("height"), v.float("sizeX"), v.choice("capStyle"), v.bool("open")]).toEqual([1600, 900, "pots", false]);
    expect([v.int("count"), v.boundedInt("count"), parameters.get("count", "i")]).toEqual([1e9, 8, 1e9]);
  });

  it("an undeclared name warns on reading and fails on writing; a wrong type fails both ways", () => {
    const { view: v, lines } = view((set) => set.set("legacy", "f", 3));
    expect(v.float("legacy")).toBe(3);
    expect(lines).toEqual(["Unknown config key: legacy"]);
    expect(() => v.setFloat("legacy", 1)).toThrow("Unknown config key: legacy");
    expect(() => v.int("sizeX")).toThrow("Expected FLOAT for config key: sizeX");
    expect(() => v.setFloat("capStyle", 1)).toThrow("Expected ENUM for config key: capStyle");
    expect(() => v.string("open")).toThrow("Expected BOOLEAN for config key: open");
  });

  it("tells its listeners of every write", () => {
    const { view: v } = view();
    const heard: string[] = [];
    v.onChange((name) => heard.push(name));
    v.setFloat("sizeX", 1000);
    v.setChoice("capStyle", "none");
    expect(heard).toEqual(["sizeX", "capStyle"]);
  });
});

describe("HandleEditor", () => {
  const frame = Mat4.translation(100, 0, 0).multiply(Mat4.rotationZ(Math.PI / 2));
  const handles = [
    parameterHandle(1, ["sizeX/2", "sizeY/2", "height"], [["height", "max(1, z)"]]),
    parameterHandle(0, ["sizeX", "sizeY", "0"], [["sizeX", "x*2"], ["sizeY", "sizeX/3"]]),
    parameterHandle(4, ["0", "0", "0"], [["wallThickness", "7"]]),
  ];

  it("places handles through the frame, finds movable axes from the formulas and the size handles", () => {
    const { view: v } = view();
    const editor = new HandleEditor(frame, handles, v);
    const top = editor.worldPosition(handles[0]!);
    expect([top.x, top.y, top.z].map((c) => Math.round(c))).toEqual([-200, 450, 1600]);
    expect(handles.map((h) => editor.movableAxes(h))).toEqual([["z"], ["x"], ["x", "z"]]);
    expect(editor.sizeHandles()).toEqual(handles.slice(0, 2));
  });

  it("stores assignments in order through the clamping write; below ground stores the minimum", () => {
    const { view: v } = view();
    const editor = new HandleEditor(frame, handles, v);
    editor.drag(handles[0]!, new Vec3(0, 0, -500));
    expect(v.float("height")).toBe(100);
    editor.drag(handles[1]!, frame.applyToPoint(new Vec3(1200, 77, 0)));
    expect([v.float("sizeX"), v.float("sizeY")].map((c) => Math.round(c))).toEqual([2400, 800]);
  });
});

// ---- regeneration ----

interface Submitted {
  owner: string;
  key: string;
  operation: BooleanOperation;
  operands: readonly (TriMesh | null)[];
  resolve(mesh: TriMesh | null): void;
}

function fakeJobs() {
  const submitted: Submitted[] = [];
  const jobs: SolidJobs = {
    submit(owner, key, operation, operands) {
      return new Promise((resolve) => submitted.push({ owner, key, operation, operands, resolve }));
    },
  };
  return { jobs, submitted };
}

const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };

function meshWithTriangles(count: number): TriMesh {
  const mesh = new TriMesh(true);
  for (let i = 0; i < count; i++) {
    const a = mesh.addVertex({ x: i, y: 0, z: 0 });
    mesh.addTriangle(a, mesh.addVertex({ x: i + 1, y: 0, z: 0 }), mesh.addVertex({ x: i, y: 1, z: 0 }));
  }
  return mesh;
}

const BLOCK_TYPE: ParametricType = {
  typeName: "TestBlock",
  kinds: [
    { id: "plain", label: "Plain", declarations: [declare.length("sizeX", "Width", 1000, { min: 1, max: 1e5 }), declare.scalar("opened", "Opened", 0, { min: 0, max: 1 })] },
    { id: "other", label: "Other", declarations: [declare.length("sizeX", "Width", 1000)] },
  ],
  solid: true,
  staticParameters: ["opened"],
  animated: true,
  buildsByUnion: true,
  buildParts: (v) => [boxMesh({ x: 0, y: 0, z: 0 }, v.float("sizeX"), 100, 100), boxMesh({ x: 0, y: 0, z: 100 }, 50, 50, 50)],
  advance: (v, ms) => {
    v.setFloat("opened", Math.min(1, v.float("opened") + ms / 1000));
    return true;
  },
  stateKey: (v) => String(v.float("opened")),
};

const CUTTER_TYPE: ParametricType = {
  typeName: "TestCutter",
  kinds: [{ id: "cutter", label: "Cutter", declarations: [declare.length("size", "Size", 10)] }],
  solid: true,
  carver: true,
  buildParts: () => [boxMesh({ x: 0, y: 0, z: 0 }, 10, 10, 10)],
  carveBodies: (v) => (v.float("size") > 0 ? [boxMesh({ x: 0, y: 0, z: 0 }, v.float("size"), 10, 10)] : []),
};

function element(type: ParametricType, id: string): ParametricObject {
  const e = new ParametricObject(type);
  e.id = id;
  e.context = createElementContext({ scale: 10 });
  return e;
}

describe("ParametricObject regeneration", () => {
  it("an unknown kind falls back to the first; changing the kind keeps stored values", () => {
    const block = element(BLOCK_TYPE, "b");
    block.view().setFloat("sizeX", 3000);
    block.setKind("nonsense");
    expect(block.kind).toBe("plain");
    block.setKind("other");
    expect([block.currentKind().id, block.view().float("sizeX")]).toEqual(["other", 3000]);
    expect(kindOrFallback(BLOCK_TYPE.kinds, undefined).id).toBe("plain");
  });

  it("an answer delivered after a newer edit is kept under its own key and never replaces the newer mesh", async () => {
    const { jobs, submitted } = fakeJobs();
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: () => {} });
    const block = element(BLOCK_TYPE, "b");
    evaluator.request(block, "self");
    const firstKey = block.meshKey();
    block.view().setFloat("sizeX", 2000);
    evaluator.request(block, "self");
    expect(submitted.map((s) => [s.owner + s.key, s.operation])).toEqual([["b:body", "union"], ["b:body", "union"]]);
    const newer = meshWithTriangles(3);
    const older = meshWithTriangles(5);
    submitted[1]!.resolve(newer);
    await Promise.resolve();
    await Promise.resolve();
    expect([block.mesh(), block.meshState, block.status]).toEqual([newer, "final", "complete"]);
    submitted[0]!.resolve(older);
    await Promise.resolve();
    await Promise.resolve();
    expect(block.mesh()).toBe(newer);
    expect(block.body.result(firstKey.split("|")[0]!)).toBe(older);
  });

  it("animating a static parameter builds nothing and requests nothing, but changes the state key", () => {
    const { jobs, submitted } = fakeJobs();
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: () => {} });
    const block = element(BLOCK_TYPE, "b");
    evaluator.request(block, "self");
    const [builds, requests, revision, key] = [block.buildCount, submitted.length, block.parameterRevision, block.stateKey()];
    expect(block.advance(250)).toBe(true);
    evaluator.request(block, "self");
    expect([block.buildCount, submitted.length, block.parameterRevision]).toEqual([builds, requests, revision]);
    expect(block.stateKey()).not.toBe(key);
  });

  it("a carving child's carve mesh is subtracted in the parent's frame; polarity add cuts nothing", async () => {
    const { jobs, submitted } = fakeJobs();
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: () => {} });
    const host = element({ ...BLOCK_TYPE, buildsByUnion: false }, "h");
    const cutter = element(CUTTER_TYPE, "c");
    cutter.setPoseParts(new Pose(new Vec3(5, 0, 0)));
    host.addChildren([cutter]);
    evaluator.request(host, "self");
    expect(host.status).toBe("preview");
    expect(submitted.map((s) => [s.owner + s.key, s.operation, s.operands.length])).toEqual([["h:hostcarve", "subtract", 2]]);
    const subtrahend = submitted[0]!.operands[1]!;
    expect(subtrahend.bounds().lower.x).toBeCloseTo(5 - 0.5, 9);
    const carved = meshWithTriangles(7);
    submitted[0]!.resolve(carved);
    await Promise.resolve();
    expect([host.mesh(), host.status]).toEqual([carved, "complete"]);

    cutter.polarity = "add";
    cutter.markModified(true);
    expect(host.carvers()).toEqual([]);
    expect(host.status).toBe("complete");
  });

  it("a carve that cuts nothing makes the own mesh final without a request", () => {
    const { jobs, submitted } = fakeJobs();
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: () => {} });
    const host = element({ ...BLOCK_TYPE, buildsByUnion: false }, "h");
    const cutter = element(CUTTER_TYPE, "c");
    cutter.view().setFloat("size", 0);
    host.addChildren([cutter]);
    evaluator.request(host, "self");
    expect([submitted.length, host.status]).toEqual([0, "complete"]);
  });

  it("a slot whose inputs ask for its own result fails with the cycle error", () => {
    const reports: string[] = [];
    const evaluator = new SolidEvaluator({ jobs: fakeJobs().jobs, clock: manualClock, report: (_c, error) => reports.push(String(error)) });
    let self: ParametricObject | undefined;
    const looping = element({ ...CUTTER_TYPE, carveBodies: () => [self!.carveResult()!, self!.carve.gather(() => new TriMesh(true))] }, "loop");
    self = looping;
    evaluator.request(looping, "carve");
    expect(reports).toEqual(["Error: SolidNode cycle: the inputs of loop:carve depend on its own result"]);
  });

  it("a child with a frame attribute sits in the named frame its parent's type offers, at the plan scale; an unknown name or a chimney gives the parent's own frame", () => {
    const plate = element({ ...CUTTER_TYPE, frames: (v) => [{ name: "plate", transform: Mat4.translation(0, 0, v.float("size")).multiply(Mat4.rotationZ(Math.PI / 2)) }] }, "p");
    plate.view().setFloat("size", 500);
    plate.setPoseParts(new Pose(new Vec3(100, 0, 0)));
    const chimney = element(CHIMNEY, "c");
    chimney.setPoseParts(new Pose(new Vec3(0, 100, 0)));
    const rider = (parent: ParametricObject, frame: string) => {
      const child = element(CUTTER_TYPE, `${parent.id}-${frame}`);
      child.frame = frame;
      child.setPoseParts(new Pose(new Vec3(10, 0, 0)));
      parent.addChildren([child]);
      return child.worldTransform(true).applyToPoint(new Vec3());
    };
    // 500 mm up at 1:10 is 50, and the plate's quarter turn carries the child's 10 along x onto y.
    expect(rider(plate, "plate")).toEqual(new Vec3(100, 10, 50));
    expect(rider(plate, "sled")).toEqual(new Vec3(110, 0, 0));
    expect(rider(chimney, "span0")).toEqual(new Vec3(10, 100, 0));
    expect([plate.frameNames(), chimney.frameNames()]).toEqual([["plate"], []]);
  });

  it("scaling multiplies length floats only; a static or non-length parameter stays", () => {
    const block = element(BLOCK_TYPE, "b");
    block.view().setFloat("opened", 0.5);
    const copy = block.transformedCopy(Mat4.fromRows([[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 2, 0], [0, 0, 0, 1]])) as ParametricObject;
    expect([copy.view().float("sizeX"), copy.view().float("opened")]).toEqual([2000, 0.5]);
  });
});
