// Writing a ZIP archive: per entry the local header, name, extra field and
// data, then the central directory and the end records, with ZIP64 fields
// and records wherever a size, offset or count does not fit its 32-bit field.
import { type ArchiveResult, fail, succeed } from "./result";
import { entryDataRange } from "./zip_reader";
import {
  CENTRAL_HEADER,
  DATA_DESCRIPTOR_FLAG,
  END_OF_DIRECTORY,
  LOCAL_HEADER,
  ZIP64_END_OF_DIRECTORY,
  ZIP64_EXTRA_ID,
  ZIP64_LOCATOR,
  ZIP64_MARK,
  type ZipEntry,
  withoutZip64Extra,
  writeUint64,
} from "./zip_format";

const VERSION = 20;
const VERSION_ZIP64 = 45;

interface Planned {
  entry: ZipEntry;
  data: Uint8Array;
  extra: Uint8Array;
  zip64Sizes: boolean;
  offset: number;
}

/** The bytes an entry's data takes in the new archive. */
function entryData(entry: ZipEntry): ArchiveResult<Uint8Array> {
  if (entry.data) return succeed(entry.data);
  if (!entry.source) return fail("Missing backing data for existing entry");
  const range = entryDataRange(entry.source, entry);
  return range.ok ? succeed(entry.source.subarray(range.value[0], range.value[1])) : range;
}

function zip64Extra(values: number[]): Uint8Array {
  if (values.length === 0) return new Uint8Array(0);
  const out = new Uint8Array(4 + 8 * values.length);
  const view = new DataView(out.buffer);
  view.setUint16(0, ZIP64_EXTRA_ID, true);
  view.setUint16(2, 8 * values.length, true);
  values.forEach((value, i) => writeUint64(view, 4 + 8 * i, value));
  return out;
}

/**
 * The fields that local and central headers share, in their common order from
 * the flags on: flags, method, time, date, CRC, both sizes (the ZIP64 mark
 * when the extra field carries them), name and extra field lengths.
 */
function writeEntryFields(view: DataView, at: number, entry: ZipEntry, zip64Sizes: boolean, extraLength: number): void {
  view.setUint16(at, entry.flags & ~DATA_DESCRIPTOR_FLAG, true);
  view.setUint16(at + 2, entry.method, true);
  view.setUint16(at + 4, entry.dosTime, true);
  view.setUint16(at + 6, entry.dosDate, true);
  view.setUint32(at + 8, entry.crc32, true);
  view.setUint32(at + 12, zip64Sizes ? ZIP64_MARK : entry.compressedSize, true);
  view.setUint32(at + 16, zip64Sizes ? ZIP64_MARK : entry.uncompressedSize, true);
  view.setUint16(at + 20, entry.nameBytes.length, true);
  view.setUint16(at + 22, extraLength, true);
}

function joined(a: Uint8Array, b: Uint8Array): Uint8Array {
  if (b.length === 0) return a;
  const out = new Uint8Array(a.length + b.length);
  out.set(a);
  out.set(b, a.length);
  return out;
}

export function writeZip(entries: ZipEntry[], comment: Uint8Array = new Uint8Array(0)): ArchiveResult<Uint8Array> {
  const planned: Planned[] = [];
  let offset = 0;
  for (const entry of entries) {
    if (entry.deleted) continue;
    const data = entryData(entry);
    if (!data.ok) return data;
    const zip64Sizes = entry.uncompressedSize >= ZIP64_MARK || entry.compressedSize >= ZIP64_MARK;
    const kept = withoutZip64Extra(entry.extra);
    const extra = joined(kept, zip64Extra(zip64Sizes ? [entry.uncompressedSize, entry.compressedSize] : []));
    if (extra.length > 0xffff || entry.nameBytes.length > 0xffff) return fail(`ZIP entry header too long: ${entry.name}`);
    planned.push({ entry, data: data.value, extra, zip64Sizes, offset });
    offset += 30 + entry.nameBytes.length + extra.length + data.value.length;
  }
  const directoryOffset = offset;
  const central = planned.map((item) => {
    const values = item.zip64Sizes ? [item.entry.uncompressedSize, item.entry.compressedSize] : [];
    if (item.offset >= ZIP64_MARK) values.push(item.offset);
    return joined(withoutZip64Extra(item.entry.extra), zip64Extra(values));
  });
  const anyEntryZip64 = planned.some((item) => item.zip64Sizes || item.offset >= ZIP64_MARK);
  let directorySize = 0;
  planned.forEach((item, i) => (directorySize += 46 + item.entry.nameBytes.length + central[i].length + item.entry.comment.length));
  const needsZip64 = anyEntryZip64 || planned.length >= 0xffff || directoryOffset >= ZIP64_MARK || directorySize >= ZIP64_MARK;
  if (central.some((extra) => extra.length > 0xffff) || comment.length > 0xffff) return fail("ZIP header field too long");
  const total = directoryOffset + directorySize + (needsZip64 ? 56 + 20 : 0) + 22 + comment.length;
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);

  for (const { entry, data, extra, zip64Sizes, offset: at } of planned) {
    view.setUint32(at, LOCAL_HEADER, true);
    view.setUint16(at + 4, zip64Sizes ? VERSION_ZIP64 : VERSION, true);
    writeEntryFields(view, at + 6, entry, zip64Sizes, extra.length);
    out.set(entry.nameBytes, at + 30);
    out.set(extra, at + 30 + entry.nameBytes.length);
    out.set(data, at + 30 + entry.nameBytes.length + extra.length);
  }

  let at = directoryOffset;
  planned.forEach(({ entry, zip64Sizes, offset: localOffset }, i) => {
    const extra = central[i];
    const version = zip64Sizes || localOffset >= ZIP64_MARK ? VERSION_ZIP64 : VERSION;
    view.setUint32(at, CENTRAL_HEADER, true);
    view.setUint16(at + 4, version, true);
    view.setUint16(at + 6, version, true);
    writeEntryFields(view, at + 8, entry, zip64Sizes, extra.length);
    view.setUint16(at + 32, entry.comment.length, true);
    view.setUint32(at + 42, localOffset >= ZIP64_MARK ? ZIP64_MARK : localOffset, true);
    out.set(entry.nameBytes, at + 46);
    out.set(extra, at + 46 + entry.nameBytes.length);
    out.set(entry.comment, at + 46 + entry.nameBytes.length + extra.length);
    at += 46 + entry.nameBytes.length + extra.length + entry.comment.length;
  });

  if (needsZip64) {
    const record = at;
    view.setUint32(at, ZIP64_END_OF_DIRECTORY, true);
    writeUint64(view, at + 4, 44);
    view.setUint16(at + 12, VERSION_ZIP64, true);
    view.setUint16(at + 14, VERSION_ZIP64, true);
    writeUint64(view, at + 24, planned.length);
    writeUint64(view, at + 32, planned.length);
    writeUint64(view, at + 40, directorySize);
    writeUint64(view, at + 48, directoryOffset);
    at += 56;
    view.setUint32(at, ZIP64_LOCATOR, true);
    writeUint64(view, at + 8, record);
    view.setUint32(at + 16, 1, true);
    at += 20;
  }
  view.setUint32(at, END_OF_DIRECTORY, true);
  view.setUint16(at + 8, Math.min(planned.length, 0xffff), true);
  view.setUint16(at + 10, Math.min(planned.length, 0xffff), true);
  view.setUint32(at + 12, Math.min(directorySize, ZIP64_MARK), true);
  view.setUint32(at + 16, Math.min(directoryOffset, ZIP64_MARK), true);
  view.setUint16(at + 20, comment.length, true);
  out.set(comment, at + 22);
  return succeed(out);
}
