import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { writeDocument } from "../../document/syntax/layout_writer";
import { definitionFromNode, definitionHash } from "./vehicle_files";
import { acceptsVehicleName, vehicleDefinition, vehicleMenuChoices, vehicleTarget, type SavedVehicles } from "./vehicle_menu";

const USABLE = '<f id="length" value="14000"/>';
// A single axle group makes the chassis unusable.
const UNUSABLE = '<f id="length" value="14000"/><array id="axleGroups"><map><f id="centreX" value="0"/></map></array>';

/** A group labelled "My coach" holding a box and a chassis (id 3), inside an outer group. */
function plan(vehicle = "", parameters = USABLE): { outer: PlanElement; group: PlanElement; box: PlanElement; chassis: PlanElement } {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  const attribute = vehicle === "" ? "" : ` vehicle="${vehicle}"`;
  const text =
    `<Plan version="5"><Group id="20"><Group id="10" label="My coach" pos="5,0,0"><Box id="2" pos="0,0,2"/>` +
    `<Chassis id="3" kind="chassis"${attribute}><parameters>${parameters}</parameters></Chassis></Group></Group></Plan>`;
  const [outer] = registry.build(readDocumentText(text)!, false, createElementContext()).children!;
  const group = outer!.children![0]!;
  const [box, chassis] = group.children!;
  return { outer: outer!, group, box: box!, chassis: chassis! };
}

const none: SavedVehicles = { has: () => false, hash: () => undefined };

describe("the vehicle a picked element is", () => {
  it("is the group around a chassis, the chassis itself naming its group, and nothing for elements without one", () => {
    const { outer, group, box, chassis } = plan();
    expect(vehicleTarget(group)).toMatchObject({ group, chassis });
    expect(vehicleTarget(chassis)).toMatchObject({ group, chassis });
    // A group holds a chassis among all its descendants.
    expect(vehicleTarget(outer)).toMatchObject({ group: outer, chassis });
    expect(vehicleTarget(box)).toBeUndefined();
  });

  it("saves as a RepObject named after the vehicle holding the group, its chassis naming the vehicle, readable as a running vehicle", () => {
    const { group, chassis } = plan();
    const definition = vehicleDefinition(vehicleTarget(group)!, "Coach A");
    expect(writeDocument(definition, true)).toMatch(/^<RepObject id="Coach A" label="Coach A">\s*<Group id="10" label="My coach"[^>]*>[\s\S]*<Chassis id="3"[^>]*vehicle="Coach A"/);
    expect(definitionFromNode(definition)).toMatchObject({ key: "Coach A", label: "Coach A", chassis: { length: 14000 } });
    // The plan's own chassis is left as it is; the menu's action names it after the save.
    expect(chassis.getAttribute("vehicle")).toBeUndefined();
  });
});

describe("the vehicle entries of the context menu", () => {
  const savedAs = (name: string, hash: string | undefined): SavedVehicles => ({ has: (n) => n === name, hash: (n) => (n === name ? hash : undefined) });

  it("offers saving under the group's label without a name, update while changed (else putting it on the track), and always saving as new for a saved vehicle", () => {
    expect(vehicleMenuChoices(vehicleTarget(plan().group)!, none)).toEqual([{ kind: "save", proposed: "My coach" }]);
    const named = vehicleTarget(plan("Coach A").group)!;
    const sameHash = definitionHash(vehicleDefinition(named, "Coach A"));
    expect(vehicleMenuChoices(named, savedAs("Coach A", sameHash))).toEqual([
      { kind: "put-on-track", name: "Coach A" },
      { kind: "save-new", proposed: "Coach A 2" },
    ]);
    expect(vehicleMenuChoices(named, savedAs("Coach A", "another"))).toEqual([
      { kind: "update", name: "Coach A" },
      { kind: "save-new", proposed: "Coach A 2" },
    ]);
    // A name the user no longer has, or an unusable chassis, is saved afresh.
    expect(vehicleMenuChoices(named, none)).toEqual([{ kind: "save", proposed: "My coach" }]);
    expect(vehicleMenuChoices(vehicleTarget(plan("Coach A", UNUSABLE).group)!, savedAs("Coach A", sameHash))).toEqual([{ kind: "save", proposed: "My coach" }]);
  });

  it("tells the hash apart only by what changed, not by the chassis being named nor the group's place", () => {
    const { group, box } = plan();
    const target = vehicleTarget(group)!;
    const before = definitionHash(vehicleDefinition(target, "Coach A"));
    target.chassis.setAttribute("vehicle", "Coach A");
    expect(definitionHash(vehicleDefinition(target, "Coach A"))).toBe(before);
    // Moved and turned in the plan, the vehicle is the same.
    const placed = group as PositionedElement;
    placed.setPoseParts(new Pose(new Vec3(900, -40, 3), new Vec3(0, 1, 0)));
    expect(definitionHash(vehicleDefinition(target, "Coach A"))).toBe(before);
    expect(placed.position).toEqual(new Vec3(900, -40, 3));
    box.setAttribute("label", "roof");
    expect(definitionHash(vehicleDefinition(target, "Coach A"))).not.toBe(before);
  });

  it.each([
    ["Coach A", true],
    ["  Coach B  ", true],
    ["", false],
    ["   ", false],
    ["quarn.coach", false],
    ["  quarn.mine", false],
    ["Taken", false],
    [" Taken ", false],
  ])("accepts the name %j: %s", (name, accepted) => {
    expect(acceptsVehicleName(name, { has: (n) => n === "Taken" })).toBe(accepted);
  });
});
