// The page's own raw-deflate decoder (RFC 1951): stored, fixed and dynamic
// blocks. The output is bounded before it is written, so a small stream that
// claims gigabytes fails as soon as it passes the limit instead of filling
// the memory first.
import { type CodeKind, type HuffmanTable, huffmanTable } from "./huffman_table";

/** The largest output a caller gets unless it names a limit of its own. */
export const DEFAULT_INFLATE_LIMIT = 1 << 30;

export interface InflateOptions {
  /** Output beyond this many bytes fails with `overLimit` set. */
  maxOutputBytes?: number;
  /** The output size the caller expects, to allocate once. */
  expectedSize?: number;
  /** Bytes that precede the output (a preset dictionary): matches may reach into them. */
  history?: Uint8Array;
}

export type InflateOutcome =
  | { ok: true; bytes: Uint8Array; /** input bytes up to the end of the final block */ consumed: number }
  | { ok: false; error: string; overLimit: boolean };

const LENGTH_BASE = new Uint16Array([3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258]);
const LENGTH_EXTRA = new Uint8Array([0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0]);
const DISTANCE_BASE = new Uint16Array([1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]);
const DISTANCE_EXTRA = new Uint8Array([0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13]);
const CODE_LENGTH_ORDER = new Uint8Array([16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]);
const MAX_LITERAL_CODES = 286;

/** A failure inside the decoder; caught at its entry and turned into a value. */
class InflateFailure {
  constructor(
    readonly error: string,
    readonly overLimit = false,
  ) {}
}

function table(lengths: Uint8Array, kind: CodeKind): HuffmanTable {
  const built = huffmanTable(lengths, kind);
  if (!built.ok) throw new InflateFailure(built.error);
  return built.value;
}

let fixedTables: [HuffmanTable, HuffmanTable] | undefined;

function fixed(): [HuffmanTable, HuffmanTable] {
  if (!fixedTables) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixedTables = [table(lengths, "symbols"), table(new Uint8Array(32).fill(5), "symbols")];
  }
  return fixedTables;
}

/** The decoder's state: input read by bit position, output grown up to its limit. */
class Inflater {
  private position = 0;
  private readonly totalBits: number;
  out: Uint8Array;
  length: number;

  constructor(
    private readonly input: Uint8Array,
    private readonly limit: number,
    private readonly start: number,
    initialSize: number,
    history: Uint8Array | undefined,
  ) {
    this.totalBits = input.length * 8;
    this.out = new Uint8Array(Math.max(initialSize, start));
    if (history) this.out.set(history.subarray(history.length - start));
    this.length = start;
  }

  /** Up to 24 bits from the current position without moving (zeros past the end). */
  private peek(): number {
    const d = this.input;
    const p = this.position;
    const at = p >>> 3;
    return ((d[at] | (d[at + 1] << 8) | (d[at + 2] << 16)) >>> (p & 7)) | 0;
  }

  /** `count` (at most 16) bits; past the end the stream is truncated. */
  private bits(count: number): number {
    const value = this.peek() & ((1 << count) - 1);
    this.position += count;
    if (this.position > this.totalBits) throw new InflateFailure("truncated deflate stream");
    return value;
  }

  private symbol(code: HuffmanTable): number {
    const entry = code.entries[this.peek() & ((1 << code.bits) - 1)];
    const length = entry & 31;
    if (length === 0 || this.position + length > this.totalBits) throw this.codeFailure(this.position, code.bits, length);
    this.position += length;
    return entry >>> 5;
  }

  /** Makes room for `count` more output bytes, failing past the limit. */
  private reserve(count: number): void {
    const needed = this.length + count;
    if (needed <= this.out.length) return;
    if (needed - this.start > this.limit) throw new InflateFailure(`inflated data exceeds the limit of ${this.limit} bytes`, true);
    const size = Math.min(Math.max(needed, this.out.length * 2), this.limit + this.start);
    const grown = new Uint8Array(size);
    grown.set(this.out.subarray(0, this.length));
    this.out = grown;
  }

  run(): number {
    for (;;) {
      const header = this.bits(3);
      const type = header >>> 1;
      if (type === 0) this.stored();
      else if (type === 1) this.compressed(...fixed());
      else if (type === 2) this.compressed(...this.dynamicTables());
      else throw new InflateFailure("reserved deflate block type");
      if (header & 1) return (this.position + 7) >>> 3;
    }
  }

  private stored(): void {
    const at = (this.position + 7) >>> 3;
    const d = this.input;
    if (at + 4 > d.length) throw new InflateFailure("truncated deflate stream");
    const size = d[at] | (d[at + 1] << 8);
    if ((size ^ 0xffff) !== (d[at + 2] | (d[at + 3] << 8))) throw new InflateFailure("stored block length check failed");
    if (at + 4 + size > d.length) throw new InflateFailure("truncated deflate stream");
    this.reserve(size);
    this.out.set(d.subarray(at + 4, at + 4 + size), this.length);
    this.length += size;
    this.position = (at + 4 + size) * 8;
  }

  private dynamicTables(): [HuffmanTable, HuffmanTable] {
    const literalCount = this.bits(5) + 257;
    const distanceCount = this.bits(5) + 1;
    const codeLengthCount = this.bits(4) + 4;
    if (literalCount > MAX_LITERAL_CODES) throw new InflateFailure("too many literal/length codes");
    const codeLengths = new Uint8Array(19);
    for (let i = 0; i < codeLengthCount; i++) codeLengths[CODE_LENGTH_ORDER[i]] = this.bits(3);
    const lengthCode = table(codeLengths, "code lengths");
    const lengths = new Uint8Array(literalCount + distanceCount);
    for (let i = 0; i < lengths.length; ) {
      const symbol = this.symbol(lengthCode);
      if (symbol < 16) {
        lengths[i++] = symbol;
        continue;
      }
      let value = 0;
      let repeat: number;
      if (symbol === 16) {
        if (i === 0) throw new InflateFailure("no previous code length to repeat");
        value = lengths[i - 1];
        repeat = 3 + this.bits(2);
      } else if (symbol === 17) repeat = 3 + this.bits(3);
      else repeat = 11 + this.bits(7);
      if (i + repeat > lengths.length) throw new InflateFailure("code length repeat runs past the end of the tree");
      lengths.fill(value, i, i + repeat);
      i += repeat;
    }
    return [table(lengths.subarray(0, literalCount), "symbols"), table(lengths.subarray(literalCount), "symbols")];
  }

  /** Decodes one block's symbols; the hot loop keeps its state in locals and writes it back. */
  private compressed(literals: HuffmanTable, distances: HuffmanTable): void {
    const d = this.input;
    const totalBits = this.totalBits;
    const literalEntries = literals.entries;
    const literalMask = (1 << literals.bits) - 1;
    const distanceEntries = distances.entries;
    const distanceMask = (1 << distances.bits) - 1;
    let out = this.out;
    let length = this.length;
    let p = this.position;
    try {
      for (;;) {
        let at = p >>> 3;
        let entry = literalEntries[((d[at] | (d[at + 1] << 8) | (d[at + 2] << 16)) >>> (p & 7)) & literalMask];
        let bits = entry & 31;
        if (bits === 0 || p + bits > totalBits) throw this.codeFailure(p, literals.bits, bits);
        p += bits;
        const symbol = entry >>> 5;
        if (symbol < 256) {
          if (length === out.length) {
            this.length = length;
            this.reserve(1);
            out = this.out;
          }
          out[length++] = symbol;
          continue;
        }
        if (symbol === 256) return;
        const lengthCode = symbol - 257;
        if (lengthCode >= 29) throw new InflateFailure(`invalid length code ${symbol}`);
        let matchLength = LENGTH_BASE[lengthCode];
        const extra = LENGTH_EXTRA[lengthCode];
        if (extra) {
          at = p >>> 3;
          matchLength += ((d[at] | (d[at + 1] << 8)) >>> (p & 7)) & ((1 << extra) - 1);
          p += extra;
        }
        at = p >>> 3;
        entry = distanceEntries[((d[at] | (d[at + 1] << 8) | (d[at + 2] << 16)) >>> (p & 7)) & distanceMask];
        bits = entry & 31;
        if (bits === 0 || p + bits > totalBits) throw this.codeFailure(p, distances.bits, bits);
        p += bits;
        const distanceCode = entry >>> 5;
        if (distanceCode >= 30) throw new InflateFailure(`invalid distance code ${distanceCode}`);
        let distance = DISTANCE_BASE[distanceCode];
        const distanceExtra = DISTANCE_EXTRA[distanceCode];
        if (distanceExtra) {
          at = p >>> 3;
          distance += ((d[at] | (d[at + 1] << 8) | (d[at + 2] << 16)) >>> (p & 7)) & ((1 << distanceExtra) - 1);
          p += distanceExtra;
        }
        if (p > totalBits) throw new InflateFailure("truncated deflate stream");
        if (distance > length) throw new InflateFailure("match reaches before the start of the output");
        if (length + matchLength > out.length) {
          this.length = length;
          this.reserve(matchLength);
          out = this.out;
        }
        const end = length + matchLength;
        if (distance >= matchLength && matchLength > 32) out.copyWithin(length, length - distance, end - distance);
        else for (; length < end; length++) out[length] = out[length - distance];
        length = end;
      }
    } finally {
      this.length = length;
      this.position = p;
    }
  }

  /** Why no code could be read at bit `p`: the input ended inside it, or the bits are no code. */
  private codeFailure(p: number, tableBits: number, bits: number): InflateFailure {
    const left = this.totalBits - p;
    return new InflateFailure(bits === 0 && left >= tableBits ? "invalid deflate code" : "deflate stream ends inside a code");
  }
}

/** Decodes a raw deflate stream with the page's own decoder. */
export function inflateRawScript(input: Uint8Array, options: InflateOptions = {}): InflateOutcome {
  const limit = options.maxOutputBytes ?? DEFAULT_INFLATE_LIMIT;
  const history = options.history;
  const start = history ? Math.min(history.length, 32768) : 0;
  const initial = Math.min(options.expectedSize ?? input.length * 4, limit) + start;
  const inflater = new Inflater(input, limit, start, initial, history);
  try {
    const consumed = inflater.run();
    const bytes = inflater.out.length === inflater.length && start === 0 ? inflater.out : inflater.out.slice(start, inflater.length);
    return { ok: true, bytes, consumed };
  } catch (failure) {
    if (failure instanceof InflateFailure) return { ok: false, error: failure.error, overLimit: failure.overLimit };
    throw failure;
  }
}
