// A closed wall along a path, described in the path's (distance, height)
// plane: stations with the wall's top and bottom heights (a bottom may jump
// at a station, as at the face of a pier beside an arch opening), extruded
// across the path between -halfWidth and +halfWidth, which may depend on the
// distance and the height (battered faces). Each column between two
// stations is a convex quadrilateral on both sides; the heights where the
// neighbouring column's bottom jumps are kept as extra corners so that the
// sides, bottoms and jump faces meet edge to edge and the wall is closed.
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { faceNormalAt } from "../../render/mesh/face_normal";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh } from "../builders/builder_mesh";
import type { PathAxis } from "./path_geometry";

export interface WallStation {
  s: number;
  top: number;
  /** The bottom coming from smaller distances. */
  bottomIn: number;
  /** The bottom going on to larger distances. */
  bottomOut: number;
}

export interface WallOptions {
  halfWidth: (s: number, z: number) => number;
  material?: Material;
  textureScale?: number;
  /** The stations go once round a closed path (no end faces); the path's own closure when not given. */
  closed?: boolean;
}

/** The texture rules of `pathWall`'s faces. */
const PLANAR = 0;
const ALONG = 1;
const ACROSS = 2;

/** The most triangles the wall has (degenerate ones are left out): its mesh is sized once. */
function wallTriangleCount(stations: readonly WallStation[], closed: boolean): number {
  let count = 0;
  for (let k = 0; k + 1 < stations.length; k++) {
    const a = stations[k]!;
    const b = stations[k + 1]!;
    const left = a.bottomIn > a.bottomOut && a.bottomIn < a.top ? 2 : 1;
    const right = b.bottomOut > b.bottomIn && b.bottomOut < b.top ? 2 : 1;
    // Both sides' columns, then the top and the bottom quads.
    count += 2 * (left + right) + 4;
  }
  for (const station of stations) if (station.bottomIn !== station.bottomOut) count += 2;
  return closed || stations.length < 2 ? count : count + 4;
}

/** A station's heights: where its corners are kept. */
const TOP = 0;
const BOTTOM_IN = 1;
const BOTTOM_OUT = 2;

/** The wall's mesh; a closed path's last station must repeat its first one (at the path length). */
export function pathWall(axis: PathAxis, stations: readonly WallStation[], options: WallOptions): TriMesh {
  const out = new BuilderMesh(options.material);
  const scale = options.textureScale ?? 0.001;
  const m = stations.length;
  const frames = stations.map((st) => ({ origin: axis.position(st.s), right: axis.right(st.s) }));
  // The corners of each station, side (left, right) and height (top, bottom in, bottom out), computed once so
  // that neighbouring faces share them exactly; corner c has its coordinates at 3c. Equal heights share one.
  const cornerCoordinates = new Float64Array(m * 18);
  stations.forEach((st, k) => {
    const { origin, right } = frames[k]!;
    const heights = [st.top, st.bottomIn, st.bottomOut];
    for (let sideIndex = 0; sideIndex < 2; sideIndex++) {
      const side = 2 * sideIndex - 1;
      const base = (k * 2 + sideIndex) * 3;
      for (let slot = 0; slot < 3; slot++) {
        const z = heights[slot]!;
        const same = heights.indexOf(z);
        const at = 3 * (base + slot);
        if (same >= 0 && same < slot) {
          cornerCoordinates.copyWithin(at, 3 * (base + same), 3 * (base + same) + 3);
          continue;
        }
        const across = side * options.halfWidth(st.s, z);
        cornerCoordinates[at] = origin.x + right.x * across;
        cornerCoordinates[at + 1] = origin.y + right.y * across;
        cornerCoordinates[at + 2] = z;
      }
    }
  });
  const corner = (k: number, height: number, side: number) => (k * 2 + (side < 0 ? 0 : 1)) * 3 + height;
  const closed = options.closed ?? axis.closed;
  const triangles = wallTriangleCount(stations, closed);
  // Each triangle gets its own three vertices (flat normals), written straight into the mesh's arrays.
  const span = out.mesh.openSpan(3 * triangles, 3 * triangles)!;
  const { positions, normals, uvs, materials, corners: indices } = span;
  const material = out.material;
  let vertex = span.first;
  let index = span.firstCorner;
  // Texture coordinates follow one of three rules, set before the faces that use it and read per vertex:
  // the plan position, the column's nearer station distance and the height, or the distance across the
  // path at a station and the height.
  const rule = { kind: PLANAR, sa: 0, sb: 0, start: frames[0]?.origin ?? new Vec3(), end: frames[0]?.origin ?? new Vec3(), right: new Vec3() };
  const n = new Float64Array(3);
  const put = (c: number) => {
    const i = vertex++;
    const x = cornerCoordinates[3 * c]!;
    const y = cornerCoordinates[3 * c + 1]!;
    const z = cornerCoordinates[3 * c + 2]!;
    positions[3 * i] = x;
    positions[3 * i + 1] = y;
    positions[3 * i + 2] = z;
    normals[3 * i] = n[0]!;
    normals[3 * i + 1] = n[1]!;
    normals[3 * i + 2] = n[2]!;
    materials[i] = material;
    if (rule.kind === PLANAR) {
      uvs[2 * i] = x * scale;
      uvs[2 * i + 1] = y * scale;
    } else if (rule.kind === ALONG) {
      const { start, end } = rule;
      uvs[2 * i] = ((x - start.x) ** 2 + (y - start.y) ** 2 < (x - end.x) ** 2 + (y - end.y) ** 2 ? rule.sa : rule.sb) * scale;
      uvs[2 * i + 1] = z * scale;
    } else {
      const r = rule.right;
      uvs[2 * i] = (x * r.x + y * r.y + z * r.z) * scale;
      uvs[2 * i + 1] = z * scale;
    }
    indices[index++] = i;
  };
  const triangle = (a: number, b: number, c: number, outward: Vec3) => {
    if (!faceNormalAt(cornerCoordinates, 3 * a, 3 * b, 3 * c, n)) return;
    const flip = n[0]! * outward.x + n[1]! * outward.y + n[2]! * outward.z < 0;
    if (flip) {
      n[0] = -n[0]!;
      n[1] = -n[1]!;
      n[2] = -n[2]!;
    }
    put(a);
    put(flip ? c : b);
    put(flip ? b : c);
  };
  const quad = (a: number, b: number, c: number, d: number, outward: Vec3) => {
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
  };
  /** The station's faces are textured by the distance across the path there. */
  const textureAcross = (st: WallStation) => {
    rule.kind = ACROSS;
    rule.right = axis.right(st.s);
  };
  const fullLeft = [TOP, BOTTOM_IN, BOTTOM_OUT];
  const shortLeft = [TOP, BOTTOM_OUT];
  const fullRight = [BOTTOM_IN, BOTTOM_OUT, TOP];
  const shortRight = [BOTTOM_IN, TOP];
  for (let k = 0; k + 1 < m; k++) {
    const a = stations[k]!;
    const b = stations[k + 1]!;
    const mid = (a.s + b.s) / 2;
    const right = axis.right(mid);
    // Left edge heights from the top down, right edge heights from the bottom up.
    const leftEdge = a.bottomIn > a.bottomOut && a.bottomIn < a.top ? fullLeft : shortLeft;
    const rightEdge = b.bottomOut > b.bottomIn && b.bottomOut < b.top ? fullRight : shortRight;
    // Texture u runs along the path: the distance of the column's nearer station.
    rule.kind = ALONG;
    rule.sa = a.s;
    rule.sb = b.s;
    rule.start = frames[k]!.origin;
    rule.end = frames[k + 1]!.origin;
    for (let side = -1; side <= 1; side += 2) {
      const outward = right.scale(side);
      for (let j = 0; j + 1 < leftEdge.length; j++) triangle(corner(k, leftEdge[j]!, side), corner(k, leftEdge[j + 1]!, side), corner(k + 1, rightEdge[0]!, side), outward);
      for (let j = 0; j + 1 < rightEdge.length; j++) triangle(corner(k + 1, rightEdge[j]!, side), corner(k + 1, rightEdge[j + 1]!, side), corner(k, leftEdge[0]!, side), outward);
    }
    rule.kind = PLANAR;
    quad(corner(k, TOP, -1), corner(k + 1, TOP, -1), corner(k + 1, TOP, 1), corner(k, TOP, 1), axis.tangent(mid).cross(right).negate());
    quad(corner(k, BOTTOM_OUT, -1), corner(k + 1, BOTTOM_IN, -1), corner(k + 1, BOTTOM_IN, 1), corner(k, BOTTOM_OUT, 1), axis.tangent(mid).cross(right));
  }
  stations.forEach((st, k) => {
    const tangent = axis.tangent(st.s);
    if (st.bottomIn !== st.bottomOut) {
      const rising = st.bottomIn < st.bottomOut;
      const facing = rising ? tangent : tangent.negate();
      const low = rising ? BOTTOM_IN : BOTTOM_OUT;
      const high = rising ? BOTTOM_OUT : BOTTOM_IN;
      textureAcross(st);
      quad(corner(k, low, -1), corner(k, high, -1), corner(k, high, 1), corner(k, low, 1), facing);
    }
  });
  if (!closed && m >= 2) {
    const end = (k: number, bottom: number, outward: Vec3) => {
      textureAcross(stations[k]!);
      quad(corner(k, bottom, -1), corner(k, TOP, -1), corner(k, TOP, 1), corner(k, bottom, 1), outward);
    };
    end(0, BOTTOM_OUT, axis.tangent(stations[0]!.s).negate());
    end(m - 1, BOTTOM_IN, axis.tangent(stations[m - 1]!.s));
  }
  out.mesh.closeSpan(vertex - span.first, index - span.firstCorner);
  return out.mesh;
}
