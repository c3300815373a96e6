// The messages between a mesh operations client and its transport (a worker,
// or the native transport answering as a worker would). Version 1.
import type { PlainMesh } from "../../render/mesh/plain_mesh";
import type { ShortKeyReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";

export const MESH_MESSAGE_VERSION = 1;

export const STRUCTURE_OPERATIONS = [
  "fillHoles",
  "fixWinding",
  "weldSeams",
  "fixNonManifold",
  "removeDuplicates",
  "removeDegenerate",
  "repairAll",
  "simplify",
  "simplifyMinimal",
  "simplifyLossy",
] as const;

export type StructureOperation = (typeof STRUCTURE_OPERATIONS)[number];

export function isStructureOperation(name: unknown): name is StructureOperation {
  return (STRUCTURE_OPERATIONS as readonly unknown[]).includes(name);
}

export interface StructureParameters {
  /** Triangle count ("simplifyLossy"). */
  target?: number;
  /** Millimetres ("simplifyLossy"). */
  maxerr?: number;
}

export type WorkerEngine = "wasm" | "ts";

export type RunMessage = { t: "run"; id: number; op: BooleanOperation; m: (PlainMesh | null)[]; ph?: string };
export type ClassifyMessage = { t: "classify"; id: number; m: PlainMesh; dsi?: false };
export type StructMessage = { t: "struct"; id: number; m: PlainMesh; op: string } & StructureParameters;
export type PageToWorker = RunMessage | ClassifyMessage | StructMessage;

export type WorkerToPage =
  | { t: "ready"; v?: number; engine?: WorkerEngine }
  | { t: "result"; id: number; m: PlainMesh | null }
  | { t: "classify_result"; id: number; c: ShortKeyReport }
  | { t: "error"; id?: number; msg: string; st?: string }
  /** The native transport could not read the library's answer to that request. */
  | { t: "unreadable"; id: number; msg: string };
