import { describe, expect, it } from "vitest";
import { encodeUtf8 } from "./encodings";
import { decodeCharacterReferences, XmlReader, type XmlNode } from "./xml_reader";

function reader() {
  const warnings: string[] = [];
  const errors: string[] = [];
  return { warnings, errors, xml: new XmlReader({ warn: (m) => warnings.push(m), error: (m) => errors.push(m) }) };
}

describe("XmlReader", () => {
  it("reads a single-quoted attribute, text with a numeric reference and a comment", () => {
    const { xml } = reader();
    const doc = xml.read(encodeUtf8("<e a='v'>t&#65;<!-- note --></e>"));
    expect(doc?.root).toEqual({ tag: "e", attributes: new Map([["a", "v"]]), content: ["tA"] });
  });

  it("reads the declaration, keeps case, mixes text and children and drops leading blanks", () => {
    const { xml } = reader();
    const doc = xml.readText(
      '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n<!DOCTYPE svg>\n<svg viewBox="0 0 1 1">\n  <Path D="M0 0"/>  tail &amp; &unknown; &#x1F600;\n</svg>',
    );
    expect(doc?.declaration).toEqual({ version: "1.0", encoding: "UTF-8", standalone: "no" });
    const root = doc!.root;
    expect(root.tag).toBe("svg");
    expect((root.content[0] as XmlNode).attributes.get("D")).toBe("M0 0");
    expect(root.content[1]).toBe("tail & &unknown; 😀\n");
  });

  it.each([
    ["&lt;&gt;&amp;&apos;&quot;", "<>&'\""],
    ["&#65;&#x41;", "AA"],
    ["&#x110000;", "&#x110000;"],
    ["&nbsp;", "&nbsp;"],
    ["&amp", "&amp"],
    [`&${"a".repeat(40)};`, `&${"a".repeat(40)};`],
  ])("references in %s", (text, decoded) => {
    expect(decodeCharacterReferences(text)).toBe(decoded);
  });

  it("a closing tag that does not match is a warning and reading goes on", () => {
    const { xml, warnings } = reader();
    const doc = xml.readText("<a>\n<b></c>x</a>");
    expect(warnings).toEqual(["b expected at 2:7(10)"]);
    expect(doc?.root.content).toEqual([{ tag: "b", attributes: new Map(), content: [] }, "x"]);
  });

  it.each([
    ["no name after <", "<a>< /></a>", "Name expected"],
    ["a value that is not a string", "<a b=c/>", "string expected 6 got 2"],
    ["attributes not ended by > or />", "<a b='1' =", "end tag expected. state:3"],
  ])("%s ends the read with nothing", (_, text, message) => {
    const { xml, errors } = reader();
    expect(xml.readText(text)).toBeUndefined();
    expect(errors).toEqual([message]);
  });
});
