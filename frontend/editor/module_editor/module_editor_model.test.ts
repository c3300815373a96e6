import { describe, expect, it } from "vitest";
import { Rail } from "../../track/model/rail";
import type { CatalogStatus, RailKind } from "../../track/model/rail_kinds";
import { listedRails, newModuleNameProblem, railFields, webAddress } from "./module_editor_model";

function rail(id: string, kind: RailKind, status: CatalogStatus = "active"): Rail {
  const made = new Rail();
  made.id = id;
  made.kind = kind;
  made.catalogStatus = status;
  return made;
}

describe("module editor rules", () => {
  it("a new module may not take the name of a known one (nor an empty name)", () => {
    const libraries = { hasModule: (name: string) => name === "Quillmore H0" };
    expect([newModuleNameProblem("Quillmore H0", libraries), newModuleNameProblem("  Quillmore H0 ", libraries), newModuleNameProblem("   ", libraries), newModuleNameProblem("Mine", libraries)]).toEqual([
      "exists",
      "exists",
      "empty",
      "",
    ]);
  });

  it("the rail list filters by kind and hides deprecated and discontinued rails unless asked", () => {
    const rails = [rail("a", "straight"), rail("b", "curve"), rail("c", "straight", "discontinued"), rail("d", "straight", "deprecated")];
    const ids = (list: Rail[]) => list.map((r) => r.id);
    expect(ids(listedRails(rails, undefined, false))).toEqual(["a", "b"]);
    expect(ids(listedRails(rails, "straight", false))).toEqual(["a"]);
    expect(ids(listedRails(rails, "straight", true))).toEqual(["a", "c", "d"]);
  });

  it.each([
    ["straight", [true, false, false]],
    ["transition", [true, false, false]],
    ["curve", [false, true, true]],
    ["crossing", [true, false, true]],
    ["crossswitch", [true, false, true]],
    ["switch", [false, false, false]],
    ["flex", [false, false, false]],
  ] as const)("a %s offers length, radius, angle: %j", (kind, [length, radius, angle]) => {
    expect(railFields(kind)).toEqual({ length, radius, angle });
  });

  it.each([
    ["https://example.org/track", "https://example.org/track"],
    ["http://example.org", "http://example.org/"],
    ["javascript:alert(1)", undefined],
    ["file:///etc/passwd", undefined],
    ["www.example.org", undefined],
    [undefined, undefined],
  ])("the manufacturer address %s is a link to %s", (text, link) => {
    expect(webAddress(text)).toBe(link);
  });
});
