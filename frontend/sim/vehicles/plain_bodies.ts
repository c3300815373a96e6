// The plain bodies of vehicle definitions: boxes after the body's style (a
// tank locomotive's frame, boiler, cab, roof, chimney and dome; a coach's
// body and roof; a wagon's body and roof) over an underframe, in a frame with
// x along the vehicle towards its front, y to its left and z up from the rail.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { VehicleBody } from "./vehicle_definitions";

export const FRAME_COLOUR: Rgba = { r: 0.16, g: 0.16, b: 0.17, a: 1 };
const BRASS: Rgba = { r: 0.7, g: 0.55, b: 0.2, a: 1 };

export interface BodyBox {
  lower: [number, number, number];
  upper: [number, number, number];
  color: Rgba;
}

/** The boxes of a plain body of that length, in the units of the body's sizes. */
export function plainBodyBoxes(body: VehicleBody, length: number): BodyBox[] {
  const { width, height, floor, color, roof, style } = body;
  const half = length / 2;
  const w = width / 2;
  const buffer = 0.06 * half;
  const box = (lower: [number, number, number], upper: [number, number, number], colour: Rgba): BodyBox => ({ lower, upper, color: colour });
  const boxes: BodyBox[] = [];
  switch (style) {
    case "tank": {
      const cabRear = -half + buffer;
      boxes.push(
        box([-half + buffer, -w, floor * 0.8], [half - buffer, w, floor * 1.1], FRAME_COLOUR),
        box([-0.25 * half, -0.6 * w, floor * 1.1], [half - 2 * buffer, 0.6 * w, height * 0.72], color),
        box([cabRear, -w, floor * 1.1], [-0.25 * half, w, height * 0.92], color),
        box([cabRear - 0.02 * half, -w * 1.05, height * 0.92], [-0.25 * half + 0.02 * half, w * 1.05, height], roof),
        box([half - 4 * buffer, -0.15 * w, height * 0.72], [half - 2.6 * buffer, 0.15 * w, height * 0.98], roof),
        box([0.2 * half, -0.25 * w, height * 0.72], [0.32 * half, 0.25 * w, height * 0.82], BRASS),
      );
      break;
    }
    case "coach":
      boxes.push(box([-half + buffer, -w, floor], [half - buffer, w, height * 0.9], color), box([-half + buffer, -0.85 * w, height * 0.9], [half - buffer, 0.85 * w, height], roof));
      break;
    default:
      boxes.push(box([-half + buffer, -w, floor], [half - buffer, w, height * 0.94], color), box([-half + buffer * 1.1, -0.9 * w, height * 0.94], [half - buffer * 1.1, 0.9 * w, height], roof));
  }
  boxes.push(box([-half, -0.45 * w, floor * 0.7], [half, 0.45 * w, floor * 0.85], FRAME_COLOUR));
  return boxes;
}
