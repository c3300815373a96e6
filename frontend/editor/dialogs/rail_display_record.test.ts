// The rail display record: choices common to several pieces, the attribute
// changes of an answer (bit 1024 the inverse of the markings), one undo step
// over several pieces, the JSON form with bad input, the stored defaults for
// new pieces (migration from the legacy text, rusty rails at first, a failed
// store logged) and the overrides' effect on bits and name labels.
import { describe, expect, it } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerSettingGroups } from "../../platform/settings/general_settings";
import { PlanModel } from "../../document/plan/plan_model";
import { effectiveBits, HIDE_MARKINGS, type RailDisplay } from "../../track/drawing/display_bits";
import { nameLabel } from "../../track/drawing/name_label";
import { applyNewPieceDefaults } from "../../track/placed/new_piece_display";
import { RefExt } from "../../track/placed/ref_ext";
import { pageLifetimeStore } from "../frame/new_element_memory";
import { LEGACY_NEW_ELEMENT_DISPLAY, registerRailDisplaySettings } from "./dialog_settings";
import { applyRailDisplay, commonDisplay, displayAttributeChanges, railDisplayJson, readRailDisplay } from "./rail_display_record";
import { loadNewPieceDefaults, NEW_ELEMENTS_RECORD, readRecord, storeNewPieceDefaults } from "./rail_display_store";

function piece(id: string, attributes: Record<string, string> = {}): RefExt {
  const made = new RefExt();
  made.id = id;
  made.moduleName = "M";
  made.railName = "Straight 230 mm";
  for (const [name, text] of Object.entries(attributes)) made.setAttribute(name, text);
  return made;
}

describe("choices common to several pieces", () => {
  it("keeps what all share and leaves out what differs", () => {
    const a = piece("1", { vm: "109", color: "#ff0000", rns: "1" });
    const b = piece("2", { vm: "108", color: "#ff0000", rns: "2" });
    const common = commonDisplay([a, b]);
    expect(common.centerLine).toBeUndefined();
    expect([common.bedding, common.sleepers, common.markings, common.showElementName, common.textHeight]).toEqual([true, false, true, undefined, 30]);
    expect(common.color).toEqual({ r: 1, g: 0, b: 0, a: 1 });
    expect(commonDisplay([a, piece("3")]).color).toBeUndefined();
  });
});

describe("the attribute changes of an answer", () => {
  it.each<[string, Record<string, string>, RailDisplay, [string, string][]]>([
    ["nothing answered", {}, {}, []],
    ["an answer equal to the piece", {}, { bedding: true, separatorLines: true, lineStyle: "solid", textHeight: 30 }, []],
    ["centre line on, bedding off", {}, { centerLine: true, bedding: false }, [["vm", "101"]]],
    ["markings off sets bit 1024", {}, { markings: false }, [["vm", String(108 | HIDE_MARKINGS)]]],
    ["markings on clears it", { vm: String(108 | HIDE_MARKINGS) }, { markings: true }, [["vm", "108"]]],
    ["colours, name, height rounded down, lines", {}, { beddingColor: { r: 0, g: 0, b: 1, a: 1 }, showElementName: "long", textHeight: 12.8, textHorizontal: false, lineWidth: 0.5, lineStyle: "dashed" },
      [["bc", "0000ff"], ["rns", "2"], ["rnh", "12"], ["textHorizontal", "false"], ["lineWidth", "0.5"], ["lineStyle", "dashed"]]],
  ])("%s", (_name, attributes, answer, expected) => {
    expect([...displayAttributeChanges(piece("1", attributes), answer)]).toEqual(expected);
  });

  it("changes several pieces in one undo step, only where they differ", () => {
    const model = new PlanModel();
    model.add([piece("1", { vm: "109" }), piece("2")]);
    const pieces = model.elements as RefExt[];
    expect(applyRailDisplay(model, pieces, { centerLine: true, sleepers: true })).toBe(true);
    expect(model.elements.map((e) => (e as RefExt).displayBits)).toEqual([125, 125]);
    expect(applyRailDisplay(model, model.elements as RefExt[], { centerLine: true })).toBe(false);
    model.undo();
    expect(model.elements.map((e) => (e as RefExt).displayBits)).toEqual([109, 108]);
  });
});

describe("the JSON form", () => {
  it("writes every key, unset as null, and reads it back", () => {
    const display: RailDisplay = { centerLine: true, markings: false, lineStyle: "dotted", showElementName: "short", textHeight: 20, color: { r: 1, g: 0, b: 0, a: 0.5 } };
    const json = railDisplayJson(display);
    expect(json.bedding).toBeNull();
    expect(readRailDisplay(JSON.parse(JSON.stringify(json)))).toEqual({ ...display, color: readRailDisplay({ color: json.color }).color });
  });

  it.each<[string, unknown, RailDisplay]>([
    ["an array", [1, 2], {}],
    ["a number", 5, {}],
    ["null", null, {}],
    ["wrong types", { centerLine: "yes", textHeight: "30", lineWidth: Number.NaN, showElementName: "all" }, {}],
    ["null values", { centerLine: null, color: null, lineStyle: null }, {}],
    ["another line style", { lineStyle: "wavy" }, { lineStyle: "solid" }],
    ["the older 3-D key", { experimentalReal3d: true }, { real3d: true }],
    ["both 3-D keys", { real3d: false, experimentalReal3d: true }, { real3d: false }],
    ["an unreadable colour", { color: "not a colour", beddingColor: 12 }, {}],
  ])("%s", (_name, value, expected) => {
    expect(readRailDisplay(value)).toEqual(expected);
  });
});

describe("the defaults for new pieces", () => {
  const settingsWith = (legacy: string) => {
    const settings = new SettingsRegistry();
    registerSettingGroups(settings);
    registerRailDisplaySettings(settings);
    if (legacy !== "") settings.setString(LEGACY_NEW_ELEMENT_DISPLAY, legacy);
    return settings;
  };

  it("are rusty rails when nothing is stored", async () => {
    expect(await loadNewPieceDefaults(pageLifetimeStore("rail-display"), settingsWith(""))).toEqual({ railRusty: true });
  });

  it("are taken over once from the legacy setting text", async () => {
    const store = pageLifetimeStore("rail-display");
    expect(await loadNewPieceDefaults(store, settingsWith('{"sleepers": true, "showElementName": "long"}'))).toEqual({ sleepers: true, showElementName: "long" });
    expect(await readRecord(store, NEW_ELEMENTS_RECORD)).toEqual({ sleepers: true, showElementName: "long" });
  });

  it("are read from the store before the legacy text; a failed store is logged and keeps the old record", async () => {
    const store = pageLifetimeStore("rail-display");
    await storeNewPieceDefaults(store, { centerLine: true });
    expect(await loadNewPieceDefaults(store, settingsWith('{"sleepers": true}'))).toEqual({ centerLine: true });
    const logged: string[] = [];
    const failing = { ...store, write: async () => Promise.reject(new Error("disk full")) };
    await storeNewPieceDefaults(failing, { sleepers: true }, (message) => logged.push(message));
    expect(logged).toEqual(["Failed to store new-element display defaults"]);
    expect(await readRecord(store, NEW_ELEMENTS_RECORD)).toEqual({ centerLine: true });
  });

  it("give a new piece every defined flag, colour, line and name choice", () => {
    const made = piece("1");
    applyNewPieceDefaults(made, { railRusty: true, bedding: false, lineStyle: "dotted", lineWidth: 2, textHeight: 7.9, showElementName: "short", sleeperColor: { r: 0, g: 1, b: 0, a: 1 } });
    expect([made.displayBits, made.lineStyle, made.lineWidth, made.nameHeight, made.nameShown, made.sleeperColor?.g]).toEqual([(108 | 256) & ~8, "dotted", 2, 7, 1, 1]);
  });
});

describe("the display overrides on a piece", () => {
  it("force flags on and off and replace the name's mode, height and direction", () => {
    expect(effectiveBits(108, { centerLine: true, separatorLines: false, markings: false })).toBe(1 | 4 | 8 | 64 | HIDE_MARKINGS);
    const made = piece("1", { rns: "0" });
    expect(nameLabel(made)).toBeUndefined();
    const label = nameLabel(made, { showElementName: "long", textHeight: 0, textHorizontal: false });
    expect([label?.text, label?.height, label?.horizontal]).toEqual(["Straight 230 mm", 30, false]);
    expect(nameLabel(piece("2", { rns: "2" }), { showElementName: "none" })).toBeUndefined();
  });
});
