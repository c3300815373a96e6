// Little-endian reading of the binary plans of older product versions: fixed
// and floating numbers, the 6-byte real48, fixed, length-prefixed and
// zero-ended strings, bounded sub-streams and counts checked against what
// remains, so that no count or length in a file can make the reader allocate
// or loop beyond the file's own size.
import { readReal48 } from "./real48";

export const READ_PAST_END = "Read past the end of the stream";
export const LONGER_THAN_STREAM = "Longer than the stream";
export const MALFORMED_PLAN = "malformed plan";

/** Coordinates beyond this many millimetres are not from a plan. */
const LARGEST_COORDINATE = 1e9;

/** A failure of reading a binary plan; its message is the text shown to the user. */
export class LegacyPlanError extends Error {}

export class ByteStream {
  private position = 0;

  constructor(
    private readonly bytes: Uint8Array,
    private readonly start = 0,
    private readonly end = bytes.length,
    private readonly view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength),
  ) {
    this.position = start;
  }

  get offset(): number {
    return this.position - this.start;
  }

  get remaining(): number {
    return this.end - this.position;
  }

  atEnd(): boolean {
    return this.position >= this.end;
  }

  /** Moves to a byte offset of this stream. */
  seek(offset: number): void {
    if (offset < 0 || this.start + offset > this.end) throw new LegacyPlanError(READ_PAST_END);
    this.position = this.start + offset;
  }

  skip(count: number): void {
    this.take(count);
  }

  u8(): number {
    return this.view.getUint8(this.take(1));
  }

  u16(): number {
    return this.view.getUint16(this.take(2), true);
  }

  u32(): number {
    return this.view.getUint32(this.take(4), true);
  }

  i32(): number {
    return this.view.getInt32(this.take(4), true);
  }

  f32(): number {
    return this.view.getFloat32(this.take(4), true);
  }

  f64(): number {
    return this.view.getFloat64(this.take(8), true);
  }

  real48(): number {
    const at = this.take(6);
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
    const at = this.take(length);
    const field = this.bytes.subarray(at, at + length);
    const zero = field.indexOf(0);
    return byteText(zero < 0 ? field : field.subarray(0, zero));
  }

  /** A u32 length, then that many bytes. */
  lengthString(): string {
    const length = this.u32();
    if (length > this.remaining) throw new LegacyPlanError(READ_PAST_END);
    const at = this.take(length);
    return byteText(this.bytes.subarray(at, at + length));
  }

  /** Bytes up to a zero byte (which is consumed) or the end. */
  zeroEndedString(): string {
    const field = this.bytes.subarray(this.position, this.end);
    const zero = field.indexOf(0);
    const text = byteText(zero < 0 ? field : field.subarray(0, zero));
    this.position += zero < 0 ? field.length : zero + 1;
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
    if (length > this.remaining) throw new LegacyPlanError(LONGER_THAN_STREAM);
    const at = this.position;
    this.position += length;
    return new ByteStream(this.bytes, at, at + length, this.view);
  }

  private take(count: number): number {
    if (count > this.remaining) throw new LegacyPlanError(READ_PAST_END);
    const at = this.position;
    this.position += count;
    return at;
  }
}

/** Characters whose codes are the byte values. */
function byteText(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192) as unknown as number[]);
  return text;
}

function checkedCoordinate(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) > LARGEST_COORDINATE) throw new LegacyPlanError(MALFORMED_PLAN);
  return value;
}
