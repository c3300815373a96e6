// Decoding tables of canonical Huffman codes (RFC 1951 section 3.2.2). The
// table is indexed by the next `bits` input bits, least significant first, and
// every entry holds the symbol (above bit 5) and its code length (low 5 bits);
// an entry of 0 is a bit pattern the code does not use.
import { type ArchiveResult, fail, succeed } from "./result";

export interface HuffmanTable {
  entries: Uint32Array;
  /** The longest code length, and the number of index bits. */
  bits: number;
}

/**
 * How a code may fall short of a complete prefix code: the code-length code
 * must be complete; a literal/length or distance code may hold one code of
 * one bit (a block with a single distance) or no code at all.
 */
export type CodeKind = "code lengths" | "symbols";

const MAX_SYMBOLS = 65536;
const MAX_LENGTH = 25;

export function huffmanTable(lengths: Uint8Array, kind: CodeKind): ArchiveResult<HuffmanTable> {
  if (lengths.length > MAX_SYMBOLS) return fail("deflate code of more than 65536 symbols");
  const counts = new Uint32Array(MAX_LENGTH + 1);
  let longest = 0;
  for (let i = 0; i < lengths.length; i++) {
    const length = lengths[i];
    if (length > MAX_LENGTH) return fail("deflate code longer than 25 bits");
    counts[length]++;
    if (length > longest) longest = length;
  }
  if (longest === 0) return succeed({ entries: new Uint32Array(2), bits: 1 });
  let left = 1;
  for (let length = 1; length <= longest; length++) {
    left = left * 2 - counts[length];
    if (left < 0) return fail("over-subscribed deflate code");
  }
  if (left > 0 && (kind === "code lengths" || longest !== 1)) return fail("incomplete deflate code");

  // The first code of each length (RFC 1951 3.2.2, with no codes of length 0).
  const next = new Uint32Array(longest + 1);
  for (let length = 1, code = 0; length <= longest; length++) {
    code = (code + (length > 1 ? counts[length - 1] : 0)) << 1;
    next[length] = code;
  }
  const size = 1 << longest;
  const entries = new Uint32Array(size);
  for (let symbol = 0; symbol < lengths.length; symbol++) {
    const length = lengths[symbol];
    if (length === 0) continue;
    const code = next[length]++;
    let reversed = 0;
    for (let i = 0; i < length; i++) reversed |= ((code >> i) & 1) << (length - 1 - i);
    const entry = (symbol << 5) | length;
    for (let index = reversed; index < size; index += 1 << length) entries[index] = entry;
  }
  return succeed({ entries, bits: longest });
}
