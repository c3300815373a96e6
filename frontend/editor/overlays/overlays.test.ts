import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { AutoPan, overshoot } from "../snapping/auto_pan";
import { ManualClock } from "../testing/manual_clock";
import { BlinkMarker, busyPlacement, BusyCogwheels, DRIVEN_GEAR, DRIVER_GEAR, gearOutline, pitchRadius, TURN_RATE, verifyMesh } from "./busy_cogwheels";
import { gridDrawing, visibleGridStep } from "./grid_layer";
import { HoverProbe } from "./hover_probe";
import { DragPreviewReporter, participantColor, previewKey } from "./presence_layer";
import { labelStep, RulerInput, shownGuidelines, snappedOffset, tickValues, type RulerActions, type RulerView } from "./rulers";
import { MIN_THUMB, pageDelta, thumbDragDelta, thumbOf } from "./scrollbars";

describe("the grid", () => {
  it.each([
    [10, 1, 10],
    [10, 0.5, 100],
    [10, 0.01, 1000],
    [1, 10, 1],
    [10, 0.99, 100],
  ])("with spacing %i at %f pixels per unit shows steps of %i", (spacing, pixels, step) => {
    expect(visibleGridStep(new Vec2(spacing, spacing), pixels).x).toBe(step);
  });

  it("is not drawn on a canvas of 10 × 10 pixels or less", () => {
    const box = Box3.of([new Vec3(0, 0, 0), new Vec3(100, 100, 0)]);
    expect(gridDrawing(box, new Vec2(10, 10), 1, 10, 500)).toBeUndefined();
    expect(gridDrawing(box, new Vec2(10, 10), 1, 11, 11)?.meshes()[0]!.lineCount).toBe(22);
  });
});

describe("rulers", () => {
  const view: RulerView = { origin: 0, pixelsPerUnit: 1, length: 500 };
  const recorder = () => {
    const calls: string[] = [];
    const actions: RulerActions = {
      create: (horizontal, offset) => (calls.push(`create ${horizontal} ${offset}`), 0),
      moveDragged: (i, offset) => void calls.push(`move ${i} ${offset}`),
      commit: (i, offset) => void calls.push(`commit ${i} ${offset}`),
      removeCreated: (i) => void calls.push(`remove ${i}`),
      panAlong: (d) => void calls.push(`pan ${d}`),
      openPopup: (i) => void calls.push(`popup ${i}`),
      editingAllowed: () => true,
      snapStep: () => 10,
      snapToGrid: () => true,
    };
    return { calls, actions };
  };

  it("labels at the smallest power of ten, at least 10, wider than 1.3 labels", () => {
    expect([labelStep(1, 20, 30), labelStep(0.1, 20, 20), labelStep(10, 5, 5)]).toEqual([100, 1000, 10]);
    expect(tickValues({ origin: -15, pixelsPerUnit: 1, length: 40 }, 10)).toEqual([-10, 0, 10, 20]);
  });

  it("shows on the horizontal ruler the guidelines that run along y, on the vertical one those along x", () => {
    const lines = [
      { horizontal: true, offset: 1 },
      { horizontal: false, offset: 2 },
    ];
    expect([shownGuidelines("horizontal", lines), shownGuidelines("vertical", lines)]).toEqual([[1], [0]]);
    expect([snappedOffset(14, 10, true), snappedOffset(14, 10, false)]).toEqual([10, 14]);
  });

  it.each([
    [1000, true],
    [2100, false],
  ])("a second press %i ms after the first at the same spot creates a guideline: %s", (after, created) => {
    const { calls, actions } = recorder();
    const ruler = new RulerInput("horizontal", actions);
    ruler.press(view, [], 102, 5, 0);
    ruler.release(view, 102, 5);
    ruler.press(view, [], 104, 5, after);
    expect(calls.includes("create false 100")).toBe(created);
  });

  it("creates a guideline when dragged across and removes it when dropped back on the ruler; a drag along pans", () => {
    const { calls, actions } = recorder();
    const ruler = new RulerInput("horizontal", actions);
    ruler.press(view, [], 50, 10, 0);
    ruler.move(view, 51, 40);
    ruler.move(view, 63, 80);
    ruler.release(view, 63, 10);
    expect(calls).toEqual(["create false 50", "move 0 60", "remove 0"]);
    calls.length = 0;
    ruler.press(view, [], 50, 10, 5000);
    ruler.move(view, 70, 12);
    ruler.move(view, 80, 12);
    ruler.release(view, 80, 12);
    expect(calls).toEqual(["pan 20", "pan 10"]);
  });

  it("moves a marker's guideline and commits it; a press and release on a marker opens its popup", () => {
    const { calls, actions } = recorder();
    const ruler = new RulerInput("horizontal", actions);
    const lines = [{ horizontal: false, offset: 200 }];
    expect(ruler.cursor(view, lines, 204, 15)).toBe("ew-resize");
    expect(ruler.cursor(view, lines, 204, 5)).toBe("pointer");
    ruler.press(view, lines, 203, 15, 0);
    ruler.move(view, 233, 15);
    ruler.release(view, 233, 40);
    ruler.press(view, lines, 201, 15, 9000);
    ruler.release(view, 201, 15);
    expect(calls).toEqual(["move 0 230", "commit 0 230", "popup 0"]);
  });
});

describe("scroll bars", () => {
  const range = { min: 0, max: 1000 };

  it("show the visible share, never shorter than 24 pixels", () => {
    expect(thumbOf(range, { min: 0, max: 500 }, 200)).toEqual({ start: 0, length: 100 });
    expect(thumbOf(range, { min: 500, max: 1000 }, 200)).toEqual({ start: 100, length: 100 });
    expect(thumbOf({ min: 0, max: 1e6 }, { min: 0, max: 10 }, 200).length).toBe(MIN_THUMB);
  });

  it("move the centre with the thumb and page by one visible length towards a press", () => {
    expect(thumbDragDelta(range, { min: 0, max: 500 }, 200, 10)).toBe(50);
    expect(pageDelta(range, { min: 0, max: 300 }, 200, 190)).toBe(300);
    expect(pageDelta(range, { min: 800, max: 950 }, 200, 199)).toBe(50);
    expect(pageDelta(range, { min: 400, max: 700 }, 200, 1)).toBe(-300);
  });
});

describe("presence", () => {
  it("colours participants from the palette by |id| mod 8, grey when the id is no number", () => {
    expect(participantColor("3")).toEqual(participantColor("-11"));
    expect(participantColor("9").r).toBeCloseTo(0x3c / 255, 9);
    expect(participantColor("abc")).toEqual({ r: 0.5, g: 0.5, b: 0.5, a: 1 });
  });

  it("reports the local drag preview only when its key changes, and its end", () => {
    const sent: (string | undefined)[] = [];
    const reporter = new DragPreviewReporter((preview) => sent.push(preview === undefined ? undefined : previewKey(preview)));
    reporter.report({ ids: ["1", "2"], offset: new Vec3(1, 2, 0) });
    reporter.report({ ids: ["1", "2"], offset: new Vec3(1, 2, 0) });
    reporter.report({ ids: ["1", "2"], offset: new Vec3(1, 3, 0) });
    reporter.clear();
    reporter.clear();
    expect(sent).toEqual(["1,2|1,2,0", "1,2|1,3,0", undefined]);
  });
});

describe("busy markers", () => {
  it("mesh two involute gears and refuse a pair that cannot", () => {
    expect(() => verifyMesh(DRIVER_GEAR, DRIVEN_GEAR)).not.toThrow();
    expect(() => verifyMesh(DRIVER_GEAR, { ...DRIVEN_GEAR, module: 5 })).toThrow("Incompatible cogwheels");
    const outline = gearOutline(DRIVER_GEAR);
    const radii = outline.map((p) => p.length());
    expect(Math.max(...radii)).toBeCloseTo(pitchRadius(DRIVER_GEAR) + DRIVER_GEAR.module, 6);
    expect(Math.min(...radii)).toBeCloseTo(pitchRadius(DRIVER_GEAR) - 1.25 * DRIVER_GEAR.module, 6);
  });

  it("stand above the element's box, scaled by f / 138, and turn while running", () => {
    const box = Box3.of([new Vec3(0, 0, 0), new Vec3(2000, 400, 100)]);
    const placement = busyPlacement(box, 300);
    expect(placement).toEqual({ position: new Vec3(1000, 200, 300 + 125), scale: 500 / 138 });
    const marker = new BusyCogwheels(placement.position, placement.scale, true);
    marker.advance(1000);
    expect(marker.angle).toBeCloseTo(1000 * TURN_RATE, 12);
    expect(marker.drivenAngle() - Math.PI / 9).toBeCloseTo((-12 / 9) * marker.angle, 12);
    marker.running = false;
    marker.advance(1000);
    expect(marker.angle).toBeCloseTo(1000 * TURN_RATE, 12);
  });

  it("blink a ring every 250 ms and vanish after 2 s", () => {
    const blink = new BlinkMarker(new Vec3());
    const shown: boolean[] = [];
    for (let t = 0; t < 2200; t += 125) {
      shown.push(blink.visible);
      blink.advance(125);
    }
    expect(shown.slice(0, 8)).toEqual([true, true, false, false, true, true, false, false]);
    expect(blink.expired).toBe(true);
    expect(blink.drawing()).toBeUndefined();
  });
});

describe("the hover probe and auto-pan", () => {
  it("resolves the last ray at most once per 50 ms and reports only changes", () => {
    const clock = new ManualClock();
    const reported: (Vec3 | undefined)[] = [];
    const probe = new HoverProbe(clock, (ray) => new Vec3(Math.round(ray.origin.x), 0, 0), (p) => reported.push(p));
    const ray = (x: number) => new Ray(new Vec3(x, 0, 10), new Vec3(0, 0, -1));
    probe.probe(ray(1));
    probe.probe(ray(2));
    clock.advance(50);
    probe.probe(ray(2));
    clock.advance(50);
    probe.probe(undefined);
    expect(reported).toEqual([new Vec3(2, 0, 0), undefined]);
  });

  it("pans by the overshoot, at most 50 pixels, every panning timeout until the pointer is back", () => {
    expect(overshoot(new Vec2(-80, 20), 100, 100)).toEqual(new Vec2(-50, 0));
    expect(overshoot(new Vec2(120, 130), 100, 100)).toEqual(new Vec2(20, 30));
    const clock = new ManualClock();
    const pans: Vec2[] = [];
    const pan = new AutoPan(clock, () => 0.1, (d) => pans.push(d));
    pan.update(new Vec2(110, 50), 100, 100);
    clock.advance(250);
    pan.update(new Vec2(50, 50), 100, 100);
    clock.advance(500);
    expect(pans).toEqual([new Vec2(10, 0), new Vec2(10, 0), new Vec2(10, 0)]);
  });
});
