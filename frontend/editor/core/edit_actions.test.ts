import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { EditorMode } from "../modes/editor_mode";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { elementBuilder, placed, planRegistry } from "../../document/plan/testing/plan_fixtures";
import { EditorDriver } from "../testing/editor_driver";
import { joinedStraights } from "../testing/track_fixture";
import type { EditAction } from "./edit_actions";

class Tool extends EditorMode {
  readonly name = "tool";
  readonly commands: string[] = [];
  leave(): void {}
  override handleCommand(id: string): boolean {
    this.commands.push(id);
    return id === "delete";
  }
}

const actions: EditAction[] = ["undo", "redo", "selectAll", "delete", "cut", "copy", "paste"];

describe("which edit actions can run", () => {
  it("depends on the history, the selection, a mode, a drag and the paste handler", async () => {
    const driver = await joinedStraights();
    const editor = driver.editor;
    const can = () => actions.filter((a) => editor.canPerform(a));
    expect(can()).toEqual(["selectAll"]);
    driver.click(new Vec3(100, 0, 0));
    expect(can()).toEqual(["selectAll", "delete", "cut", "copy"]);
    editor.callbacks.pasteHandler = () => true;
    editor.clearSelection();
    editor.enterMode(new Tool());
    expect(can()).toEqual(["undo", "redo", "selectAll", "delete", "paste"]);
    editor.leaveMode();
    driver.click(new Vec3(100, 0, 0));
    driver.drag(new Vec3(100, 0, 0), new Vec3(100, 100, 0), { release: false });
    expect(can()).toEqual(["undo", "selectAll", "delete", "cut", "copy", "paste"]);
  });
});

describe("running edit actions", () => {
  it("deletes with the links detached and selects the first linked survivor", async () => {
    const driver = await joinedStraights();
    driver.click(new Vec3(300, 0, 0));
    driver.keyDown("Delete", { code: "Delete" });
    driver.expectNoElement("2").expectSelection(["1"]);
    driver.expectElement("1", { connections: {} }).expectElement("3", { connections: {} });
    driver.keyDown("z", { ctrl: true });
    driver.expectElement("2", { connections: { c0: "1", c1: "3" } }).expectSelection([]);
  });

  it("leaves a soft link to a deleted element dangling and removes a hard one", () => {
    const build = elementBuilder(planRegistry());
    const driver = new EditorDriver();
    const linkRef = (to: string, type: string) => ({ _type: "LinkRef", id: `L${to}`, toElementId: to, toLinkId: "s", linkType: type });
    driver.model.add([
      build({ ...placed("Polygon", "1"), _items: [linkRef("2", "soft"), linkRef("3", "hard")] }),
      build({ ...placed("Polygon", "2"), _items: [{ _type: "LinkRef", id: "s", toElementId: "1", toLinkId: "L2", linkType: "soft" }] }),
      build({ ...placed("Polygon", "3"), _items: [{ _type: "LinkRef", id: "s", toElementId: "1", toLinkId: "L3", linkType: "hard" }] }),
    ]);
    driver.model.resetHistory(true);
    driver.editor.select([driver.model.find("2")!, driver.model.find("3")!], true);
    driver.keyDown("Delete", { code: "Delete" });
    const first = driver.model.find("1") as PositionedElement;
    expect([...first.linkRefs.keys()]).toEqual(["L2"]);
    expect(first.linkRefs.get("L2")!.target).toEqual({ eid: "2", lid: "s" });
    driver.keyDown("z", { ctrl: true });
    expect([...(driver.model.find("1") as PositionedElement).linkRefs.keys()]).toEqual(["L2", "L3"]);
  });

  it("Backspace deletes too, and Ctrl+A selects everything at the level", async () => {
    const driver = await joinedStraights();
    driver.keyDown("a", { ctrl: true });
    driver.expectSelection(["1", "2", "3"]);
    driver.keyDown("Backspace", { code: "Backspace" });
    expect(driver.model.elements).toHaveLength(0);
  });

  it("offers an action to the active mode first; a mode that does not take it is left", async () => {
    const driver = await joinedStraights();
    const tool = new Tool();
    driver.editor.enterMode(tool);
    driver.editor.perform("delete");
    driver.expectMode("tool");
    driver.editor.perform("selectAll");
    driver.expectMode(undefined).expectSelection(["1", "2", "3"]);
    expect(tool.commands).toEqual(["delete", "selectAll"]);
  });

  it("runs menu commands through the mode first, else leaves it and runs the command", async () => {
    const driver = await joinedStraights();
    const tool = new Tool();
    driver.editor.enterMode(tool);
    expect(driver.editor.runCommand("delete")).toBe(true);
    driver.expectMode("tool");
    driver.editor.runCommand("selectAll");
    driver.expectMode(undefined).expectSelection(["1", "2", "3"]);
  });

  it("does not run navigation commands while a mode is active or elements are dragged", async () => {
    const driver = await joinedStraights();
    driver.editor.enterMode(new Tool());
    driver.keyDown("a", { ctrl: true });
    driver.expectSelection([]).expectMode("tool");
    driver.editor.leaveMode();
    driver.click(new Vec3(100, 0, 0));
    driver.drag(new Vec3(100, 0, 0), new Vec3(100, 100, 0), { release: false });
    driver.keyDown("a", { ctrl: true });
    driver.expectSelection(["1"]);
  });
});
