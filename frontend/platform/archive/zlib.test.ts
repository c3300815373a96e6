import { crc32 as zlibCrc32, deflateSync, inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { adler32, crc32 } from "./checksums";
import { zlibDecode, zlibEncode } from "./zlib";
import { randomBytes, sameBytes, seededRandom, textBytes } from "./testing/samples";

const adlerOf = (bytes: Uint8Array) => new DataView(deflateSync(bytes).buffer).getUint32(deflateSync(bytes).length - 4);

describe("crc32 and adler32", () => {
  it.each([0, 1, 7, 8, 9, 1000, 70_000])("match node:zlib over %d random bytes, also in pieces", (length) => {
    const bytes = randomBytes(length, length);
    expect(crc32(bytes)).toBe(zlibCrc32(bytes));
    expect(adler32(bytes)).toBe(adlerOf(bytes));
    const cut = Math.floor(length / 3);
    expect(crc32(bytes.subarray(cut), crc32(bytes.subarray(0, cut)))).toBe(crc32(bytes));
    expect(adler32(bytes.subarray(cut), adler32(bytes.subarray(0, cut)))).toBe(adler32(bytes));
  });

  it("keeps adler32 exact over long runs of 0xff", () => expect(adler32(new Uint8Array(100_000).fill(255))).toBe(adlerOf(new Uint8Array(100_000).fill(255))));
});

describe("zlibEncode", () => {
  it.each([0, 1, 30_000])("writes streams node:zlib reads back (%d bytes)", (length) => {
    const data = textBytes(length, 5);
    expect(sameBytes(new Uint8Array(inflateSync(zlibEncode(data))), data)).toBe(true);
  });
});

describe("zlibDecode", () => {
  it("reads node:zlib's streams at every level", () => {
    const data = textBytes(30_000, 11);
    for (let level = 0; level <= 9; level++) {
      const decoded = zlibDecode(deflateSync(data, { level }));
      expect(decoded.ok && sameBytes(decoded.value, data)).toBe(true);
    }
  });

  it("reads a stream with its preset dictionary", () => {
    const dictionary = new TextEncoder().encode("<Track kind=\"straight\" length=\"");
    const data = new TextEncoder().encode("<Track kind=\"straight\" length=\"230\"/><Track kind=\"straight\" length=\"115\"/>");
    const stream = deflateSync(data, { dictionary });
    expect(zlibDecode(stream, dictionary)).toEqual({ ok: true, value: data });
    const wanted = adler32(dictionary).toString(16).padStart(8, "0");
    expect(zlibDecode(stream)).toEqual({ ok: false, error: `zlib stream needs the preset dictionary with Adler-32 0x${wanted}` });
    expect(zlibDecode(stream, new TextEncoder().encode("other"))).toEqual({ ok: false, error: "the preset dictionary is not the one the zlib stream names" });
  });

  const valid = deflateSync(textBytes(500, 12));
  const changed = (at: number, value: number) => Uint8Array.from(valid, (b, i) => (i === at ? value : b));
  it.each<[string, Uint8Array]>([
    ["bad zlib header checksum", changed(1, valid[1] ^ 1)],
    ["unsupported compression method 7", new Uint8Array([0x77, 0x01 + ((31 - ((0x77 * 256 + 0x01) % 31)) % 31), 0, 0])],
    ["illegal window size 65536", new Uint8Array([0x88, 0x01 + ((31 - ((0x88 * 256 + 0x01) % 31)) % 31), 0, 0])],
    ["zlib Adler32 mismatch", changed(valid.length - 1, valid[valid.length - 1] ^ 0x40)],
    ["truncated zlib stream", valid.subarray(0, valid.length - 2)],
    ["truncated deflate stream", valid.subarray(0, 2)],
  ])("fails with \"%s\"", (error, stream) => expect(zlibDecode(stream)).toEqual({ ok: false, error }));

  it("never throws on random damage", () => {
    const next = seededRandom(13);
    for (let i = 0; i < 300; i++) {
      const stream = Uint8Array.from(valid);
      stream[2 + (next() % (stream.length - 2))] ^= 1 << next() % 8;
      expect(() => zlibDecode(stream)).not.toThrow();
    }
  });
});
