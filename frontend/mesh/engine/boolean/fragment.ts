// Fragments of the script booleans: convex planar polygons of corners, each
// corner with its position and the attributes it carries through (normal, uv,
// material of the merged table), cut by planes and turned into fan triangles.

export interface Corner {
  x: number;
  y: number;
  z: number;
  /** The unit normal, when the source corner had one. */
  normal: readonly [number, number, number] | undefined;
  uv: readonly [number, number] | undefined;
  material: number;
}

export interface Fragment {
  corners: Corner[];
  /** Kept whatever the inside test says (coplanar pieces and shared-plane walls). */
  forced: boolean;
}

/** A plane n . p = d with a unit normal. */
export interface Plane {
  nx: number;
  ny: number;
  nz: number;
  d: number;
}

/** The point of edge (a, b) where the plane cuts it, from the edge's ends in a fixed order so both triangles of an edge get one point. */
function cutPoint(a: Corner, da: number, b: Corner, db: number): Corner {
  const swap = a.x > b.x || (a.x === b.x && (a.y > b.y || (a.y === b.y && a.z > b.z)));
  if (swap) return cutPoint(b, db, a, da);
  const s = da / (da - db);
  const mix = (p: number, q: number) => p + (q - p) * s;
  const corner: Corner = { x: mix(a.x, b.x), y: mix(a.y, b.y), z: mix(a.z, b.z), normal: undefined, uv: undefined, material: s <= 0.5 ? a.material : b.material };
  if (a.normal && b.normal) {
    const nx = mix(a.normal[0], b.normal[0]), ny = mix(a.normal[1], b.normal[1]), nz = mix(a.normal[2], b.normal[2]);
    const length = Math.hypot(nx, ny, nz);
    corner.normal = length > 0 ? [nx / length, ny / length, nz / length] : a.normal;
  }
  if (a.uv && b.uv) corner.uv = [mix(a.uv[0], b.uv[0]), mix(a.uv[1], b.uv[1])];
  return corner;
}

/** The longest edge of a polygon. */
export function longestEdge(corners: readonly Corner[]): number {
  let longest = 0;
  for (let i = 0; i < corners.length; i++) {
    const a = corners[i]!, b = corners[(i + 1) % corners.length]!;
    longest = Math.max(longest, Math.hypot(b.x - a.x, b.y - a.y, b.z - a.z));
  }
  return longest;
}

/** The signed distance of a corner from the plane; 0 within max(1e-15, 1e-13 x (|x| + |y| + |z| + |d|)). */
export function planeSide(plane: Plane, c: Corner): number {
  const distance = plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d;
  const tolerance = Math.max(1e-15, 1e-13 * (Math.abs(c.x) + Math.abs(c.y) + Math.abs(c.z) + Math.abs(plane.d)));
  return Math.abs(distance) <= tolerance ? 0 : distance;
}

/**
 * The parts of a convex polygon in front of the plane (positive side) and
 * behind it; a part is undefined when the polygon has no area there. A
 * polygon on the plane is behind it.
 */
export function splitByPlane(corners: readonly Corner[], plane: Plane): { front: Corner[] | undefined; back: Corner[] | undefined } {
  const sides = corners.map((c) => planeSide(plane, c));
  const anyFront = sides.some((s) => s > 0), anyBack = sides.some((s) => s < 0);
  if (!anyFront) return { front: undefined, back: corners.slice() };
  if (!anyBack) return { front: corners.slice(), back: undefined };
  const front: Corner[] = [], back: Corner[] = [];
  for (let i = 0; i < corners.length; i++) {
    const a = corners[i]!, b = corners[(i + 1) % corners.length]!;
    const sa = sides[i]!, sb = sides[(i + 1) % corners.length]!;
    if (sa >= 0) front.push(a);
    if (sa <= 0) back.push(a);
    if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
      const cut = cutPoint(a, sa, b, sb);
      front.push(cut);
      back.push(cut);
    }
  }
  return { front: front.length >= 3 ? front : undefined, back: back.length >= 3 ? back : undefined };
}

/** The normal of a fan triangle (not unit), or undefined when the triangle is degenerate. */
export function fanTriangleNormal(a: Corner, b: Corner, c: Corner): [number, number, number] | undefined {
  const ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const area = 0.5 * Math.hypot(nx, ny, nz);
  const wx = c.x - b.x, wy = c.y - b.y, wz = c.z - b.z;
  const longest = Math.max(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz);
  if (!(area >= 1e-7 * longest) || !(area > 0)) return undefined;
  return [nx, ny, nz];
}

/** The fan triangles of a polygon from its first corner, without degenerate ones. */
export function fanTriangles(corners: readonly Corner[]): [Corner, Corner, Corner][] {
  const out: [Corner, Corner, Corner][] = [];
  for (let i = 1; i + 1 < corners.length; i++) {
    const a = corners[0]!, b = corners[i]!, c = corners[i + 1]!;
    if (fanTriangleNormal(a, b, c)) out.push([a, b, c]);
  }
  return out;
}

/** The mean of the corners, or undefined when the polygon has no non-degenerate fan triangle. */
export function centroid(corners: readonly Corner[]): [number, number, number] | undefined {
  if (fanTriangles(corners).length === 0) return undefined;
  let x = 0, y = 0, z = 0;
  for (const c of corners) {
    x += c.x;
    y += c.y;
    z += c.z;
  }
  return [x / corners.length, y / corners.length, z / corners.length];
}

/** The corners in reverse order with negated normals. */
export function flipped(corners: readonly Corner[]): Corner[] {
  return corners
    .slice()
    .reverse()
    .map((c) => ({ ...c, normal: c.normal ? ([-c.normal[0], -c.normal[1], -c.normal[2]] as const) : undefined }));
}
