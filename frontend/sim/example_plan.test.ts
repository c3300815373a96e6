// The shipped example plan "signals_oval": the file is what the example's
// writer gives (QUARN_UPDATE_GOLDEN=1 rewrites it), its track closes, and run
// through the train session it does what it shows: Local waits at the signal
// while Goods occupies b1 (the barrier down meanwhile), goes on when Goods has
// left, catches it up slowly and couples into one train.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { ElementRegistry } from "../document/elements/element_registry";
import { registerElementTypes } from "../document/elements/element_types";
import { PlanDocument, readPlanDocument } from "../document/plan/plan_document";
import { PlanModel } from "../document/plan/plan_model";
import { readDocument } from "../document/syntax/layout_reader";
import { TracksideObject } from "../objects/trackside/trackside_object";
import { registerParametricTypes } from "../objects/types/register_types";
import { RefExt } from "../track/placed/ref_ext";
import { registerTrackElementTypes } from "../track/register";
import { loadedH0 } from "../track/testing/h0_fixture";
import { SIGNALS_OVAL_ASSET, signalsOvalBytes } from "./testing/example_plan";
import { TrainSession } from "./train_session";

const assets = join(dirname(fileURLToPath(import.meta.url)), "..", "assets");

async function shippedExample(): Promise<PlanModel> {
  const { modules } = await loadedH0();
  const written = signalsOvalBytes(modules);
  const path = join(assets, SIGNALS_OVAL_ASSET);
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, written);
  expect(existsSync(path), `${SIGNALS_OVAL_ASSET} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
  const shipped = new Uint8Array(readFileSync(path));
  expect(new TextDecoder().decode(shipped)).toBe(new TextDecoder().decode(written));
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerTrackElementTypes(registry);
  registerParametricTypes(registry);
  const model = new PlanModel({ data: new Map([["modules", modules]]) });
  readPlanDocument(readDocument(shipped)!, new PlanDocument(model, { registry }));
  return model;
}

describe("the example plan of signals on an oval", () => {
  it("is the writer's plan, its oval and passing loop closed, its signal and poles anchored", async () => {
    const model = await shippedExample();
    const pieces = model.elements.filter((e): e is RefExt => e instanceof RefExt);
    expect(pieces).toHaveLength(26);
    const free = pieces.flatMap((piece) => [...piece.connectorPoses().keys()].filter((name) => piece.connections.get(name) === undefined));
    expect(free).toEqual([]);
    const objects = model.allElements().filter((e): e is TracksideObject => e instanceof TracksideObject);
    expect(objects.map((o) => o.type).sort()).toEqual(["ParamBarrier", "ParamSignal", "PropPole", "PropPole", "PropPole", "PropPole", "PropPole"]);
  });

  it("holds Local at the signal while Goods is in b1, with the barrier down, then lets it go and the two couple", async () => {
    const model = await shippedExample();
    const session = new TrainSession(model);
    const objects = model.allElements().filter((e): e is TracksideObject => e instanceof TracksideObject);
    const signal = objects.find((o) => o.type === "ParamSignal")!;
    const barrier = objects.find((o) => o.type === "ParamBarrier")!;
    const holds = (condition: string) => session.conditions.evaluate(condition);
    const seen = { heldAtStop: 0, barrierDownWhileHeld: true, clearedAt: -1, coupledAt: -1 };
    const local = () => session.trains.find((t) => t.name === "Local");
    for (let frame = 0; frame < 2000 && session.trains.length > 1; frame++) {
      session.step(20);
      for (const object of [signal, barrier]) object.tick(20, holds);
      const waiting = local();
      if (waiting !== undefined && waiting.appliedSpeed < 1e-6) {
        seen.heldAtStop++;
        expect(signal.stateText()).toBe("stop");
        if (barrier.stateText() !== "down" && seen.heldAtStop > 100) seen.barrierDownWhileHeld = false;
      }
      if (seen.heldAtStop > 0 && seen.clearedAt < 0 && signal.stateText() === "clear") seen.clearedAt = frame;
      if (session.trains.length === 1) seen.coupledAt = frame;
    }
    expect(seen.heldAtStop, "Local stood at the signal").toBeGreaterThan(50);
    expect(seen.barrierDownWhileHeld).toBe(true);
    expect(seen.clearedAt).toBeGreaterThan(0);
    expect(seen.coupledAt).toBeGreaterThan(seen.clearedAt);
    const [coupled] = session.trains;
    expect(coupled!.isDerailed()).toBe(false);
    expect(coupled!.vehicles.map((v) => v.wagonKey)).toEqual(["w1", "w2", "w3", "w4", "w5", "w6"]);
    const stored = model.elements.find((e) => e.type === "Trains")!.children!;
    expect(stored.map((t) => t.getAttribute("trainName"))).toEqual(["Goods"]);
  });
});
