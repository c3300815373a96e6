// Paste items from the paste event and from the clipboard read by the paste
// command, the dispatch (element data inside a copied drawing, files named by
// their digest, text as a text box), the drop's reading of files and text, and
// the text box a paste makes.
import { describe, expect, it } from "vitest";
import { fixedDevice } from "../../document/richtext/text_metrics";
import type { ClipboardInput } from "../../editor/core/vector_editor";
import { DEFAULT_SVG_OPTIONS, SvgWriter } from "../formats/vector/svg_write";
import { DROP_SIZE_CAP, droppedItems, handleDrop, type DropServices } from "./file_drop";
import { clipboardFileName, dispatchPaste, type PasteHandlers } from "./paste_dispatch";
import { pasteItems, type PastedFile } from "./paste_items";
import { PASTED_TEXT_MAX_WIDTH, pastedTextBox } from "./pasted_text";

const JSON_TEXT = '[1, {"a": 2}]';

/** Handlers that record what reaches them; element data is taken when it holds "_type". */
function recording() {
  const calls: (string | [string, unknown])[] = [];
  const handlers: PasteHandlers = {
    elementData: (json) => {
      calls.push(["elementData", json]);
      return json.includes("_type") ? (json.includes("refused") ? "refused" : "pasted") : "none";
    },
    importFiles: async (files) => {
      calls.push(["importFiles", files.map((f) => f.name)]);
      return files.length > 0;
    },
    textBox: (text, html) => {
      calls.push([html ? "html" : "text", text]);
      return true;
    },
  };
  return { calls, handlers };
}

describe("paste items", () => {
  it.each<[string, ClipboardInput, string[]]>([
    ["a JSON array through the paste event", { text: JSON_TEXT, from: "event" }, ["vector-json", "text"]],
    ["the same text from the clipboard", { text: JSON_TEXT, from: "desktop" }, ["vector-json"]],
    ["SVG-like text through the paste event", { text: "<svg></svg>", from: "event" }, ["svg", "text"]],
    ["SVG-like text from the clipboard", { text: "<svg></svg>", from: "desktop" }, ["svg"]],
    ["the page's own copy", { text: "<svg></svg>", svg: "<svg></svg>", json: "[]", from: "event" }, ["svg", "vector-json", "text"]],
    ["a picture file with HTML", { text: "", html: "<img>", files: [new File([Uint8Array.of(1)], "a.png")], from: "event" }, ["files", "html"]],
    ["a picture, HTML and text from the clipboard", { text: "hello", html: "<b>hello</b>", png: Uint8Array.of(137), from: "desktop" }, ["image", "html", "text"]],
  ])("%s", (_name, input, types) => {
    expect(pasteItems(input).map((item) => item.type)).toEqual(types);
  });
});

describe("the paste dispatch", () => {
  it("pastes a JSON array without element records as text through the paste event and nothing from the clipboard", async () => {
    const event = recording();
    expect((await dispatchPaste(pasteItems({ text: JSON_TEXT, from: "event" }), event.handlers))?.type).toBe("text");
    expect(event.calls).toEqual([["elementData", JSON_TEXT], ["text", JSON_TEXT]]);
    const desktop = recording();
    expect(await dispatchPaste(pasteItems({ text: JSON_TEXT, from: "desktop" }), desktop.handlers)).toBeUndefined();
    expect(desktop.calls).toEqual([["elementData", JSON_TEXT]]);
  });

  it("ends the paste at element data the handler refuses: no text box of it", async () => {
    const refused = JSON.stringify([{ _type: "Group", label: "refused" }]);
    const { calls, handlers } = recording();
    expect((await dispatchPaste(pasteItems({ text: refused, from: "event" }), handlers))?.type).toBe("vector-json");
    expect(calls).toEqual([["elementData", refused]]);
  });

  it("pastes the element data a copied drawing carries, and imports a foreign drawing as a named SVG file", async () => {
    const records = JSON.stringify([{ _type: "Group", label: "it's & <ok>" }]);
    const writer = new SvgWriter({ ...DEFAULT_SVG_OPTIONS, planData: records });
    const ours = recording();
    await dispatchPaste(pasteItems({ text: writer.document(), from: "desktop" }), ours.handlers);
    expect(ours.calls).toEqual([["elementData", records]]);
    const foreign = recording();
    const svg = '<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="1"/></svg>';
    await dispatchPaste(pasteItems({ text: svg, from: "desktop" }), foreign.handlers);
    expect(foreign.calls).toEqual([["importFiles", [clipboardFileName(new TextEncoder().encode(svg), "svg")]]]);
  });

  it("names pasted pictures by their digest, so the same picture pasted twice has one name; dropped files keep theirs", async () => {
    const png = Uint8Array.of(137, 80, 78, 71, 1, 2, 3);
    const { calls, handlers } = recording();
    await dispatchPaste(pasteItems({ text: "", png, from: "desktop" }), handlers);
    await dispatchPaste(pasteItems({ text: "", files: [new File([png], "image.png", { type: "image/png" })], from: "event" }), handlers);
    await dispatchPaste(pasteItems({ text: "", files: [new File([png], "", { type: "image/png" })], from: "event" }), handlers);
    const dropped: PastedFile[] = [{ name: "", bytes: png }, { name: "part.stl", bytes: png }];
    await dispatchPaste([{ type: "files", source: "drop", mimeType: "Files", data: dropped }], handlers);
    const name = clipboardFileName(png, "png");
    expect(name).toMatch(/^clipboard-[0-9a-f]{16}\.png$/);
    expect(calls).toEqual([["importFiles", [name]], ["importFiles", [name]], ["importFiles", [name]], ["importFiles", ["dropped-file", "part.stl"]]]);
  });

  it("passes over HTML when the caller excludes it", async () => {
    const { calls, handlers } = recording();
    await dispatchPaste(pasteItems({ text: "plain", html: "<b>rich</b>", from: "event" }), handlers, { html: false });
    expect(calls).toEqual([["text", "plain"]]);
  });
});

/** A drop's data transfer: files (a failing one throws when read) and text. */
function transfer(files: { name: string; size?: number; fails?: boolean }[], text = ""): { data: DataTransfer; read: string[] } {
  const read: string[] = [];
  const list = files.map(({ name, size = 3, fails = false }) => ({
    name,
    size,
    arrayBuffer: async () => {
      read.push(name);
      if (fails) throw new Error("unreadable");
      return new Uint8Array(size).buffer;
    },
  }));
  const data = { files: list, types: ["Files", "text/plain"], getData: (type: string) => (type === "text/plain" ? text : "") } as unknown as DataTransfer;
  return { data, read };
}

function dropServices() {
  const told: string[] = [];
  const dispatched: unknown[] = [];
  const services: DropServices = {
    onMainPage: () => true,
    canEdit: () => true,
    accepts: (extension) => ["stl", "png"].includes(extension),
    dispatch: async (items) => {
      dispatched.push(...items.map((item) => [item.type, Array.isArray(item.data) ? item.data.map((f) => f.name) : item.data]));
      return items.find((item) => item.type !== "url");
    },
    refused: (name, reason) => void told.push(`${reason} ${name}`),
    urlDropped: (url) => void told.push(`url ${url}`),
    log: (message) => void told.push(message),
  };
  return { told, dispatched, services };
}

describe("a drop", () => {
  it("refuses large files and foreign kinds before reading, skips an unreadable file and goes on with the rest", async () => {
    const { data, read } = transfer([{ name: "huge.stl", size: DROP_SIZE_CAP + 1 }, { name: "notes.doc" }, { name: "broken.png", fails: true }, { name: "part.stl" }], "a note");
    const { told, services } = dropServices();
    const items = await droppedItems(data, services);
    expect(read).toEqual(["broken.png", "part.stl"]);
    expect(told).toEqual(["size huge.stl", "kind notes.doc", "Error reading dropped file:"]);
    expect(items.map((item) => [item.type, Array.isArray(item.data) ? item.data.map((f) => f.name) : item.data])).toEqual([["files", ["part.stl"]], ["text", "a note"]]);
  });

  it("tells the user when a web address is dropped that nothing takes", async () => {
    const { told, dispatched, services } = dropServices();
    await handleDrop(transfer([], "https://example.org/plan.qzf").data, services);
    expect([dispatched, told]).toEqual([[["url", "https://example.org/plan.qzf"]], ["url https://example.org/plan.qzf"]]);
  });
});

describe("the pasted text box", () => {
  const device = fixedDevice(0.5, 0.8, 0.2);

  it("is as wide as a short text and as high as its line", () => {
    const box = pastedTextBox("Station", false, device)!;
    expect(box.width).toBeGreaterThan(0);
    expect(box.width).toBeLessThan(PASTED_TEXT_MAX_WIDTH);
    expect(box.height).toBeGreaterThan(0);
  });

  it("wraps a long text at the widest box, and reads HTML inertly", () => {
    const short = pastedTextBox("word", false, device)!;
    const long = pastedTextBox(Array.from({ length: 400 }, () => "word").join(" "), false, device)!;
    expect(long.width).toBe(PASTED_TEXT_MAX_WIDTH);
    expect(long.height).toBeGreaterThan(3 * short.height);
    const html = pastedTextBox('<b>Bold</b><img src=x onerror="globalThis.ran = 1">', true, device)!;
    expect(html.richText()?.plainString()).toBe("Bold");
    expect((globalThis as { ran?: number }).ran).toBeUndefined();
  });

  it("makes no box of white space", () => {
    expect(pastedTextBox("  \n ", false, device)).toBeUndefined();
  });
});
