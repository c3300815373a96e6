// Seeded test inputs for the archive tests: random bytes, and text-like bytes
// that compress well, so that every run sees the same data.
import { mulberry32 } from "../../core/mulberry32";

/** Seeded 32-bit unsigned numbers: the Mulberry32 sequence scaled back to whole numbers. */
export function seededRandom(seed: number): () => number {
  const random = mulberry32(seed);
  return () => random() * 4294967296;
}

export function randomBytes(length: number, seed: number): Uint8Array {
  const next = seededRandom(seed);
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; i++) bytes[i] = next() & 0xff;
  return bytes;
}

const WORDS = ["track", "switch", "curve", "signal", "station", "bridge", "tunnel", "ramp", "0.5", "1200", "<Track", "/>", "\n  "];

/** Text made of a few words with random choices and now and then a random byte. */
export function textBytes(length: number, seed: number): Uint8Array {
  const next = seededRandom(seed);
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; ) {
    const value = next();
    if (value % 17 === 0) bytes[i++] = value >>> 24;
    else for (const c of WORDS[value % WORDS.length] + " ") if (i < length) bytes[i++] = c.charCodeAt(0);
  }
  return bytes;
}

/** Byte arrays compared in one call (expect's element-wise comparison is slow on large arrays). */
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return Buffer.from(a.buffer, a.byteOffset, a.byteLength).equals(Buffer.from(b.buffer, b.byteOffset, b.byteLength));
}

/** Bits written least significant first; Huffman codes most significant bit first, as RFC 1951 stores them. */
export class TestBits {
  private readonly bits: number[] = [];

  value(value: number, count: number): this {
    for (let i = 0; i < count; i++) this.bits.push((value >>> i) & 1);
    return this;
  }

  code(code: number, length: number): this {
    for (let i = length - 1; i >= 0; i--) this.bits.push((code >>> i) & 1);
    return this;
  }

  bytes(): Uint8Array {
    const out = new Uint8Array(Math.ceil(this.bits.length / 8));
    this.bits.forEach((bit, i) => (out[i >> 3] |= bit << (i & 7)));
    return out;
  }
}
