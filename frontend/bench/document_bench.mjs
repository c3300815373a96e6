// Reading and writing benchmark of layout documents: a generated plan of
// 10,000 elements is read (bytes to DocumentNode tree), built into elements
// and written again, in Node and in headless chromium; in chromium the read
// is compared with the browser's own DOMParser on the same text in the same
// run (goal: at most 2 times DOMParser). Prints time, memory and the ratio.
// Usage: node bench/document_bench.mjs [element count]
import { bundleScript } from "../build/page_script.mjs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const count = Number(process.argv[2] ?? 10000);

const entry = `
import { generatedPlan } from "./document/testing/generated_plan";
import { readDocument, readDocumentText } from "./document/syntax/layout_reader";
import { writeDocument, encodeUtf8Document } from "./document/syntax/layout_writer";
import { ElementRegistry } from "./document/elements/element_registry";
import { registerElementTypes } from "./document/elements/element_types";
const registry = new ElementRegistry();
registerElementTypes(registry);
export function makePlan(count) {
  const tree = generatedPlan(count);
  const text = writeDocument(tree);
  return { text, bytes: encodeUtf8Document(tree) };
}
export { readDocument, readDocumentText, writeDocument };
export function buildElements(node) { return registry.build(node, false, undefined); }
export function writeElements(element) { return writeDocument(element.toNode()); }
`;

const bundle = await bundleScript({ contents: entry, resolveDir: root }, { globalName: "DocumentBench" });
const script = bundle;

/** Runs inside the page (and in Node): median milliseconds of each step over repeated runs. */
function measure(count) {
  const api = globalThis.DocumentBench;
  const { text, bytes } = api.makePlan(count);
  const median = (run, rounds) => {
    const times = [];
    let result;
    for (let i = 0; i < rounds; i++) {
      const start = performance.now();
      result = run();
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return { ms: times[Math.floor(times.length / 2)], result };
  };
  const rounds = 15;
  for (let i = 0; i < 3; i++) {
    api.readDocument(bytes);
    if (typeof DOMParser !== "undefined") new DOMParser().parseFromString(text, "application/xml");
  }
  const read = median(() => api.readDocument(bytes), rounds);
  const readText = median(() => api.readDocumentText(text), rounds);
  const elements = median(() => api.buildElements(read.result), rounds);
  const write = median(() => api.writeDocument(read.result), rounds);
  const writeElements = median(() => api.writeElements(elements.result), rounds);
  let domParser;
  if (typeof DOMParser !== "undefined") {
    domParser = median(() => new DOMParser().parseFromString(text, "application/xml"), rounds);
    if (domParser.result.getElementsByTagName("parsererror").length > 0) throw new Error("DOMParser could not read the plan");
  }
  if (write.result !== text) throw new Error("the written plan differs from the generated one");
  return {
    bytes: bytes.length,
    readMs: read.ms,
    readTextMs: readText.ms,
    elementsMs: elements.ms,
    writeMs: write.ms,
    writeElementsMs: writeElements.ms,
    domParserMs: domParser?.ms,
  };
}

/** JS heap growth of one read kept alive, and the heap right after a read before collection. */
function heapOfRead(count) {
  const api = globalThis.DocumentBench;
  const { bytes } = api.makePlan(count);
  const used = () => performance.memory.usedJSHeapSize;
  gc();
  const before = used();
  const tree = api.readDocument(bytes);
  const afterRead = used();
  gc();
  const retained = used() - before;
  const elements = api.buildElements(tree);
  gc();
  const retainedElements = used() - before;
  globalThis.keep = [tree, elements];
  return { peakDuringRead: afterRead - before, retained, retainedElements };
}

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
const ms = (value) => `${value.toFixed(2)} ms`;

function report(where, r) {
  console.log(`${where}: plan of ${count} elements, ${mib(r.bytes)} of UTF-8`);
  console.log(`  read bytes -> tree       ${ms(r.readMs)}`);
  console.log(`  read text -> tree        ${ms(r.readTextMs)}`);
  console.log(`  tree -> elements         ${ms(r.elementsMs)}`);
  console.log(`  write tree -> text       ${ms(r.writeMs)}`);
  console.log(`  write elements -> text   ${ms(r.writeElementsMs)}`);
  if (r.domParserMs !== undefined) {
    console.log(`  DOMParser on the text    ${ms(r.domParserMs)}`);
    console.log(`  ratio read bytes / DOMParser ${(r.readMs / r.domParserMs).toFixed(2)} (goal <= 2)`);
    console.log(`  ratio read text / DOMParser  ${(r.readTextMs / r.domParserMs).toFixed(2)}`);
  }
}

// Node, in this process.
new Function(`${script}\nglobalThis.DocumentBench = DocumentBench;`)();
const nodeResult = measure(count);
report("node", nodeResult);
console.log(`  peak resident set size   ${mib(process.resourceUsage().maxRSS * 1024)}`);

// Headless chromium.
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--enable-precise-memory-info",
    "--js-flags=--expose-gc",
  ],
});
try {
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>document bench</title>");
  await page.addScriptTag({ content: script });
  const browserResult = await page.evaluate(measure, count);
  report("chromium", browserResult);
  const heap = await page.evaluate(heapOfRead, count);
  console.log(`  JS heap right after a read (peak, before collection) ${mib(heap.peakDuringRead)}`);
  console.log(`  JS heap kept by the tree  ${mib(heap.retained)}; by tree and elements ${mib(heap.retainedElements)}`);
  const metrics = await (await page.context().newCDPSession(page)).send("Performance.getMetrics").catch(() => undefined);
  const total = metrics?.metrics?.find((m) => m.name === "JSHeapTotalSize")?.value;
  if (total !== undefined) console.log(`  JS heap total size at the end ${mib(total)}`);
  if (browserResult.readMs > 2 * browserResult.domParserMs) process.exitCode = 1;
} finally {
  await browser.close();
}
