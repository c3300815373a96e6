// Mapping a whole rail by a rotation, mirror or uniform scale of its frame
// (the plan mirror and the module editor): connectors, route segments and
// drawing children; a mirror swaps the left and right switch subtypes.
import type { Mat4 } from "../../platform/core/mat4";
import { linearDeterminant } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { Rail } from "./rail";
import { mirroredSubtype } from "./rail_kinds";
import { failed, OK, type Status } from "./status";
import { TrackSegment, similarityScale, transformPose } from "./track_segments";

/** Transforms the rail in place; a transform the segments cannot take fails before anything changes. */
export function transformRail(rail: Rail, m: Mat4): Status {
  if (similarityScale(m) === undefined) {
    const segment = [...rail.paths.flatMap((path) => path.segments()), ...(rail.children ?? [])].find((e) => e instanceof TrackSegment);
    return failed(`${segment?.type ?? rail.type} only supports rotation, mirroring and uniform scaling (no shear/non-uniform)`);
  }
  for (const path of rail.paths) {
    for (const segment of path.segments()) {
      const status = segment.transformBy(m);
      if (!status.ok) return status;
    }
  }
  for (const connector of rail.connectors.values()) connector.setPoseParts(transformPose(connector.pose, m));
  const drawings = rail.children ?? [];
  for (let i = 0; i < drawings.length; i++) {
    const drawing = drawings[i]!;
    if (drawing instanceof TrackSegment) {
      const status = drawing.transformBy(m);
      if (!status.ok) return status;
    } else if (drawing instanceof PositionedElement) {
      const copy = drawing.transformedCopy(m);
      if (copy !== undefined) {
        copy.parent = rail;
        drawings[i] = copy;
      }
    }
  }
  if (linearDeterminant(m) < 0) rail.subtype = mirroredSubtype(rail.subtype);
  rail.markModified();
  return OK;
}

/** A mirrored (or otherwise transformed) copy of the rail, or the failure. */
export function transformedRail(rail: Rail, m: Mat4): { rail: Rail; status: Status } {
  const copy = rail.clone() as Rail;
  return { rail: copy, status: transformRail(copy, m) };
}
