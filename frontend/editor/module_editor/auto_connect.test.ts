import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Connector } from "../../track/model/connector";
import { autoConnect } from "./auto_connect";
import { buildRoutes } from "./make_drivable";

function connector(name: string, x: number, y: number, dx: number, dy: number): Connector {
  const c = new Connector();
  c.id = name;
  c.position = new Vec3(x, y, 0);
  c.direction = new Vec3(dx, dy, 0);
  return c;
}

describe("auto connect", () => {
  it.each([
    ["facing straight", connector("c0", 0, 0, -1, 0), connector("c1", 100, 0, 1, 0)],
    ["a quarter turn left", connector("c0", 0, 0, -1, 0), connector("c1", 100, 100, 0, 1)],
    ["a quarter turn right", connector("c0", 0, 0, -1, 0), connector("c1", 100, -100, 0, -1)],
    ["an offset S-bend", connector("c0", 0, 0, -1, 0), connector("c1", 300, 40, 1, 0)],
  ])("%s: the fitted segments make one route from the one connector to the other", (_, a, b) => {
    const segments = autoConnect(a, b);
    expect(segments).toBeDefined();
    const routes = buildRoutes([a, b], segments!);
    expect(routes.map((route) => [route.from, route.to, route.segments().length])).toEqual([["c0", "c1", segments!.length]]);
  });

  it("a quarter turn is one arc of the radius between the lines", () => {
    const segments = autoConnect(connector("c0", 0, 0, -1, 0), connector("c1", 100, 100, 0, 1))!;
    expect(segments.map((s) => s.type)).toEqual(["CSeg"]);
  });
});
