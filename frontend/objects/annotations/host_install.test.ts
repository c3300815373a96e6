import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { PlanModel } from "../../document/plan/plan_model";
import type { ParametricObject } from "../framework/parametric_object";
import { BOARD_TYPE } from "../paths/board";
import { TUNNEL_TYPE } from "../paths/tunnel";
import { registerParametricTypes } from "../types/register_types";
import { hostInstallEntries, installChoice, INSTALL_AS_PIN, INSTALL_INTO_HOSTS, UNINSTALL, UNINSTALL_FROM_ALL } from "./host_install";

registerParametricTypes(elementRegistry);

function plan() {
  const model = new PlanModel();
  let id = 1;
  const add = (type: string, at: Vec3) => {
    const element = elementRegistry.create(type, model.context) as ParametricObject;
    element.id = String(id++);
    element.setPoseParts(new Pose(at));
    model.add([element]);
    return element;
  };
  // Boxes of 100 around each element's origin.
  const bounds = (element: PositionedElement) => {
    const o = element.worldTransform(true).applyToPoint(new Vec3());
    return new Box3().addPoint(o.sub(new Vec3(50, 50, 50))).addPoint(o.add(new Vec3(50, 50, 50)));
  };
  const guest = add(TUNNEL_TYPE, new Vec3(500, 0, 20));
  const far = add(BOARD_TYPE, new Vec3(0, 0, 0));
  const under = add(BOARD_TYPE, new Vec3(500, 0, 0));
  return { model, guest, far, under, bounds };
}

const entryIds = (entries: { id: string }[]) => entries.map((e) => e.id);

describe("installing into several hosts", () => {
  it("offers the entries by what is selected: two hosts and an installable element, developer features for the pin", () => {
    const { model, guest, far, under, bounds } = plan();
    const selected = [guest, far, under];
    // The clicked element goes into the others when they can all host.
    expect(installChoice(guest, selected)).toEqual({ element: guest, hosts: [far, under] });
    expect(installChoice(far, selected)).toEqual({ element: far, hosts: [guest, under] });
    expect(installChoice(guest, [guest, far])).toBeUndefined();
    expect(entryIds(hostInstallEntries(model, guest, selected, false, bounds, () => {}))).toEqual([INSTALL_INTO_HOSTS]);
    const entries = hostInstallEntries(model, guest, selected, true, bounds, () => {});
    expect(entries.map((e) => e.title)).toEqual(["Install into 2 hosts", "Install as pin into 2 hosts"]);
  });

  it("as a pin it goes into the host under it first, with polarity add, and the other host references it; uninstalling takes it out in one step each", () => {
    const { model, guest, far, under, bounds } = plan();
    const steps = model.history.length;
    hostInstallEntries(model, guest, [guest, far, under], true, bounds, () => {}).find((e) => e.id === INSTALL_AS_PIN)!.action!("");
    expect(model.history.length).toBe(steps + 1);
    const placed = model.find(guest.id) as ParametricObject;
    expect([placed.parent?.id, placed.polarity]).toEqual([under.id, "add"]);
    expect(placed.worldTransform(true).applyToPoint(new Vec3()).x).toBeCloseTo(500, 9);
    const ref = model.allElements().find((e) => e instanceof RefElement) as RefElement;
    expect([ref.target, ref.parent?.id, ref.track]).toEqual([guest.id, far.id, true]);
    // "Uninstall" on the reference alone removes it.
    const uninstall = hostInstallEntries(model, ref, [ref], false, bounds, () => {});
    expect(entryIds(uninstall)).toEqual([UNINSTALL, UNINSTALL_FROM_ALL]);
    uninstall[0]!.action!("");
    expect(model.allElements().some((e) => e instanceof RefElement)).toBe(false);
    model.undo();
    // "Uninstall from all hosts" on the element: no references left, back at the top level where it was.
    hostInstallEntries(model, placed, [placed], false, bounds, () => {}).find((e) => e.id === UNINSTALL_FROM_ALL)!.action!("");
    expect(model.allElements().some((e) => e instanceof RefElement)).toBe(false);
    const out = model.find(guest.id) as ParametricObject;
    expect(out.parent).toBeUndefined();
    expect(out.worldTransform(true).applyToPoint(new Vec3()).z).toBeCloseTo(20, 9);
  });
});
