// What every solid combination result gets: the minimal simplification when
// it has 8 or more triangles, the closing repair when the caller asks for a
// closed result, and face normals on the corners of a mesh with per-vertex
// attributes that lack one.
import { TriMesh } from "../../render/mesh/tri_mesh";
import { closingRepair, type SelfIntersectionResolver } from "./closing_repair";
import { Simplifier } from "./simplify";
import { WeldedMesh } from "./welded_mesh";

export interface SolidResultOptions {
  /** Try the closing repair. */
  closed?: boolean;
  resolveSelfIntersections?: SelfIntersectionResolver;
}

const MINIMAL_FROM = 8;

/** Gives corners without a normal their triangle's face normal (or an existing normal of the triangle). */
function fillNormals(mesh: TriMesh): TriMesh {
  const vertices = mesh.vertices;
  if (!vertices || mesh.hasNormals()) return mesh;
  const out = mesh.clone();
  const v = out.vertices!;
  for (let i = 0; i + 2 < out.triangles.length; i += 3) {
    const ids = [out.triangles[i]!, out.triangles[i + 1]!, out.triangles[i + 2]!];
    if (ids.every((id) => v[id]!.normal)) continue;
    const [a, b, c] = ids.map((id) => v[id]!.position);
    const face = b!.sub(a!).cross(c!.sub(a!));
    const normal = face.length() > 0 ? face.normalize() : ids.map((id) => v[id]!.normal).find(Boolean);
    if (!normal) continue;
    for (const id of ids) {
      if (v[id]!.normal) continue;
      // A corner shared with another triangle keeps one normal: the first one given.
      v[id]!.normal = normal;
    }
  }
  out.changed();
  return out;
}

export function finishSolidResult(mesh: TriMesh, options: SolidResultOptions = {}): TriMesh {
  let result = mesh;
  if (result.triangleCount >= MINIMAL_FROM) {
    const welded = WeldedMesh.fromMesh(result);
    new Simplifier(welded, { mode: "minimal" }).simplify();
    result = welded.toMesh();
  }
  if (options.closed) result = closingRepair(result, options.resolveSelfIntersections) ?? result;
  return fillNormals(result);
}
