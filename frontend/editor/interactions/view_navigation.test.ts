import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { ViewKind } from "../views/view_kinds";
import { joinedStraights } from "../testing/track_fixture";
import { SETTLE_MILLISECONDS } from "./view_navigation";

/** The three joined straights (0..690 along x) seen in a framed 3-D view. */
async function view3d(kind: ViewKind = "3d_quarn") {
  const driver = await joinedStraights();
  const editor = driver.editor;
  editor.setViewKind(kind);
  editor.navigation.frame(editor.sceneBounds(false));
  driver.frame();
  return driver;
}

const eye = (driver: Awaited<ReturnType<typeof view3d>>) => Vec3.from(driver.editor.camera.pose.position);

describe("3-D navigation by pointer", () => {
  it("a drag on empty space orbits about the target and keeps the plan and the selection", async () => {
    const driver = await view3d();
    const orbit = driver.editor.navigation.orbit;
    const [angle, height, distance] = [orbit.angle, orbit.height, orbit.distance];
    const stateBefore = driver.model.changeCounter;
    driver.drag(new Vec2(100, 500), new Vec2(190, 470));
    expect(orbit.angle).toBeCloseTo(angle - (90 / 360) * Math.PI, 9);
    // 30 pixels down the screen lower the eye.
    expect(orbit.height).toBeCloseTo(height - 30 * (690 / 4000), 6);
    expect(orbit.distance).toBe(distance);
    const look = eye(driver).sub(orbit.target).normalize();
    expect(Vec3.from(driver.editor.camera.pose.direction).distance(look)).toBeLessThan(1e-9);
    expect(driver.model.changeCounter).toBe(stateBefore);
    driver.expectSelection([]).expectState("navigation");
  });

  it("a press that moves less than the click threshold selects instead of turning", async () => {
    const driver = await view3d();
    const before = eye(driver);
    const piece = driver.screenOf(new Vec3(345, 0, 0));
    driver.drag(piece, piece.add(new Vec2(4, 0)));
    expect(eye(driver).distance(before)).toBe(0);
    driver.expectSelection(["2"]);
  });

  it("with both buttons held a drag changes the distance; the wheel changes it as well", async () => {
    const driver = await view3d();
    const orbit = driver.editor.navigation.orbit;
    const distance = orbit.distance;
    const start = new Vec2(100, 500);
    driver.pointerDown(start).pointerDown(start, { button: 2 });
    driver.pointerMove(new Vec2(100, 480)).pointerMove(new Vec2(100, 440));
    driver.pointerUp(new Vec2(100, 440), { button: 2 }).pointerUp(new Vec2(100, 440));
    const scale = 690 / 4000;
    expect(orbit.distance).toBeCloseTo(distance + 60 * scale, 6);
    driver.editor.router.gesture(undefined, 300, new Vec2(400, 300), new Vec2());
    expect(orbit.distance).toBeCloseTo(distance + 360 * scale, 6);
    driver.editor.router.gesture(2, undefined, new Vec2(400, 300), new Vec2());
    expect(orbit.distance).toBeCloseTo((distance + 360 * scale) / 2, 6);
  });

  it("an Alt-click moves the target to the picked point and the eye stays", async () => {
    const driver = await view3d();
    const before = eye(driver);
    driver.click(driver.screenOf(new Vec3(600, 0, 0)), { alt: true });
    const target = driver.editor.navigation.orbit.target;
    expect(target.distance(new Vec3(600, 0, target.z))).toBeLessThan(20);
    expect(eye(driver).distance(before)).toBeLessThan(1e-6);
    driver.expectSelection([]);
  });

  it("the trackball turns about its target, keeping the distance", async () => {
    const driver = await view3d("3d_trackball");
    const target = driver.editor.navigation.trackballTarget;
    const distance = eye(driver).distance(target);
    const before = eye(driver);
    driver.drag(new Vec2(100, 500), new Vec2(200, 500));
    expect(eye(driver).distance(target)).toBeCloseTo(distance, 6);
    expect(eye(driver).distance(before)).toBeGreaterThan(10);
    driver.editor.router.gesture(undefined, -100, new Vec2(400, 300), new Vec2());
    expect(eye(driver).distance(target)).toBeCloseTo(distance - 100 * (690 / 4000), 6);
  });

  it("a camera placed from outside becomes the orbit's state on the next drag", async () => {
    const driver = await view3d();
    const camera = driver.editor.camera;
    const position = new Vec3(300, -800, 400);
    const target = new Vec3(300, 0, 0);
    camera.pose = { position, direction: position.sub(target).normalize(), up: new Vec3(0, 0, 1) };
    driver.drag(new Vec2(100, 500), new Vec2(100, 480), { steps: 1 });
    expect(driver.editor.navigation.orbit.target.distance(target)).toBeLessThan(1e-6);
    expect(driver.editor.navigation.orbit.distance).toBeCloseTo(800, 6);
  });
});

describe("2-D navigation", () => {
  it("a middle-button drag pans the plan with the pointer and is no middle click", async () => {
    const driver = await joinedStraights();
    const clicks: Vec2[] = [];
    driver.editor.callbacks.middleClick = (point) => clicks.push(point);
    driver.view(new Vec3(300, 0, 0), 1);
    const grabbed = driver.screenOf(new Vec3(300, 0, 0));
    driver.drag(grabbed, grabbed.add(new Vec2(50, 20)), { button: 1 });
    expect(driver.editor.camera.center.distance(new Vec3(250, -20, 0))).toBeLessThan(1e-9);
    expect(clicks).toEqual([]);
    driver.click(grabbed, { button: 1 });
    expect(clicks).toHaveLength(1);
  });

  it("wheel steps zoom by 1.1 about the pointer, steps of one burst adding up", async () => {
    const driver = await joinedStraights();
    driver.view(new Vec3(300, 0, 0), 1);
    const pointer = new Vec2(600, 100);
    const world = driver.editor.camera.ray(pointer).origin;
    driver.editor.router.gesture(undefined, -100, pointer, new Vec2());
    expect(driver.editor.camera.zoom).toBeCloseTo(1.1, 9);
    driver.clock.advance(50);
    driver.editor.router.gesture(undefined, -100, pointer, new Vec2());
    expect(driver.editor.camera.zoom).toBeCloseTo(1.21, 9);
    const after = driver.editor.camera.ray(pointer).origin;
    expect(new Vec2(after.x, after.y).distance(new Vec2(world.x, world.y))).toBeLessThan(1e-9);
    driver.clock.advance(500);
    driver.editor.router.gesture(undefined, 100, pointer, new Vec2());
    expect(driver.editor.camera.zoom).toBeCloseTo(1.1, 9);
  });

  it("frames count the camera as moving from a gesture's first step until the drag is released or 200 ms pass without a step", async () => {
    const driver = await view3d();
    const drawn: boolean[] = [];
    driver.editor.setRenderTarget({ draw: (_scene, camera) => void drawn.push(camera.moving) });
    const pointer = new Vec2(600, 300);
    driver.editor.router.gesture(undefined, -100, pointer, new Vec2());
    driver.frame();
    expect(drawn.at(-1)).toBe(true);
    driver.clock.advance(150);
    driver.editor.router.gesture(undefined, -100, pointer, new Vec2());
    driver.clock.advance(150);
    driver.frame();
    expect(drawn.at(-1)).toBe(true);
    driver.clock.advance(SETTLE_MILLISECONDS);
    driver.frame();
    expect(drawn.at(-1)).toBe(false);

    driver.pointerDown(new Vec2(100, 500)).pointerMove(new Vec2(150, 480)).pointerMove(new Vec2(190, 470));
    expect(drawn.at(-1)).toBe(true);
    const frames = drawn.length;
    driver.pointerUp(new Vec2(190, 470));
    expect(drawn.length).toBeGreaterThan(frames);
    expect(drawn.at(-1)).toBe(false);
  });

  it("the frame of an empty plan looks at the origin from 1000 away", async () => {
    const driver = await joinedStraights();
    driver.editor.navigation.frame(new Box3());
    expect(driver.editor.navigation.orbit.distance).toBe(1000);
  });
});
