// The platform's compression streams ("deflate-raw", "gzip"), read chunk by
// chunk so that output past a limit stops the stream instead of being kept.

export type StreamFormat = "deflate-raw" | "gzip";

export type StreamOutcome = { ok: true; bytes: Uint8Array } | { ok: false; overLimit: boolean };

export function hasCompressionStreams(): boolean {
  return typeof CompressionStream === "function" && typeof DecompressionStream === "function";
}

/** Runs `input` through a compression (`compress`) or decompression stream, keeping at most `limit` bytes. */
export async function runCompressionStream(format: StreamFormat, compress: boolean, input: Uint8Array, limit = Infinity): Promise<StreamOutcome> {
  let stream: CompressionStream | DecompressionStream;
  try {
    stream = compress ? new CompressionStream(format) : new DecompressionStream(format);
  } catch {
    // A platform without this format: the caller uses the page's own coder.
    return { ok: false, overLimit: false };
  }
  const writer = stream.writable.getWriter();
  // Failures of the writing side show up on the reading side as well.
  const written = writer.write(input as Uint8Array<ArrayBuffer>).then(() => writer.close()).catch(() => undefined);
  const reader = stream.readable.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        await reader.cancel().catch(() => undefined);
        return { ok: false, overLimit: true };
      }
      chunks.push(value);
    }
  } catch {
    return { ok: false, overLimit: false };
  } finally {
    await written;
  }
  if (chunks.length === 1) return { ok: true, bytes: chunks[0] };
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return { ok: true, bytes };
}
