// Plans of version 2 ("This is a QUARN 2"): track pieces (flexible ones with
// their points), the baseboard outline and texts, numbers as f64.
import { Pose } from "../../platform/core/pose";
import type { PlanElement } from "../elements/plan_element";
import { ByteStream, LegacyPlanError } from "./byte_stream";
import { BLACK, fileColor, planDirection, planPoint, type FlexibleRail, type LegacyElements, type LegacyPlan } from "./legacy_plan";
import { intoFlatFrame, railThrough } from "./piece_poses";

const HEADER = 129;
const MAGIC = "QNW2.0PLN";
/** Bytes of a piece without connections. */
const SMALLEST_PIECE = 108;
const CONNECTION = 12;
const POINT = 16;
/** Bytes of a text with an empty text. */
const SMALLEST_TEXT = 20;
/** A connection value with this bit set joins nothing. */
const NO_CONNECTION = 0x80000000;

export function readVersion2(stream: ByteStream, make: LegacyElements): LegacyPlan {
  stream.skip(HEADER);
  if (stream.fixedString(10) !== MAGIC) throw new LegacyPlanError("not a valid quarn2 plan");
  stream.skip(162);
  const elements: PlanElement[] = [];
  const pieceCount = stream.count(4, SMALLEST_PIECE);
  for (let i = 0; i < pieceCount; i++) elements.push(readPiece(stream, make));
  const outline = readPoints(stream);
  if (outline.length > 2) elements.push(make.polygon(outline, undefined, { closed: true, filled: false, table: true, line: BLACK }));
  // A plan may end right after its baseboard: then it has no texts.
  const textCount = stream.atEnd() ? 0 : stream.count(4, SMALLEST_TEXT);
  for (let i = 0; i < textCount; i++) {
    const x = stream.coordinate();
    const y = stream.coordinate();
    elements.push(make.text(planPoint(x, y), stream.lengthString(), undefined));
  }
  return { version: 2, elements, layers: make.layers.records };
}

function readPoints(stream: ByteStream) {
  const count = stream.count(4, POINT);
  const points = [];
  for (let i = 0; i < count; i++) {
    const x = stream.coordinate();
    points.push(planPoint(x, stream.coordinate()));
  }
  return points;
}

function readPiece(stream: ByteStream, make: LegacyElements): PlanElement {
  const x = stream.coordinate();
  const y = stream.coordinate();
  const angle = stream.coordinate();
  const id = stream.u32();
  const color = fileColor(stream.u32());
  stream.skip(4);
  const library = stream.fixedString(26);
  const rail = stream.fixedString(21);
  stream.skip(16);
  const layer = make.layers.nameOf(stream.u32());
  const connectionCount = stream.count(4, CONNECTION);
  const connections = new Map<string, string>();
  for (let index = 0; index < connectionCount; index++) {
    const value = stream.u32();
    stream.skip(8);
    if ((value & NO_CONNECTION) === 0) connections.set(`c${index}`, String(value));
  }
  const position = planPoint(x, y);
  const flexible = stream.u8() !== 0 ? readFlexible(stream, position, angle) : undefined;
  return make.piece({ id: String(id), library, rail, layer, color, pose: new Pose(position, planDirection(angle)), connections, ...(flexible ? { flexible } : {}) });
}

/** The points of a flexible piece into its frame; its end directions come from the stored start and end angles. */
function readFlexible(stream: ByteStream, position: ReturnType<typeof planPoint>, angle: number): FlexibleRail | undefined {
  const points = readPoints(stream);
  const startAngle = stream.coordinate();
  const endAngle = stream.coordinate();
  if (points.length < 2) return undefined;
  const toFrame = intoFlatFrame(position, angle);
  return railThrough(
    points.map((point) => toFrame.applyToPoint(point)),
    toFrame.applyToDirection(planDirection(startAngle - Math.PI)),
    toFrame.applyToDirection(planDirection(endAngle)),
  );
}
