// The classify cases of the mesh library's shared corpus, answered by the
// script analysis and compared with the library's replies: every count and
// class exactly, measures within 1e-12 of the model's size.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { fromPlainMesh } from "../../render/mesh/plain_mesh";
import { reportFromLongKey, reportToShortKey, type ShortKeyReport } from "../wire/classification_report";
import { readMeshBuffer } from "../wire/mesh_buffer_reader";
import { analyse } from "./analysis";
import { WeldedMesh } from "./welded_mesh";

const corpus = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "tessel", "tests", "corpus");
const index = JSON.parse(readFileSync(join(corpus, "index.json"), "utf8")) as { name: string; expect: string }[];
const cases = index.filter(({ name, expect }) => name.startsWith("classify-") && expect === "reply");

/** The header and the first mesh of a request, read as the library reads them. */
function decodeRequest(bytes: Uint8Array): { dsi: boolean; mesh: ReturnType<typeof fromPlainMesh> } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const headerLength = view.getUint32(8, true);
  const header = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + headerLength))) as Record<string, unknown>;
  const meshes = readMeshBuffer(bytes.slice(12 + headerLength));
  return { dsi: header["dsi"] !== false, mesh: fromPlainMesh(meshes[0]!) };
}

function expectClose(actual: number, expected: number, scale: number, what: string): void {
  expect(Math.abs(actual - expected), `${what}: ${actual} against ${expected}`).toBeLessThanOrEqual(1e-12 * scale);
}

function compare(ours: ShortKeyReport, theirs: ShortKeyReport, scale: number): void {
  const counts = ["wc", "tris", "pos", "be", "nme", "nmv", "tj", "deg", "dup", "comp", "selfx", "orient"] as const;
  for (const key of counts) expect(ours[key], key).toBe(theirs[key]);
  expect(ours.holes.map((h) => h.ec)).toEqual(theirs.holes.map((h) => h.ec));
  ours.holes.forEach((hole, i) => {
    const other = theirs.holes[i]!;
    expectClose(hole.per, other.per, scale, "perimeter");
    hole.c.forEach((x, k) => expectClose(x, other.c[k]!, scale, "hole centre"));
    hole.n.forEach((x, k) => expectClose(x, other.n[k]!, 1, "hole normal"));
  });
  expectClose(ours.vol, theirs.vol, scale ** 3, "volume");
  expectClose(ours.area, theirs.area, scale ** 2, "area");
  expect(ours.aabb === null).toBe(theirs.aabb === null);
  ours.aabb?.forEach((x, k) => expectClose(x, theirs.aabb![k]!, scale, "box"));
}

describe("script analysis against the library's classify corpus", () => {
  it("has classify cases to compare", () => expect(cases.length).toBeGreaterThan(10));

  it.each(cases.map(({ name }) => name))("%s", (name) => {
    const { dsi, mesh } = decodeRequest(new Uint8Array(readFileSync(join(corpus, "cases", `${name}.request`))));
    const theirs = reportToShortKey(reportFromLongKey(readFileSync(join(corpus, "cases", `${name}.reply`), "utf8")));
    const ours = reportToShortKey(analyse(WeldedMesh.fromMesh(mesh), dsi));
    const box = theirs.aabb;
    const scale = box ? Math.max(1, ...box.map(Math.abs)) : 1;
    compare(ours, theirs, scale);
  });
});
