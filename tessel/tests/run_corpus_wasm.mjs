// Runs the shared request/reply corpus against the WebAssembly build of the
// mesh library and compares every reply byte for byte.
//
//   node tessel/tests/run_corpus_wasm.mjs <tessel.wasm>
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const corpusDir = join(dirname(fileURLToPath(import.meta.url)), 'corpus');

// Runs one request through the module's exports: copies it into memory that
// the module allocated, hands it over, reads the result record, frees it.
export function runRequest(instance, request) {
  const { memory, tessel_alloc: alloc, tessel_run: run, tessel_free_result: freeResult } = instance.exports;
  const address = alloc(request.length);
  if (address === 0) throw new Error('tessel_alloc: out of memory');
  new Uint8Array(memory.buffer, address, request.length).set(request);
  const record = run(address, request.length);
  if (record === 0) throw new Error('tessel_run: no result');
  const [data, length, ok] = new Uint32Array(memory.buffer, record, 3);
  const bytes = new Uint8Array(memory.buffer, data, length).slice();
  freeResult(record);
  return { ok: ok === 1, bytes };
}

export function instantiate(wasmPath) {
  return new WebAssembly.Instance(new WebAssembly.Module(readFileSync(wasmPath)), {});
}

// Answers { passed, failed, failures: [text] }.
export function runCorpus(instance) {
  const index = JSON.parse(readFileSync(join(corpusDir, 'index.json'), 'utf8'));
  const failures = [];
  for (const { name, expect } of index) {
    const base = join(corpusDir, 'cases', name);
    const { ok, bytes } = runRequest(instance, readFileSync(`${base}.request`));
    const expected = readFileSync(expect === 'reply' ? `${base}.reply` : `${base}.error`);
    if (ok !== (expect === 'reply')) {
      failures.push(`${name}: expected ${expect === 'reply' ? 'a reply' : 'an error'}, got ${ok ? 'a reply' : `the error "${Buffer.from(bytes).toString()}"`}`);
    } else if (!Buffer.from(bytes).equals(expected)) {
      failures.push(`${name}: ${ok ? 'reply bytes differ' : `error "${Buffer.from(bytes).toString()}" differs from "${expected.toString()}"`}`);
    }
  }
  return { passed: index.length - failures.length, failed: failures.length, failures };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (process.argv.length !== 3) {
    console.error('usage: node run_corpus_wasm.mjs <tessel.wasm>');
    process.exit(2);
  }
  const { passed, failed, failures } = runCorpus(instantiate(process.argv[2]));
  for (const f of failures) console.log(`FAIL ${f}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
