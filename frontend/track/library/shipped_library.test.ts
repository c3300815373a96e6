import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { transformedRail } from "../model/rail_mirror";
import { deriveSettings } from "../model/switch_settings";
import { joinable } from "../placed/connector_rule";
import { joinFreeEnds } from "../placed/joining";
import { continueAlong, poseOnHandle, routeOutOf } from "../placed/route_handle";
import type { RefExt } from "../placed/ref_ext";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import type { ModuleRegistry } from "./module_registry";

const H0 = "Quillmore H0";
const N = "Quillmore N";

let modules: ModuleRegistry;
beforeAll(async () => {
  modules = await shippedRegistry();
  await Promise.all([modules.whenLoaded(H0), modules.whenLoaded(N)]);
});

describe("the shipped libraries", () => {
  it("are listed in the catalogue with their gauges", () => {
    const infos = modules.allModuleInfos();
    expect(infos.get(H0)).toMatchObject({ system: "HO", scale: 87, gauge: 16.5, manufacturer: "Quillmore Trackworks" });
    expect(infos.get(N)).toMatchObject({ system: "N", scale: 160, gauge: 9 });
    expect(modules.findRail(N, "QN 1111 Straight 111 mm")?.bedding).toBe(17);
  });

  it("hold the pieces a layout needs", () => {
    const rails = [...modules.record(H0)!.rails.values()];
    const count = (kind: string, subtype?: string) => rails.filter((r) => r.kind === kind && (subtype === undefined || r.subtype === subtype)).length;
    expect(count("straight")).toBeGreaterThanOrEqual(3);
    const curves = rails.filter((r) => r.kind === "curve");
    expect(new Set(curves.map((r) => r.info().radius)).size).toBeGreaterThanOrEqual(3);
    expect(new Set(curves.map((r) => r.info().angle)).size).toBeGreaterThanOrEqual(2);
    for (const subtype of ["left", "right", "curved_left", "three_way"]) expect(count("switch", subtype)).toBe(1);
    expect([count("crossing"), count("crossswitch"), count("flex"), count("special", "turntable")]).toEqual([1, 1, 1, 1]);
  });

  it("have routes that end at their connectors, facing out, and settings as their routes give them", () => {
    for (const name of [H0, N]) {
      for (const rail of modules.record(name)!.rails.values()) {
        for (const route of rail.routes()) {
          const from = rail.connectors.get(route.from)!;
          const to = rail.connectors.get(route.to)!;
          const points = route.polyline.points;
          expect(points[0]!.distance(from.position), `${rail.name} ${route.from}`).toBeLessThan(1e-6);
          expect(points[points.length - 1]!.distance(to.position), `${rail.name} ${route.to}`).toBeLessThan(1e-6);
          expect(route.polyline.startDirection!.distance(from.direction.negate())).toBeLessThan(1e-9);
          expect(route.polyline.endDirection!.distance(to.direction)).toBeLessThan(1e-9);
        }
        if (rail.subtype !== "turntable") expect(rail.settings, rail.name).toEqual(deriveSettings(rail));
      }
    }
  });

  it("have left and right twins that are each other's mirror image", () => {
    const mirror = Mat4.fromRows([[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
    const twins = [...modules.record(H0)!.rails.values(), ...modules.record(N)!.rails.values()].filter((r) => r.mirrorName !== undefined);
    expect(twins.length).toBeGreaterThanOrEqual(6);
    for (const rail of twins) {
      const twin = modules.findRail(rail.name.startsWith("QN") ? N : H0, rail.mirrorName!)!;
      const mirrored = transformedRail(rail, mirror).rail;
      expect(mirrored.subtype).toBe(twin.subtype);
      for (const [name, connector] of twin.connectors) {
        expect(mirrored.connectors.get(name)!.position.distance(connector.position), `${rail.name} ${name}`).toBeLessThan(1e-6);
      }
    }
  });

  it("close a circle of twelve 30° curves within the connector rule", () => {
    for (const curve of ["QH 2301 Curve R1 30°", "QH 2311 Curve R2 30°", "QH 2321 Curve R3 30°"]) {
      const plan = new TrackPlan(modules);
      let last = plan.place(H0, curve);
      for (let i = 1; i < 12; i++) last = plan.attach(H0, curve, last, "c1");
      expect(joinable(last.connectorPose("c1")!, plan.pieces[0]!.connectorPose("c0")!)).toBe(true);
      expect(last.connectorPose("c1")!.position.length()).toBeLessThan(1e-6);
    }
  });
});

describe("an oval with a passing loop", () => {
  /**
   * A right turnout, two straights and a left turnout laid backwards make the
   * bottom straight; its diverging tracks join through reverse curves and a
   * straight; semicircles of R1 curves and four straights close the oval.
   */
  function oval(): { plan: TrackPlan; first: RefExt } {
    const plan = new TrackPlan(modules);
    const first = plan.place(H0, "QH 2402 Turnout right 15°");
    let main = plan.attach(H0, "QH 2230 Straight 230 mm", first, "c1");
    main = plan.attach(H0, "QH 2230 Straight 230 mm", main, "c1");
    const merge = plan.attach(H0, "QH 2401 Turnout left 15°", main, "c1", "c1");
    let loop = plan.attach(H0, "QH 2322 Curve R3 15°", first, "c2");
    loop = plan.attach(H0, "QH 2230 Straight 230 mm", loop, "c1");
    plan.attach(H0, "QH 2322 Curve R3 15°", loop, "c1");
    let end = merge;
    let at = "c0";
    for (const piece of [...Array(6).fill("QH 2301 Curve R1 30°"), ...Array(4).fill("QH 2230 Straight 230 mm"), ...Array(6).fill("QH 2301 Curve R1 30°")]) {
      end = plan.attach(H0, piece as string, end, at);
      at = "c1";
    }
    return { plan, first };
  }

  it("forms one closed network with no free connector left", () => {
    const { plan } = oval();
    joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true });
    for (const piece of plan.pieces) {
      for (const name of piece.connectorNames()) expect(piece.connections.get(name), `${piece.railName} ${name}`).toBeDefined();
    }
    const reached = new Set<string>(["1"]);
    const queue = ["1"];
    while (queue.length > 0) {
      const piece = plan.find(queue.pop()!) as RefExt;
      for (const id of piece.neighbours()) if (!reached.has(id)) reached.add(id), queue.push(id);
    }
    expect(reached.size).toBe(plan.pieces.length);
    expect(plan.pieces).toHaveLength(23);
  });

  it("takes a train once round the main line with the turnouts straight", () => {
    const { plan, first } = oval();
    joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true });
    const lap = 2 * 920 + 2 * Math.PI * 360;
    const place = continueAlong(routeOutOf(first, "c0")!, lap, plan.find)!;
    expect(place.handle.elementId).toBe(first.id);
    expect(poseOnHandle(place.handle, place.distance).position.distance(new Vec3(0, 0, 0))).toBeLessThan(0.1);
  });
});
