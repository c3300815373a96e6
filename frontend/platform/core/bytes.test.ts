import { describe, expect, it } from "vitest";
import { decodeBase64, dataUrlToBlob, encodeBase64 } from "./base64";
import { ByteReader, ByteWriter } from "./bytes";

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe("ByteReader", () => {
  it("reads numbers little-endian and one big-endian u32", () => {
    const w = new ByteWriter().u8(7).u16(0x1234).u32(0xdeadbeef).u32(1);
    const bytes = w.toBytes();
    const view = new DataView(new ArrayBuffer(12));
    view.setFloat32(0, 1.5, true);
    view.setFloat64(4, -2.25, true);
    const r = new ByteReader(Uint8Array.from([...bytes, ...new Uint8Array(view.buffer)]));
    expect([r.u8(), r.u16(), r.u32()]).toEqual([7, 0x1234, 0xdeadbeef]);
    expect(r.u32be()).toBe(0x01000000);
    expect([r.f32(), r.f64()]).toEqual([1.5, -2.25]);
    expect(r.atEnd()).toBe(true);
  });

  it("reads texts and every kind of line end", () => {
    const r = new ByteReader(ascii("ab\0cdef\0gh\r\ni\n\rj\rk\nl"));
    expect(r.zeroTerminatedText()).toBe("ab");
    expect(r.fixedText(5, true)).toBe("cdef");
    expect([r.line(), r.line(), r.line(), r.line(), r.line()]).toEqual(["gh", "i", "j", "k", "l"]);
  });

  it("works on a window of the bytes and skips white space", () => {
    const r = new ByteReader(ascii("xx  \t\nAB yy"), 2, 7);
    r.skipWhiteSpace();
    const sub = r.subReader(2);
    expect(sub.fixedText(2)).toBe("AB");
    expect(r.remaining).toBe(1);
    expect(() => sub.u8()).toThrow("Read past the end of the stream");
  });

  it.each([
    ["u32 over the end", (r: ByteReader) => r.u32(), "Read past the end of the stream"],
    ["f64 over the end", (r: ByteReader) => r.f64(), "Read past the end of the stream"],
    ["an unterminated text", (r: ByteReader) => r.zeroTerminatedText(), "Read past the end of the stream"],
    ["a fixed text too long", (r: ByteReader) => r.fixedText(4), "Read past the end of the stream"],
    ["a line at the end", (r: ByteReader) => (r.skip(3), r.line()), "Read past the end of the stream"],
    ["a long skip", (r: ByteReader) => r.skip(4), "Read past the end of the stream"],
    ["a long sub-reader", (r: ByteReader) => r.subReader(4), "Longer than the stream"],
  ])("fails on %s", (_, read, message) => {
    const r = new ByteReader(ascii("abc"));
    expect(() => read(r)).toThrow(message);
  });

  it("keeps the position when a read fails", () => {
    const r = new ByteReader(ascii("abc"));
    r.u8();
    expect(() => r.u32()).toThrow();
    expect(r.u16()).toBe(0x6362);
  });
});

describe("ByteWriter", () => {
  it("grows past its first 1,024 bytes", () => {
    const w = new ByteWriter();
    for (let i = 0; i < 3000; i++) w.u8(i & 0xff);
    w.ascii("OK").crlf().bytes(Uint8Array.of(1, 2));
    const bytes = w.toBytes();
    expect(bytes.length).toBe(3006);
    expect(bytes[2999]).toBe(2999 & 0xff);
    expect([...bytes.slice(3000)]).toEqual([79, 75, 13, 10, 1, 2]);
  });
});

describe("base64", () => {
  it.each([
    ["", ""],
    ["f", "Zg=="],
    ["fo", "Zm8="],
    ["foo", "Zm9v"],
    ["foobar", "Zm9vYmFy"],
  ])("encodes %j as %j and back", (text, encoded) => {
    expect(encodeBase64(ascii(text))).toBe(encoded);
    expect(decodeBase64(encoded)).toEqual(ascii(text));
  });

  it("accepts the URL-safe letters and white space", () => {
    expect(decodeBase64("-_-_\n")).toEqual(Uint8Array.of(0xfb, 0xff, 0xbf));
    expect(decodeBase64(" Zm9v\r\nYmFy ")).toEqual(ascii("foobar"));
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(decodeBase64(encodeBase64(all))).toEqual(all);
  });

  it.each([
    ["Zm9v!", "not base64: byte 4 is '!'"],
    ["Zg==A", "not base64: byte 4 is past the padding"],
    ["Zg===", "not base64: byte 4 is past the padding"],
    ["Z===", "not base64: byte 1 is '='"],
    ["Zm9", "not base64: it ends in the middle of a group"],
    ["Zg=", "not base64: it ends in the middle of a group"],
  ])("rejects %j", (text, message) => {
    expect(() => decodeBase64(text)).toThrow(message);
  });

  it("turns data URLs into blobs", async () => {
    const plain = dataUrlToBlob("data:,a%20b%C3%A4");
    expect(plain.type).toBe("text/plain");
    expect(await plain.text()).toBe("a bä");
    const png = dataUrlToBlob("data:image/png;base64,AAEC");
    expect(png.type).toBe("image/png");
    expect(new Uint8Array(await png.arrayBuffer())).toEqual(Uint8Array.of(0, 1, 2));
    expect(() => dataUrlToBlob("http://x")).toThrow("not a data URL");
  });
});
