// A ZIP archive to read and change: open bytes, list and read entries, add
// and delete entries, write the result. Entries read from the archive keep
// pointing into its bytes, so an unchanged entry is copied, not recompressed.
import { crc32 } from "./checksums";
import { deflateRaw, inflateRaw } from "./raw_deflate";
import { type ArchiveResult, fail, succeed } from "./result";
import { METHOD_DEFLATE, METHOD_STORE, UTF8_FLAG, type ZipEntry, dosDateTime } from "./zip_format";
import { entryDataRange, readZipDirectory } from "./zip_reader";
import { writeZip } from "./zip_writer";

/** The largest entry `read` inflates unless the caller names a limit of its own. */
export const DEFAULT_ZIP_ENTRY_LIMIT = 1 << 30;

export interface ZipReadOptions {
  /** Entries declaring more bytes than this are refused before anything is inflated. */
  maxEntryBytes?: number;
  forceScript?: boolean;
}

export class ZipArchive {
  private constructor(
    private readonly entries: ZipEntry[],
    private readonly comment: Uint8Array,
  ) {}

  /** An empty archive. */
  static create(): ZipArchive {
    return new ZipArchive([], new Uint8Array(0));
  }

  static open(bytes: Uint8Array): ArchiveResult<ZipArchive> {
    const directory = readZipDirectory(bytes);
    return directory.ok ? succeed(new ZipArchive(directory.value.entries, directory.value.comment)) : directory;
  }

  /** The names of the files: directories (ending in "/") and deleted entries left out. */
  names(): string[] {
    return this.entries.filter((entry) => !entry.deleted && !entry.name.endsWith("/")).map((entry) => entry.name);
  }

  /** The entry of a name, as listed in the directory. */
  entry(name: string): ZipEntry | undefined {
    return this.entries.find((entry) => !entry.deleted && entry.name === name);
  }

  async read(name: string, options: ZipReadOptions = {}): Promise<ArchiveResult<Uint8Array>> {
    const entry = this.entry(name);
    if (!entry) return fail(`File not found: ${name}`);
    let compressed: Uint8Array;
    if (entry.data) compressed = entry.data;
    else if (entry.source) {
      const range = entryDataRange(entry.source, entry);
      if (!range.ok) return range;
      compressed = entry.source.subarray(range.value[0], range.value[1]);
    } else return fail("Missing data backing");
    const limit = options.maxEntryBytes ?? DEFAULT_ZIP_ENTRY_LIMIT;
    if (entry.uncompressedSize > limit) return fail(`ZIP entry larger than the limit of ${limit} bytes: ${name}`);
    let bytes: Uint8Array;
    if (entry.method === METHOD_STORE) bytes = compressed.slice();
    else if (entry.method === METHOD_DEFLATE) {
      // The declared size bounds the output, so a small entry claiming little
      // but inflating to much stops at that size.
      const inflated = await inflateRaw(compressed, options.forceScript, {
        maxOutputBytes: entry.uncompressedSize,
        expectedSize: entry.uncompressedSize,
      });
      if (!inflated.ok) return fail(inflated.overLimit ? "Size mismatch" : inflated.error);
      bytes = inflated.value;
    } else return fail(`Unsupported compression method: ${entry.method}`);
    if (crc32(bytes) !== entry.crc32) return fail("CRC mismatch");
    if (bytes.length !== entry.uncompressedSize) return fail("Size mismatch");
    return succeed(bytes);
  }

  async add(name: string, bytes: Uint8Array, method: "deflate" | "store" = "deflate"): Promise<ArchiveResult<void>> {
    if (this.entry(name)) return fail(`File already exists: ${name}`);
    const nameBytes = new TextEncoder().encode(name);
    if (nameBytes.length > 0xffff) return fail(`ZIP entry name too long: ${name}`);
    const data = method === "store" ? bytes.slice() : await deflateRaw(bytes);
    this.entries.push({
      name,
      nameBytes,
      uncompressedSize: bytes.length,
      compressedSize: data.length,
      method: method === "store" ? METHOD_STORE : METHOD_DEFLATE,
      crc32: crc32(bytes),
      flags: UTF8_FLAG,
      ...dosDateTime(new Date()),
      extra: new Uint8Array(0),
      comment: new Uint8Array(0),
      localHeaderOffset: 0,
      deleted: false,
      data,
    });
    return succeed(undefined);
  }

  delete(name: string): ArchiveResult<void> {
    const entry = this.entry(name);
    if (!entry) return fail(`File not found: ${name}`);
    entry.deleted = true;
    return succeed(undefined);
  }

  write(): ArchiveResult<Uint8Array> {
    return writeZip(this.entries, this.comment);
  }
}
