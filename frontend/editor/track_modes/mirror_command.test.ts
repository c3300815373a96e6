// @vitest-environment happy-dom
// Mirroring track: a left turnout becomes its right twin, straights and
// curves stay the same rail, a piece of a user module without a twin becomes
// a custom piece named in the summary, a piece of a missing module is only
// moved; joins inside the set survive and the whole mirror is one undo step.
import { beforeAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { RefExt } from "../../track/placed/ref_ext";
import { nodeOf } from "../../track/testing/track_registry";
import { at, H0, h0Libraries, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { mirrorTrack } from "./mirror_command";

const LEFT = "QH 2411 Curved turnout left";
const RIGHT = "QH 2412 Curved turnout right";
const USER = "Bench Works";
let curve30: string;

beforeAll(async () => {
  const modules: ModuleRegistry = await h0Libraries();
  curve30 = [...modules.record(H0)!.rails.keys()].find((name) => name.startsWith("QH 2301"))!;
  modules.installPlanModule(
    nodeOf(
      `<Module name="${USER}" scale="87"><Rail name="BW 1 Kinked" kind="special"><Path name="p0" a="c0" b="c1"><LSeg len="100" track="true"/><CSeg pos="100,0,0" rad="200" arc="20" track="true"/></Path>` +
        `<Connector name="c0" dir="-1,0,0"/><Connector name="c1" pos="${100 + 200 * Math.sin(Math.PI / 9)},0,${200 - 200 * Math.cos(Math.PI / 9)}" dir="${Math.cos(Math.PI / 9)},0,${Math.sin(Math.PI / 9)}"/></Rail></Module>`,
    ),
  );
});

function connectorSet(piece: RefExt): string[] {
  return [...piece.connectorPoses().values()].map((p) => `${p.position.x.toFixed(3)},${p.position.y.toFixed(3)}`).sort();
}

describe("mirroring track", () => {
  it.each([
    ["a left turnout", () => LEFT, RIGHT, "counterpart"],
    ["a straight", () => STRAIGHT, STRAIGHT, "symmetric"],
    ["a curve", () => curve30, undefined, "symmetric"],
  ])("%s", async (_, rail, expected, outcome) => {
    const d = await trackDriver();
    const piece = d.place(H0, rail(), at(100, 50, 0.3), "p");
    const before = [...piece.connectorPoses().values()].map((p) => new Vec3(200 - p.position.x, p.position.y, 0));
    d.editor.select([piece], true);
    const centre = [...piece.connectorPoses().values()].reduce((s, p) => s.add(p.position), new Vec3()).scale(1 / piece.connectorPoses().size);
    const report = mirrorTrack(d.editor, true);
    expect(report.outcomes.get("p")).toBe(outcome);
    const mirrored = d.model.find("p") as RefExt;
    expect(mirrored.railName).toBe(expected ?? rail());
    const wanted = before.map((p) => new Vec3(p.x - 200 + 2 * centre.x, p.y, 0));
    expect(connectorSet(mirrored)).toEqual(wanted.map((p) => `${p.x.toFixed(3)},${p.y.toFixed(3)}`).sort());
  });

  it("keeps joins inside the set, drops those outside, and is one undo step", async () => {
    const d = await trackDriver();
    const angle = 0.3;
    const step = (k: number) => at(230 * k * Math.cos(angle), 230 * k * Math.sin(angle), angle);
    const a = d.place(H0, STRAIGHT, step(0), "a");
    const b = d.place(H0, STRAIGHT, step(1), "b");
    const c = d.place(H0, STRAIGHT, step(2), "c");
    a.connections.set("c1", "b");
    b.connections.set("c0", "a").set("c1", "c");
    c.connections.set("c0", "b");
    d.model.resetHistory(true);
    d.editor.select([a, b], true);
    const report = mirrorTrack(d.editor, false);
    expect(report.message).toBe("Mirrored 2 rails");
    const joined = [...(d.model.find("a") as RefExt).connections.values(), ...(d.model.find("b") as RefExt).connections.values()];
    expect(joined.filter((id) => id !== undefined).sort()).toEqual(["a", "b"]);
    expect([...(d.model.find("c") as RefExt).connections.values()].filter((id) => id !== undefined)).toEqual([]);
    d.model.undo();
    d.expectElement("c", { connections: { c0: "b" } });
  });

  it("turns a user module piece without twin into a custom piece and lists it", async () => {
    const d = await trackDriver();
    d.place(USER, "BW 1 Kinked", at(0, 0), "k");
    const report = mirrorTrack(d.editor, true);
    expect(report.outcomes.get("k")).toBe("copied");
    expect(report.message).toBe("Mirrored 1 rails; 1 without a mirror image in their module, now custom: BW 1 Kinked");
    const custom = d.model.find("k") as RefExt;
    expect(custom.modifiedRail).toBeDefined();
    expect(custom.placedRoutes()[0]!.polyline.points.some((p) => Math.abs(p.y) > 1)).toBe(true);
    expect(d.ui.notices.at(-1)).toEqual(["info", report.message]);
  });

  it("only moves a piece whose module is not loaded", async () => {
    const d = await trackDriver();
    d.place("Nowhere", "X", at(10, 0), "n");
    d.place(H0, STRAIGHT, at(100, 0), "s");
    const report = mirrorTrack(d.editor, true);
    expect(report.outcomes.get("n")).toBe("unresolved");
    expect(report.message).toContain("1 with a module that is not loaded, only moved");
  });
});
