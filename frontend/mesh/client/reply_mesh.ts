// Checks a plain mesh that arrived in a reply before it becomes a page mesh:
// the arrays must be the typed arrays of the format and every triangle index
// below the vertex count.
import type { PlainMesh } from "../../render/mesh/plain_mesh";

function typed<T>(value: unknown, type: new (...args: never[]) => T, name: string, optional: boolean): T | undefined {
  if (value === undefined && optional) return undefined;
  if (!(value instanceof type)) throw new Error(`mesh reply: "${name}" is not a ${type.name}`);
  return value;
}

/** The reply's mesh (null stays null); throws on a mesh this build cannot read. */
export function replyMesh(value: unknown): PlainMesh | null {
  if (value === null) return null;
  if (typeof value !== "object") throw new Error("mesh reply: not a mesh");
  const source = value as Record<string, unknown>;
  const triangles = typed(source["triangles"], Uint32Array, "triangles", false)!;
  const positions = typed(source["positions"], Float64Array, "positions", false)!;
  const mats = source["mats"] ?? [];
  if (!Array.isArray(mats)) throw new Error('mesh reply: "mats" is not a list');
  const vertexCount = Math.floor(positions.length / 3);
  for (let i = 0; i < triangles.length; i++) {
    if (triangles[i]! >= vertexCount) throw new Error(`mesh reply: triangle ${Math.floor(i / 3)} has the vertex index ${triangles[i]}, not below the vertex count ${vertexCount}`);
  }
  const mesh: PlainMesh = { triangles, positions, mats: mats as PlainMesh["mats"] };
  const materials = typed(source["materials"], Uint32Array, "materials", true);
  const normals = typed(source["normals"], Float32Array, "normals", true);
  const uvs = typed(source["uvs"], Float32Array, "uvs", true);
  if (materials) mesh.materials = materials;
  if (normals) mesh.normals = normals;
  if (uvs) mesh.uvs = uvs;
  return mesh;
}
