// The classify cases of the mesh library's shared corpus, answered by the
// script analysis and compared with the library's replies: every count and
// class exactly, measures within 1e-12 of the model's size; and its boolean
// cases, answered by the script booleans and compared with the library's
// meshes by class, volume, area and box within 1e-9 relative (the two
// triangulations may differ).
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { fromPlainMesh } from "../../render/mesh/plain_mesh";
import { reportFromLongKey, reportToShortKey, type ShortKeyReport } from "../wire/classification_report";
import { readMeshBuffer } from "../wire/mesh_buffer_reader";
import { analyse } from "./analysis";
import { meshBoolean } from "./boolean/mesh_boolean";
import type { BooleanOperation } from "../wire/mesh_request";
import { WeldedMesh } from "./welded_mesh";

const corpus = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "tessel", "tests", "corpus");
const index = JSON.parse(readFileSync(join(corpus, "index.json"), "utf8")) as { name: string; expect: string }[];
const cases = index.filter(({ name, expect }) => name.startsWith("classify-") && expect === "reply");
const booleanCases = index.filter(({ name, expect }) => name.startsWith("boolean-") && expect === "reply");

/** The header and the meshes of a request, read as the library reads them. */
function decodeRequest(bytes: Uint8Array): { header: Record<string, unknown>; meshes: ReturnType<typeof fromPlainMesh>[] } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const headerLength = view.getUint32(8, true);
  const header = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + headerLength))) as Record<string, unknown>;
  return { header, meshes: readMeshBuffer(bytes.slice(12 + headerLength)).map(fromPlainMesh) };
}

const caseBytes = (name: string, ending: string) => new Uint8Array(readFileSync(join(corpus, "cases", `${name}.${ending}`)));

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
    const { header, meshes } = decodeRequest(caseBytes(name, "request"));
    const dsi = header["dsi"] !== false, mesh = meshes[0]!;
    const theirs = reportToShortKey(reportFromLongKey(readFileSync(join(corpus, "cases", `${name}.reply`), "utf8")));
    const ours = reportToShortKey(analyse(WeldedMesh.fromMesh(mesh), dsi));
    const box = theirs.aabb;
    const scale = box ? Math.max(1, ...box.map(Math.abs)) : 1;
    compare(ours, theirs, scale);
  });
});

describe("script booleans against the library's boolean corpus", () => {
  it("has boolean cases to compare", () => expect(booleanCases.length).toBeGreaterThan(3));

  it.each(booleanCases.map(({ name }) => name))("%s", (name) => {
    const { header, meshes } = decodeRequest(caseBytes(name, "request"));
    const result = meshBoolean(header["op"] as BooleanOperation, meshes, { planeHandling: header["ph"] as string | undefined })!;
    const ours = analyse(WeldedMesh.fromMesh(result), false);
    const theirs = analyse(WeldedMesh.fromMesh(fromPlainMesh(readMeshBuffer(caseBytes(name, "reply"))[0]!)), false);
    expect(ours.watertightClass).toBe(theirs.watertightClass);
    const scale = Math.max(1, ...[theirs.bounds.lower, theirs.bounds.upper].flatMap((p) => [p.x, p.y, p.z].map(Math.abs)));
    const near = (a: number, b: number, size: number, what: string) => expect(Math.abs(a - b), `${what}: ${a} against ${b}`).toBeLessThanOrEqual(1e-9 * size);
    near(ours.volume, theirs.volume, scale ** 3, "volume");
    near(ours.surfaceArea, theirs.surfaceArea, scale ** 2, "area");
    for (const corner of ["lower", "upper"] as const) for (const axis of ["x", "y", "z"] as const) near(ours.bounds[corner][axis], theirs.bounds[corner][axis], scale, "box");
  });
});
