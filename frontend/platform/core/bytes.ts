// Reading and writing little-endian binary data.

export const PAST_END = "Read past the end of the stream";
export const TOO_LONG = "Longer than the stream";

/** Makes the error a failed read throws; readers of one file format throw that format's errors. */
export type ReadFailure = (text: string) => Error;

const plainError: ReadFailure = (text) => new Error(text);

/** A reader over `length` bytes of `bytes` from `start`; every read checks the end. */
export class ByteReader {
  protected readonly view: DataView;
  protected offset = 0;
  readonly length: number;

  constructor(
    protected readonly bytes: Uint8Array,
    protected readonly start = 0,
    length?: number,
    protected readonly fail: ReadFailure = plainError,
  ) {
    const available = Math.max(0, bytes.length - start);
    this.length = length === undefined ? available : Math.max(0, Math.min(length, available));
    this.view = new DataView(bytes.buffer, bytes.byteOffset + start, this.length);
  }

  get position(): number {
    return this.offset;
  }

  get remaining(): number {
    return this.length - this.offset;
  }

  atEnd(): boolean {
    return this.offset >= this.length;
  }

  /** Moves to a byte offset of this reader. */
  seek(offset: number): void {
    if (offset < 0 || offset > this.length) throw this.fail(PAST_END);
    this.offset = offset;
  }

  protected take(count: number): number {
    if (count > this.remaining) throw this.fail(PAST_END);
    const at = this.offset;
    this.offset += count;
    return at;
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

  u32be(): number {
    return this.view.getUint32(this.take(4), false);
  }

  f32(): number {
    return this.view.getFloat32(this.take(4), true);
  }

  f64(): number {
    return this.view.getFloat64(this.take(8), true);
  }

  /** The bytes up to the next zero byte (consumed, not included), one character per byte. */
  zeroTerminatedText(): string {
    let text = "";
    for (let byte = this.u8(); byte !== 0; byte = this.u8()) text += String.fromCharCode(byte);
    return text;
  }

  /** `count` bytes as text, one character per byte; with `stopAtZero` the text ends at the first zero byte. */
  fixedText(count: number, stopAtZero = false): string {
    const field = this.bytesView(count);
    const zero = stopAtZero ? field.indexOf(0) : -1;
    return byteText(zero < 0 ? field : field.subarray(0, zero));
  }

  /** One line without its end (CR, LF, CR LF or LF CR); the last line may end with the stream. */
  line(): string {
    if (this.atEnd()) throw this.fail(PAST_END);
    let text = "";
    while (!this.atEnd()) {
      const byte = this.u8();
      if (byte === 13 || byte === 10) {
        if (!this.atEnd()) {
          const following = this.view.getUint8(this.offset);
          if ((following === 13 || following === 10) && following !== byte) this.offset++;
        }
        return text;
      }
      text += String.fromCharCode(byte);
    }
    return text;
  }

  skip(count: number): void {
    this.take(count);
  }

  /** Skips bytes up to 32 (blanks and control characters). */
  skipWhiteSpace(): void {
    while (!this.atEnd() && this.view.getUint8(this.offset) <= 32) this.offset++;
  }

  /** A reader over the next `count` bytes, which this reader skips. */
  subReader(count: number): ByteReader {
    return new ByteReader(this.bytes, this.start + this.skipWindow(count), count, this.fail);
  }

  /** Skips the next `count` bytes, which must all be there, and answers where they start. */
  protected skipWindow(count: number): number {
    if (count > this.remaining) throw this.fail(TOO_LONG);
    const at = this.offset;
    this.offset += count;
    return at;
  }

  bytesView(count: number): Uint8Array {
    const at = this.take(count);
    return this.bytes.subarray(this.start + at, this.start + at + count);
  }
}

/** Characters whose codes are the byte values (in slices, so that long texts do not overflow the call stack). */
export function byteText(bytes: Uint8Array): string {
  // Short fields (names in binary records) are the common case: one call, no iterator over the bytes.
  if (bytes.length <= 8192) return String.fromCharCode.apply(null, bytes as unknown as number[]);
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192) as unknown as number[]);
  return text;
}

/** A growing byte buffer (1,024 bytes at first, doubling). */
export class ByteWriter {
  private buffer = new Uint8Array(1024);
  private view = new DataView(this.buffer.buffer);
  private length = 0;

  get size(): number {
    return this.length;
  }

  /** Makes room for `count` more bytes (the buffer may be replaced) and answers where they start. */
  private reserve(count: number): number {
    const needed = this.length + count;
    if (needed > this.buffer.length) {
      let capacity = this.buffer.length;
      while (capacity < needed) capacity *= 2;
      const grown = new Uint8Array(capacity);
      grown.set(this.buffer.subarray(0, this.length));
      this.buffer = grown;
      this.view = new DataView(grown.buffer);
    }
    const at = this.length;
    this.length = needed;
    return at;
  }

  u8(value: number): this {
    const at = this.reserve(1);
    this.view.setUint8(at, value);
    return this;
  }

  u16(value: number): this {
    const at = this.reserve(2);
    this.view.setUint16(at, value, true);
    return this;
  }

  u32(value: number): this {
    const at = this.reserve(4);
    this.view.setUint32(at, value, true);
    return this;
  }

  /** One byte per character (the low eight bits of each code unit). */
  ascii(text: string): this {
    const at = this.reserve(text.length);
    for (let i = 0; i < text.length; i++) this.buffer[at + i] = text.charCodeAt(i) & 0xff;
    return this;
  }

  bytes(data: Uint8Array): this {
    const at = this.reserve(data.length);
    this.buffer.set(data, at);
    return this;
  }

  crlf(): this {
    return this.u8(13).u8(10);
  }

  /** A copy of the bytes written so far. */
  toBytes(): Uint8Array {
    return this.buffer.slice(0, this.length);
  }
}
