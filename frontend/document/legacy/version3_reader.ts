// Plans of version 3 ("This is a QUARN 3"): author, remark and a list of
// typed, length-prefixed records (track pieces, polygons, texts, groups of
// records, poles). A first pass collects the libraries the pieces name so
// that the rails are known (for tilts and connector names) when the list is
// read for real from byte 301.
import type { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import { ByteStream, LegacyPlanError, MALFORMED_PLAN } from "./byte_stream";
import { fileColor, planPoint, type FlexibleRail, type LegacyElements, type LegacyPlan } from "./legacy_plan";
import { flexiblePlacement, tiltedPose, untiltedPose } from "./piece_poses";

const HEADER = 129;
const MAGIC = "QNW3.0PLN";
/** Where the element list starts: header, magic, author and remark. */
const LIST_START = HEADER + 10 + 33 + 129;
/** Length and type of a list entry. */
const ENTRY = 8;
/** Groups nest no deeper than this (a deeper file is malformed, not a reason to exhaust the stack). */
export const MAX_GROUP_DEPTH = 64;
/** Where the library name sits in a track piece record. */
const PIECE_LIBRARY_AT = 80;
/** The default wait for the libraries of the pieces. */
const LIBRARY_WAIT = 10000;

const enum RecordType {
  Piece = 1,
  Polygon = 2,
  Text = 3,
  Group = 4,
  Pole = 5,
}

export async function readVersion3(stream: ByteStream, make: LegacyElements): Promise<LegacyPlan> {
  stream.skip(HEADER);
  if (stream.fixedString(10) !== MAGIC) throw new LegacyPlanError("not a valid quarn3 plan");
  const author = stream.fixedString(33);
  const remark = stream.fixedString(129);
  const libraries = new Set<string>();
  forEachRecord(stream, 0, (type, record, depth) => {
    if (type === RecordType.Piece && record.remaining >= PIECE_LIBRARY_AT + 26) {
      record.seek(PIECE_LIBRARY_AT);
      libraries.add(record.fixedString(26));
    } else if (type === RecordType.Group) {
      return depth;
    }
    return undefined;
  });
  await boundedWait(make.options.tracks.loadLibraries([...libraries]), make.options.libraryWait ?? LIBRARY_WAIT);
  stream.seek(LIST_START);
  const elements = readList(stream, make, 0);
  return { version: 3, author, remark, elements, layers: make.layers.records };
}

/** Waits for the libraries at most `milliseconds`; a failed or slow load reads on with what has loaded. */
async function boundedWait(loading: Promise<void>, milliseconds: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => (timer = setTimeout(resolve, milliseconds)));
  try {
    await Promise.race([loading.catch(() => undefined), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Runs `visit` on each record of the list at the stream's position; a visit
 * answering a depth walks into the record as a nested list at that depth + 1.
 */
function forEachRecord(stream: ByteStream, depth: number, visit: (type: number, record: ByteStream, depth: number) => number | undefined): void {
  if (depth > MAX_GROUP_DEPTH) throw new LegacyPlanError(MALFORMED_PLAN);
  const count = stream.count(4, ENTRY);
  for (let i = 0; i < count; i++) {
    if (stream.remaining < ENTRY) throw new LegacyPlanError(MALFORMED_PLAN);
    const length = stream.u32();
    const type = stream.u32();
    const record = stream.subStream(length);
    const nested = visit(type, record, depth);
    if (nested !== undefined) forEachRecord(record, nested + 1, visit);
  }
}

function readList(stream: ByteStream, make: LegacyElements, depth: number): PlanElement[] {
  const elements: PlanElement[] = [];
  forEachRecord(stream, depth, (type, record, at) => {
    switch (type) {
      case RecordType.Piece:
        elements.push(readPiece(record, make));
        break;
      case RecordType.Polygon: {
        const polygon = readPolygon(record, make);
        if (polygon !== undefined) elements.push(polygon);
        break;
      }
      case RecordType.Text:
        elements.push(readText(record, make));
        break;
      case RecordType.Group:
        elements.push(make.group(readList(record, make, at + 1)));
        break;
      case RecordType.Pole:
        elements.push(readPole(record, make));
        break;
      default:
        // Records of types this reader does not know are skipped.
        break;
    }
    return undefined;
  });
  return elements;
}

function readPosition(record: ByteStream): Vec3 {
  const x = record.coordinate();
  const y = record.coordinate();
  return planPoint(x, y, record.coordinate());
}

function readPiece(record: ByteStream, make: LegacyElements): PlanElement {
  const layer = make.layers.nameOf(record.u32());
  record.skip(4);
  const position = readPosition(record);
  const tilt = record.coordinate();
  record.coordinate();
  const rotation = record.coordinate();
  const color = fileColor(record.u32());
  record.skip(4 + 16);
  const library = record.fixedString(26);
  const rail = record.fixedString(21);
  const id = record.u32();
  const referenceIndex = record.i32();
  const connectors = make.options.tracks.railConnectors(library, rail);
  const nameOf = (index: number) => (index === 0 && connectors !== undefined && !connectors.has("c0") ? "c1" : `c${index}`);
  const connectionCount = record.count(4, 4);
  const connections = new Map<string, string>();
  for (let index = 0; index < connectionCount; index++) {
    const joined = record.i32();
    if (joined >= 0) connections.set(nameOf(index), String(joined));
  }
  const flexibleFlag = record.u8() !== 0;
  const pointCount = record.count(4, 16);
  const points: Vec3[] = [];
  for (let i = 0; i < pointCount; i++) {
    const x = record.coordinate();
    points.push(planPoint(x, record.coordinate(), position.z));
  }
  const startHeading = record.coordinate();
  const endHeading = record.coordinate();
  let pose: Pose;
  let flexible: FlexibleRail | undefined;
  if (flexibleFlag && points.length >= 2) {
    const atStart = referenceIndex === 0;
    const anchor = atStart ? points[0]! : points[points.length - 1]!;
    const placed = flexiblePlacement(points, anchor, atStart ? startHeading : endHeading, tilt);
    pose = placed.pose;
    flexible = placed.rail;
  } else {
    const reference = referenceIndex >= 0 ? connectors?.get(nameOf(referenceIndex)) : undefined;
    pose = reference !== undefined ? tiltedPose(position, tilt, rotation, reference) : untiltedPose(position, rotation);
  }
  return make.piece({ id: String(id), library, rail, layer, color, pose, connections, ...(flexible ? { flexible } : {}) });
}

function readPolygon(record: ByteStream, make: LegacyElements): PlanElement | undefined {
  const layer = make.layers.nameOf(record.u32());
  record.skip(4);
  const count = record.count(4, 24);
  const points: Vec3[] = [];
  for (let i = 0; i < count; i++) points.push(readPosition(record));
  const closed = record.u8() !== 0;
  const filled = record.u8() !== 0;
  const line = fileColor(record.u32());
  const fill = fileColor(record.u32());
  if (points.length <= 2) return undefined;
  return make.polygon(points, layer, { closed, filled, line, fill });
}

function readText(record: ByteStream, make: LegacyElements): PlanElement {
  const layer = make.layers.nameOf(record.u32());
  record.skip(4);
  const text = record.lengthString();
  const font = record.lengthString();
  const size = Math.abs(record.i32());
  const x = record.coordinate();
  const y = record.coordinate();
  const color = fileColor(record.u32());
  return make.text(planPoint(x, y), text, layer, { font, size, color });
}

function readPole(record: ByteStream, make: LegacyElements): PlanElement {
  const layer = make.layers.nameOf(record.u32());
  record.skip(4);
  const position = readPosition(record);
  record.coordinate();
  record.coordinate();
  const rotation = record.coordinate();
  record.skip(4);
  const height = record.coordinate();
  const boom = record.coordinate();
  const socketWidth = record.coordinate();
  const double = record.u8() !== 0;
  return make.pole(untiltedPose(position, rotation), layer, { height, boom, socketWidth, double });
}
