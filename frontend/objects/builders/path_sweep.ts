// The builders' path sweep: a closed 2-D section (x sideways, y up in the
// path's frame) swept along a 3-D path with a material, closed ends,
// subdivisions and a texture scale.
import type { Point2Like } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import type { Polyline3d } from "../../track/geometry/polyline3d";
import type { MeshResult } from "./sweep/lathe";
import { sweep } from "./sweep/sweep";

export interface PathSweepOptions {
  material?: Material;
  /** Caps at both ends; default on. */
  closedEnds?: boolean;
  /** Uniform sampling count along the path. */
  subdivisions?: number;
  textureScale?: number;
}

export function pathSweep(path: Polyline3d, section: readonly Point2Like[], options: PathSweepOptions = {}): MeshResult {
  return sweep(path, [{ outer: section }], { material: options.material, caps: options.closedEnds ?? true, segments: options.subdivisions, textureScale: options.textureScale });
}
