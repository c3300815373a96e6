import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Connector } from "../../track/model/connector";
import { Rail } from "../../track/model/rail";
import { CSeg, LSeg } from "../../track/model/track_segments";
import { railOf } from "../../track/testing/track_registry";
import { assignIds, buildRoutes, draftOf, makeDrivable, mirrorDraft, nextConnectorId } from "./make_drivable";

function connector(name: string, position: Vec3, direction: Vec3): Connector {
  const c = new Connector();
  c.id = name;
  c.position = position;
  c.direction = direction;
  return c;
}

function straight(length: number, position = new Vec3()): LSeg {
  const s = new LSeg();
  s.len = length;
  s.position = position;
  s.isTrack = true;
  return s;
}

function curve(radius: number, degrees: number): CSeg {
  const s = new CSeg();
  s.rad = radius;
  s.arc = (degrees * Math.PI) / 180;
  s.isTrack = true;
  return s;
}

/** A left switch drawn loose: a straight of 200 and a curve of radius 400 and 15° from a common connector. */
function switchDraft() {
  const arc = curve(400, 15);
  const ends = arc.ends();
  return {
    connectors: [connector("c0", new Vec3(), new Vec3(-1, 0, 0)), connector("c1", new Vec3(200, 0, 0), new Vec3(1, 0, 0)), connector("c2", ends.end, ends.endOut)],
    segments: [straight(200), arc],
    drawings: [],
  };
}

describe("Make Element Drivable", () => {
  it("a switch of one straight and one diverging curve from a common connector gets two routes and the settings s0 and s1", () => {
    const rail = new Rail();
    rail.id = "W15";
    rail.kind = "switch";
    const built = makeDrivable(rail, switchDraft());
    expect(built.paths.map((path) => [path.id, path.from, path.to, path.segments().map((s) => s.type)])).toEqual([
      ["p0", "c0", "c1", ["LSeg"]],
      ["p1", "c0", "c2", ["CSeg"]],
    ]);
    expect([...built.connectors.keys()]).toEqual(["c0", "c1", "c2"]);
    expect([...built.settings].map(([name, passages]) => [name, Object.fromEntries(passages)])).toEqual([
      ["s0", { c0: "c1", c1: "c0", c2: "c0" }],
      ["s1", { c0: "c2", c1: "c0", c2: "c0" }],
    ]);
    expect(built.children).toBeUndefined();
    expect(rail.paths).toEqual([]);
  });

  it.each([
    // gap between the segment's end and the connector, joined
    [0.4, true],
    [0.6, false],
  ])("a segment ending %s away from a connector joins its route there: %s", (gap, joined) => {
    const routes = buildRoutes([connector("c0", new Vec3(), new Vec3(-1, 0, 0)), connector("c1", new Vec3(100, 0, 0), new Vec3(1, 0, 0))], [straight(100 - gap, new Vec3(gap, 0, 0))]);
    // The segment's start is `gap` away from c0; from c1 it is found at once and walked towards c0.
    expect(routes.map((route) => [route.from, route.to])).toEqual(joined ? [["c0", "c1"]] : [["c1", ""]]);
  });

  it("a chain of segments is walked end to end whichever way each one is drawn; a route without end connector has an empty end", () => {
    const reversed = straight(50, new Vec3(150, 0, 0));
    reversed.direction = new Vec3(-1, 0, 0);
    const routes = buildRoutes([connector("c0", new Vec3(), new Vec3(-1, 0, 0))], [straight(100), reversed]);
    expect(routes).toHaveLength(1);
    expect(routes[0]!.segments()).toHaveLength(2);
    expect(routes[0]!.to).toBe("");
  });

  it("a segment met facing the wrong way does not continue the route", () => {
    const backwards = straight(100, new Vec3(0, 0, 0));
    backwards.direction = new Vec3(-1, 0, 0);
    expect(buildRoutes([connector("c0", new Vec3(), new Vec3(-1, 0, 0))], [backwards])).toEqual([]);
  });

  it("rebuilding a library rail from its own draft gives back its routes and settings; unused segments stay drawings", () => {
    const rail = railOf(`<Rail name="S" kind="straight" info1="100">
      <Path name="p0" a="c0" b="c1"><LSeg len="100" track="true"/></Path>
      <Connector name="c0" dir="-1,0,0"/><Connector name="c1" pos="100,0,0"/>
      <Setting name="s0"><AP name="ap0" from="c0" to="c1"/><AP name="ap1" from="c1" to="c0"/></Setting>
    </Rail>`);
    const draft = draftOf(rail);
    draft.segments.push(straight(20, new Vec3(0, 40, 0)));
    const built = makeDrivable(rail, draft);
    expect(built.paths.map((path) => [path.from, path.to])).toEqual([["c0", "c1"]]);
    expect([...built.settings.keys()]).toEqual(["s0"]);
    expect(built.children?.map((child) => child.type)).toEqual(["LSeg"]);
    expect(rail.children ?? []).toEqual([]);
  });
});

describe("mirroring the draft", () => {
  it.each([
    // direction, c2 of the left switch mirrored: x and y signs
    ["vertically", 1, -1],
    ["horizontally", -1, 1],
  ] as const)("a left switch mirrored %s still becomes a switch of two routes, its branch end moved", (direction, sx, sy) => {
    const draft = switchDraft();
    const before = draft.connectors[2]!.position;
    const centre = (draft.connectors[0]!.position.x + draft.connectors[1]!.position.x + before.x) / 3;
    expect(mirrorDraft(draft, direction).ok).toBe(true);
    const after = draft.connectors[2]!.position;
    const expectedX = sx === 1 ? before.x : 2 * centre - before.x;
    expect(after.x).toBeCloseTo(expectedX, 9);
    const centreY = before.y / 3;
    expect(after.y).toBeCloseTo(sy === 1 ? before.y : 2 * centreY - before.y, 9);
    const rail = new Rail();
    rail.kind = "switch";
    const built = makeDrivable(rail, draft);
    expect(built.paths.map((path) => [path.from, path.to])).toEqual([
      ["c0", "c1"],
      ["c0", "c2"],
    ]);
  });
});

describe("ids", () => {
  it("duplicates are cleared and missing ids get the lowest free numbers", () => {
    const elements = ["a", "", "a", "1", ""].map((id) => {
      const s = straight(1);
      s.id = id;
      return s;
    });
    assignIds(elements);
    expect(elements.map((e) => e.id)).toEqual(["a", "0", "2", "1", "3"]);
  });

  it("a new connector takes the lowest free c-number", () => {
    expect(nextConnectorId([connector("c0", new Vec3(), new Vec3()), connector("c2", new Vec3(), new Vec3())])).toBe("c1");
    expect(nextConnectorId([])).toBe("c0");
  });
});
