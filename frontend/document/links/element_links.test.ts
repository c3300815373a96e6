import { afterEach, describe, expect, it, vi } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { readDocumentText } from "../syntax/layout_reader";
import { writeDocument } from "../syntax/layout_writer";
import { createElementContext } from "../elements/element_context";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import { ParametricElement } from "../elements/parametric_element";
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { applyLinkPairs, detach, nearestAnchor, resolveEndpoint } from "./element_links";
import { LinkAnchor, type LinkPair } from "./link_types";
import { LinkRef } from "./link_ref";

afterEach(() => vi.restoreAllMocks());

function documentOf(text: string) {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  const ids = new Map<string, PlanElement>();
  const context = createElementContext({ findElement: (id) => ids.get(id) });
  const root = registry.build(readDocumentText(text)!, false, context);
  for (const element of root.walk()) if (element.hasModelId() && element.id !== "") ids.set(element.id, element);
  const find = (id: string) => ids.get(id) as PositionedElement;
  return { root, find, lookup: (id: string) => ids.get(id) };
}

/** An element offering its origin as the anchor of link "a". */
class Pin extends PositionedElement {
  override anchors(): LinkAnchor[] {
    return [new LinkAnchor({ position: this.worldTransform().applyToPoint(new Vec3()), linkId: "a", hint: "pin" })];
  }
}

describe("link children", () => {
  it("reads and writes slots and link references, any unknown link type being soft", () => {
    const text =
      '<Group id="1">\n\t<ProviderSlot id="s1" linkId="s1" pos="1,2,3" posId="P0" linkType="hard"/>\n\t<LinkRef id="L0" toElementId="2" toLinkId="s1" linkType="soft"/>\n\t<LinkRef id="L1" linkType="soft"/>\n</Group>';
    const { root } = documentOf(text.replace('linkType="soft"/>\n\t<LinkRef id="L1"', 'linkType="sticky"/>\n\t<LinkRef id="L1"'));
    const group = root as PositionedElement;
    expect([...group.slots.keys(), ...group.linkRefs.keys()]).toEqual(["s1", "L0", "L1"]);
    expect(group.linkRefs.get("L0")!.target).toEqual({ eid: "2", lid: "s1" });
    expect(writeDocument(group.toNode(), true)).toBe(text);
    const legacy = writeDocument(group.toNode(true), true);
    expect(legacy).toContain('<ProviderSlot name="s1" linkId="s1" pos="1,3,2"');
  });

  it("the next link id skips the ones in use", () => {
    const { root } = documentOf('<Group><LinkRef id="L0"/><LinkRef id="L1"/><ProviderSlot id="L3"/></Group>');
    expect((root as PositionedElement).nextLinkId()).toBe("L2");
  });

  it("a copy rebuilds its slot and link maps from its own children", () => {
    const { root } = documentOf('<Group><LinkRef id="L0" toElementId="9"/></Group>');
    const copy = root.clone() as PositionedElement;
    expect(copy.linkRefs.get("L0")).toBe(copy.children![0]);
    expect(copy.linkRefs.get("L0")).not.toBe((root as PositionedElement).linkRefs.get("L0"));
  });
});

describe("connecting", () => {
  it("creates, retargets and removes link references; a slot id stores nothing", () => {
    const element = new PositionedElement();
    element.connect("L0", { eid: "5", lid: "a" });
    element.connect("L0", { eid: "6", lid: "b" });
    expect(element.children!.length).toBe(1);
    expect((element.children![0] as LinkRef).target).toEqual({ eid: "6", lid: "b" });
    expect(element.linkedElementIds()).toEqual(["6"]);
    element.addSlot(new LinkAnchor({ position: new Vec3() }), "s");
    element.connect("s", { eid: "7", lid: "x" });
    element.connect("L0", undefined);
    expect(element.linkRefs.size).toBe(0);
    expect(element.children!.map((c) => c.type)).toEqual(["ProviderSlot"]);
  });

  it("adds a slot in the element's own frame, and refuses an id in use", () => {
    const element = new PositionedElement();
    element.setPoseParts(new Pose(new Vec3(10, 0, 0), new Vec3(0, 1, 0)));
    const slot = element.addSlot(new LinkAnchor({ position: new Vec3(10, 5, 0), positionId: "P2" }), "s");
    expect(slot.position!.distance(new Vec3(5, 0, 0))).toBeLessThan(1e-12);
    expect([slot.positionId, slot.linkType]).toEqual(["P2", "soft"]);
    expect(() => element.addSlot(new LinkAnchor({ position: new Vec3() }), "s")).toThrow(
      "trying to add a link with the existing ids",
    );
  });

  it("lists slots (unless only closed links are asked for), link references and linked poses as descriptors", () => {
    const { find } = documentOf(
      '<Group><Pin/><Lamp id="3"><parameters><linkedPose id="base" value="1,0,0" elementId="4" linkId="a"/><linkedPose id="free"/></parameters><ProviderSlot id="s"/><LinkRef id="L0"/><LinkRef id="a" toElementId="4" toLinkId="a"/></Lamp></Group>',
    );
    const lamp = find("3");
    const lids = (filter: "any" | boolean) => lamp.linkDescriptors(filter).map((d) => d.own.lid);
    expect(lids("any")).toEqual(["s", "L0", "a", "param_base", "param_free"]);
    expect(lids(true)).toEqual(["s", "L0", "param_free"]);
    expect(lids(false)).toEqual(["a", "param_base"]);
    expect(lamp.linkDescriptor("param_base")?.anchor?.hint).toBe("param_base");
  });

  it("binds linked poses instead of making link references, ignoring a binding to itself", () => {
    const lamp = new ParametricElement();
    lamp.id = "3";
    lamp.parameters.set("base", "linkedPose", { pose: undefined, elementId: undefined, linkId: undefined });
    lamp.connect("param_base", { eid: "9", lid: "top" });
    lamp.connect("base", { eid: "3", lid: "x" });
    expect(lamp.parameters.get("base", "linkedPose")).toMatchObject({ elementId: "9", linkId: "top" });
    expect(lamp.linkRefs.size).toBe(0);
    lamp.remapIds(new Map([["9", "19"]]));
    expect(lamp.parameters.get("base", "linkedPose")?.elementId).toBe("19");
    lamp.connect("param_base", undefined);
    expect(lamp.parameters.get("base", "linkedPose")?.elementId).toBeUndefined();
  });
});

describe("links between elements", () => {
  const twoLinked = (type: "soft" | "hard") =>
    documentOf(
      `<Plan><Group id="1"><LinkRef id="L0" toElementId="2" toLinkId="L0" linkType="${type}"/></Group><Group id="2"><LinkRef id="L0" toElementId="1" toLinkId="L0" linkType="${type}"/></Group></Plan>`,
    );

  it("detaching keeps soft links; a hard link goes as one unlink change on both sides", () => {
    const soft = twoLinked("soft");
    const noChange = vi.fn();
    expect(detach([soft.find("1")], true, noChange)).toEqual([]);
    expect(noChange).not.toHaveBeenCalled();
    const hard = twoLinked("hard");
    const changes: LinkPair[][] = [];
    detach([hard.find("1")], true, (pairs) => {
      changes.push(pairs);
      applyLinkPairs(pairs, hard.lookup, false);
    });
    expect(changes).toEqual([[{ a: { eid: "1", lid: "L0" }, b: { eid: "2", lid: "L0" } }]]);
    expect([hard.find("1").linkRefs.size, hard.find("2").linkRefs.size]).toEqual([0, 0]);
  });

  it("detaching with keep soft false takes soft links too, but not links inside the set", () => {
    const { find } = twoLinked("soft");
    expect(detach([find("1")], false, () => undefined)).toHaveLength(1);
    expect(detach([find("1"), find("2")], false, () => undefined)).toHaveLength(0);
  });

  it("a dangling link reference stays and resolves to nothing", () => {
    const { find, lookup } = documentOf('<Plan><Group id="1"><LinkRef id="L0" toElementId="99" toLinkId="a"/></Group></Plan>');
    expect(find("1").linkRefs.size).toBe(1);
    expect(resolveEndpoint({ eid: "99", lid: "a" }, lookup)).toBeUndefined();
  });

  it("a link change naming a missing element logs and still applies to the side that exists", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { find, lookup } = documentOf('<Plan><Group id="1"/></Plan>');
    applyLinkPairs([{ a: { eid: "1", lid: "L0" }, b: { eid: "42", lid: "x" } }], lookup, true);
    expect(find("1").linkRefs.get("L0")?.target).toEqual({ eid: "42", lid: "x" });
    expect(warn.mock.calls[0]![0]).toBe("Link element does not exist");
  });

  it("resolves an endpoint to a slot's world anchor or to the element's anchor of that link id", () => {
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    registry.register("Pin", () => new Pin());
    const ids = new Map<string, PlanElement>();
    const root = registry.build(
      readDocumentText('<Group id="1" pos="100,0,0"><Pin id="2" pos="1,0,0"/><Group id="3"><ProviderSlot id="s" pos="0,5,0"/></Group></Group>')!,
      false,
      undefined,
    );
    for (const element of root.walk()) ids.set(element.id, element);
    const find = (id: string) => ids.get(id);
    expect(resolveEndpoint({ eid: "2", lid: "a" }, find)?.position).toEqual(new Vec3(101, 0, 0));
    expect(resolveEndpoint({ eid: "3", lid: "s" }, find)?.position).toEqual(new Vec3(100, 5, 0));
    const pin = ids.get("2") as PositionedElement;
    expect(nearestAnchor(pin, { origin: new Vec3(101, 3, 0), direction: new Vec3(0, 0, 2) })?.distance).toBeCloseTo(3);
  });

  it("remapping ids rewrites link targets found in the map", () => {
    const { find } = twoLinked("soft");
    find("1").remapIds(new Map([["2", "20"]]));
    expect(find("1").linkRefs.get("L0")!.target?.eid).toBe("20");
  });

  it("context-free lookups are safe", () => {
    expect(createElementContext().findElement("1")).toBeUndefined();
  });
});
