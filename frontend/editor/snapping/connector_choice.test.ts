import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { LinkAnchor } from "../../document/links/link_types";
import { chooseConnector, type ScoredCandidate } from "./connector_choice";

const source = new LinkAnchor({ position: new Vec3(), direction: new Vec3(1, 0, 0) });

function candidate(name: string, pixels: number, depth: number, facing = false): ScoredCandidate {
  return { anchor: new LinkAnchor({ position: new Vec3(), direction: new Vec3(facing ? -1 : 0, facing ? 0 : 1, 0), hint: name }), pixels, depth };
}

describe("the connector candidate choice", () => {
  it.each<[string, ScoredCandidate[], string | undefined]>([
    ["both below 5 pixels: the nearer to the camera wins", [candidate("near-screen", 1, 120), candidate("near-camera", 2.5, 100)], "near-camera"],
    ["both below 5 pixels at one depth: the nearer on screen wins", [candidate("b", 2.5, 100), candidate("a", 1, 100)], "a"],
    ["more than 2 pixels nearer wins", [candidate("far", 9, 50), candidate("near", 6, 100)], "near"],
    ["6 and 7 pixels with depths 20 apart: the nearer in depth wins", [candidate("deep", 6, 120), candidate("shallow", 7, 100)], "shallow"],
    ["6 and 7 pixels with depths 5 apart: the one facing the source wins", [candidate("plain", 6, 100), candidate("facing", 7, 105, true)], "facing"],
    ["when both face the source the nearer on screen stays", [candidate("a", 6, 100, true), candidate("b", 7, 105, true)], "a"],
    ["candidates beyond the maximum are ignored", [candidate("far", 101, 0)], undefined],
  ])("%s", (_name, candidates, expected) => {
    expect(chooseConnector(candidates, source, 100)?.hint).toBe(expected);
  });

  it("the choice does not depend on the order of the candidates", () => {
    const pairs = [
      [candidate("deep", 6, 120), candidate("shallow", 7, 100)],
      [candidate("plain", 6, 100), candidate("facing", 7, 105, true)],
    ];
    for (const pair of pairs) expect(chooseConnector(pair, source, 100)?.hint).toBe(chooseConnector([...pair].reverse(), source, 100)?.hint);
  });
});
