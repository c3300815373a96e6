// Plans of version 1 ("This is a TRAKOLIN"): track pieces and texts, numbers
// as real48, the piece colours following their layer numbers.
import { ByteStream, LegacyPlanError } from "./byte_stream";
import { BLACK, planDirection, planPoint, type LegacyElements, type LegacyPlan } from "./legacy_plan";
import { Pose } from "../../platform/core/pose";
import type { Rgba } from "../syntax/attribute_texts";
import type { PlanElement } from "../elements/plan_element";

const HEADER = 131;
/** Bytes of a piece without connectors. */
const SMALLEST_PIECE = 93;
const CONNECTOR = 4;
/** Bytes of a text with an empty text at the end of the file. */
const SMALLEST_TEXT = 14;

const LAYER_COLORS: Record<number, Rgba> = {
  2: { r: 0.5, g: 0.5, b: 0.5, a: 1 },
  3: { r: 0, g: 1, b: 0, a: 1 },
  4: { r: 0, g: 1, b: 1, a: 1 },
  5: { r: 0, g: 0, b: 1, a: 1 },
  6: { r: 1, g: 0, b: 1, a: 1 },
};

function expectMarker(stream: ByteStream, expected: number): void {
  const found = stream.u16();
  if (found !== expected) throw new LegacyPlanError(`incorrect file format ${found} instead of ${expected}`);
}

export function readVersion1(stream: ByteStream, make: LegacyElements): LegacyPlan {
  stream.skip(HEADER);
  expectMarker(stream, 1005);
  stream.skip(24);
  expectMarker(stream, 50);
  const pieceCount = stream.count(2, SMALLEST_PIECE);
  stream.skip(4);
  const elements: PlanElement[] = [];
  for (let i = 0; i < pieceCount; i++) elements.push(readPiece(stream, make));
  expectMarker(stream, 50);
  const textCount = stream.count(2, SMALLEST_TEXT);
  stream.skip(4);
  for (let i = 0; i < textCount; i++) {
    stream.skip(2);
    const x = stream.real48Coordinate();
    const y = stream.real48Coordinate();
    elements.push(make.text(planPoint(x, y), stream.zeroEndedString(), undefined));
  }
  return { version: 1, elements, layers: make.layers.records };
}

function readPiece(stream: ByteStream, make: LegacyElements): PlanElement {
  expectMarker(stream, 1004);
  const id = stream.u16();
  stream.skip(1);
  const x = stream.real48Coordinate();
  const y = stream.real48Coordinate();
  const angle = stream.real48Coordinate();
  const layerNumber = stream.u8();
  stream.skip(12 + 2);
  expectMarker(stream, 50);
  const connectorCount = stream.count(2, CONNECTOR);
  stream.skip(4);
  const connections = new Map<string, string>();
  for (let index = 0; index < connectorCount; index++) {
    stream.skip(2);
    const joined = stream.u16();
    if (joined !== 0) connections.set(`c${index}`, String(joined));
  }
  const library = stream.fixedString(26);
  const rail = stream.fixedString(21);
  return make.piece({
    id: String(id),
    library,
    rail,
    layer: make.layers.nameOf(layerNumber),
    color: { ...(LAYER_COLORS[layerNumber] ?? BLACK) },
    pose: new Pose(planPoint(x, y), planDirection(angle)),
    connections,
  });
}
