// Decoding benchmark of binary plans of version 3: a generated plan of about
// 20 MB (track pieces, texts, polygons, groups) is decoded in Node with a
// track factory that keeps the pieces as plain placed elements. Prints MB/s,
// the element count and the peak memory.
// Usage: node bench/legacy_plan_bench.mjs [size in MB]
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const megabytes = Number(process.argv[2] ?? 20);

const api = await importEntry(
  `
import { decodeLegacyPlan } from "./document/legacy/legacy_decoder";
import { KeptPositionedElement } from "./document/elements/element_types";
import { groupRecord, pieceRecord, polygonRecord, textRecord, version3Plan } from "./document/legacy/testing/legacy_writer";

export function generatedPlan(targetBytes) {
  const records = [];
  let size = 0;
  for (let i = 0; size < targetBytes; i++) {
    const piece = pieceRecord({ layer: i % 5, position: [i, i * 2, 0], tilt: 0, rotation: i / 100, color: 0x808080, library: "Quillmore H0",
      rail: "QH 2230 Straight 230 mm", id: i + 1, reference: 0, connections: [i, i + 2] });
    const polygon = polygonRecord(1, [[0, 0, 0], [i, 0, 0], [i, i, 0], [0, i, 0]], true, true, 0, 0xffffff);
    const group = groupRecord([piece, polygon]);
    records.push(group);
    size += group.body.length + 8;
    if (i % 20 === 0) {
      const text = textRecord(2, "Station " + i, "Arial", 12, i, i, 0);
      records.push(text);
      size += text.body.length + 8;
    }
  }
  return version3Plan(records);
}

const tracks = {
  railConnectors: () => undefined,
  loadLibraries: async () => undefined,
  makePiece: (piece) => {
    const element = new KeptPositionedElement();
    element.type = "RefExt";
    element.id = piece.id;
    element.setPoseParts(piece.pose);
    return element;
  },
};

export function decode(bytes) {
  return decodeLegacyPlan(bytes, { tracks });
}
`,
  "legacy-plan-bench",
);

const bytes = api.generatedPlan(megabytes * 1024 * 1024);
const log = console.log;
console.log = () => undefined;
await api.decode(bytes);
const times = [];
let count = 0;
for (let round = 0; round < 3; round++) {
  const start = performance.now();
  const plan = await api.decode(bytes);
  times.push(performance.now() - start);
  count = plan.elements.length;
}
console.log = log;
times.sort((a, b) => a - b);
const ms = times[1];
console.log(`version-3 plan: ${(bytes.length / 1e6).toFixed(1)} MB, ${count} top-level elements`);
console.log(`decode: ${ms.toFixed(0)} ms median of 3, ${(bytes.length / 1e6 / (ms / 1000)).toFixed(1)} MB/s`);
printPeakMemory();
