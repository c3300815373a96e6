import { describe, expect, it } from "vitest";
import {
  decodeLatin1,
  decodeLayoutDocument,
  decodeWindows1252,
  encodeLatin1,
  encodeWindows1252,
  windows1252Encoding,
} from "./encodings";

const bytes = (...values: number[]) => new Uint8Array(values);

describe("single-byte encodings", () => {
  it.each([
    ["euro sign at 0x80", [0x80], "\u20ac"],
    ["curly quotes at 0x93 and 0x94", [0x93, 0x94], "\u201c\u201d"],
    ["undefined byte 0x81 stays a C1 control", [0x81], "\u0081"],
    ["Latin-1 letters above 0xA0", [0xe9, 0xfc, 0xff], "éüÿ"],
    ["ASCII", [0x41, 0x3c], "A<"],
  ])("windows-1252 decodes %s", (_, input, text) => {
    expect(decodeWindows1252(bytes(...input))).toBe(text);
  });

  it.each([
    ["the 27 table characters by the table", "€Ÿž", [0x80, 0x9f, 0x9e]],
    ["Latin-1 letters as themselves", "é\u00a0", [0xe9, 0xa0]],
    ["C1 controls as ?", "\u0081", [0x3f]],
    ["other characters as ?", "ł漢", [0x3f, 0x3f]],
    ["a surrogate pair as one ?", "a😀b", [0x61, 0x3f, 0x62]],
  ])("windows-1252 encodes %s", (_, text, output) => {
    expect(Array.from(encodeWindows1252(text))).toEqual(output);
  });

  it.each([
    ["a text that has a single-byte form", "Zoë ? 10 €", 0],
    ["letters outside it", "Łódź", 2],
    ["a C1 control", "\u0081", 1],
    ["a surrogate pair as one character", "😀😀", 2],
  ])("windows-1252 counts the characters written as ? in %s", (_, text, replaced) => {
    expect(windows1252Encoding(text).replaced).toBe(replaced);
  });

  it("Latin-1 maps every byte to the code point of the same value", () => {
    const all = new Uint8Array(256).map((_, i) => i);
    const text = decodeLatin1(all);
    expect(text.charCodeAt(0x80)).toBe(0x80);
    expect(Array.from(encodeLatin1(text))).toEqual(Array.from(all));
    expect(Array.from(encodeLatin1("€"))).toEqual([0x3f]);
  });

  it("decodes long inputs across chunk boundaries", () => {
    const long = new Uint8Array(20000).fill(0x80);
    expect(decodeWindows1252(long)).toBe("€".repeat(20000));
  });
});

describe("layout document sniffing", () => {
  const ascii = (text: string) => new TextEncoder().encode(text);
  it.each([
    ["<Plan", "<Plan a=\"\x80\"/>", "\u20ac"],
    ["<Module", "<Module a=\"\x80\"/>", "\u20ac"],
    ["<ObjectRepository", "<ObjectRepository a=\"\x80\"/>", "\u20ac"],
  ])("a file beginning %s is windows-1252", (_, text, expected) => {
    const raw = Uint8Array.from(text, (c) => c.charCodeAt(0));
    expect(decodeLayoutDocument(raw)).toContain(expected);
  });

  it("a file with a byte-order mark and declaration is UTF-8 without the mark", () => {
    const raw = new Uint8Array([0xef, 0xbb, 0xbf, ...ascii('<?xml version="1.0"?><Plan a="€"/>')]);
    expect(decodeLayoutDocument(raw)).toBe('<?xml version="1.0"?><Plan a="€"/>');
  });

  it("malformed UTF-8 becomes U+FFFD", () => {
    expect(decodeLayoutDocument(new Uint8Array([0x3c, 0x41, 0xff, 0x3e]))).toBe("<A\ufffd>");
  });
});
