// Archive benchmark: raw deflate at levels 1, 6 and 9, inflate, SHA-256 and
// CRC-32 of a generated 20 MB plan-like text, the page's own coder against
// fflate, node:zlib and the platform's compression streams, SHA-256 against
// node:crypto and crypto.subtle.digest, in one process. Prints MB/s, the
// ratio to fflate (goal: at least 0.5), output sizes and peak memory.
// Usage: node bench/archive_bench.mjs [megabytes]
import { createHash, webcrypto } from "node:crypto";
import { crc32 as zlibCrc32, deflateRawSync, inflateRawSync } from "node:zlib";
import { deflateSync as fflateDeflate, inflateSync as fflateInflate } from "fflate";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const megabytes = Number(process.argv[2] ?? 20);

const api = await importEntry(
  `
export { deflateRawScript } from "./platform/archive/deflate";
export { inflateRawScript } from "./platform/archive/inflate";
export { runCompressionStream } from "./platform/archive/compression_streams";
export { crc32 } from "./platform/archive/checksums";
export { textBytes } from "./platform/archive/testing/samples";
export { sha256 } from "./platform/sha256";
`,
  "archive-bench",
);

const data = api.textBytes(megabytes * 1_000_000, 1);

/** Best of five runs (the first ones warm the compiler up), milliseconds. */
async function time(run) {
  let best = Infinity;
  let result;
  for (let i = 0; i < 5; i++) {
    const start = performance.now();
    result = await run();
    best = Math.min(best, performance.now() - start);
  }
  return { ms: best, result };
}

const rate = (ms) => (megabytes / (ms / 1000)).toFixed(1);

function row(label, ours, others) {
  const parts = [`${label.padEnd(16)} ours ${rate(ours.ms).padStart(7)} MB/s`];
  for (const [name, run] of Object.entries(others)) parts.push(`${name} ${rate(run.ms).padStart(7)} MB/s`);
  if (others.fflate) parts.push(`ratio to fflate ${(others.fflate.ms / ours.ms).toFixed(2)}`);
  console.log(parts.join("  |  "));
}

console.log(`input: ${megabytes} MB of generated plan text`);
for (const level of [1, 6, 9]) {
  const ours = await time(() => api.deflateRawScript(data, level));
  const fflate = await time(() => fflateDeflate(data, { level }));
  const zlib = await time(() => deflateRawSync(data, { level }));
  row(`deflate level ${level}`, ours, { fflate, "node:zlib": zlib });
  console.log(`${"".padEnd(16)} sizes: ours ${ours.result.length}, fflate ${fflate.result.length}, node:zlib ${zlib.result.length}`);
}
const streamDeflate = await time(() => api.runCompressionStream("deflate-raw", true, data));
console.log(`${"deflate stream".padEnd(16)} compression stream ${rate(streamDeflate.ms)} MB/s, ${streamDeflate.result.bytes.length} bytes`);

const packed = new Uint8Array(deflateRawSync(data, { level: 6 }));
const inflated = await time(() => api.inflateRawScript(packed, { expectedSize: data.length }));
if (!inflated.result.ok || inflated.result.bytes.length !== data.length) throw new Error("inflate failed");
row("inflate", inflated, {
  fflate: await time(() => fflateInflate(packed)),
  "node:zlib": await time(() => inflateRawSync(packed)),
  stream: await time(() => api.runCompressionStream("deflate-raw", false, packed)),
});
const inflatedUnsized = await time(() => api.inflateRawScript(packed));
console.log(`${"".padEnd(16)} ours without the size known: ${rate(inflatedUnsized.ms)} MB/s`);

const ourHash = await time(() => api.sha256(data));
const nodeHash = await time(() => createHash("sha256").update(data).digest());
const subtleHash = await time(() => webcrypto.subtle.digest("SHA-256", data));
row("sha-256", ourHash, { "node:crypto": nodeHash, "crypto.subtle": subtleHash });
row("crc-32", await time(() => api.crc32(data)), { "node:zlib": await time(() => zlibCrc32(data)) });
printPeakMemory();
