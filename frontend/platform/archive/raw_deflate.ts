// Raw deflate (RFC 1951) for the page: the platform's compression streams when
// it has them, else (or when forced) the page's own coder. A stream failure is
// decoded again by the page's own decoder, which names what is wrong.
import { hasCompressionStreams, runCompressionStream } from "./compression_streams";
import { deflateRawScript } from "./deflate";
import { DEFAULT_INFLATE_LIMIT, inflateRawScript } from "./inflate";

export interface InflateRawOptions {
  /** Output beyond this many bytes fails with `overLimit` set (default 1 GiB). */
  maxOutputBytes?: number;
  /** The output size the caller expects, to allocate once. */
  expectedSize?: number;
}

export type InflateRawResult = { ok: true; value: Uint8Array } | { ok: false; error: string; overLimit: boolean };

export async function inflateRaw(bytes: Uint8Array, forceScript = false, options: InflateRawOptions = {}): Promise<InflateRawResult> {
  const limit = options.maxOutputBytes ?? DEFAULT_INFLATE_LIMIT;
  if (!forceScript && hasCompressionStreams()) {
    const streamed = await runCompressionStream("deflate-raw", false, bytes, limit);
    if (streamed.ok) return { ok: true, value: streamed.bytes };
    if (streamed.overLimit) return { ok: false, error: `inflated data exceeds the limit of ${limit} bytes`, overLimit: true };
  }
  const decoded = inflateRawScript(bytes, { maxOutputBytes: limit, expectedSize: options.expectedSize });
  return decoded.ok ? { ok: true, value: decoded.bytes } : decoded;
}

export interface DeflateRawOptions {
  /** 0 (stored) to 9; a level other than the default uses the page's own coder. */
  level?: number;
  forceScript?: boolean;
}

export async function deflateRaw(bytes: Uint8Array, options: DeflateRawOptions = {}): Promise<Uint8Array> {
  if (!options.forceScript && options.level === undefined && hasCompressionStreams()) {
    const streamed = await runCompressionStream("deflate-raw", true, bytes);
    if (streamed.ok) return streamed.bytes;
  }
  return deflateRawScript(bytes, options.level);
}
