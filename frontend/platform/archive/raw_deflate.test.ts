import { deflateSync as fflateDeflate, inflateSync as fflateInflate } from "fflate";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deflateRawScript } from "./deflate";
import { BLOCK_SYMBOLS } from "./deflate_blocks";
import { huffmanTable } from "./huffman_table";
import { inflateRawScript } from "./inflate";
import { deflateRaw, inflateRaw } from "./raw_deflate";
import { TestBits, randomBytes, sameBytes, seededRandom, textBytes } from "./testing/samples";

const LEVELS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9] as const;
// Sizes around the stored-block limit and over several 16383-symbol blocks.
const INPUTS: [string, Uint8Array][] = [
  ["empty", new Uint8Array(0)],
  ["one byte", new Uint8Array([65])],
  ["text, 2 KiB", textBytes(2048, 1)],
  ["text, 150 KiB", textBytes(150_000, 2)],
  ["random, 70 KiB", randomBytes(70_000, 3)],
  ["zeros, 100 KiB", new Uint8Array(100_000)],
];

function inflatedByUs(stream: Uint8Array): Uint8Array {
  const result = inflateRawScript(stream);
  if (!result.ok) throw new Error(result.error);
  return result.bytes;
}

describe("raw deflate against node:zlib and fflate", () => {
  it.each(LEVELS)("each inflates the other's stream at level %d", (level) => {
    for (const [name, data] of INPUTS) {
      const ours = deflateRawScript(data, level);
      expect(sameBytes(new Uint8Array(inflateRawSync(ours)), data), `zlib reads ours: ${name}`).toBe(true);
      expect(sameBytes(fflateInflate(ours), data), `fflate reads ours: ${name}`).toBe(true);
      expect(sameBytes(inflatedByUs(new Uint8Array(deflateRawSync(data, { level }))), data), `we read zlib's: ${name}`).toBe(true);
      expect(sameBytes(inflatedByUs(fflateDeflate(data, { level })), data), `we read fflate's: ${name}`).toBe(true);
    }
  });

  it("compresses about as well as zlib at the same level", () => {
    const data = textBytes(150_000, 4);
    for (const level of [1, 6, 9]) {
      expect(deflateRawScript(data, level).length).toBeLessThan(deflateRawSync(data, { level }).length * 1.1);
    }
  });

  it("writes each block as the smallest of stored, fixed and dynamic", () => {
    const blockType = (stream: Uint8Array) => (stream[0] >> 1) & 3;
    expect(blockType(deflateRawScript(new TextEncoder().encode("abc")))).toBe(1);
    expect(blockType(deflateRawScript(textBytes(5000, 5)))).toBe(2);
    const random = randomBytes(70_000, 6);
    const stored = deflateRawScript(random);
    expect(blockType(stored)).toBe(0);
    expect(stored.length).toBeLessThanOrEqual(random.length + 5 * 8);
  });

  it("ends a block every 16383 symbols", () => {
    // A de Bruijn sequence of byte triples over 64 values repeats no triple, so
    // every byte becomes one literal symbol.
    const noMatches = deBruijn(64, 3);
    const isFinal = (stream: Uint8Array) => stream[0] & 1;
    expect(isFinal(deflateRawScript(noMatches.subarray(0, BLOCK_SYMBOLS - 1), 1))).toBe(1);
    expect(isFinal(deflateRawScript(noMatches.subarray(0, BLOCK_SYMBOLS), 1))).toBe(0);
    const data = noMatches.subarray(0, 2 * BLOCK_SYMBOLS + 10);
    const stream = deflateRawScript(data, 9);
    expect(sameBytes(new Uint8Array(inflateRawSync(stream)), data)).toBe(true);
    // Literals only, with codes shorter than eight bits.
    expect(stream.length).toBeGreaterThan(data.length / 2);
    expect(stream.length).toBeLessThan(data.length);
  });
});

/** The de Bruijn sequence B(k, n): every n-tuple of k symbols once (the recursive construction). */
function deBruijn(k: number, n: number): Uint8Array {
  const a = new Uint8Array(k * n);
  const out: number[] = [];
  const step = (t: number, p: number): void => {
    if (t > n) {
      if (n % p === 0) for (let i = 1; i <= p; i++) out.push(a[i]);
      return;
    }
    a[t] = a[t - p];
    step(t + 1, p);
    for (let j = a[t - p] + 1; j < k; j++) {
      a[t] = j;
      step(t + 1, t);
    }
  };
  step(1, 1);
  return Uint8Array.from(out);
}

describe("raw deflate on mixed inputs", () => {
  it("round-trips runs, repeats and noise of random lengths at random levels", () => {
    const next = seededRandom(51);
    for (let round = 0; round < 60; round++) {
      const length = next() % 40_000;
      const data = new Uint8Array(length);
      for (let at = 0; at < length; ) {
        const kind = next() % 3;
        const run = Math.min(length - at, 1 + (next() % 600));
        if (kind === 0) data.fill(next() & 255, at, at + run);
        else if (kind === 1 && at > 0) for (let i = 0; i < run; i++) data[at + i] = data[at + i - 1 - (next() % Math.min(at, 300))];
        else for (let i = 0; i < run; i++) data[at + i] = next() & (kind === 1 ? 3 : 255);
        at += run;
      }
      const level = next() % 10;
      const stream = deflateRawScript(data, level);
      expect(sameBytes(new Uint8Array(inflateRawSync(stream)), data), `round ${round}, level ${level}`).toBe(true);
      expect(sameBytes(inflatedByUs(stream), data)).toBe(true);
    }
  });

  it("answers a failure or some bytes, never an exception, for damaged streams", () => {
    const next = seededRandom(52);
    const valid = deflateRawScript(textBytes(3000, 53), 6);
    for (let round = 0; round < 500; round++) {
      const stream = Uint8Array.from(valid.subarray(0, 1 + (next() % valid.length)));
      for (let flips = next() % 4; flips >= 0; flips--) stream[next() % stream.length] ^= 1 << next() % 8;
      const result = inflateRawScript(stream, { maxOutputBytes: 1 << 16 });
      expect(result.ok || typeof result.error === "string").toBe(true);
    }
  });
});

describe("inflateRaw and deflateRaw", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("give the same bytes through the compression streams and the page's coder", async () => {
    const data = textBytes(40_000, 8);
    const streamed = await deflateRaw(data);
    const scripted = await deflateRaw(data, { forceScript: true });
    for (const stream of [streamed, scripted]) {
      for (const forceScript of [false, true]) expect(await inflateRaw(stream, forceScript)).toEqual({ ok: true, value: data });
    }
    expect(sameBytes(await deflateRaw(data, { level: 9 }), deflateRawScript(data, 9))).toBe(true);
  });

  it("uses the page's coder where the platform lacks the format", async () => {
    const refuse = class {
      constructor() {
        throw new TypeError("unsupported format");
      }
    };
    vi.stubGlobal("CompressionStream", refuse);
    vi.stubGlobal("DecompressionStream", refuse);
    const data = textBytes(5000, 9);
    const stream = await deflateRaw(data);
    expect(sameBytes(stream, deflateRawScript(data))).toBe(true);
    expect(await inflateRaw(stream)).toEqual({ ok: true, value: data });
  });

  it("names the fault of a damaged stream either way", async () => {
    const broken = new Uint8Array([0x01, 0x05, 0x00, 0x00, 0x00]);
    for (const forceScript of [false, true]) {
      expect(await inflateRaw(broken, forceScript)).toEqual({ ok: false, error: "stored block length check failed", overLimit: false });
    }
  });

  it.each([0, 1, 15, 1000])("keeps to a limit of %d bytes exactly", (limit) => {
    const data = textBytes(limit + 1, 10);
    expect(inflateRawScript(deflateRawScript(data), { maxOutputBytes: limit + 1 }).ok).toBe(true);
    expect(inflateRawScript(deflateRawScript(data), { maxOutputBytes: limit })).toEqual({ ok: false, error: `inflated data exceeds the limit of ${limit} bytes`, overLimit: true });
  });

  it("stops a stream that inflates beyond its limit before keeping the output", async () => {
    const bomb = new Uint8Array(deflateRawSync(new Uint8Array(20 << 20), { level: 9 }));
    expect(bomb.length).toBeLessThan(30_000);
    for (const forceScript of [false, true]) {
      const result = await inflateRaw(bomb, forceScript, { maxOutputBytes: 1 << 20 });
      expect(result).toEqual({ ok: false, error: "inflated data exceeds the limit of 1048576 bytes", overLimit: true });
    }
  });
});

// Fixed-code bit patterns: literal/length 256-279 are seven bits from 0, 280-287 eight bits from 0b11000000.
const fixedBlock = () => new TestBits().value(1, 1).value(1, 2);
const dynamicHeader = (literals: number, distances: number, codeLengths: number[]) => {
  const bits = new TestBits().value(1, 1).value(2, 2).value(literals - 257, 5).value(distances - 1, 5).value(codeLengths.length - 4, 4);
  for (const length of codeLengths) bits.value(length, 3);
  return bits;
};

describe("inflate of damaged streams", () => {
  const emptyWithOneLiteral = (() => {
    // Code-length code {0: "0", 1: "1"}; literal code only the end-of-block symbol, one bit; no distances.
    const bits = dynamicHeader(257, 1, [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]);
    for (let i = 0; i < 258; i++) bits.code(i === 256 ? 1 : 0, 1);
    return bits;
  })();
  it.each<[string, Uint8Array]>([
    ["truncated deflate stream", new Uint8Array(0)],
    ["truncated deflate stream", new Uint8Array([0x01, 0x05, 0x00, 0xfa, 0xff, 1, 2])],
    ["stored block length check failed", new Uint8Array([0x01, 0x05, 0x00, 0x00, 0x00])],
    ["reserved deflate block type", new Uint8Array([0x07])],
    ["deflate stream ends inside a code", new Uint8Array([0x03])],
    ["invalid length code 286", fixedBlock().code(0b11000110, 8).bytes()],
    ["invalid distance code 30", new TestBits().value(1, 1).value(1, 2).code(0x61, 8).code(1, 7).code(30, 5).value(0, 8).bytes()],
    ["match reaches before the start of the output", fixedBlock().code(1, 7).code(0, 5).code(0, 7).bytes()],
    ["too many literal/length codes", dynamicHeader(287, 1, [0, 0, 0, 0]).value(0, 16).bytes()],
    ["no previous code length to repeat", dynamicHeader(257, 1, [1, 0, 0, 1]).code(1, 1).value(0, 16).bytes()],
    ["code length repeat runs past the end of the tree", dynamicHeader(257, 1, [0, 0, 1, 1]).code(1, 1).value(127, 7).code(1, 1).value(127, 7).bytes()],
    ["over-subscribed deflate code", dynamicHeader(257, 1, [1, 1, 1, 0]).value(0, 16).bytes()],
    ["incomplete deflate code", dynamicHeader(257, 1, [0, 0, 0, 1]).value(0, 16).bytes()],
    ["invalid deflate code", emptyWithOneLiteral.code(1, 1).value(0, 16).bytes()],
  ])("fails with \"%s\"", (error, stream) => {
    const result = inflateRawScript(stream);
    expect(result.ok ? "no failure" : result.error).toBe(error);
  });

  it("reads the crafted one-symbol code when it is used rightly", () => {
    const bits = dynamicHeader(257, 1, [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]);
    for (let i = 0; i < 258; i++) bits.code(i === 256 ? 1 : 0, 1);
    expect(inflateRawScript(bits.code(0, 1).bytes())).toEqual({ ok: true, bytes: new Uint8Array(0), consumed: 42 });
  });

  it.each<[string, Uint8Array]>([
    ["deflate code of more than 65536 symbols", new Uint8Array(65537)],
    ["deflate code longer than 25 bits", new Uint8Array([26, 1])],
  ])("refuses a code table: \"%s\"", (error, lengths) => expect(huffmanTable(lengths, "symbols")).toEqual({ ok: false, error }));
});
