import { afterEach, describe, expect, it, vi } from "vitest";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { PlanElement } from "../../document/elements/plan_element";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { deadEnd } from "../testing/track_fixtures";
import { chassisLayout, DEFAULT_CHASSIS } from "./chassis";
import { buildRunningTrain, trainAttributes, TRAIN_TYPE, WAGON_TYPE } from "./train_documents";
import { shippedVehicle } from "./vehicle_definitions";

afterEach(() => vi.restoreAllMocks());

function trainElement(attributes: Record<string, string>, wagons: Record<string, string>[] = []): PlanElement {
  const train = new PlanElement();
  train.type = TRAIN_TYPE;
  train.id = "40";
  for (const [name, value] of Object.entries(attributes)) train.setAttribute(name, value);
  train.children = wagons.map((entries) => {
    const wagon = new PlanElement();
    wagon.type = WAGON_TYPE;
    for (const [name, value] of Object.entries(entries)) wagon.setAttribute(name, value);
    return wagon;
  });
  return train;
}

describe("train documents", () => {
  it("runs a train without wagons as one placeholder 91.99 long at gauge 16.5, named Train", async () => {
    const { plan, pieces } = await deadEnd(2);
    const running = buildRunningTrain(trainElement({ instance: pieces[0]!.id, from: "c0", to: "c1", into: "200" }), plan.find, shippedVehicle);
    expect(running.name).toBe("Train");
    expect(running.vehicles).toHaveLength(1);
    expect(running.vehicles[0]!.placeholder).toBe(true);
    expect(running.vehicles[0]!.length).toBeCloseTo(91.99, 2);
    expect(running.placed).toBe(true);
  });

  it("gives a duplicate wagon key the train's id, # and its index, and turns reversed wagons", async () => {
    const { plan, pieces } = await deadEnd(2);
    const element = trainElement({ instance: pieces[1]!.id, from: "c0", to: "c1", into: "220", trainName: "Goods" }, [
      { key: "k", bodyRef: "quarn.freightWagon" },
      { key: "k", bodyRef: "quarn.coach", reversed: "1" },
      { key: "", bodyRef: "unknown.wagon" },
    ]);
    const running = buildRunningTrain(element, plan.find, shippedVehicle);
    expect(running.vehicles.map((v) => [v.wagonKey, v.definitionKey, v.reversed, v.placeholder])).toEqual([
      ["k", "quarn.freightWagon", false, false],
      ["40#1", "quarn.coach", true, false],
      ["40#2", "unknown.wagon", false, true],
    ]);
  });

  it.each([
    [{ into: "NaN" }, "into"],
    [{ into: "12", speed: "fast" }, "speed"],
    [{ pos: "1,2" }, "pos"],
  ])("leaves a train with %o unplaced and says so", async (attributes, word) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { plan, pieces } = await deadEnd(1);
    const running = buildRunningTrain(trainElement({ instance: pieces[0]!.id, from: "c0", to: "c1", ...attributes }), plan.find, shippedVehicle);
    expect(running.placed).toBe(false);
    expect(warn.mock.calls.flat().join(" ")).toContain(word);
  });

  it("reads a Train's and a Wagon's own and older attributes quietly and warns of any other, keeping it", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    const text =
      '<Trains id="1"><Train id="2" instance="9" from="a" to="b" into="3" pos="1,2,3" speed="0" direction="-1" trainName="G" driveMode="free" activeWagonIndex="0" headlight="1" colour="red">' +
      '<Wagon key="w" bodyRef="x" reversed="1" wagonId="4" name="n" length="90" massKg="20" hideAxles="1" paint="blue"/><Coupler kind="hook"/></Train></Trains>';
    const trains = registry.build(readDocumentText(text)!, false, undefined);
    expect(warn.mock.calls.map((call) => call[0])).toEqual(["Stored unknown attribute colour=red for Train", "Stored unknown attribute paint=blue for Wagon"]);
    const train = trains.children![0]!;
    expect([train.getAttribute("colour"), train.children![0]!.getAttribute("paint"), train.children![1]!.getAttribute("kind")]).toEqual(["red", "blue", "hook"]);
    expect(train.clone().children![0]!.getAttribute("paint")).toBe("blue");
  });

  it("places the head at the route point nearest to pos when into is missing, and stores it back", async () => {
    const { plan, pieces } = await deadEnd(2);
    const running = buildRunningTrain(trainElement({ instance: pieces[1]!.id, from: "c0", to: "c1", pos: "400,0,0", speed: "0.1", direction: "-1" }), plan.find, shippedVehicle);
    expect(running.headPlace()!.distance).toBeCloseTo(170, 0);
    const stored = trainAttributes(running);
    expect([stored.get("instance"), stored.get("from"), stored.get("to"), stored.get("speed"), stored.get("direction")]).toEqual([pieces[1]!.id, "c0", "c1", "0.1", "1"]);
  });

  it("gives an empty axleGroups at length 14000 single axles at ±4060 and a front group ahead of the rear", () => {
    const layout = chassisLayout({ ...DEFAULT_CHASSIS, length: 14000 });
    expect(layout.rear.centreX).toBeCloseTo(-4060, 9);
    expect(layout.front.centreX).toBeCloseTo(4060, 9);
    expect(layout.frontBogiePosition - layout.rearBogiePosition).toBeCloseTo(8120, 9);
  });
});
