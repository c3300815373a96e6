// Test-only writer of binary plans of versions 1 to 3, field by field after
// the record tables the readers follow, for fixtures made in the tests.

export class ByteWriter {
  private readonly parts: number[] = [];

  get length(): number {
    return this.parts.length;
  }

  bytes(values: ArrayLike<number>): this {
    for (let i = 0; i < values.length; i++) this.parts.push(values[i]! & 0xff);
    return this;
  }

  zeros(count: number): this {
    for (let i = 0; i < count; i++) this.parts.push(0);
    return this;
  }

  u8(value: number): this {
    return this.bytes([value]);
  }

  u16(value: number): this {
    return this.bytes([value, value >>> 8]);
  }

  u32(value: number): this {
    return this.bytes([value, value >>> 8, value >>> 16, value >>> 24]);
  }

  f64(value: number): this {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value, true);
    return this.bytes(new Uint8Array(view.buffer));
  }

  real48(value: number): this {
    return this.bytes(encodeReal48(value));
  }

  /** A fixed field of `length` bytes, zero-padded. */
  fixed(text: string, length: number): this {
    const codes = [...text].map((c) => c.charCodeAt(0)).slice(0, length);
    return this.bytes(codes).zeros(length - codes.length);
  }

  lstr(text: string): this {
    return this.u32(text.length).fixed(text, text.length);
  }

  cstr(text: string): this {
    return this.fixed(text, text.length).u8(0);
  }

  /** A prefix written at the start of a header of `length` bytes. */
  header(prefix: string, length: number): this {
    return this.fixed(prefix, length);
  }

  finish(): Uint8Array {
    return Uint8Array.from(this.parts);
  }
}

/** The six real48 bytes of a value (exponents 129 - 128 .. 129 + 126). */
export function encodeReal48(value: number): number[] {
  if (value === 0) return [0, 0, 0, 0, 0, 0];
  const magnitude = Math.abs(value);
  const exponent = Math.floor(Math.log2(magnitude));
  const fraction = Math.round((magnitude / 2 ** exponent - 1) * 2 ** 39);
  const high = Math.floor(fraction / 2 ** 32);
  const low = fraction % 2 ** 32;
  return [exponent + 129, low & 0xff, (low >>> 8) & 0xff, (low >>> 16) & 0xff, (low >>> 24) & 0xff, (high & 0x7f) | (value < 0 ? 0x80 : 0)];
}

export interface V1Piece {
  id: number;
  x: number;
  y: number;
  angle: number;
  layer: number;
  /** Connected piece id per connector, 0 for none. */
  joined: number[];
  library: string;
  rail: string;
}

export function version1Plan(pieces: V1Piece[], texts: { x: number; y: number; text: string }[], markers: { file?: number } = {}): Uint8Array {
  const w = new ByteWriter().header("This is a TRAKOLIN", 131).u16(markers.file ?? 1005).zeros(24).u16(50).u16(pieces.length).zeros(4);
  for (const p of pieces) {
    w.u16(1004).u16(p.id).u8(0).real48(p.x).real48(p.y).real48(p.angle).u8(p.layer).real48(0).real48(0).u8(0).u8(0);
    w.u16(50).u16(p.joined.length).zeros(4);
    for (const joined of p.joined) w.u16(0).u16(joined);
    w.fixed(p.library, 26).fixed(p.rail, 21);
  }
  w.u16(50).u16(texts.length).zeros(4);
  for (const t of texts) w.u16(0).real48(t.x).real48(t.y).cstr(t.text);
  return w.finish();
}

export interface V2Piece {
  x: number;
  y: number;
  angle: number;
  id: number;
  color: number;
  library: string;
  rail: string;
  layer: number;
  connections: number[];
  flexible?: { points: [number, number][]; startAngle: number; endAngle: number };
}

export function version2Plan(pieces: V2Piece[], outline: [number, number][], texts?: { x: number; y: number; text: string }[], magic = "QNW2.0PLN"): Uint8Array {
  const w = new ByteWriter().header("This is a QUARN 2", 129).fixed(magic, 10).zeros(162).u32(pieces.length);
  for (const p of pieces) {
    w.f64(p.x).f64(p.y).f64(p.angle).u32(p.id).u32(p.color).u32(0).fixed(p.library, 26).fixed(p.rail, 21).f64(0).f64(0);
    w.u32(p.layer).u32(p.connections.length);
    for (const value of p.connections) w.u32(value).zeros(8);
    w.u8(p.flexible ? 1 : 0);
    if (p.flexible) {
      w.u32(p.flexible.points.length);
      for (const [x, y] of p.flexible.points) w.f64(x).f64(y);
      w.f64(p.flexible.startAngle).f64(p.flexible.endAngle);
    }
  }
  w.u32(outline.length);
  for (const [x, y] of outline) w.f64(x).f64(y);
  if (texts !== undefined) {
    w.u32(texts.length);
    for (const t of texts) w.f64(t.x).f64(t.y).lstr(t.text);
  }
  return w.finish();
}

/** One record of a version-3 element list: its type and content. */
export interface V3Record {
  type: number;
  body: Uint8Array;
}

export function version3Plan(records: V3Record[], info: { author?: string; remark?: string; magic?: string } = {}): Uint8Array {
  const w = new ByteWriter()
    .header("This is a QUARN 3", 129)
    .fixed(info.magic ?? "QNW3.0PLN", 10)
    .fixed(info.author ?? "", 33)
    .fixed(info.remark ?? "", 129);
  return w.bytes(elementList(records)).finish();
}

export function elementList(records: V3Record[]): Uint8Array {
  const w = new ByteWriter().u32(records.length);
  for (const r of records) w.u32(r.body.length).u32(r.type).bytes(r.body);
  return w.finish();
}

export interface V3Piece {
  layer: number;
  position: [number, number, number];
  tilt: number;
  rotation: number;
  color: number;
  library: string;
  rail: string;
  id: number;
  reference: number;
  connections: number[];
  flexible?: boolean;
  points?: [number, number][];
  startHeading?: number;
  endHeading?: number;
}

export function pieceRecord(p: V3Piece): V3Record {
  const w = new ByteWriter().u32(p.layer).u32(0);
  for (const v of p.position) w.f64(v);
  w.f64(p.tilt).f64(0).f64(p.rotation).u32(p.color).u32(0).f64(0).f64(0).fixed(p.library, 26).fixed(p.rail, 21);
  w.u32(p.id).u32(p.reference).u32(p.connections.length);
  for (const c of p.connections) w.u32(c);
  w.u8(p.flexible ? 1 : 0).u32(p.points?.length ?? 0);
  for (const [x, y] of p.points ?? []) w.f64(x).f64(y);
  w.f64(p.startHeading ?? 0).f64(p.endHeading ?? 0);
  return { type: 1, body: w.finish() };
}

export function polygonRecord(layer: number, points: [number, number, number][], closed: boolean, filled: boolean, line: number, fill: number): V3Record {
  const w = new ByteWriter().u32(layer).u32(0).u32(points.length);
  for (const point of points) for (const v of point) w.f64(v);
  return { type: 2, body: w.u8(closed ? 1 : 0).u8(filled ? 1 : 0).u32(line).u32(fill).u8(0).finish() };
}

export function textRecord(layer: number, text: string, font: string, size: number, x: number, y: number, color: number): V3Record {
  return { type: 3, body: new ByteWriter().u32(layer).u32(0).lstr(text).lstr(font).u32(size).f64(x).f64(y).u32(color).finish() };
}

export function groupRecord(children: V3Record[]): V3Record {
  return { type: 4, body: elementList(children) };
}

export function poleRecord(layer: number, position: [number, number, number], rotation: number, sizes: { height: number; boom: number; socketWidth: number; double: boolean }): V3Record {
  const w = new ByteWriter().u32(layer).u32(0);
  for (const v of position) w.f64(v);
  w.f64(0).f64(0).f64(rotation).u32(0).f64(sizes.height).f64(sizes.boom).f64(sizes.socketWidth).u8(sizes.double ? 1 : 0);
  return { type: 5, body: w.finish() };
}
