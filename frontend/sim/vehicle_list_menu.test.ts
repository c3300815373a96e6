import { describe, expect, it } from "vitest";
import { ElementRegistry } from "../document/elements/element_registry";
import { registerElementTypes } from "../document/elements/element_types";
import { ParametricElement } from "../document/elements/parametric_element";
import { registerSolidTypes } from "../objects/solids/register_solids";
import { registerParametricTypes } from "../objects/types/register_types";
import { PositionedElement } from "../document/elements/positioned_element";
import { readDocumentText } from "../document/syntax/layout_reader";
import { EditorDriver } from "../editor/testing/editor_driver";
import { insertVehicleCopy, vehicleListEntries } from "./vehicle_list_menu";
import { copyScaleFactor, VEHICLE_ATTRIBUTE } from "./vehicles/vehicle_menu";

/** A saved vehicle "Flat wagon": a group (id 9001) with a quad and a chassis naming the vehicle; `scale` the definition's own. */
function definition(scale = "") {
  const own = scale === "" ? "" : ` scale="${scale}"`;
  return readDocumentText(
    `<RepObject id="Flat wagon" label="Flat wagon"${own}><Group id="9001" label="Wagon"><TriangleMesh id="9004" triangles="0,1,2,0,2,3" positions="-60,-16,25,60,-16,25,60,16,25,-60,16,25"/>` +
      `<Chassis id="9003" kind="chassis" vehicle="Flat wagon"><parameters><f id="length" value="13242"/></parameters></Chassis></Group></RepObject>`,
  )!;
}

const noAction = { edit: () => undefined, earlierVersions: () => undefined, remove: () => undefined };

describe("the menu of an own vehicle in the train tab", () => {
  it("offers Edit only while the plan may be edited, and always earlier versions and removal", () => {
    expect(vehicleListEntries(true, noAction).map((entry) => entry.title)).toEqual(["Edit", "Earlier versions…", "Remove from my vehicles…"]);
    expect(vehicleListEntries(false, noAction).map((entry) => entry.title)).toEqual(["Earlier versions…", "Remove from my vehicles…"]);
  });

  it.each([
    [87, 160, 87 / 160],
    [160, 87, 160 / 87],
    [undefined, 87, 1],
    [0, 87, 1],
    [Number.NaN, 87, 1],
    [87, Number.POSITIVE_INFINITY, 1],
  ])("brings a vehicle at 1:%s to a plan at 1:%s by %s", (vehicle, plan, factor) => {
    expect(copyScaleFactor(vehicle, plan)).toBeCloseTo(factor, 12);
  });

  it("Edit inserts one labelled, selected copy with fresh ids, its body scaled by the vehicle's own scale to the plan's and its chassis kept, undone in one step", () => {
    const driver = new EditorDriver();
    const editor = driver.editor;
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    registerParametricTypes(registry);
    registerSolidTypes(registry);
    const first = insertVehicleCopy(editor, definition(), "Flat wagon", registry)!;
    const second = insertVehicleCopy(editor, definition("2"), "Flat wagon", registry)!;
    for (const copy of [first, second]) {
      expect(copy.label).toBe("Flat wagon");
      expect(copy.children?.find((child) => child.type === "Chassis")?.getAttribute(VEHICLE_ATTRIBUTE)).toBe("Flat wagon");
    }
    const ids = [first, second].flatMap((copy) => [...copy.walk()].map((element) => element.id));
    expect(new Set(ids).size).toBe(6);
    expect(editor.selection.normalised()).toEqual([second]);
    // Drawn at 1:2 in a plan at 1:1, the copy's body is twice the size.
    const positions = (copy: PositionedElement) => String(copy.children?.find((child) => child.type === "TriangleMesh")?.toNode()["positions"]);
    expect(positions(first)).toBe("-60,-16,25,60,-16,25,60,16,25,-60,16,25");
    expect(positions(second).split(",").map(Number)).toEqual([-120, -32, 50, 120, -32, 50, 120, 32, 50, -120, 32, 50]);
    // The chassis measures the prototype: its length stays.
    const chassis = second.children?.find((child) => child.type === "Chassis");
    expect(chassis instanceof ParametricElement && chassis.parameters.get("length", "f")).toBe(13242);
    expect(driver.model.undo()).toBe(true);
    expect(driver.model.find(second.id)).toBeUndefined();
    expect(driver.model.find(first.id)).toBeInstanceOf(PositionedElement);
  });
});
