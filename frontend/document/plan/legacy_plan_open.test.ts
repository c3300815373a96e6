import { beforeAll, describe, expect, it, vi } from "vitest";
import { KeptPositionedElement } from "../elements/element_types";
import { decodeLegacyPlan } from "../legacy/legacy_decoder";
import type { LegacyTrackFactory } from "../legacy/legacy_plan";
import { pieceRecord, textRecord, version3Plan } from "../legacy/testing/legacy_writer";
import { openLegacyPlan } from "./legacy_plan_open";
import { PlanDocument } from "./plan_document";

beforeAll(() => void vi.spyOn(console, "log").mockImplementation(() => undefined));

const tracks: LegacyTrackFactory = {
  railConnectors: () => undefined,
  loadLibraries: async () => undefined,
  makePiece: (piece) => {
    const element = new KeptPositionedElement();
    element.type = "RefExt";
    element.id = piece.id;
    element.layer = piece.layer;
    return element;
  },
};

const piece = (id: number) =>
  pieceRecord({ layer: 7, position: [0, 0, 0], tilt: 0, rotation: 0, color: 0, library: "lib", rail: "r", id, reference: 0, connections: [] });

describe("opening a decoded plan", () => {
  it("replaces the plan's elements and layers, sets author and remark, and starts a fresh history", async () => {
    const plan = new PlanDocument();
    const earlier = new KeptPositionedElement();
    earlier.id = plan.model.newId();
    plan.model.add([earlier]);
    const decoded = await decodeLegacyPlan(version3Plan([piece(5), piece(6), textRecord(2, "Hi", "Arial", 12, 0, 0, 0)], { author: "Ann", remark: "Loop" }), { tracks });
    openLegacyPlan(plan, decoded);
    expect(plan.model.elements.map((e) => e.type).filter((type) => type !== "Properties")).toEqual(["RefExt", "RefExt", "TextRect"]);
    expect(plan.layers.layers.map((layer) => [layer.name, layer.alias])).toEqual([["7", "layer 7"], ["2", "layer 2"]]);
    expect(plan.model.properties().author()).toBe("Ann");
    expect(plan.model.properties().description().map((run) => run.text).join("")).toContain("Loop");
    expect([plan.model.canUndo(), plan.model.isModified()]).toEqual([false, false]);
  });
});
