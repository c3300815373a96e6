// Reading and writing little-endian binary data.

const PAST_END = "Read past the end of the stream";
const TOO_LONG = "Longer than the stream";

/** A reader over `length` bytes of `bytes` from `start`; every read checks the end. */
export class ByteReader {
  private readonly view: DataView;
  private offset = 0;
  readonly length: number;

  constructor(
    private readonly bytes: Uint8Array,
    private readonly start = 0,
    length?: number,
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

  private take(count: number): number {
    if (count > this.remaining) throw new Error(PAST_END);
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
    const at = this.take(count);
    let text = "";
    for (let i = 0; i < count; i++) {
      const byte = this.view.getUint8(at + i);
      if (stopAtZero && byte === 0) break;
      text += String.fromCharCode(byte);
    }
    return text;
  }

  /** One line without its end (CR, LF, CR LF or LF CR); the last line may end with the stream. */
  line(): string {
    if (this.atEnd()) throw new Error(PAST_END);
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
    if (count > this.remaining) throw new Error(TOO_LONG);
    this.offset += count;
  }

  /** Skips bytes up to 32 (blanks and control characters). */
  skipWhiteSpace(): void {
    while (!this.atEnd() && this.view.getUint8(this.offset) <= 32) this.offset++;
  }

  /** A reader over the next `count` bytes, which this reader skips. */
  subReader(count: number): ByteReader {
    if (count > this.remaining) throw new Error(TOO_LONG);
    const sub = new ByteReader(this.bytes, this.start + this.offset, count);
    this.offset += count;
    return sub;
  }

  bytesView(count: number): Uint8Array {
    const at = this.take(count);
    return this.bytes.subarray(this.start + at, this.start + at + count);
  }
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
