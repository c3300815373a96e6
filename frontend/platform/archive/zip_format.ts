// The ZIP format's shared pieces (PKWARE APPNOTE): record signatures, the
// entry as the archive keeps it, name encodings, DOS time stamps and the
// 64-bit numbers of ZIP64.

export const LOCAL_HEADER = 0x04034b50;
export const CENTRAL_HEADER = 0x02014b50;
export const END_OF_DIRECTORY = 0x06054b50;
export const ZIP64_END_OF_DIRECTORY = 0x06064b50;
export const ZIP64_LOCATOR = 0x07064b50;
export const ZIP64_EXTRA_ID = 0x0001;
/** A 32-bit size or offset field holding this value is found in the ZIP64 extra field. */
export const ZIP64_MARK = 0xffffffff;
/** General-purpose flag bit 11: the name and comment are UTF-8. */
export const UTF8_FLAG = 0x0800;
/** General-purpose flag bit 3: sizes and CRC follow the data. */
export const DATA_DESCRIPTOR_FLAG = 0x0008;

export const METHOD_STORE = 0;
export const METHOD_DEFLATE = 8;

export interface ZipEntry {
  name: string;
  /** The name as stored, so that a rewritten archive keeps it byte for byte. */
  nameBytes: Uint8Array;
  uncompressedSize: number;
  compressedSize: number;
  method: number;
  crc32: number;
  flags: number;
  dosTime: number;
  dosDate: number;
  extra: Uint8Array;
  comment: Uint8Array;
  localHeaderOffset: number;
  deleted: boolean;
  /** The compressed bytes of an entry added since the archive was opened. */
  data?: Uint8Array;
  /** The bytes of the archive an entry was read from. */
  source?: Uint8Array;
}

/** Decodes a stored name or comment: UTF-8 with flag bit 11, else ISO-8859-1. */
export function decodeZipText(bytes: Uint8Array, flags: number): string {
  if (flags & UTF8_FLAG) return new TextDecoder("utf-8").decode(bytes);
  let text = "";
  for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
  return text;
}

/** The DOS time and date fields of a local time (years before 1980 are stamped 1980). */
export function dosDateTime(at: Date): { dosTime: number; dosDate: number } {
  const year = Math.min(Math.max(at.getFullYear(), 1980), 2107);
  return {
    dosTime: (at.getHours() << 11) | (at.getMinutes() << 5) | (at.getSeconds() >> 1),
    dosDate: ((year - 1980) << 9) | ((at.getMonth() + 1) << 5) | at.getDate(),
  };
}

/** A little-endian 64-bit number, or undefined beyond the exact integers. */
export function readUint64(view: DataView, at: number): number | undefined {
  const value = view.getUint32(at + 4, true) * 0x100000000 + view.getUint32(at, true);
  return Number.isSafeInteger(value) ? value : undefined;
}

export function writeUint64(view: DataView, at: number, value: number): void {
  view.setUint32(at, value >>> 0, true);
  view.setUint32(at + 4, Math.floor(value / 0x100000000), true);
}

/** The extra field without its ZIP64 record, which the writer makes afresh. */
export function withoutZip64Extra(extra: Uint8Array): Uint8Array {
  const parts: Uint8Array[] = [];
  const view = new DataView(extra.buffer, extra.byteOffset, extra.byteLength);
  let at = 0;
  while (at + 4 <= extra.length) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    const end = Math.min(at + 4 + size, extra.length);
    if (id !== ZIP64_EXTRA_ID) parts.push(extra.subarray(at, end));
    at = end;
  }
  if (parts.length === 1 && parts[0].length === extra.length) return extra;
  const out = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  let to = 0;
  for (const part of parts) {
    out.set(part, to);
    to += part.length;
  }
  return out;
}
