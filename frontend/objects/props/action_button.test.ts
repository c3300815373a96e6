import { beforeAll, describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { switchSignals } from "../../document/links/condition_sources";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { ACTION_BUTTON, hitsButton, PRESS_MS } from "./action_button";
import { ActionButtonObject } from "./action_button_object";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** A button element of the kind with the values, driving its own switch state. */
function button(kind: string, values: Values = {}): ActionButtonObject {
  return typedElement(ACTION_BUTTON, values, kind, new ActionButtonObject());
}

/** A click straight down on the button's centre. */
const DOWN = new Ray({ x: 0, y: 0, z: 1000 }, { x: 0, y: 0, z: -1 });

/** Whether the "switch" signal of the plan holding only this element is on. */
const signal = (element: ActionButtonObject) => switchSignals([element]).get("switch") ?? false;

describe("ActionButton", () => {
  it.each(["push_button", "rocker"])("a %s at defaults unites to a manifold-watertight body of positive volume", async (kind) => {
    const report = await client.classify(await finalMesh(button(kind)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, { x: number; y: number; z: number }, { x: number; y: number; z: number }, boolean]>([
    ["straight down on the centre: hit", { x: 0, y: 0, z: 500 }, { x: 0, y: 0, z: -1 }, true],
    ["down just inside the radius: hit", { x: 149, y: 0, z: 500 }, { x: 0, y: 0, z: -1 }, true],
    ["down just outside the radius: miss", { x: 151, y: 0, z: 500 }, { x: 0, y: 0, z: -1 }, false],
    ["level just below the top: hit", { x: -500, y: 0, z: 119 }, { x: 1, y: 0, z: 0 }, true],
    ["level just above the top: miss", { x: -500, y: 0, z: 121 }, { x: 1, y: 0, z: 0 }, false],
    ["level below the base: miss", { x: -500, y: 0, z: -1 }, { x: 1, y: 0, z: 0 }, false],
    ["pointing away: miss", { x: 0, y: 0, z: 500 }, { x: 0, y: 0, z: 1 }, false],
    ["slanting in through the side: hit", { x: -400, y: 0, z: 400 }, { x: 1, y: 0, z: -1 }, true],
  ])("the hit cylinder of a 200 button and a ray %s", (_name, origin, direction, hit) => {
    expect(hitsButton(new Ray(origin, direction), 200)).toBe(hit);
  });

  it("a momentary push button is on for exactly 400 ms of view time per click, never changes on, and the switch signal follows", () => {
    const element = button("push_button", { mode: "momentary" });
    expect(element.click(DOWN)).toBe(true);
    expect([element.view().bool("on"), signal(element), element.stateKey()]).toEqual([false, true, "on:0"]);
    element.advance(PRESS_MS - 1);
    expect([signal(element), element.stateKey()]).toEqual([true, `on:${PRESS_MS - 1}`]);
    expect(element.advance(1)).toBe(true);
    expect([element.view().bool("on"), signal(element), element.stateKey()]).toEqual([false, false, "off"]);
    expect(element.advance(16)).toBe(false);
  });

  it.each<[string, string, Values]>([
    ["a toggle push button", "push_button", {}],
    ["a rocker, whatever its mode", "rocker", { mode: "momentary" }],
  ])("%s flips on at each click and drives the named condition", (_name, kind, values) => {
    const element = button(kind, { ...values, condition: " gate " });
    element.click(DOWN);
    expect([element.view().bool("on"), switchSignals([element]).get("gate")]).toEqual([true, true]);
    element.advance(PRESS_MS);
    expect(element.stateKey()).toBe("on");
    element.click(DOWN);
    element.advance(PRESS_MS);
    expect([element.view().bool("on"), switchSignals([element]).get("gate"), element.stateKey()]).toEqual([false, false, "off"]);
  });

  it("a click beside the button is not taken", () => {
    const element = button("push_button");
    expect(element.click(new Ray({ x: 1000, y: 0, z: 1000 }, { x: 0, y: 0, z: -1 }))).toBe(false);
    expect([element.view().bool("on"), element.stateKey()]).toEqual([false, "off"]);
  });

  it.each(["push_button", "rocker"])("the clicks and frames of a %s press move its cap and indicator without rebuilding the parts", (kind) => {
    const element = button(kind);
    const rest = element.mesh().bounds();
    const builds = element.buildCount;
    element.click(DOWN);
    element.advance(PRESS_MS / 2);
    const pressed = element.mesh().bounds();
    expect(pressed.upper.z).not.toBeCloseTo(rest.upper.z, 3);
    element.advance(PRESS_MS);
    element.mesh();
    expect(element.buildCount).toBe(builds);
  });

  it("a copy takes a running press along, and a rocker cannot be mirrored", () => {
    const element = button("push_button", { mode: "momentary" });
    element.click(DOWN);
    element.advance(100);
    const copy = element.clone() as ActionButtonObject;
    expect([copy instanceof ActionButtonObject, copy.stateKey(), signal(copy)]).toEqual([true, "on:100", true]);
    expect(ACTION_BUTTON.mirrorFix!(button("rocker").view())).toBeUndefined();
    expect(ACTION_BUTTON.mirrorFix!(button("push_button").view())).toBeDefined();
  });

  it.each<[string, Values]>([
    ["a size beyond the range", { size: 1e308 }],
    ["a size that is no number", { size: Number.NaN }],
  ])("%s reads as a clamp or the default: the mesh stays finite", (_name, values) => {
    const bounds = button("push_button", values).mesh().bounds();
    expect([bounds.lower.x, bounds.upper.x, bounds.upper.z].every(Number.isFinite)).toBe(true);
  });
});
