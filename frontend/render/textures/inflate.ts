// A small zlib/DEFLATE decoder (RFC 1950/1951) for the PNG height-map decoder:
// stored, fixed and dynamic Huffman blocks. Answers none for malformed input.

class BitReader {
  private bit = 0;
  private byte = 0;
  constructor(private readonly data: Uint8Array, public position: number) {}

  bits(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i++) {
      if (this.bit === 0) {
        if (this.position >= this.data.length) throw new RangeError("inflate: out of data");
        this.byte = this.data[this.position++]!;
      }
      value |= ((this.byte >> this.bit) & 1) << i;
      this.bit = (this.bit + 1) & 7;
    }
    return value;
  }

  alignToByte(): void {
    this.bit = 0;
  }
}

/** A canonical Huffman code as counts per length and symbols in code order. */
class Huffman {
  readonly counts = new Uint16Array(16);
  readonly symbols: Uint16Array;

  constructor(lengths: ArrayLike<number>) {
    this.symbols = new Uint16Array(lengths.length);
    for (let i = 0; i < lengths.length; i++) this.counts[lengths[i]!]! += 1;
    this.counts[0] = 0;
    const offsets = new Uint16Array(16);
    for (let i = 1; i < 16; i++) offsets[i] = offsets[i - 1]! + this.counts[i - 1]!;
    for (let i = 0; i < lengths.length; i++) if (lengths[i] !== 0) this.symbols[offsets[lengths[i]!]!++] = i;
  }

  decode(reader: BitReader): number {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; length++) {
      code |= reader.bits(1);
      const count = this.counts[length]!;
      if (code - count < first) return this.symbols[index + (code - first)]!;
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw new RangeError("inflate: bad code");
  }
}

const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

let fixedCodes: [Huffman, Huffman] | undefined;

function fixed(): [Huffman, Huffman] {
  if (!fixedCodes) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixedCodes = [new Huffman(lengths), new Huffman(new Uint8Array(30).fill(5))];
  }
  return fixedCodes;
}

function dynamic(reader: BitReader): [Huffman, Huffman] {
  const literals = reader.bits(5) + 257;
  const distances = reader.bits(5) + 1;
  const codeLengths = reader.bits(4) + 4;
  const order = new Uint8Array(19);
  for (let i = 0; i < codeLengths; i++) order[CODE_LENGTH_ORDER[i]!] = reader.bits(3);
  const lengthCode = new Huffman(order);
  const lengths = new Uint8Array(literals + distances);
  for (let i = 0; i < lengths.length; ) {
    const symbol = lengthCode.decode(reader);
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    let repeat: number;
    let value = 0;
    if (symbol === 16) {
      if (i === 0) throw new RangeError("inflate: repeat without a length");
      value = lengths[i - 1]!;
      repeat = 3 + reader.bits(2);
    } else if (symbol === 17) repeat = 3 + reader.bits(3);
    else repeat = 11 + reader.bits(7);
    if (i + repeat > lengths.length) throw new RangeError("inflate: too many lengths");
    lengths.fill(value, i, i + repeat);
    i += repeat;
  }
  return [new Huffman(lengths.subarray(0, literals)), new Huffman(lengths.subarray(literals))];
}

class Output {
  bytes = new Uint8Array(1 << 16);
  length = 0;

  push(value: number): void {
    if (this.length === this.bytes.length) {
      const grown = new Uint8Array(this.bytes.length * 2);
      grown.set(this.bytes);
      this.bytes = grown;
    }
    this.bytes[this.length++] = value;
  }
}

/** The decompressed bytes of a zlib stream, or none when it is malformed. */
export function inflateZlib(data: Uint8Array): Uint8Array | undefined {
  if (data.length < 2 || (data[0]! & 0x0f) !== 8 || ((data[0]! << 8) | data[1]!) % 31 !== 0 || (data[1]! & 0x20) !== 0) return undefined;
  try {
    const reader = new BitReader(data, 2);
    const out = new Output();
    let last = 0;
    while (!last) {
      last = reader.bits(1);
      const type = reader.bits(2);
      if (type === 0) {
        reader.alignToByte();
        const at = reader.position;
        if (at + 4 > data.length) return undefined;
        const length = data[at]! | (data[at + 1]! << 8);
        const check = data[at + 2]! | (data[at + 3]! << 8);
        if ((length ^ 0xffff) !== check || at + 4 + length > data.length) return undefined;
        for (let i = 0; i < length; i++) out.push(data[at + 4 + i]!);
        reader.position = at + 4 + length;
        continue;
      }
      if (type === 3) return undefined;
      const [literal, distance] = type === 1 ? fixed() : dynamic(reader);
      for (;;) {
        const symbol = literal.decode(reader);
        if (symbol < 256) {
          out.push(symbol);
          continue;
        }
        if (symbol === 256) break;
        const li = symbol - 257;
        if (li >= 29) return undefined;
        const length = LENGTH_BASE[li]! + reader.bits(LENGTH_EXTRA[li]!);
        const di = distance.decode(reader);
        if (di >= 30) return undefined;
        const back = DISTANCE_BASE[di]! + reader.bits(DISTANCE_EXTRA[di]!);
        if (back > out.length) return undefined;
        for (let i = 0; i < length; i++) out.push(out.bytes[out.length - back]!);
      }
    }
    return out.bytes.slice(0, out.length);
  } catch {
    return undefined;
  }
}
