// The mesh operation request ("MOPR"): magic, version, the JSON header and
// one mesh buffer of the operands to the end. Header keys: `op`; `ph` for the
// boolean operations ("auto" unless the caller names another value); `dsi`
// for classify.
import type { PlainMesh } from "../../render/mesh/plain_mesh";
import { writeMeshBuffer } from "./mesh_buffer_writer";

export const MESH_REQUEST_MAGIC = 0x52504f4d;
export const MESH_REQUEST_VERSION = 1;

export type BooleanOperation = "union" | "subtract" | "intersect";

export type RequestHeader = { op: BooleanOperation; ph: string } | { op: "classify"; dsi: boolean };

/** The header of a boolean request; `ph` "auto" when none is given. */
export function booleanHeader(op: BooleanOperation, ph?: string): RequestHeader {
  return { op, ph: ph ?? "auto" };
}

export function classifyHeader(searchSelfIntersections = true): RequestHeader {
  return { op: "classify", dsi: searchSelfIntersections };
}

/** The request bytes: fixed fields and header, then the operands' mesh buffer. */
export function writeMeshRequest(header: RequestHeader, meshes: readonly (PlainMesh | null)[]): Uint8Array {
  const headerBytes = new TextEncoder().encode(JSON.stringify(header));
  const body = writeMeshBuffer(meshes);
  const out = new Uint8Array(12 + headerBytes.length + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, MESH_REQUEST_MAGIC, true);
  view.setUint32(4, MESH_REQUEST_VERSION, true);
  view.setUint32(8, headerBytes.length, true);
  out.set(headerBytes, 12);
  out.set(body, 12 + headerBytes.length);
  return out;
}
