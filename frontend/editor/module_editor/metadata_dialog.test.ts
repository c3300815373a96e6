import { describe, expect, it } from "vitest";
import { ModuleRecord, readModuleInto } from "../../track/library/module_record";
import { nodeOf, trackRegistry } from "../../track/testing/track_registry";
import { applyMetadata, badMetadataField } from "./metadata_dialog";

function module(): ModuleRecord {
  const record = new ModuleRecord("M", 1);
  readModuleInto(
    record,
    nodeOf(`<Module name="M" tracksize="16.5" bedding="30" author="A">
      <Rail name="S" kind="straight"><Connector name="c0" dir="-1,0,0"/></Rail>
      <Rail name="B" kind="straight" trackMaterial="brass"><Connector name="c0" dir="-1,0,0"/></Rail>
    </Module>`),
    trackRegistry(),
    undefined,
  );
  return record;
}

describe("module metadata", () => {
  it("saving sets and removes attributes and gives the rails the new gauge, bedding and material (a rail's own material stays)", () => {
    const record = module();
    applyMetadata(record, { tracksize: "9", bedding: "22", trackMaterial: "steel", author: "", manufacturer: " Maker ", scale: "160" });
    expect([record.gauge, record.bedding, record.trackMaterial, record.info.author, record.info.manufacturer, record.info.scale]).toEqual([9, 22, "steel", undefined, "Maker", 160]);
    expect(record.attributes.has("author")).toBe(false);
    const [plain, brass] = [record.rails.get("S")!, record.rails.get("B")!];
    expect([plain.gauge, plain.bedding, plain.trackMaterial(), brass.trackMaterial()]).toEqual([9, 22, "steel", "brass"]);
  });

  it.each([
    [{ tracksize: "abc" }, "tracksize"],
    [{ producedFrom: "1990", scale: "1:87" }, "scale"],
    [{ tracksize: "", author: "x" }, undefined],
  ])("a number field without a number is named: %j", (values, bad) => {
    expect(badMetadataField(values)).toBe(bad);
  });
});
