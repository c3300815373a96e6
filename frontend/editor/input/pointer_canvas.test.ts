// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { PAGE_PIXELS, PointerCanvas, wheelUnit } from "./pointer_canvas";

interface Recorded {
  kind: string;
  positions?: Vec2[];
  button?: number;
  scale?: number | undefined;
  zoom?: number | undefined;
  pan?: Vec2;
}

function setup(options: { wheelZooms?: boolean } = {}) {
  const container = document.createElement("div");
  document.body.append(container);
  const frames: (() => void)[] = [];
  const canvas = new PointerCanvas(container, { deviceScale: () => 2, fixedSize: { width: 400, height: 200 }, requestFrame: (callback) => frames.push(callback), ...options });
  canvas.resize();
  canvas.canvas.getBoundingClientRect = () => ({ left: 10, top: 20, right: 210, bottom: 120, width: 200, height: 100, x: 10, y: 20, toJSON: () => ({}) });
  const events: Recorded[] = [];
  canvas.pressHandlers.push((positions, button) => void events.push({ kind: "press", positions, button }));
  canvas.moveHandlers.push((positions, button) => void events.push({ kind: "move", positions, button }));
  canvas.releaseHandlers.push((positions, button) => void events.push({ kind: "release", positions, button }));
  canvas.gestureHandlers.push((scale, zoom, _center, pan) => void events.push({ kind: "gesture", scale, zoom, pan }));
  const pointer = (type: string, id: number, x: number, y: number, pointerType = "touch", button = 0) =>
    canvas.canvas.dispatchEvent(new PointerEvent(type, { pointerId: id, clientX: x, clientY: y, pointerType, button, bubbles: true, cancelable: true }));
  const runFrames = () => {
    for (const frame of frames.splice(0)) frame();
  };
  return { canvas, events, pointer, runFrames };
}

describe("pointer input", () => {
  it("gives canvas points in device pixels with y counted up from the bottom", () => {
    const { events, pointer } = setup();
    pointer("pointerdown", 1, 30, 30, "mouse");
    expect(events[0]).toEqual({ kind: "press", positions: [new Vec2(40, 180)], button: 0 });
  });

  it("makes two fingers press with button 1 and turns their moves into gestures, once per frame", () => {
    const { events, pointer, runFrames } = setup();
    pointer("pointerdown", 1, 50, 50);
    pointer("pointerdown", 2, 100, 50);
    expect(events.map((e) => [e.kind, e.button])).toEqual([
      ["press", 0],
      ["press", 1],
    ]);
    pointer("pointermove", 1, 40, 50);
    pointer("pointermove", 2, 110, 50);
    expect(events.filter((e) => e.kind === "move")).toEqual([]);
    runFrames();
    const gesture = events.find((e) => e.kind === "gesture")!;
    expect(gesture.scale).toBeCloseTo(140 / 100, 9);
  });

  it("ignores a third finger during a pinch until one of the two lifts", () => {
    const { events, pointer } = setup();
    pointer("pointerdown", 1, 50, 50);
    pointer("pointerdown", 2, 100, 50);
    pointer("pointerdown", 3, 150, 50);
    expect(events.filter((e) => e.kind === "press")).toHaveLength(2);
    pointer("pointerup", 3, 150, 50);
    expect(events.filter((e) => e.kind === "release")).toHaveLength(0);
    pointer("pointerup", 2, 100, 50);
    pointer("pointerdown", 3, 150, 50);
    expect(events.filter((e) => e.kind === "press")).toHaveLength(3);
  });

  it("does not zoom a pinch until the finger distance changed by more than 12 pixels", () => {
    const { events, pointer, runFrames } = setup();
    pointer("pointerdown", 1, 50, 50);
    pointer("pointerdown", 2, 100, 50);
    pointer("pointermove", 1, 47, 50);
    pointer("pointermove", 2, 103, 50);
    runFrames();
    expect(events.find((e) => e.kind === "gesture")?.scale).toBe(1);
  });

  it("releases with the button of the press (0 for touch)", () => {
    const { events, pointer } = setup();
    pointer("pointerdown", 1, 50, 50, "mouse", 2);
    pointer("pointerup", 1, 60, 50, "mouse", 0);
    expect(events.at(-1)).toEqual({ kind: "release", positions: [new Vec2(80, 140)], button: 2 });
  });

  it.each([
    [0, 1],
    [1, 40],
    [2, PAGE_PIXELS],
  ])("takes wheel delta mode %i as %i pixels per unit", (mode, unit) => {
    expect(wheelUnit(mode)).toBe(unit);
  });

  it("turns the wheel into a zoom with Ctrl or when the wheel zooms, else into a pan", () => {
    const { canvas, events } = setup();
    const wheel = (init: WheelEventInit) => {
      const event = new WheelEvent("wheel", { cancelable: true, ...init });
      const fields = { clientX: 30, clientY: 30, ctrlKey: init.ctrlKey ?? false, deltaX: init.deltaX ?? 0, deltaY: init.deltaY ?? 0, deltaMode: init.deltaMode ?? 0 };
      for (const [name, value] of Object.entries(fields)) Object.defineProperty(event, name, { value });
      canvas.canvas.dispatchEvent(event);
    };
    wheel({ deltaY: 2, deltaMode: 2, ctrlKey: true });
    wheel({ deltaX: 1, deltaY: 1, deltaMode: 1 });
    expect(events[0]).toMatchObject({ kind: "gesture", scale: undefined, zoom: 2 * PAGE_PIXELS });
    expect(events[1]).toMatchObject({ kind: "gesture", zoom: undefined, pan: new Vec2((-5 * 40) / 2, (5 * 40) / 2) });
    canvas.wheelZooms = true;
    wheel({ deltaY: 3 });
    expect(events[2]).toMatchObject({ zoom: 3 });
  });
});

describe("canvas size", () => {
  function sized(width: number, height: number) {
    const container = document.createElement("div");
    const size = { width, height };
    Object.defineProperty(container, "clientWidth", { get: () => size.width });
    Object.defineProperty(container, "clientHeight", { get: () => size.height });
    const canvas = new PointerCanvas(container, { deviceScale: () => 1 });
    const heard: [number, number][] = [];
    canvas.resizeHandlers.push((w, h) => void heard.push([w, h]));
    return { canvas, size, heard };
  }

  it("tells the handlers of a new container size, also when a viewer drawing into the canvas gave it that size first", () => {
    const { canvas, size, heard } = sized(809, 683);
    expect(canvas.resize()).toBe(true);
    Object.assign(size, { width: 780, height: 540 });
    Object.assign(canvas.canvas, { width: 780, height: 540 });
    expect(canvas.resize()).toBe(true);
    expect(canvas.resize()).toBe(false);
    expect(heard).toEqual([
      [809, 683],
      [780, 540],
    ]);
  });

  it("keeps the canvas and its overlay at the container's size", () => {
    const { canvas, size } = sized(300, 200);
    const overlay = canvas.addOverlay();
    canvas.resize();
    Object.assign(size, { width: 320, height: 210 });
    canvas.resize();
    expect([canvas.canvas.width, canvas.canvas.height, overlay.width, overlay.height]).toEqual([320, 210, 320, 210]);
  });
});
