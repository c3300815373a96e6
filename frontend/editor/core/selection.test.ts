import { describe, expect, it } from "vitest";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { LinkGraph } from "./link_graph";
import { relatedSet } from "./selection";

function element(id: string, children: PlanElement[] = []): PositionedElement {
  const made = new PositionedElement();
  made.id = id;
  made.addChildren(children);
  return made;
}

function reference(id: string, target: string): RefElement {
  const ref = new RefElement();
  ref.id = id;
  ref.target = target;
  return ref;
}

/**
 * A chimney standing alone; a box holding a reference to it; a house holding
 * a reference to that reference; a wall holding a reference to the box; two
 * references pointing at each other inside a shed; a lone element.
 */
function plan(): { top: PositionedElement[]; byId: Map<string, PlanElement> } {
  const top = [
    element("chimney", [element("pot")]),
    element("box", [reference("r", "chimney")]),
    element("house", [element("roof", [reference("r2", "r")])]),
    element("wall", [reference("rb", "box")]),
    element("shed", [reference("a", "b"), reference("b", "a")]),
    element("lone"),
  ];
  const byId = new Map<string, PlanElement>();
  for (const e of top) for (const d of e.walk()) byId.set(d.id, d);
  return { top, byId };
}

describe("relatedSet", () => {
  it.each<[string, string[], string[]]>([
    ["the references showing an element, through chains and their hosts, with the hosts' references", ["chimney"], ["r", "box", "r2", "roof", "house", "rb", "wall"]],
    ["a descendant: references to its ancestors show it too", ["pot"], ["chimney", "r", "box", "r2", "roof", "house", "rb", "wall"]],
    ["a reference: its host, and the reference to it with its hosts", ["r"], ["box", "r2", "roof", "house", "rb", "wall"]],
    ["references in a cycle end", ["a"], ["shed", "b"]],
    ["an element no reference shows", ["lone"], []],
  ])("%s", (_name, selected, related) => {
    const { top, byId } = plan();
    const found = relatedSet(selected.map((id) => byId.get(id)!), new LinkGraph(top));
    expect([...found].sort()).toEqual([...related].sort());
  });
});
