import { describe, expect, it } from "vitest";
import type { DocumentNode } from "./document_node";
import { decodeUtf8, encodeUtf8 } from "./encodings";
import { LayoutSyntaxError, readDocument, readDocumentText } from "./layout_reader";
import { documentModifiedTime, encodeDocument, encodeSingleByteDocument, writeDocument } from "./layout_writer";

function syntaxError(text: string): LayoutSyntaxError {
  try {
    readDocumentText(text);
  } catch (error) {
    if (error instanceof LayoutSyntaxError) return error;
    throw error;
  }
  throw new Error(`no syntax error for ${text}`);
}

describe("reading layout documents", () => {
  it("reads elements, attributes and children in document order", () => {
    const text = '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n\t<Group id="1" >\n\t\t<Point x="1" />\n\t</Group>\n\t<Text id="2"/>\n</Plan>';
    expect(readDocumentText(text)).toEqual({
      _type: "Plan",
      version: "5",
      _items: [
        { _type: "Group", id: "1", _items: [{ _type: "P", x: "1" }] },
        { _type: "Text", id: "2" },
      ],
    });
  });

  it("a declaration with its encoding in lower case is accepted", () => {
    expect(readDocumentText('<?xml version="1.0" encoding="utf-8"?><Plan/>')).toEqual({ _type: "Plan" });
  });

  it("answers nothing when the first token is not <", () => {
    expect(readDocumentText("  hello")).toBeUndefined();
    expect(readDocumentText("")).toBeUndefined();
    expect(readDocumentText('<?xml version="1.0" encoding="UTF-8"?> x')).toBeUndefined();
  });

  it("a BOM and declaration read as UTF-8; <Plan without declaration as windows-1252", () => {
    const utf8 = new Uint8Array([0xef, 0xbb, 0xbf, ...encodeUtf8('<?xml version="1.0" encoding="UTF-8"?><Plan a="€"/>')]);
    expect(readDocument(utf8)).toEqual({ _type: "Plan", a: "€" });
    const single = Uint8Array.from('<Plan a="\x80"/>', (c) => c.charCodeAt(0));
    expect(readDocument(single)).toEqual({ _type: "Plan", a: "€" });
  });

  it.each([
    ["a backslash before a quote is a quote", '<A v="say \\"hi\\""/>', 'say "hi"'],
    ["a doubled backslash is one backslash", '<A v="a\\\\b"/>', "a\\b"],
    ["entities are replaced in one pass", '<A v="&amp;lt;"/>', "&lt;"],
    ["all five entities", '<A v="&lt;&gt;&amp;&quot;&apos;"/>', "<>&\"'"],
    ["numeric references stay", '<A v="&#65;"/>', "&#65;"],
    ["< > and line breaks inside strings", '<A v="<b>\nx"/>', "<b>\nx"],
    ["single quotes are ordinary characters", "<A v=\"'x'\"/>", "'x'"],
    ["a later attribute replaces an earlier", '<A v="1" v="2"/>', "2"],
  ])("%s", (_, text, value) => {
    expect(readDocumentText(text)?.["v"]).toBe(value);
  });

  it("drops a name without = and keeps the rest", () => {
    expect(readDocumentText('<A flag v="1" other/>')).toEqual({ _type: "A", v: "1" });
  });

  it("a backslash takes the next character into a name", () => {
    expect(readDocumentText('<A a\\=b="1"/>')).toEqual({ _type: "A", "a=b": "1" });
  });

  it("keys beginning with _ in a document are not taken as attributes", () => {
    expect(readDocumentText('<A _items="x" _type="B" v="1"/>')).toEqual({ _type: "A", v: "1" });
  });

  it("does not read what follows the root", () => {
    expect(readDocumentText("<A/> <B <<< garbage")).toEqual({ _type: "A" });
  });

  it("reads a surrogate pair as one character", () => {
    expect(readDocumentText('<A v="😀"/>')?.["v"]).toBe("😀");
  });

  it.each([
    ["declaration: name missing", '<?xml = "1.0"?><A/>', 'name expected 7'],
    ["declaration: wrong name", '<?xml version="1.0" charset="UTF-8"?><A/>', "encoding expected27"],
    ["declaration: standalone added", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><A/>', "? expected47"],
    ["declaration: = missing", '<?xml version "1.0"?>', "= expected19"],
    ["declaration: value not a string", "<?xml version=1.0?>", "string expected18"],
    ["declaration: wrong value", '<?xml version="1.1"?>', '"1.0" expected 19'],
    ["attribute value not a string", "<A v=1/>", "string expected6"],
    ["element without a name", "<A><=/></A>", "Name expected5"],
    ["neither > nor /> after the attributes", '<A v="1" =', "end tag expected. state:310"],
    ["end of input inside an element", "<A>", "end tag expected. state:63"],
    ["text content", "<A>text</A>", "end tag expected. state:27"],
    ["no name after </", "<A></>", "name expected.6"],
    ["closing tag differs", "<A><B></C></A>", "B expected.9"],
    ["> missing after the closing tag", "<A></A/>", "> expected.8"],
    ["a Point closes with its own tag", "<Point></P>", "Point expected.10"],
    ["a high surrogate alone", '<A v="\ud800x"/>', "High surrogate without following low surrogate"],
    ["a low surrogate alone", '<A v="\udc00"/>', "Low surrogate without preceding high surrogate"],
  ])("%s fails with the reader's text", (_, text, message) => {
    expect(syntaxError(text).message).toBe(message);
  });

  it("a syntax error carries its line and column", () => {
    const error = syntaxError('<Plan>\n\t<Group id="1">\n\t\t<Text id="2"/>\n\t</Grop>\n</Plan>');
    expect(error.message).toBe("Group expected.47");
    expect([error.line, error.column]).toEqual([4, 8]);
  });
});

describe("writing layout documents", () => {
  it("writes the declaration, tab indentation, attributes in insertion order and empty elements", () => {
    const node: DocumentNode = {
      _type: "Plan",
      version: 5,
      locked: false,
      skipped: null,
      _items: [{ _type: "Group", id: "1", _items: [{ _type: "P" }] }, { _type: "Text", _content: "abc" }],
    };
    expect(writeDocument(node)).toBe(
      '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5" locked="false">\n\t<Group id="1">\n\t\t<P />\n\t</Group>\n\t<Text >\n\t\tabc\n\t</Text>\n</Plan>',
    );
  });

  it("an empty children list gives an empty line between the tags", () => {
    expect(writeDocument({ _type: "Group", id: "3", _items: [] }, true)).toBe('<Group id="3">\n\n</Group>');
  });

  it("writes a keyed map of children in its key order", () => {
    const node: DocumentNode = { _type: "A", _items: { b: { _type: "B" }, c: { _type: "C" } } };
    expect(writeDocument(node, true)).toBe("<A >\n\t<B />\n\t<C />\n</A>");
  });

  it("escapes backslash, ampersand, apostrophe and quote, and reads them back", () => {
    const value = `a\\b&c'd"e<f>\ng`;
    const text = writeDocument({ _type: "A", v: value }, true);
    expect(text).toBe('<A v="a\\\\b&amp;c&apos;d&quot;e<f>\ng"/>');
    expect(readDocumentText(text)?.["v"]).toBe(value);
    expect(readDocumentText(writeDocument({ _type: "A", v: "&lt;" }))?.["v"]).toBe("&lt;");
  });

  it("documents written by the writer read back to equal trees", () => {
    const tree: DocumentNode = {
      _type: "Plan",
      version: "5",
      _items: [
        { _type: "Group", id: "1", label: 'Hall "A"', _items: [{ _type: "Text", id: "2", text: "x\\y" }] },
        { _type: "Lib", id: "Lib", _items: [{ _type: "P", pos: "1,2,3" }] },
        { _type: "Unknown", weird: "&amp; 'x'", other: "1" },
      ],
    };
    expect(readDocumentText(writeDocument(tree))).toEqual(tree);
  });

  it("writes unchanged a document with unknown elements and attributes, byte for byte", () => {
    const text =
      '<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5" x-extra="&amp;">\n\t<Mystery id="4" q="a\\\\b">\n\t\t<Deeper z="&quot;"/>\n\t</Mystery>\n</Plan>';
    expect(writeDocument(readDocumentText(text)!)).toBe(text);
  });
});

describe("stored forms", () => {
  it("a library with text outside windows-1252 is stored as UTF-8 with declaration", () => {
    const node: DocumentNode = { _type: "Module", name: "Łódź" };
    const bytes = encodeDocument(node);
    expect(decodeUtf8(bytes).startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<Module')).toBe(true);
    expect(readDocument(bytes)).toEqual(node);
  });

  it("a Western European library is stored single-byte without declaration", () => {
    const node: DocumentNode = { _type: "Module", name: "Gleis für Zürich – 5€" };
    const bytes = encodeDocument(node);
    expect(bytes[0]).toBe(0x3c);
    expect(bytes.length).toBe(writeDocument(node, true).length);
    expect(readDocument(bytes)).toEqual(node);
  });

  it("the single-byte export writes ? for characters without a single-byte form", () => {
    expect(Array.from(encodeSingleByteDocument({ _type: "Plan", n: "ł" })).map((b) => String.fromCharCode(b)).join("")).toBe(
      '<Plan n="?"/>',
    );
  });

  it.each([
    ['<Module modified="1700000000123"/>', 1700000000123],
    ["<Module/>", 0],
    ['<Module modified="soon"/>', 0],
    ["<Module", 0],
  ])("documentModifiedTime of %s is %s", (text, time) => {
    expect(documentModifiedTime(encodeUtf8(text))).toBe(time);
  });
});
