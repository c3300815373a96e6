// Little-endian reading of the binary plans of older product versions: fixed
// and floating numbers, the 6-byte real48, fixed, length-prefixed and
// zero-ended strings, bounded sub-streams and counts checked against what
// remains, so that no count or length in a file can make the reader allocate
// or loop beyond the file's own size.
import { ByteReader } from "../../platform/core/bytes";
import { readReal48 } from "./real48";

export const MALFORMED_PLAN = "malformed plan";

/** Coordinates beyond this many millimetres are not from a plan. */
const LARGEST_COORDINATE = 1e9;

/** A failure of reading a binary plan; its message is the text shown to the user. */
export class LegacyPlanError extends Error {}

/** The plan reader's stream: the shared little-endian reader, failing with `LegacyPlanError`, plus plan fields. */
export class ByteStream extends ByteReader {
  constructor(bytes: Uint8Array, start = 0, end = bytes.length) {
    super(bytes, start, end - start, (text) => new LegacyPlanError(text));
  }

  real48(): number {
    const at = this.start + this.take(6);
    return readReal48(this.bytes.subarray(at, at + 6));
  }

  /** An f64 that must be a plan coordinate or angle: finite and of plan size. */
  coordinate(): number {
    return checkedCoordinate(this.f64());
  }

  /** A real48 that must be a plan coordinate or angle. */
  real48Coordinate(): number {
    return checkedCoordinate(this.real48());
  }

  /** A fixed field of `length` bytes, cut at its first zero byte. */
  fixedString(length: number): string {
    return this.fixedText(length, true);
  }

  /** A u32 length, then that many bytes. */
  lengthString(): string {
    const length = this.u32();
    return this.fixedText(length);
  }

  /** Bytes up to a zero byte (which is consumed) or the end. */
  zeroEndedString(): string {
    const zero = this.bytes.subarray(this.start + this.offset, this.start + this.length).indexOf(0);
    const text = this.fixedText(zero < 0 ? this.remaining : zero);
    if (zero >= 0) this.skip(1);
    return text;
  }

  /**
   * A list count (u16 or u32) that the remaining bytes can hold when every
   * entry takes at least `smallestEntry` bytes; a file whose count claims more
   * is malformed, and a file ending before the count is too.
   */
  count(width: 2 | 4, smallestEntry: number): number {
    if (this.remaining < width) throw new LegacyPlanError(MALFORMED_PLAN);
    const count = width === 2 ? this.u16() : this.u32();
    if (count * smallestEntry > this.remaining) throw new LegacyPlanError(MALFORMED_PLAN);
    return count;
  }

  /** The next `length` bytes as a stream of their own; this stream moves past them. */
  subStream(length: number): ByteStream {
    const at = this.start + this.skipWindow(length);
    return new ByteStream(this.bytes, at, at + length);
  }
}

function checkedCoordinate(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) > LARGEST_COORDINATE) throw new LegacyPlanError(MALFORMED_PLAN);
  return value;
}
