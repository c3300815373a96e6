// Reading a ZIP archive's directory: the end record (and the ZIP64 one), then
// the central directory entries. Every count, size and offset is checked
// against the archive's length before it is used; names are only keys.
import { type ArchiveResult, fail, succeed } from "./result";
import {
  CENTRAL_HEADER,
  END_OF_DIRECTORY,
  LOCAL_HEADER,
  ZIP64_END_OF_DIRECTORY,
  ZIP64_EXTRA_ID,
  ZIP64_LOCATOR,
  ZIP64_MARK,
  type ZipEntry,
  decodeZipText,
  readUint64,
} from "./zip_format";

const END_SIZE = 22;
const MAX_COMMENT = 65535;
const CENTRAL_SIZE = 46;
const LOCAL_SIZE = 30;
const ZIP64_END_SIZE = 56;
const ZIP64_LOCATOR_SIZE = 20;

export interface ZipDirectory {
  entries: ZipEntry[];
  comment: Uint8Array;
}

/** The end record's position: searched backwards over the longest possible comment; one whose comment ends the archive is preferred. */
function findEnd(bytes: Uint8Array, view: DataView): number | undefined {
  let first: number | undefined;
  const lowest = Math.max(0, bytes.length - END_SIZE - MAX_COMMENT);
  for (let at = bytes.length - END_SIZE; at >= lowest; at--) {
    if (bytes[at] !== 0x50 || view.getUint32(at, true) !== END_OF_DIRECTORY) continue;
    if (at + END_SIZE + view.getUint16(at + 20, true) === bytes.length) return at;
    first ??= at;
  }
  return first;
}

export function readZipDirectory(bytes: Uint8Array): ArchiveResult<ZipDirectory> {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEnd(bytes, view);
  if (end === undefined) return fail("ZIP EOCD not found");
  let count = view.getUint16(end + 10, true);
  let directoryOffset = view.getUint32(end + 16, true);
  const commentLength = Math.min(view.getUint16(end + 20, true), bytes.length - end - END_SIZE);
  const comment = bytes.slice(end + END_SIZE, end + END_SIZE + commentLength);
  let directoryEnd = end;

  const locator = end - ZIP64_LOCATOR_SIZE;
  if (locator >= 0 && view.getUint32(locator, true) === ZIP64_LOCATOR) {
    const recordAt = readUint64(view, locator + 8);
    if (recordAt === undefined) return fail("ZIP64 value too large");
    if (recordAt + ZIP64_END_SIZE > locator) return fail("ZIP64 EOCD outside the archive");
    if (view.getUint32(recordAt, true) !== ZIP64_END_OF_DIRECTORY) return fail("Bad ZIP64 EOCD signature");
    const count64 = readUint64(view, recordAt + 32);
    const offset64 = readUint64(view, recordAt + 48);
    if (count64 === undefined || offset64 === undefined) return fail("ZIP64 value too large");
    count = count64;
    directoryOffset = offset64;
    directoryEnd = recordAt;
  }
  if (directoryOffset > directoryEnd) return fail("ZIP central directory outside the archive");
  if (count * CENTRAL_SIZE > directoryEnd - directoryOffset) return fail("ZIP entry count exceeds the central directory");

  const entries: ZipEntry[] = [];
  for (let i = 0, at = directoryOffset; i < count; i++) {
    if (at + CENTRAL_SIZE > directoryEnd) return fail("ZIP central directory entry truncated");
    if (view.getUint32(at, true) !== CENTRAL_HEADER) return fail("Bad CD signature");
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const entryCommentLength = view.getUint16(at + 32, true);
    const next = at + CENTRAL_SIZE + nameLength + extraLength + entryCommentLength;
    if (next > directoryEnd) return fail("ZIP central directory entry truncated");
    const flags = view.getUint16(at + 8, true);
    const nameBytes = bytes.slice(at + CENTRAL_SIZE, at + CENTRAL_SIZE + nameLength);
    const extra = bytes.slice(at + CENTRAL_SIZE + nameLength, at + CENTRAL_SIZE + nameLength + extraLength);
    const sizes = zip64Values(extra, view.getUint32(at + 24, true), view.getUint32(at + 20, true), view.getUint32(at + 42, true));
    if (!sizes.ok) return sizes;
    entries.push({
      name: decodeZipText(nameBytes, flags),
      nameBytes,
      uncompressedSize: sizes.value[0],
      compressedSize: sizes.value[1],
      method: view.getUint16(at + 10, true),
      crc32: view.getUint32(at + 16, true),
      flags,
      dosTime: view.getUint16(at + 12, true),
      dosDate: view.getUint16(at + 14, true),
      extra,
      comment: bytes.slice(next - entryCommentLength, next),
      localHeaderOffset: sizes.value[2],
      deleted: false,
      source: bytes,
    });
    at = next;
  }
  return succeed({ entries, comment });
}

/** Uncompressed size, compressed size and offset, each taken from the ZIP64 extra field when its 32-bit field is marked. */
function zip64Values(extra: Uint8Array, uncompressed: number, compressed: number, offset: number): ArchiveResult<[number, number, number]> {
  const values: [number, number, number] = [uncompressed, compressed, offset];
  if (!values.includes(ZIP64_MARK)) return succeed(values);
  const view = new DataView(extra.buffer, extra.byteOffset, extra.byteLength);
  for (let at = 0; at + 4 <= extra.length; ) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (id === ZIP64_EXTRA_ID) {
      let field = at + 4;
      const fieldEnd = Math.min(at + 4 + size, extra.length);
      for (let i = 0; i < 3; i++) {
        if (values[i] !== ZIP64_MARK) continue;
        if (field + 8 > fieldEnd) return fail("ZIP64 extra field truncated");
        const value = readUint64(view, field);
        if (value === undefined) return fail("ZIP64 value too large");
        values[i] = value;
        field += 8;
      }
      return succeed(values);
    }
    at += 4 + size;
  }
  return succeed(values);
}

/** Where an entry's compressed data lies in its archive, after the local header's name and extra field. */
export function entryDataRange(source: Uint8Array, entry: ZipEntry): ArchiveResult<[number, number]> {
  const at = entry.localHeaderOffset;
  if (at + LOCAL_SIZE > source.length) return fail("Bad local header");
  const view = new DataView(source.buffer, source.byteOffset, source.byteLength);
  if (view.getUint32(at, true) !== LOCAL_HEADER) return fail("Bad local header");
  const start = at + LOCAL_SIZE + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
  if (start + entry.compressedSize > source.length) return fail("ZIP entry data outside the archive");
  return succeed([start, start + entry.compressedSize]);
}
