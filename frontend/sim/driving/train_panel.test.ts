// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { RunningTrain } from "../trains/running_train";
import type { SpeedDisplay } from "./speed_controls";
import { TrainPanel, trainItems, type PanelObject, type TrainPanelActions } from "./train_panel";

/** A panel over a train and a walker with actions that record what they are asked. */
function panel(started: boolean) {
  // No vehicles: the H0 gauge of 16.5 mm.
  const train = new RunningTrain("Goods", [], () => undefined);
  train.speed = 0.25;
  const objects: PanelObject[] = [
    { id: "t", name: "Goods", items: trainItems(train), train },
    { id: "w", name: "<b>Walker</b>", items: [{ type: "gauge", value: () => 5, maximum: 12.5, unit: "km/h", divisor: 87 }] },
  ];
  let selected = "t";
  let display: SpeedDisplay = "real";
  const asked: string[] = [];
  const record = (what: string) => (object?: PanelObject) => asked.push(object === undefined ? what : `${what} ${object.id}`);
  const actions: TrainPanelActions = {
    objects: () => objects,
    selected: () => selected,
    select: (object) => (selected = object.id),
    display: () => display,
    setDisplay: (next) => (display = next),
    shownScale: () => 1435 / 16.5,
    hasStart: (object) => started || object.train === undefined,
    storeStart: record("store"),
    storeAll: record("store all"),
    backToStart: record("back"),
    remove: record("delete"),
    stop: () => asked.push("stop"),
    setSpeed: () => asked.push("speed"),
    turnAround: () => asked.push("turn"),
    editComposition: () => asked.push("compose"),
  };
  const shown = new TrainPanel(actions);
  document.body.append(shown.element);
  shown.update();
  return { shown, asked, select: (id: string) => (selected = id) };
}

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((node) => node.textContent);

describe("the train panel", () => {
  it("lists the trains and the walkers with their first gauge (0.25 mm/ms at 16.5 mm gauge reads 78.27 km/h Real); names are text", () => {
    const { shown } = panel(true);
    expect(texts(shown.element, ".driveable-name")).toEqual(["Goods", "<b>Walker</b>"]);
    expect(texts(shown.element, ".driveable-value")).toEqual(["78.27 km/h", "5.00 km/h"]);
    expect(shown.element.querySelector(".driveable-name b")).toBeNull();
    expect(texts(shown.element, ".driveable-display")).toEqual(["Model", "Real (1:87)"]);
    expect(shown.element.querySelector(".driveable-display.real.selected")).not.toBeNull();
    (shown.element.querySelector(".driveable-display.model") as HTMLButtonElement).click();
    shown.update();
    expect(texts(shown.element, ".driveable-value")).toEqual(["0.90 km/h", "0.06 km/h"]);
    shown.destroy();
  });

  it("offers the selected one's start: Back to its start waits for a stored one; a walker shows its cockpit rows in place of the speed controls", () => {
    const { shown, asked, select } = panel(false);
    const back = shown.element.querySelector(".driveable-back-to-start") as HTMLButtonElement;
    expect([back.disabled, back.title]).toEqual([true, "No start stored yet: the pin stores one"]);
    (shown.element.querySelector(".driveable-store-start") as HTMLButtonElement).click();
    (shown.element.querySelector(".driveable-store-all") as HTMLButtonElement).click();
    expect(shown.element.querySelector(".driveable-speed-slider")).not.toBeNull();
    select("w");
    shown.update();
    expect(shown.element.querySelector(".driveable-speed-slider")).toBeNull();
    expect(shown.element.querySelectorAll(".driveable-cockpit .cockpit-row .speed-dial")).toHaveLength(1);
    const walkerBack = shown.element.querySelector(".driveable-back-to-start") as HTMLButtonElement;
    expect([walkerBack.disabled, walkerBack.title]).toEqual([false, ""]);
    walkerBack.click();
    (shown.element.querySelector(".driveable-delete") as HTMLButtonElement).click();
    expect(asked).toEqual(["store t", "store all", "back w", "delete w"]);
    shown.destroy();
  });
});
