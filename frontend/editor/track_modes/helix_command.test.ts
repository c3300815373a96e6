// @vitest-environment happy-dom
// "Create helix…": offered for one curve with a free end; the helix of a 30°
// curve with two turns is 24 joined pieces climbing to the total rise, in one
// undo step; the summary names the plan's numbers.
import { beforeAll, describe, expect, it } from "vitest";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { RefExt } from "../../track/placed/ref_ext";
import { helixPlan } from "../../track/tools/helix";
import { at, H0, h0Libraries, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { createHelix, helixMenuEntries, helixSummary } from "./helix_command";

let curve30: string;

beforeAll(async () => {
  const modules: ModuleRegistry = await h0Libraries();
  curve30 = [...modules.record(H0)!.rails.keys()].find((name) => name.startsWith("QH 2301"))!;
});

describe("create helix", () => {
  it("is offered for a single curve only", async () => {
    const d = await trackDriver();
    const curve = d.place(H0, curve30, at(0, 0), "c");
    const straight = d.place(H0, STRAIGHT, at(0, 500), "s");
    d.editor.select([curve], true);
    expect(helixMenuEntries(d.editor).map((e) => e.title)).toEqual(["Create helix…"]);
    d.editor.select([straight], true);
    expect(helixMenuEntries(d.editor)).toEqual([]);
  });

  it("stacks 24 joined pieces for two turns, one undo step", async () => {
    const d = await trackDriver();
    const curve = d.place(H0, curve30, at(0, 0), "c");
    d.editor.select([curve], true);
    const pieces = createHelix(d.editor, curve, 2, 60);
    expect(pieces.length).toBe(24);
    const placed = d.model.elements.filter((e): e is RefExt => e instanceof RefExt);
    expect(placed.length).toBe(24);
    const free = placed.flatMap((p) => p.connectorNames().filter((n) => p.connections.get(n) === undefined));
    expect(free.length).toBe(2);
    const tops = placed.map((p) => Math.max(...[...p.connectorPoses().values()].map((pose) => pose.position.z)));
    expect(Math.max(...tops)).toBeCloseTo(120, 6);
    expect(d.model.undo()).toBe(true);
    expect(d.model.elements.filter((e) => e instanceof RefExt).length).toBe(1);
  });

  it("summarises pieces per turn, elements, rise and grade", () => {
    expect(helixSummary(helixPlan(Math.PI / 6, 2, 60, 200))).toBe("12 per turn, 24 elements, total rise 120.0 mm, grade 2.50 %");
  });
});
