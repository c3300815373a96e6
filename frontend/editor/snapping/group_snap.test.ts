import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { LinkAnchor } from "../../document/links/link_types";
import { ElementKinds } from "../core/element_kinds";
import { RefExtKind, registerTrackKinds } from "../kinds/ref_ext_kind";
import { testBox, TestBoxKind, type BoxOptions } from "../testing/box_kind";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { alignTransform } from "./group_snap";

const origin = (driver: { model: { find(id: string): unknown } }, id: string) => (driver.model.find(id) as PositionedElement).worldTransform(true).applyToPoint(new Vec3());

/** The track kind, recording what a dragged piece is told when it snaps. */
class ToldTrackKind extends RefExtKind {
  readonly told: { element: string; target: LinkAnchor; pointer: Vec3 | undefined }[] = [];

  override snappedOnto(element: PositionedElement, target: LinkAnchor, pointer: Vec3 | undefined): void {
    this.told.push({ element: element.id, target, pointer });
  }
}

async function tablePlan(crate: Partial<BoxOptions> = {}, trackKind?: RefExtKind) {
  const kinds = new ElementKinds().register(new TestBoxKind());
  registerTrackKinds(kinds);
  if (trackKind !== undefined) kinds.register(trackKind);
  const driver = await trackDriver({ kinds });
  driver.add([
    testBox({ id: "table", at: new Vec3(200, -100, 0), size: new Vec3(400, 300, 50), ground: true }),
    testBox({ id: "crate", at: new Vec3(-200, 0, 0), size: new Vec3(20, 20, 20), ...crate }),
    testBox({ id: "sign", at: new Vec3(-200, 150, 0), size: new Vec3(4, 4, 4), mounted: true }),
  ]);
  driver.place(H0, STRAIGHT, at(-300, -200), "piece");
  driver.place(H0, STRAIGHT, at(250, 100, 0), "laid");
  driver.view(new Vec3(100, 0, 0), 1);
  return driver;
}

describe("moving a dragged group", () => {
  it("follows the ground: a crate dragged onto a table stands on its top, also after a grid snap", async () => {
    const driver = await tablePlan();
    driver.click(new Vec3(-190, 10, 0));
    driver.drag(new Vec3(-190, 10, 0), new Vec3(303, 7, 0));
    const p = origin(driver, "crate");
    expect([p.x, p.y, p.z]).toEqual([expect.closeTo(290, 9), expect.closeTo(0, 9), expect.closeTo(50, 9)]);
  });

  it.each([
    { name: "a resting offset of 0: its origin on the table", resting: 0, z: 50 },
    { name: "a resting offset of 5: its origin 5 above the table", resting: 5, z: 55 },
    { name: "a resting offset of −8 (sunk in): its origin 8 below the top", resting: -8, z: 42 },
    { name: "no resting offset: its lowest point on the table", resting: "lowest point" as const, z: 50 },
  ])("a crate dragged onto the table rests by its resting height: $name", async ({ resting, z }) => {
    const driver = await tablePlan({ resting });
    driver.click(new Vec3(-190, 10, 0));
    driver.drag(new Vec3(-190, 10, 0), new Vec3(303, 7, 0));
    expect(origin(driver, "crate").z).toBeCloseTo(z, 9);
  });

  it("a single piece snapped onto a connector is told the target and the pointer's point on the target's plane, each move", async () => {
    const kind = new ToldTrackKind();
    const driver = await tablePlan({}, kind);
    driver.click(new Vec3(-100, -200, 0));
    driver.drag(new Vec3(-100, -200, 0), new Vec3(235, 110, 0), { release: false });
    const last = kind.told.at(-1);
    expect(last?.element).toBe("piece");
    expect(last?.target.sourceElement?.id).toBe("laid");
    // The pointer ray meets the target's plane (through the connector, across its up) where the pointer is.
    const up = last!.target.up ?? new Vec3(0, 0, 1);
    expect(last!.pointer!.sub(last!.target.position).dot(up)).toBeCloseTo(0, 9);
    expect([last!.pointer!.x, last!.pointer!.y]).toEqual([expect.closeTo(235, 6), expect.closeTo(110, 6)]);
  });

  it("with Shift neither snaps nor follows the ground", async () => {
    const driver = await tablePlan();
    driver.click(new Vec3(-190, 10, 0));
    driver.drag(new Vec3(-190, 10, 0), new Vec3(303, 7, 0), { holding: { shift: true } });
    expect(origin(driver, "crate")).toEqual(new Vec3(293, -3, 0));
  });

  it("a connector snap does not follow the ground", async () => {
    const driver = await tablePlan();
    driver.click(new Vec3(-100, -200, 0));
    driver.drag(new Vec3(-100, -200, 0), new Vec3(235, 110, 0));
    driver.expectElement("piece", { position: new Vec3(20, 100, 0), connections: { c1: "laid" } });
  });

  it("a mounted element snapped onto another element's point keeps its height, where others follow the ground", async () => {
    const driver = await tablePlan();
    driver.settings.setBoolean("snapGrid", false);
    driver.click(new Vec3(-198, 152, 0));
    driver.drag(new Vec3(-198, 152, 0), new Vec3(204, 193, 0));
    expect(origin(driver, "sign")).toEqual(new Vec3(200, 200, 0));
    driver.click(new Vec3(-190, 10, 0));
    driver.drag(new Vec3(-190, 10, 0), new Vec3(212, 191, 0));
    expect(origin(driver, "crate").z).toBeCloseTo(50, 9);
  });
});

describe("the turn onto a target", () => {
  it("puts the source on the target, facing it, with the ups together", () => {
    const source = new LinkAnchor({ position: new Vec3(10, 0, 0), direction: new Vec3(1, 0, 0), up: new Vec3(0, 0, -1) });
    const target = new LinkAnchor({ position: new Vec3(100, 50, 0), direction: new Vec3(0, 1, 0), up: new Vec3(0, 0, 1) });
    const m = alignTransform(source, target, true);
    expect(m.applyToPoint(source.position).distance(target.position)).toBeLessThan(1e-9);
    expect(m.applyToDirection(source.direction!).dot(target.direction!)).toBeCloseTo(-1, 12);
    expect(m.applyToDirection(new Vec3(0, 0, 1)).dot(new Vec3(0, 0, 1))).toBeCloseTo(1, 12);
  });

  it("without turning only translates", () => {
    const source = new LinkAnchor({ position: new Vec3(10, 0, 0), direction: new Vec3(1, 0, 0) });
    const target = new LinkAnchor({ position: new Vec3(100, 50, 0), direction: new Vec3(0, 1, 0) });
    const m = alignTransform(source, target, false);
    expect(m.applyToDirection(new Vec3(1, 0, 0))).toEqual(new Vec3(1, 0, 0));
    expect(m.applyToPoint(source.position)).toEqual(target.position);
  });
});
