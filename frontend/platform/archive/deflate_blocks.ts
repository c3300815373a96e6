// The block layer of the deflate encoder: it gathers literals and matches,
// and writes each block stored, with the fixed codes or with dynamic codes,
// whichever comes out smallest (RFC 1951 section 3.2).
import { huffmanCodes, huffmanLengths } from "./huffman_lengths";

/** A block ends after this many symbols. */
export const BLOCK_SYMBOLS = 16383;

const LENGTH_EXTRA = new Uint8Array([0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0]);
const LENGTH_BASE = new Uint16Array([3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258]);
const DISTANCE_EXTRA = new Uint8Array([0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13]);
const DISTANCE_BASE = new Uint16Array([1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]);
const CODE_LENGTH_ORDER = new Uint8Array([16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]);
const MAX_STORED = 65535;

/** Length code (0-28) of every match length 3-258. */
const LENGTH_CODE = new Uint8Array(259);
/** Distance code of distances 1-256 (index distance - 1) and of larger ones by (distance - 1) >> 7. */
const DISTANCE_CODE_LOW = new Uint8Array(256);
const DISTANCE_CODE_HIGH = new Uint8Array(256);
for (let code = 0; code < 29; code++) {
  for (let length = LENGTH_BASE[code]; length < LENGTH_BASE[code] + (1 << LENGTH_EXTRA[code]) && length <= 258; length++) LENGTH_CODE[length] = code;
}
LENGTH_CODE[258] = 28;
for (let code = 0; code < 30; code++) {
  for (let d = DISTANCE_BASE[code]; d < DISTANCE_BASE[code] + (1 << DISTANCE_EXTRA[code]); d++) {
    if (d <= 256) DISTANCE_CODE_LOW[d - 1] = code;
    else DISTANCE_CODE_HIGH[(d - 1) >> 7] = code;
  }
}

function fixedLiteralLengths(): Uint8Array {
  const lengths = new Uint8Array(288);
  lengths.fill(8, 0, 144);
  lengths.fill(9, 144, 256);
  lengths.fill(7, 256, 280);
  lengths.fill(8, 280, 288);
  return lengths;
}
const FIXED_LITERAL_LENGTHS = fixedLiteralLengths();
const FIXED_LITERAL_CODES = huffmanCodes(FIXED_LITERAL_LENGTHS);
const FIXED_DISTANCE_LENGTHS = new Uint8Array(30).fill(5);
const FIXED_DISTANCE_CODES = huffmanCodes(FIXED_DISTANCE_LENGTHS);

/** A growing byte buffer written least significant bit first. */
class BitWriter {
  bytes: Uint8Array;
  length = 0;
  private buffer = 0;
  count = 0;

  constructor(capacity: number) {
    this.bytes = new Uint8Array(Math.max(capacity, 64));
  }

  private ensure(extra: number): void {
    if (this.length + extra <= this.bytes.length) return;
    const grown = new Uint8Array(Math.max(this.bytes.length * 2, this.length + extra));
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  /** Writes `count` bits (at most 16) of `value`. */
  write(value: number, count: number): void {
    this.buffer |= value << this.count;
    this.count += count;
    if (this.count >= 16) {
      if (this.length + 2 > this.bytes.length) this.ensure(2);
      this.bytes[this.length++] = this.buffer & 0xff;
      this.bytes[this.length++] = (this.buffer >>> 8) & 0xff;
      this.buffer >>>= 16;
      this.count -= 16;
    }
  }

  /** Pads to a byte boundary. */
  align(): void {
    this.ensure(3);
    while (this.count > 0) {
      this.bytes[this.length++] = this.buffer & 0xff;
      this.buffer >>>= 8;
      this.count = Math.max(0, this.count - 8);
    }
    this.buffer = 0;
  }

  copy(source: Uint8Array): void {
    this.ensure(source.length);
    this.bytes.set(source, this.length);
    this.length += source.length;
  }

  finish(): Uint8Array {
    this.align();
    return this.bytes.slice(0, this.length);
  }
}

interface DynamicCodes {
  literalLengths: Uint8Array;
  distanceLengths: Uint8Array;
  literalCount: number;
  distanceCount: number;
  /** The run-length coded lengths: code-length symbols with their extra bits. */
  runSymbols: number[];
  runExtra: number[];
  codeLengthLengths: Uint8Array;
  codeLengthCount: number;
  /** Bits of the block header after the three block-type bits. */
  headerBits: number;
}

/** Run-length codes the literal and distance code lengths with symbols 16, 17 and 18. */
function runLengths(lengths: Uint8Array, symbols: number[], extra: number[]): void {
  for (let i = 0; i < lengths.length; ) {
    const value = lengths[i];
    let run = 1;
    while (i + run < lengths.length && lengths[i + run] === value) run++;
    i += run;
    if (value === 0) {
      while (run >= 11) {
        const n = Math.min(run, 138);
        symbols.push(18);
        extra.push(n - 11);
        run -= n;
      }
      if (run >= 3) {
        symbols.push(17);
        extra.push(run - 3);
        run = 0;
      }
    } else {
      symbols.push(value);
      extra.push(0);
      run--;
      while (run >= 3) {
        const n = Math.min(run, 6);
        symbols.push(16);
        extra.push(n - 3);
        run -= n;
      }
    }
    for (; run > 0; run--) {
      symbols.push(value);
      extra.push(0);
    }
  }
}

function dynamicCodes(literalFrequencies: Uint32Array, distanceFrequencies: Uint32Array): DynamicCodes {
  const literalLengths = huffmanLengths(literalFrequencies, 15);
  const distanceLengths = huffmanLengths(distanceFrequencies, 15);
  let literalCount = 286;
  while (literalCount > 257 && literalLengths[literalCount - 1] === 0) literalCount--;
  let distanceCount = 30;
  while (distanceCount > 1 && distanceLengths[distanceCount - 1] === 0) distanceCount--;
  const all = new Uint8Array(literalCount + distanceCount);
  all.set(literalLengths.subarray(0, literalCount));
  all.set(distanceLengths.subarray(0, distanceCount), literalCount);
  const runSymbols: number[] = [];
  const runExtra: number[] = [];
  runLengths(all, runSymbols, runExtra);
  const codeLengthFrequencies = new Uint32Array(19);
  for (const symbol of runSymbols) codeLengthFrequencies[symbol]++;
  const codeLengthLengths = huffmanLengths(codeLengthFrequencies, 7);
  let codeLengthCount = 19;
  while (codeLengthCount > 4 && codeLengthLengths[CODE_LENGTH_ORDER[codeLengthCount - 1]] === 0) codeLengthCount--;
  let headerBits = 5 + 5 + 4 + 3 * codeLengthCount;
  for (const symbol of runSymbols) headerBits += codeLengthLengths[symbol] + (symbol === 16 ? 2 : symbol === 17 ? 3 : symbol === 18 ? 7 : 0);
  return { literalLengths, distanceLengths, literalCount, distanceCount, runSymbols, runExtra, codeLengthLengths, codeLengthCount, headerBits };
}

/** Bits of the block's symbols under the given code lengths. */
function symbolBits(literalFrequencies: Uint32Array, distanceFrequencies: Uint32Array, literalLengths: Uint8Array, distanceLengths: Uint8Array): number {
  let bits = 0;
  for (let symbol = 0; symbol < 286; symbol++) {
    const n = literalFrequencies[symbol];
    if (n) bits += n * (literalLengths[symbol] + (symbol > 256 ? LENGTH_EXTRA[symbol - 257] : 0));
  }
  for (let code = 0; code < 30; code++) {
    const n = distanceFrequencies[code];
    if (n) bits += n * (distanceLengths[code] + DISTANCE_EXTRA[code]);
  }
  return bits;
}

/** Gathers the symbols of one block and writes blocks to the output. */
export class BlockWriter {
  private readonly out: BitWriter;
  /** Per symbol: the literal byte or match length, and the distance (0 for a literal). */
  private readonly lengths = new Uint16Array(BLOCK_SYMBOLS);
  private readonly distances = new Uint16Array(BLOCK_SYMBOLS);
  private symbols = 0;
  private readonly literalFrequencies = new Uint32Array(286);
  private readonly distanceFrequencies = new Uint32Array(30);

  constructor(inputSize: number) {
    this.out = new BitWriter((inputSize >>> 1) + 64);
  }

  /** Adds a literal; true when the block is full. */
  literal(byte: number): boolean {
    this.lengths[this.symbols] = byte;
    this.distances[this.symbols++] = 0;
    this.literalFrequencies[byte]++;
    return this.symbols === BLOCK_SYMBOLS;
  }

  /** Adds a match; true when the block is full. */
  match(distance: number, length: number): boolean {
    this.lengths[this.symbols] = length;
    this.distances[this.symbols++] = distance;
    this.literalFrequencies[257 + LENGTH_CODE[length]]++;
    this.distanceFrequencies[distance <= 256 ? DISTANCE_CODE_LOW[distance - 1] : DISTANCE_CODE_HIGH[(distance - 1) >> 7]]++;
    return this.symbols === BLOCK_SYMBOLS;
  }

  /** Writes the gathered symbols, which encode `raw`, as one block (several when stored). */
  flush(raw: Uint8Array, last: boolean): void {
    this.literalFrequencies[256]++;
    const dynamic = dynamicCodes(this.literalFrequencies, this.distanceFrequencies);
    const dynamicBits = 3 + dynamic.headerBits + symbolBits(this.literalFrequencies, this.distanceFrequencies, dynamic.literalLengths, dynamic.distanceLengths);
    const fixedBits = 3 + symbolBits(this.literalFrequencies, this.distanceFrequencies, FIXED_LITERAL_LENGTHS, FIXED_DISTANCE_LENGTHS);
    const pieces = Math.max(1, Math.ceil(raw.length / MAX_STORED));
    const storedBits = pieces * (3 + 32) + ((8 - ((this.out.count + 3) & 7)) & 7) + (pieces - 1) * 5 + raw.length * 8;
    if (storedBits <= fixedBits && storedBits <= dynamicBits) this.writeStored(raw, last);
    else if (fixedBits <= dynamicBits) {
      this.out.write(last ? 3 : 2, 3);
      this.writeSymbols(FIXED_LITERAL_CODES, FIXED_LITERAL_LENGTHS, FIXED_DISTANCE_CODES, FIXED_DISTANCE_LENGTHS);
    } else {
      this.out.write(last ? 5 : 4, 3);
      this.writeDynamicHeader(dynamic);
      this.writeSymbols(huffmanCodes(dynamic.literalLengths), dynamic.literalLengths, huffmanCodes(dynamic.distanceLengths), dynamic.distanceLengths);
    }
    this.symbols = 0;
    this.literalFrequencies.fill(0);
    this.distanceFrequencies.fill(0);
  }

  /** Writes `raw` as stored blocks only (compression level 0). */
  writeStored(raw: Uint8Array, last: boolean): void {
    let at = 0;
    do {
      const size = Math.min(MAX_STORED, raw.length - at);
      const final = last && at + size === raw.length;
      this.out.write(final ? 1 : 0, 3);
      this.out.align();
      this.out.write(size, 16);
      this.out.write(size ^ 0xffff, 16);
      this.out.copy(raw.subarray(at, at + size));
      at += size;
    } while (at < raw.length);
  }

  private writeDynamicHeader(codes: DynamicCodes): void {
    const out = this.out;
    out.write(codes.literalCount - 257, 5);
    out.write(codes.distanceCount - 1, 5);
    out.write(codes.codeLengthCount - 4, 4);
    for (let i = 0; i < codes.codeLengthCount; i++) out.write(codes.codeLengthLengths[CODE_LENGTH_ORDER[i]], 3);
    const codeLengthCodes = huffmanCodes(codes.codeLengthLengths);
    for (let i = 0; i < codes.runSymbols.length; i++) {
      const symbol = codes.runSymbols[i];
      out.write(codeLengthCodes[symbol], codes.codeLengthLengths[symbol]);
      if (symbol >= 16) out.write(codes.runExtra[i], symbol === 16 ? 2 : symbol === 17 ? 3 : 7);
    }
  }

  private writeSymbols(literalCodes: Uint16Array, literalLengths: Uint8Array, distanceCodes: Uint16Array, distanceLengths: Uint8Array): void {
    const out = this.out;
    for (let i = 0; i < this.symbols; i++) {
      const distance = this.distances[i];
      const value = this.lengths[i];
      if (distance === 0) {
        out.write(literalCodes[value], literalLengths[value]);
        continue;
      }
      const lengthCode = LENGTH_CODE[value];
      out.write(literalCodes[257 + lengthCode], literalLengths[257 + lengthCode]);
      if (LENGTH_EXTRA[lengthCode]) out.write(value - LENGTH_BASE[lengthCode], LENGTH_EXTRA[lengthCode]);
      const distanceCode = distance <= 256 ? DISTANCE_CODE_LOW[distance - 1] : DISTANCE_CODE_HIGH[(distance - 1) >> 7];
      out.write(distanceCodes[distanceCode], distanceLengths[distanceCode]);
      if (DISTANCE_EXTRA[distanceCode]) out.write(distance - DISTANCE_BASE[distanceCode], DISTANCE_EXTRA[distanceCode]);
    }
    out.write(literalCodes[256], literalLengths[256]);
  }

  finish(): Uint8Array {
    return this.out.finish();
  }
}
