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
import { faceNormalInto } from "../../render/mesh/face_normal";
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

/** The wall's mesh; a closed path's last station must repeat its first one (at the path length). */
export function pathWall(axis: PathAxis, stations: readonly WallStation[], options: WallOptions): TriMesh {
  const out = new BuilderMesh(options.material);
  const scale = options.textureScale ?? 0.001;
  // Per station and side the corners by height, each computed once so that neighbouring faces share them exactly
  // (a station has a few heights: a list searched in order is quicker than a map).
  const corners = stations.map(() => [[] as Vec3[], [] as Vec3[]] as const);
  const frames = stations.map((st) => ({ origin: axis.position(st.s), right: axis.right(st.s) }));
  const point = (k: number, z: number, side: number): Vec3 => {
    const cache = corners[k]![side < 0 ? 0 : 1];
    for (const p of cache) if (p.z === z) return p;
    const { origin, right } = frames[k]!;
    const across = side * options.halfWidth(stations[k]!.s, z);
    const p = new Vec3(origin.x + right.x * across, origin.y + right.y * across, z);
    cache.push(p);
    return p;
  };
  const m = stations.length;
  const closed = options.closed ?? axis.closed;
  const triangles = wallTriangleCount(stations, closed);
  // Each triangle gets its own three vertices (flat normals), written straight into the mesh's arrays.
  const span = out.mesh.openSpan(3 * triangles, 3 * triangles)!;
  const { positions, normals, uvs, materials, corners: indices } = span;
  const material = out.material;
  let vertex = span.first;
  let corner = span.firstCorner;
  // Texture coordinates follow one of three rules, set before the faces that use it and read per vertex:
  // the plan position, the column's nearer station distance and the height, or the distance across the
  // path at a station and the height.
  const rule = { kind: PLANAR, sa: 0, sb: 0, start: frames[0]?.origin ?? new Vec3(), end: frames[0]?.origin ?? new Vec3(), right: new Vec3() };
  const n = { x: 0, y: 0, z: 0 };
  const put = (p: Vec3) => {
    const i = vertex++;
    positions[3 * i] = p.x;
    positions[3 * i + 1] = p.y;
    positions[3 * i + 2] = p.z;
    normals[3 * i] = n.x;
    normals[3 * i + 1] = n.y;
    normals[3 * i + 2] = n.z;
    materials[i] = material;
    if (rule.kind === PLANAR) {
      uvs[2 * i] = p.x * scale;
      uvs[2 * i + 1] = p.y * scale;
    } else if (rule.kind === ALONG) {
      const { start, end } = rule;
      uvs[2 * i] = ((p.x - start.x) ** 2 + (p.y - start.y) ** 2 < (p.x - end.x) ** 2 + (p.y - end.y) ** 2 ? rule.sa : rule.sb) * scale;
      uvs[2 * i + 1] = p.z * scale;
    } else {
      const r = rule.right;
      uvs[2 * i] = (p.x * r.x + p.y * r.y + p.z * r.z) * scale;
      uvs[2 * i + 1] = p.z * scale;
    }
    indices[corner++] = i;
  };
  const triangle = (a: Vec3, b: Vec3, c: Vec3, outward: Vec3) => {
    if (!faceNormalInto(a, b, c, n)) return;
    const flip = n.x * outward.x + n.y * outward.y + n.z * outward.z < 0;
    if (flip) {
      n.x = -n.x;
      n.y = -n.y;
      n.z = -n.z;
    }
    put(a);
    put(flip ? c : b);
    put(flip ? b : c);
  };
  const quad = (a: Vec3, b: Vec3, c: Vec3, d: Vec3, outward: Vec3) => {
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
  };
  /** The station's faces are textured by the distance across the path there. */
  const textureAcross = (st: WallStation) => {
    rule.kind = ACROSS;
    rule.right = axis.right(st.s);
  };
  for (let k = 0; k + 1 < m; k++) {
    const a = stations[k]!;
    const b = stations[k + 1]!;
    const mid = (a.s + b.s) / 2;
    const right = axis.right(mid);
    // Left edge heights from the top down, right edge heights from the bottom up.
    const leftEdge = a.bottomIn > a.bottomOut && a.bottomIn < a.top ? [a.top, a.bottomIn, a.bottomOut] : [a.top, a.bottomOut];
    const rightEdge = b.bottomOut > b.bottomIn && b.bottomOut < b.top ? [b.bottomIn, b.bottomOut, b.top] : [b.bottomIn, b.top];
    // Texture u runs along the path: the distance of the column's nearer station.
    rule.kind = ALONG;
    rule.sa = a.s;
    rule.sb = b.s;
    rule.start = frames[k]!.origin;
    rule.end = frames[k + 1]!.origin;
    for (let side = -1; side <= 1; side += 2) {
      const outward = right.scale(side);
      for (let j = 0; j + 1 < leftEdge.length; j++) triangle(point(k, leftEdge[j]!, side), point(k, leftEdge[j + 1]!, side), point(k + 1, rightEdge[0]!, side), outward);
      for (let j = 0; j + 1 < rightEdge.length; j++) triangle(point(k + 1, rightEdge[j]!, side), point(k + 1, rightEdge[j + 1]!, side), point(k, leftEdge[0]!, side), outward);
    }
    rule.kind = PLANAR;
    quad(point(k, a.top, -1), point(k + 1, b.top, -1), point(k + 1, b.top, 1), point(k, a.top, 1), axis.tangent(mid).cross(right).negate());
    quad(point(k, a.bottomOut, -1), point(k + 1, b.bottomIn, -1), point(k + 1, b.bottomIn, 1), point(k, a.bottomOut, 1), axis.tangent(mid).cross(right));
  }
  stations.forEach((st, k) => {
    const tangent = axis.tangent(st.s);
    if (st.bottomIn !== st.bottomOut) {
      const facing = st.bottomIn < st.bottomOut ? tangent : tangent.negate();
      const low = Math.min(st.bottomIn, st.bottomOut);
      const high = Math.max(st.bottomIn, st.bottomOut);
      textureAcross(st);
      quad(point(k, low, -1), point(k, high, -1), point(k, high, 1), point(k, low, 1), facing);
    }
  });
  if (!closed && m >= 2) {
    const first = stations[0]!;
    const last = stations[m - 1]!;
    const end = (k: number, st: WallStation, outward: Vec3) => {
      textureAcross(st);
      quad(point(k, st.bottomOut, -1), point(k, st.top, -1), point(k, st.top, 1), point(k, st.bottomOut, 1), outward);
    };
    end(0, first, axis.tangent(first.s).negate());
    end(m - 1, { ...last, bottomOut: last.bottomIn }, axis.tangent(last.s));
  }
  out.mesh.closeSpan(vertex - span.first, corner - span.firstCorner);
  return out.mesh;
}
