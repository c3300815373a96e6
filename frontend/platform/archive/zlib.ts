// zlib streams (RFC 1950): the two-byte header, an optional preset
// dictionary, raw deflate data and the Adler-32 of the output.
import { adler32 } from "./checksums";
import { deflateRawScript } from "./deflate";
import { DEFAULT_INFLATE_LIMIT, inflateRawScript } from "./inflate";
import { type ArchiveResult, fail, succeed } from "./result";

const hex8 = (value: number) => value.toString(16).padStart(8, "0");

/** Decodes a zlib stream; `presetDictionary` is needed when the stream names one. */
export function zlibDecode(bytes: Uint8Array, presetDictionary?: Uint8Array, maxOutputBytes = DEFAULT_INFLATE_LIMIT): ArchiveResult<Uint8Array> {
  if (bytes.length < 2) return fail("truncated zlib stream");
  const cmf = bytes[0];
  const flg = bytes[1];
  if ((cmf * 256 + flg) % 31 !== 0) return fail("bad zlib header checksum");
  const method = cmf & 0x0f;
  if (method !== 8) return fail(`unsupported compression method ${method}`);
  const windowSize = 1 << ((cmf >>> 4) + 8);
  if (windowSize > 32768) return fail(`illegal window size ${windowSize}`);
  let start = 2;
  let history: Uint8Array | undefined;
  if (flg & 0x20) {
    if (bytes.length < 6) return fail("truncated zlib stream");
    const wanted = ((bytes[2] << 24) | (bytes[3] << 16) | (bytes[4] << 8) | bytes[5]) >>> 0;
    if (!presetDictionary) return fail(`zlib stream needs the preset dictionary with Adler-32 0x${hex8(wanted)}`);
    if (adler32(presetDictionary) !== wanted) return fail("the preset dictionary is not the one the zlib stream names");
    history = presetDictionary;
    start = 6;
  }
  const decoded = inflateRawScript(bytes.subarray(start), { maxOutputBytes, history });
  if (!decoded.ok) return fail(decoded.error);
  const end = start + decoded.consumed;
  if (end + 4 > bytes.length) return fail("truncated zlib stream");
  const stored = ((bytes[end] << 24) | (bytes[end + 1] << 16) | (bytes[end + 2] << 8) | bytes[end + 3]) >>> 0;
  if (adler32(decoded.bytes) !== stored) return fail("zlib Adler32 mismatch");
  return succeed(decoded.bytes);
}

/** Encodes `bytes` as a zlib stream: default header, the page's deflate, Adler-32. */
export function zlibEncode(bytes: Uint8Array): Uint8Array {
  const deflated = deflateRawScript(bytes);
  const out = new Uint8Array(deflated.length + 6);
  out.set([0x78, 0x9c]);
  out.set(deflated, 2);
  new DataView(out.buffer).setUint32(out.length - 4, adler32(bytes));
  return out;
}
