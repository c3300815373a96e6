import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateRawSync } from "node:zlib";
import JSZip from "jszip";
import { afterAll, describe, expect, it } from "vitest";
import { crc32 } from "./checksums";
import { ZipArchive } from "./zip_archive";
import { type ZipEntry, ZIP64_MARK, readUint64, writeUint64 } from "./zip_format";
import { readZipDirectory } from "./zip_reader";
import { writeZip } from "./zip_writer";
import { randomBytes, sameBytes, seededRandom, textBytes } from "./testing/samples";

const folder = mkdtempSync(join(tmpdir(), "zip-test-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
let fileCount = 0;
function saved(bytes: Uint8Array): string {
  const file = join(folder, `archive-${fileCount++}.zip`);
  writeFileSync(file, bytes);
  return file;
}
// Debian's interpreter directly: a version manager's shim in front of it costs seconds per start.
const PYTHON = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const python = (script: string, ...args: string[]) => execFileSync(PYTHON, ["-c", script, ...args], { encoding: "utf8" });
const utf8 = (text: string) => new TextEncoder().encode(text);

const CONTENTS: [string, Uint8Array][] = [
  ["plan.xml", textBytes(20_000, 31)],
  ["3D/Übersicht – große Halle.model", textBytes(3000, 32)],
  ["textures/noise.bin", randomBytes(5000, 33)],
  ["empty.txt", new Uint8Array(0)],
];

async function ourArchive(): Promise<Uint8Array> {
  const archive = ZipArchive.create();
  for (const [name, bytes] of CONTENTS) expect((await archive.add(name, bytes, name.endsWith(".bin") ? "store" : "deflate")).ok).toBe(true);
  const written = archive.write();
  if (!written.ok) throw new Error(written.error);
  return written.value;
}

async function readAll(archive: ZipArchive): Promise<Map<string, Uint8Array>> {
  const out = new Map<string, Uint8Array>();
  for (const name of archive.names()) {
    const read = await archive.read(name);
    if (!read.ok) throw new Error(`${name}: ${read.error}`);
    out.set(name, read.value);
  }
  return out;
}

function opened(bytes: Uint8Array): ZipArchive {
  const archive = ZipArchive.open(bytes);
  if (!archive.ok) throw new Error(archive.error);
  return archive.value;
}

describe("ZIP archives against jszip, unzip and python's zipfile", () => {
  it("writes archives the three of them read", async () => {
    const bytes = await ourArchive();
    const file = saved(bytes);
    expect(execFileSync("unzip", ["-t", file], { encoding: "utf8" })).toContain("No errors detected");
    const listing = JSON.parse(
      python("import sys, zipfile, json\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint(json.dumps({i.filename: list(z.read(i)) for i in z.infolist()}))", file),
    ) as Record<string, number[]>;
    expect(Object.keys(listing)).toEqual(CONTENTS.map(([name]) => name));
    const zip = await JSZip.loadAsync(bytes);
    for (const [name, data] of CONTENTS) {
      expect(sameBytes(Uint8Array.from(listing[name]), data), `python: ${name}`).toBe(true);
      expect(sameBytes(await zip.file(name)!.async("uint8array"), data), `jszip: ${name}`).toBe(true);
    }
  });

  it("reads the archives of jszip and python, stored and deflated", async () => {
    const zip = new JSZip();
    zip.file("deflated.xml", textBytes(9000, 34), { compression: "DEFLATE", compressionOptions: { level: 9 } });
    zip.file("stored.bin", randomBytes(700, 35), { compression: "STORE" });
    zip.folder("folder");
    const fromJszip = opened(await zip.generateAsync({ type: "uint8array" }));
    expect(fromJszip.names()).toEqual(["deflated.xml", "stored.bin"]);
    const jszipRead = await readAll(fromJszip);
    expect(sameBytes(jszipRead.get("deflated.xml")!, textBytes(9000, 34))).toBe(true);
    expect(sameBytes(jszipRead.get("stored.bin")!, randomBytes(700, 35))).toBe(true);

    const file = join(folder, "python.zip");
    python(
      "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n" +
        "  z.writestr('ascii.txt', 'plain ' * 400, zipfile.ZIP_DEFLATED)\n" +
        "  z.writestr('stoß/ünïcode.txt', 'x' * 10, zipfile.ZIP_STORED)\n",
      file,
    );
    const fromPython = await readAll(opened(new Uint8Array(readFileSync(file))));
    expect(new TextDecoder().decode(fromPython.get("ascii.txt"))).toBe("plain ".repeat(400));
    expect(new TextDecoder().decode(fromPython.get("stoß/ünïcode.txt"))).toBe("x".repeat(10));
  });

  it("opens an archive whose comment is 65535 bytes long, even one that holds an end-record signature", async () => {
    const file = join(folder, "comment.zip");
    python(
      "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n  z.writestr('a.txt', 'a')\n  z.comment = b'PK\\x05\\x06' + b'c' * 65531\n",
      file,
    );
    const archive = opened(new Uint8Array(readFileSync(file)));
    expect(await archive.read("a.txt")).toEqual({ ok: true, value: utf8("a") });
    // Rewritten, the comment stays (python's own search would stop at the signature inside it).
    const rewritten = archive.write();
    const again = rewritten.ok ? readZipDirectory(rewritten.value) : rewritten;
    expect(again.ok && again.value.comment.length).toBe(65535);
  });

  it("keeps entries it copies and drops deleted ones when rewriting", async () => {
    const archive = opened(await ourArchive());
    expect(archive.delete("plan.xml").ok).toBe(true);
    expect(await archive.add("empty.txt", new Uint8Array(1))).toEqual({ ok: false, error: "File already exists: empty.txt" });
    expect(archive.delete("plan.xml")).toEqual({ ok: false, error: "File not found: plan.xml" });
    await archive.add("added.txt", utf8("added"));
    const again = opened((archive.write() as { ok: true; value: Uint8Array }).value);
    expect(again.names()).toEqual(["3D/Übersicht – große Halle.model", "textures/noise.bin", "empty.txt", "added.txt"]);
    const read = await readAll(again);
    expect(sameBytes(read.get("3D/Übersicht – große Halle.model")!, CONTENTS[1][1])).toBe(true);
    expect(new TextDecoder().decode(read.get("added.txt"))).toBe("added");
  });

  it("reads names without the UTF-8 flag as ISO-8859-1", () => {
    const entry = storedEntry("x", utf8("data"));
    const written = writeZip([{ ...entry, nameBytes: new Uint8Array([0x63, 0x61, 0x66, 0xe9]), flags: 0 }]);
    expect(opened((written as { ok: true; value: Uint8Array }).value).names()).toEqual(["café"]);
  });
});

function storedEntry(name: string, data: Uint8Array): ZipEntry {
  return {
    name, nameBytes: utf8(name), uncompressedSize: data.length, compressedSize: data.length, method: 0, crc32: crc32(data),
    flags: 0x800, dosTime: 0, dosDate: 33, extra: new Uint8Array(0), comment: new Uint8Array(0), localHeaderOffset: 0, deleted: false, data,
  };
}

/** A one-entry archive whose sizes and offset sit in the ZIP64 extra field, with ZIP64 end records. */
function craftedZip64(data: Uint8Array, declared = data.length, offsetValue = 0): Uint8Array {
  const name = utf8("big.bin");
  const extra = new Uint8Array(4 + 24);
  const ev = new DataView(extra.buffer);
  ev.setUint16(0, 1, true);
  ev.setUint16(2, 24, true);
  writeUint64(ev, 4, declared);
  writeUint64(ev, 12, data.length);
  writeUint64(ev, 20, offsetValue);
  const local = 30 + name.length;
  const central = local + data.length;
  const record = central + 46 + name.length + extra.length;
  const out = new Uint8Array(record + 56 + 20 + 22);
  const v = new DataView(out.buffer);
  v.setUint32(0, 0x04034b50, true);
  v.setUint16(4, 45, true);
  v.setUint32(14, crc32(data), true);
  v.setUint32(18, data.length, true);
  v.setUint32(22, data.length, true);
  v.setUint16(26, name.length, true);
  out.set(name, 30);
  out.set(data, local);
  v.setUint32(central, 0x02014b50, true);
  v.setUint16(central + 6, 45, true);
  v.setUint32(central + 16, crc32(data), true);
  v.setUint32(central + 20, ZIP64_MARK, true);
  v.setUint32(central + 24, ZIP64_MARK, true);
  v.setUint16(central + 28, name.length, true);
  v.setUint16(central + 30, extra.length, true);
  v.setUint32(central + 42, ZIP64_MARK, true);
  out.set(name, central + 46);
  out.set(extra, central + 46 + name.length);
  v.setUint32(record, 0x06064b50, true);
  writeUint64(v, record + 4, 44);
  writeUint64(v, record + 24, 1);
  writeUint64(v, record + 32, 1);
  writeUint64(v, record + 40, record - central);
  writeUint64(v, record + 48, central);
  v.setUint32(record + 56, 0x07064b50, true);
  writeUint64(v, record + 64, record);
  v.setUint32(record + 72, 1, true);
  const end = record + 76;
  v.setUint32(end, 0x06054b50, true);
  v.setUint16(end + 8, 0xffff, true);
  v.setUint16(end + 10, 0xffff, true);
  v.setUint32(end + 12, ZIP64_MARK, true);
  v.setUint32(end + 16, ZIP64_MARK, true);
  return out;
}

describe("ZIP64", () => {
  it("reads sizes, offset, count and directory from the ZIP64 fields and records", async () => {
    const bytes = craftedZip64(utf8("sixty-four"));
    expect(python("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('big.bin').decode())", saved(bytes)).trim()).toBe("sixty-four");
    expect(await opened(bytes).read("big.bin")).toEqual({ ok: true, value: utf8("sixty-four") });
  });

  it("writes ZIP64 records for an entry of 4 GiB or more", () => {
    const huge = 2 ** 32 + 5;
    const written = writeZip([storedEntry("small.txt", utf8("s")), { ...storedEntry("huge.bin", utf8("stand-in")), uncompressedSize: huge }]);
    if (!written.ok) throw new Error(written.error);
    const bytes = written.value;
    const view = new DataView(bytes.buffer);
    const locator = bytes.length - 22 - 20;
    expect(view.getUint32(locator, true)).toBe(0x07064b50);
    expect(view.getUint32(readUint64(view, locator + 8)!, true)).toBe(0x06064b50);
    const directory = readZipDirectory(bytes);
    expect(directory.ok && directory.value.entries.map((e) => [e.name, e.uncompressedSize])).toEqual([["small.txt", 1], ["huge.bin", huge]]);
    const sizes = python("import sys, zipfile\nprint([(i.filename, i.file_size) for i in zipfile.ZipFile(sys.argv[1]).infolist()])", saved(bytes));
    expect(sizes.trim()).toBe(`[('small.txt', 1), ('huge.bin', ${huge})]`);
  });
});

describe("damaged and hostile archives", () => {
  const patched = (bytes: Uint8Array, at: number, values: number[]) => {
    const out = bytes.slice();
    out.set(values, at < 0 ? out.length + at : at);
    return out;
  };
  const simple = (writeZip([storedEntry("a.txt", utf8("stored text"))]) as { ok: true; value: Uint8Array }).value;
  const centralAt = 30 + 5 + 11;
  const endAt = simple.length - 22;
  const zip64 = craftedZip64(utf8("abc"));
  const zip64Locator = zip64.length - 22 - 20;
  it.each<[string, Uint8Array]>([
    ["ZIP EOCD not found", randomBytes(100_000, 36)],
    ["ZIP EOCD not found", new Uint8Array(10)],
    ["Bad CD signature", patched(simple, centralAt, [0])],
    ["ZIP central directory outside the archive", patched(simple, endAt + 16, [0xff, 0xff, 0, 0])],
    ["ZIP entry count exceeds the central directory", patched(simple, endAt + 10, [0xff, 0xff])],
    ["ZIP central directory entry truncated", patched(simple, centralAt + 28, [0xff, 0x00])],
    ["ZIP64 EOCD outside the archive", patched(zip64, zip64Locator + 8, [0xff, 0xff, 0xff, 0])],
    ["Bad ZIP64 EOCD signature", patched(zip64, zip64Locator + 8, [1])],
    ["ZIP64 value too large", patched(zip64, zip64.length - 22 - 20 - 56 - 24 + 7, [0x40])],
  ])("refuses to open: \"%s\"", (error, bytes) => expect(ZipArchive.open(bytes)).toEqual({ ok: false, error }));

  it.each<[string, Uint8Array, string]>([
    ["CRC mismatch", patched(simple, 30 + 5 + 3, [0x58]), "a.txt"],
    ["Bad local header", patched(simple, 0, [0]), "a.txt"],
    ["Unsupported compression method: 12", patched(patched(simple, centralAt + 10, [12]), 8, [12]), "a.txt"],
    ["File not found: b.txt", simple, "b.txt"],
    ["Size mismatch", patched(simple, centralAt + 24, [12]), "a.txt"],
  ])("fails to read: \"%s\"", async (error, bytes, name) => expect(await opened(bytes).read(name)).toEqual({ ok: false, error }));

  it("bounds a zip bomb by its declared size before inflating it", async () => {
    const bomb = new Uint8Array(deflateRawSync(new Uint8Array(50 << 20), { level: 9 }));
    const entry: ZipEntry = { ...storedEntry("bomb", new Uint8Array(0)), method: 8, compressedSize: bomb.length, uncompressedSize: 1000, data: bomb };
    const bytes = (writeZip([entry]) as { ok: true; value: Uint8Array }).value;
    for (const forceScript of [false, true]) expect(await opened(bytes).read("bomb", { forceScript })).toEqual({ ok: false, error: "Size mismatch" });
    const claimed = (writeZip([{ ...entry, uncompressedSize: 50 << 20 }]) as { ok: true; value: Uint8Array }).value;
    expect(await opened(claimed).read("bomb", { maxEntryBytes: 1 << 20 })).toEqual({ ok: false, error: "ZIP entry larger than the limit of 1048576 bytes: bomb" });
  });

  it("answers failures, never exceptions, for randomly damaged archives", async () => {
    const next = seededRandom(37);
    const valid = await ourArchive();
    const zip64Valid = craftedZip64(utf8("sixty-four"));
    for (let round = 0; round < 300; round++) {
      const source = round % 2 ? valid : zip64Valid;
      const bytes = source.slice(0, source.length - (next() % 3 === 0 ? next() % 200 : 0));
      // Damage falls mostly on the headers at both ends, where the counts and offsets are.
      for (let flips = 1 + (next() % 3); flips > 0; flips--) {
        const at = next() % 2 ? next() % Math.min(bytes.length, 120) : bytes.length - 1 - (next() % Math.min(bytes.length, 400));
        bytes[at] = next() & 255;
      }
      const archive = ZipArchive.open(bytes);
      if (!archive.ok) continue;
      for (const name of archive.value.names()) await archive.value.read(name, { maxEntryBytes: 1 << 20 });
      archive.value.write();
    }
  });

  it("fails to write an entry whose archive is gone", () => {
    const { data: _data, ...withoutData } = storedEntry("a", utf8("a"));
    expect(writeZip([withoutData])).toEqual({ ok: false, error: "Missing backing data for existing entry" });
  });

  it("keeps names as keys: a path-like name is listed and read as it stands", async () => {
    const archive = ZipArchive.create();
    await archive.add("../../etc/passwd", utf8("only a name"));
    const again = opened((archive.write() as { ok: true; value: Uint8Array }).value);
    expect(again.names()).toEqual(["../../etc/passwd"]);
    expect(await again.read("../../etc/passwd")).toEqual({ ok: true, value: utf8("only a name") });
  });
});
