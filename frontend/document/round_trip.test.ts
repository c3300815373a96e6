import { describe, expect, it } from "vitest";
import { createElementContext } from "./elements/element_context";
import { ElementRegistry } from "./elements/element_registry";
import { registerElementTypes } from "./elements/element_types";
import type { PlanElement } from "./elements/plan_element";
import { describeReadError, isLegacyForm, readLayoutDocument } from "./syntax/document_form";
import { decodeWindows1252, encodeUtf8 } from "./syntax/encodings";
import { readDocument, readDocumentText } from "./syntax/layout_reader";
import { encodeDocument, writeDocument } from "./syntax/layout_writer";
import { generatedPlan } from "./testing/generated_plan";

function registry(): ElementRegistry {
  const r = new ElementRegistry();
  registerElementTypes(r);
  return r;
}

/** Bytes through the reader, the element model and the writer. */
function throughElements(bytes: Uint8Array): string {
  const outcome = readLayoutDocument(bytes);
  if (!outcome.ok || outcome.root === undefined) throw new Error("unreadable");
  const root: PlanElement = registry().build(outcome.root, outcome.legacy, createElementContext());
  return writeDocument(root.toNode(outcome.legacy), !new TextDecoder().decode(bytes).startsWith("<?xml"));
}

describe("golden round trips", () => {
  it("a generated plan written by the writer reads back to an equal tree, and through the elements to the same text", () => {
    const tree = generatedPlan(500);
    const text = writeDocument(tree);
    expect(readDocumentText(text)).toEqual(tree);
    expect(throughElements(encodeUtf8(text))).toBe(text);
  });

  it("a plan with unknown attributes and element types is written back byte for byte", () => {
    const text = [
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<Plan version="5" modified="17" theme="night">',
      '\t<Group id="1" label="Shed &quot;A&quot;" pos="1,2,3" roofStyle="hip" x-extra="a\\\\b">',
      '\t\t<Sensor id="2" zone="&amp;4"/>',
      '\t\t<LinkRef id="L0" toElementId="3" toLinkId="s" linkType="hard"/>',
      "\t</Group>",
      '\t<Lamp id="3" kind="lamp" polarity="add" brightness="0.5">',
      "\t\t<parameters >",
      '\t\t\t<hologram id="h" depth="2"/>',
      '\t\t\t<f id="height" value="4.25"/>',
      '\t\t\t<linkedPose id="base" elementId="1" linkId="L0"/>',
      "\t\t</parameters>",
      '\t\t<ProviderSlot id="s" linkId="s" pos="0,0,1" linkType="soft"/>',
      "\t</Lamp>",
      '\t<Unheard of="1">',
      "\t\t<Inner />",
      "\t</Unheard>",
      "</Plan>",
    ].join("\n");
    expect(throughElements(encodeUtf8(text))).toBe(text);
  });

  it("a single-byte legacy library keeps name, x,z,y and its bytes", () => {
    const library = {
      _type: "Module",
      name: "Gleise Zürich",
      _items: [{ _type: "RefExt", name: "7", pos: "1,3,2", ref: "Weiche 15°" }],
    };
    const bytes = encodeDocument(library);
    const root = readDocument(bytes)!;
    expect(isLegacyForm(root)).toBe(true);
    expect(throughElements(bytes)).toBe(decodeWindows1252(bytes));
    const element = registry().build(root, true, undefined);
    expect(element.children![0]!.id).toBe("7");
  });

  it.each([
    [{ _type: "Plan", version: "5" }, false],
    [{ _type: "Plan", version: "4" }, true],
    [{ _type: "Plan" }, true],
    [{ _type: "Module", version: "5" }, false],
    [{ _type: "ObjectRepository" }, true],
  ])("the form of %o is legacy: %s", (root, legacy) => {
    expect(isLegacyForm(root)).toBe(legacy);
  });

  it("a malformed document gives the reader's text with its line and column and no tree", () => {
    const outcome = readLayoutDocument(encodeUtf8('<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<Group id="1" label=unquoted/>\n</Plan>'));
    expect(outcome.ok).toBe(false);
    if (outcome.ok) return;
    expect(describeReadError(outcome)).toBe("string expected87 (line 3, column 30)");
  });
});
