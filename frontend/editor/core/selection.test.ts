import { describe, expect, it } from "vitest";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { LinkGraph } from "./link_graph";
import { drawnRelatedSet, relatedSet } from "./selection";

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

describe("drawnRelatedSet", () => {
  it.each<[string, string[], string[], string[]]>([
    ["the references showing an element, through chains and their hosts, with the hosts' references", ["chimney"], ["r", "box", "r2", "roof", "house", "rb", "wall"], []],
    ["a descendant: references to its ancestors show it too", ["pot"], ["chimney", "r", "box", "r2", "roof", "house", "rb", "wall"], ["chimney"]],
    ["a reference: its host, and the reference to it with its hosts", ["r"], ["box", "r2", "roof", "house", "rb", "wall"], ["box"]],
    ["references in a cycle end", ["a"], ["shed", "b"], ["shed"]],
    ["an element no reference shows", ["lone"], [], []],
  ])("%s; the related set of drags (snapping leaves it out) keeps to links and ancestors", (_name, selected, drawn, dragged) => {
    const { top, byId } = plan();
    const elements = selected.map((id) => byId.get(id)!);
    const graph = new LinkGraph(top);
    expect([[...drawnRelatedSet(elements, graph)].sort(), [...relatedSet(elements, graph)].sort()]).toEqual([[...drawn].sort(), [...dragged].sort()]);
  });
});
