import { afterEach, describe, expect, it, vi } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { circleSweepWidth, ENVELOPE_TEMPLATES, proposedTunnelWidth, scaledTemplate, stationSpacing, sweptEnvelope, totalTurning } from "./swept_envelope";

afterEach(() => vi.restoreAllMocks());

const straight = (length: number) => Polyline3d.of([new Vec3(0, 0, 0), new Vec3(length, 0, 0)]);

function arc(radius: number, angle: number, points = 200): Polyline3d {
  return Polyline3d.of(Array.from({ length: points + 1 }, (_, i) => new Vec3(radius * Math.sin((angle * i) / points), radius - radius * Math.cos((angle * i) / points), 0)));
}

describe("swept envelope", () => {
  it("on straight track reaches half the width to each side, from floor to roof, and nothing on a route shorter than the bogie distance", () => {
    const freight = scaledTemplate(ENVELOPE_TEMPLATES.freight, 16.5);
    const stations = sweptEnvelope(straight(1000), freight);
    expect(stations.length).toBeGreaterThan(100);
    for (const station of stations) {
      expect(station.left).toBeCloseTo(freight.width / 2, 9);
      expect(station.right).toBeCloseTo(freight.width / 2, 9);
      expect(station.top).toBeCloseTo(freight.roofHeight, 9);
      expect(station.bottom).toBeCloseTo(freight.floorHeight, 9);
    }
    expect(sweptEnvelope(straight(freight.bogieDistance - 1), freight)).toEqual([]);
  });

  it.each(Object.keys(ENVELOPE_TEMPLATES) as (keyof typeof ENVELOPE_TEMPLATES)[])(
    "round a circle the %s template sweeps the chord formula's width within one station spacing",
    (name) => {
      const template = scaledTemplate(ENVELOPE_TEMPLATES[name], 16.5);
      const radius = 360;
      const { bogieDistance: b, length: l, width: w } = template;
      const d = Math.sqrt(radius * radius - (b * b) / 4);
      const formula = Math.sqrt((d + w / 2) ** 2 + (l * l) / 4) - d + w / 2;
      const spacing = stationSpacing(2 * Math.PI * radius, template);
      expect(Math.abs(circleSweepWidth(radius, template) - formula)).toBeLessThanOrEqual(spacing);
      expect(circleSweepWidth(radius, template)).toBeGreaterThan(w);
    },
  );

  it("sweeps the inner side of a curve wider than the outer side in the middle", () => {
    const coach = scaledTemplate(ENVELOPE_TEMPLATES.coach, 16.5);
    const stations = sweptEnvelope(arc(600, Math.PI), coach);
    const middle = stations[Math.floor(stations.length / 2)]!;
    // The arc turns left: its inner side is the left.
    expect(middle.left).toBeGreaterThan(middle.right);
  });
});

describe("proposed tunnel width", () => {
  it.each([
    ["one straight rail", 3150, [{ polyline: straight(230), gauge: 16.5 }]],
    ["nothing", 6000, []],
  ])("%s proposes %f", (_, width, routes) => {
    expect(proposedTunnelWidth(routes)).toBeCloseTo(width, 6);
  });

  it("proposes the widest template round the mean radius of a curve, and skips a rail it cannot measure", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const curve = { polyline: arc(360, Math.PI / 6, 30), gauge: 16.5 };
    expect(totalTurning(curve.polyline)).toBeCloseTo(Math.PI / 6, 9);
    const widths = Object.values(ENVELOPE_TEMPLATES).map((t) => circleSweepWidth(curve.polyline.length / (Math.PI / 6), scaledTemplate(t, 16.5)));
    const expected = (Math.max(...widths) * 1435) / 16.5;
    expect(proposedTunnelWidth([curve, { polyline: straight(100), gauge: 0 }])).toBeCloseTo(expected, 3);
    expect(expected).toBeGreaterThan(3150);
    expect(warn.mock.calls[0]![0]).toBe("Could not measure the swept envelope for a rail");
  });

  it("gives 0 for a template longer than half the circle", () => {
    expect(circleSweepWidth(90, scaledTemplate(ENVELOPE_TEMPLATES.coach, 16.5))).toBe(0);
  });
});
