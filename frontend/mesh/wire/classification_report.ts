// The classification report of a mesh in its three forms: the record the
// client's callers receive, the long-key JSON the mesh library answers, and
// the short-key form of worker replies (points as number triples, the box as
// six numbers or null when empty).
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";

export type WatertightClass = "manifold-watertight" | "watertight" | "non-watertight";

export interface ClassifiedHole {
  edgeCount: number;
  perimeter: number;
  center: Vec3;
  normal: Vec3;
}

export interface ClassificationReport {
  watertightClass: WatertightClass;
  triangleCount: number;
  positionCount: number;
  boundaryEdgeCount: number;
  holes: ClassifiedHole[];
  nonManifoldEdgeCount: number;
  nonManifoldVertexCount: number;
  tJunctionCount: number;
  degenerateTriangleCount: number;
  duplicateTriangleCount: number;
  componentCount: number;
  /** -1 when the search was not run. */
  selfIntersectionCount: number;
  isOrientable: boolean;
  volume: number;
  surfaceArea: number;
  bounds: Box3;
}

type Triple = [number, number, number];

export interface ShortKeyReport {
  wc: WatertightClass;
  tris: number;
  pos: number;
  be: number;
  holes: { ec: number; per: number; c: Triple; n: Triple }[];
  nme: number;
  nmv: number;
  tj: number;
  deg: number;
  dup: number;
  comp: number;
  selfx: number;
  orient: boolean;
  vol: number;
  area: number;
  aabb: [number, number, number, number, number, number] | null;
}

const CLASSES: readonly WatertightClass[] = ["manifold-watertight", "watertight", "non-watertight"];

type NumberField =
  | "triangleCount" | "positionCount" | "boundaryEdgeCount" | "nonManifoldEdgeCount" | "nonManifoldVertexCount"
  | "tJunctionCount" | "degenerateTriangleCount" | "duplicateTriangleCount" | "componentCount"
  | "selfIntersectionCount" | "volume" | "surfaceArea";

/** The report's numbers: each field's name is its long key; beside it, its short key. */
const NUMBER_KEYS: readonly (readonly [NumberField, keyof ShortKeyReport])[] = [
  ["triangleCount", "tris"],
  ["positionCount", "pos"],
  ["boundaryEdgeCount", "be"],
  ["nonManifoldEdgeCount", "nme"],
  ["nonManifoldVertexCount", "nmv"],
  ["tJunctionCount", "tj"],
  ["degenerateTriangleCount", "deg"],
  ["duplicateTriangleCount", "dup"],
  ["componentCount", "comp"],
  ["selfIntersectionCount", "selfx"],
  ["volume", "vol"],
  ["surfaceArea", "area"],
];

/** The report's numbers read under their long or short keys. */
function numbers(source: Record<string, unknown>, keys: "long" | "short"): Pick<ClassificationReport, NumberField> {
  const out = {} as Pick<ClassificationReport, NumberField>;
  for (const [field, short] of NUMBER_KEYS) out[field] = num(source, keys === "long" ? field : short);
  return out;
}

function record(value: unknown, what: string): Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw new Error(`classification report: ${what} is not an object`);
  return value as Record<string, unknown>;
}

function num(source: Record<string, unknown>, key: string): number {
  const value = source[key];
  if (typeof value !== "number") throw new Error(`classification report: "${key}" is not a number`);
  return value;
}

function watertight(value: unknown): WatertightClass {
  if (!CLASSES.includes(value as WatertightClass)) throw new Error(`classification report: unknown watertight class ${JSON.stringify(value)}`);
  return value as WatertightClass;
}

/** A long-key point; null coordinates (an empty box) read as NaN. */
function longPoint(value: unknown, what: string): Vec3 {
  const p = record(value, what);
  const coordinate = (key: string) => (typeof p[key] === "number" ? (p[key] as number) : NaN);
  return new Vec3(coordinate("x"), coordinate("y"), coordinate("z"));
}

function shortPoint(value: unknown, what: string): Vec3 {
  if (!Array.isArray(value) || value.length !== 3 || !value.every((n) => typeof n === "number")) throw new Error(`classification report: ${what} is not a point`);
  return new Vec3(value[0], value[1], value[2]);
}

function boxOf(lower: Vec3, upper: Vec3): Box3 {
  const box = new Box3();
  box.addPoint(lower).addPoint(upper);
  return box;
}

/** The record of the mesh library's long-key JSON text (or its parsed value). */
export function reportFromLongKey(input: string | unknown): ClassificationReport {
  const source = record(typeof input === "string" ? JSON.parse(input) : input, "the report");
  const aabb = record(source["aabb"], '"aabb"');
  const holes = source["holes"];
  if (!Array.isArray(holes)) throw new Error('classification report: "holes" is not a list');
  return {
    watertightClass: watertight(source["watertightClass"]),
    ...numbers(source, "long"),
    holes: holes.map((entry) => {
      const hole = record(entry, "a hole");
      return { edgeCount: num(hole, "edgeCount"), perimeter: num(hole, "perimeter"), center: longPoint(hole["center"], "a hole's centre"), normal: longPoint(hole["normal"], "a hole's normal") };
    }),
    isOrientable: source["isOrientable"] === true,
    bounds: aabb["isEmpty"] === true ? new Box3() : boxOf(longPoint(aabb["lower"], "the box's lower corner"), longPoint(aabb["higher"], "the box's higher corner")),
  };
}

const triple = (p: Vec3): Triple => [p.x, p.y, p.z];

export function reportToShortKey(report: ClassificationReport): ShortKeyReport {
  const box = report.bounds;
  const short = { wc: report.watertightClass } as ShortKeyReport;
  for (const [field, key] of NUMBER_KEYS) (short as unknown as Record<string, number>)[key] = report[field];
  short.holes = report.holes.map((hole) => ({ ec: hole.edgeCount, per: hole.perimeter, c: triple(hole.center), n: triple(hole.normal) }));
  short.orient = report.isOrientable;
  short.aabb = box.isEmpty() ? null : [box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z];
  return short;
}

/** The record of a worker's short-key reply. */
export function reportFromShortKey(input: unknown): ClassificationReport {
  const source = record(input, "the report");
  const holes = source["holes"];
  if (!Array.isArray(holes)) throw new Error('classification report: "holes" is not a list');
  const aabb = source["aabb"];
  let bounds = new Box3();
  if (aabb !== null) {
    if (!Array.isArray(aabb) || aabb.length !== 6 || !aabb.every((n) => typeof n === "number")) throw new Error('classification report: "aabb" is not six numbers');
    bounds = boxOf(new Vec3(aabb[0], aabb[1], aabb[2]), new Vec3(aabb[3], aabb[4], aabb[5]));
  }
  return {
    watertightClass: watertight(source["wc"]),
    ...numbers(source, "short"),
    holes: holes.map((entry) => {
      const hole = record(entry, "a hole");
      return { edgeCount: num(hole, "ec"), perimeter: num(hole, "per"), center: shortPoint(hole["c"], "a hole's centre"), normal: shortPoint(hole["n"], "a hole's normal") };
    }),
    isOrientable: source["orient"] === true,
    bounds,
  };
}
