import { describe, expect, it } from "vitest";
import { nodeItems } from "../../document/syntax/document_node";
import { writeDocument } from "../../document/syntax/layout_writer";
import { nodeOf, trackRegistry } from "../testing/track_registry";
import { ModuleRecord, readModuleInto } from "../library/module_record";
import { ModuleElement } from "./module_element";
import { defaultTrackProfile, TrackProfile } from "./track_profile";

describe("track profiles", () => {
  it.each([
    [{ scale: 87, gauge: 16.5, bedding: 30, roadbed: false }, [2.1, 2.5, 29.7, 3, 18, 1.98, 39.1, 59.1, 8]],
    [{ scale: 160, gauge: 9, bedding: 17, roadbed: false }, [1.14, 1.36, 16.2, 1.63, 9.79, 1.08, 21.31, 32.19, 4.35]],
    [{ scale: 87, gauge: 16.5, bedding: 40, roadbed: true }, [2.1, 2.5, 29.7, 3, 18, 1.98, 29.7, 40, 8]],
    [{ scale: undefined, gauge: 16.5, bedding: undefined, roadbed: false }, [2.1, 2.5, 29.7, 3, 18, 1.98, 39.1, 59.1, 8]],
  ])("derives its defaults from %j", (basis, expected) => {
    const p = defaultTrackProfile(basis);
    expect([p.railWidth, p.railHeight, p.sleeperLength, p.sleeperWidth, p.sleeperDistance, p.sleeperHeight, p.ballastTopWidth, p.ballastBottomWidth, p.ballastHeight]).toEqual(expected);
    expect([p.railMaterial.id, p.sleeperMaterial.id, p.ballastMaterial.id, p.centerConductor]).toEqual(["iron", "oak", "granite", "none"]);
  });

  it("lays stored parameters over the defaults and follows the module's basis", () => {
    const profile = trackRegistry().build(
      nodeOf('<Profile kind="profile"><parameters><f name="sleeperDistance" value="20"/><s name="centerConductor" value="studs"/></parameters></Profile>'),
      true,
      undefined,
    ) as TrackProfile;
    expect(profile).toBeInstanceOf(TrackProfile);
    expect([profile.values().sleeperDistance, profile.values().centerConductor]).toEqual([20, "studs"]);
    profile.setBasis({ scale: 160, gauge: 9, bedding: 17, roadbed: false });
    expect([profile.values().sleeperDistance, profile.values().sleeperWidth]).toEqual([20, 1.63]);
  });
});

describe("the profile of a library module", () => {
  // Sleeper length, ballast top and bottom: a module without `bedding` lays its
  // sleepers on the default bedding of 30, clamped to its gauge.
  it.each([
    ["H0 without bedding", 'scale="87"', [29.7, 39.1, 59.1]],
    ["N without bedding", 'scale="160" tracksize="9"', [16.2, 21.31, 32.19]],
    ["G without bedding", 'scale="22.5" tracksize="45"', [45 + 5.3 * Math.min(87 / 22.5, (45 * 0.3) / 2.5), 0, 0]],
    ["H0 road bed without bedding", 'scale="87" roadbed="true"', [29.7, 29.7, 30]],
    ["N with its own bedding", 'scale="160" tracksize="9" bedding="12"', [12, 17.11, 27.99]],
  ])("%s", (_, attributes, [sleeper, top, bottom]) => {
    const record = new ModuleRecord("M", 1);
    readModuleInto(record, nodeOf(`<Module name="M" ${attributes}><Profile kind="profile"/></Module>`), trackRegistry(), undefined);
    const values = record.profile!.values();
    expect(values.sleeperLength).toBeCloseTo(sleeper!, 2);
    if (top !== 0) expect([values.ballastTopWidth, values.ballastBottomWidth]).toEqual([top, bottom]);
  });
});

describe("modules carried by a plan", () => {
  it("keep their document tree and write it back unchanged", () => {
    const text = '<Lib id="Lib"><Module id="12" name="Mine" odd="1"><Rail name="r" kind="curve" unknown="x"><Connector name="c0"/></Rail></Module></Lib>';
    const lib = trackRegistry().build(nodeOf(text), false, undefined);
    const module = lib.children![0] as ModuleElement;
    expect(module).toBeInstanceOf(ModuleElement);
    expect([module.id, module.moduleName]).toEqual(["12", "Mine"]);
    expect(writeDocument(lib.toNode(false), true)).toBe(writeDocument(nodeOf(text), true));
    expect(writeDocument(module.clone().toNode(false), true)).toBe(writeDocument(nodeItems(nodeOf(text))[0]!, true));
  });
});
