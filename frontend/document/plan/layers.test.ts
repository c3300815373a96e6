import { describe, expect, it } from "vitest";
import { layerMode, readLayer, writeLayer, type LayerDisplay, type LayerRecord } from "./layers";

const layer = (mode: string | undefined, extra: Record<string, string> = {}) => ({
  _type: "Layer",
  name: "n",
  alias: "a",
  ...(mode === undefined ? {} : { mode }),
  ...extra,
});
const state = (l: LayerRecord) => [l.visible, l.locked, l.display];

describe("layer modes", () => {
  it.each([
    ["0", {}, false, [false, false, "normal"]],
    ["1", {}, false, [true, false, "mesh"]],
    ["2", {}, false, [true, true, "normal"]],
    ["2", {}, true, [true, true, "mesh"]],
    ["3", {}, false, [true, false, "normal"]],
    [undefined, {}, false, [true, false, "normal"]],
    ["x", {}, false, [true, false, "normal"]],
    ["2", { locked: "false" }, false, [true, false, "normal"]],
    ["3", { display: "sepia" }, false, [true, false, "normal"]],
    ["3", { display: "xray" }, false, [true, false, "xray"]],
    ["3", { display: "wireframe" }, true, [true, false, "normal"]],
    ["1", { display: "wireframe" }, true, [true, false, "wireframe"]],
    ["2", { locked: "false" }, true, [true, true, "mesh"]],
  ])("mode %j with %j (legacy %s) reads as visible, locked, display %j", (mode, extra, legacy, expected) => {
    expect(state(readLayer(layer(mode, extra), legacy))).toEqual(expected);
  });

  it("writes every combination so that it reads back the same", () => {
    const displays: LayerDisplay[] = ["normal", "faint", "wireframe", "mesh", "xray"];
    for (const visible of [true, false]) {
      for (const locked of [true, false]) {
        for (const display of displays) {
          const record: LayerRecord = { name: "7", alias: "layer 7", visible, locked, display };
          expect(readLayer(writeLayer(record), false)).toEqual(record);
        }
      }
    }
  });

  it("writes only the mode where it says everything", () => {
    expect(writeLayer({ name: "0", alias: "layer 0", visible: true, locked: false, display: "normal" })).toEqual({
      _type: "Layer",
      name: "0",
      alias: "layer 0",
      mode: "3",
    });
    const faint: LayerRecord = { name: "f", alias: "", visible: true, locked: false, display: "faint" };
    expect([layerMode(faint), writeLayer(faint)["display"], writeLayer(faint)["locked"]]).toEqual([2, "faint", "false"]);
  });
});
