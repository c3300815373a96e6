import { describe, expect, it } from "vitest";
import { ModuleRecord } from "../../track/library/module_record";
import { Rail } from "../../track/model/rail";
import type { CatalogStatus, RailKind, RailSubtype } from "../../track/model/rail_kinds";
import { adminEntries, countText, type AdminFilter } from "./admin_tab";

function module(name: string, rails: [string, RailKind, RailSubtype, CatalogStatus, string?][]): ModuleRecord {
  const record = new ModuleRecord(name, 1);
  for (const [id, kind, subtype, status, remark] of rails) {
    const rail = new Rail();
    rail.id = id;
    rail.kind = kind;
    rail.subtype = subtype;
    rail.catalogStatus = status;
    if (remark !== undefined) rail.texts.remark = remark;
    record.rails.set(id, rail);
  }
  return record;
}

const MODULES = [
  module("Alpha H0", [["A1", "straight", "none", "active"], ["A2", "switch", "left", "discontinued", "old turnout"]]),
  module("Beta N", [["B1", "switch", "right", "active"], ["B2", "curve", "none", "deprecated"]]),
];
const all: AdminFilter = { text: "", kind: undefined, subtype: undefined, discontinued: undefined };
const names = (filter: Partial<AdminFilter>) => adminEntries(MODULES, { ...all, ...filter }).map((entry) => `${entry.module}:${entry.rail.id}`);

describe("admin list", () => {
  it.each([
    [{}, ["Alpha H0:A1", "Alpha H0:A2", "Beta N:B1", "Beta N:B2"]],
    [{ text: "beta" }, ["Beta N:B1", "Beta N:B2"]],
    [{ text: "TURNOUT" }, ["Alpha H0:A2"]],
    [{ kind: "switch" as const }, ["Alpha H0:A2", "Beta N:B1"]],
    [{ kind: "switch" as const, subtype: "right" as const }, ["Beta N:B1"]],
    [{ discontinued: true }, ["Alpha H0:A2", "Beta N:B2"]],
    [{ discontinued: false, text: "alpha" }, ["Alpha H0:A1"]],
  ])("filter %j", (filter, expected) => {
    expect(names(filter)).toEqual(expected);
  });

  it("counts", () => {
    expect([countText(0, 4), countText(1, 1), countText(2, 4)]).toEqual(["0 elements", "1 of 1 element", "2 of 4 elements"]);
  });
});
