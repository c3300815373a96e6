// `ChangeRecord`: one committed edit of a plan model. Every kind holds what it
// needs to be applied again on the state it was first applied to (redo, the
// replay after an undo, another window): elements as copies that never enter
// the model themselves, poses, ids and link pairs.
import type { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import type { LinkPair } from "../links/link_types";

/** Replaces the whole model by copies of the elements. */
export interface SaveStateRecord {
  t: "saveState";
  elements: PlanElement[];
}

/** Adds copies at the index of the top-level list (the end when none). */
export interface AddRecord {
  t: "add";
  elements: PlanElement[];
  index: number | undefined;
}

/** Adds copies to the children of the element `parent`. */
export interface AddChildrenRecord {
  t: "addChildren";
  parent: string;
  elements: PlanElement[];
  index: number | undefined;
}

/** Moves elements into `parent` ("" = the top-level list) at the index, under `frame`, with the given poses. */
export interface MoveRecord {
  t: "move";
  ids: string[];
  parent: string;
  index: number | undefined;
  frame: string;
  poses: Map<string, Pose>;
  types: string[];
}

export interface DeleteRecord {
  t: "delete";
  ids: string[];
  types: string[];
}

/** Connects ("link") or disconnects ("unlink") both ends of each pair. */
export interface LinkRecord {
  t: "link" | "unlink";
  links: LinkPair[];
  types: string[];
}

/** A place in world space, as a link anchor gives it. */
export interface AnchorPlace {
  position: Vec3;
  direction: Vec3 | undefined;
  up: Vec3 | undefined;
}

/** Adds a slot with link id `id` to element `eid` at a place in world space. */
export interface AddLinkAnchorRecord {
  t: "addLinkAnchor";
  eid: string;
  pose: AnchorPlace;
  posId: string | undefined;
  id: string;
  types: string[];
}

/** Sets the poses of elements (element id -> pose). */
export interface ReposeRecord {
  t: "repose";
  poses: Map<string, Pose>;
  types: string[];
}

/** Reorders top-level elements; the modes are those of `arrangeElements`. */
export interface ArrangeRecord {
  t: "arrange";
  ids: string[];
  arrange: number;
  types: string[];
}

export interface AttributeEntry {
  name: string;
  value: string;
}

/** Sets one attribute on each element (element id -> name and value). */
export interface SetAttributeRecord {
  t: "setAttribute";
  entries: Map<string, AttributeEntry>;
  types: string[];
}

/** Replaces the element of the same id by a copy of `element`. */
export interface ModifyRecord {
  t: "modify";
  element: PlanElement;
}

/** Records applied in order; one undo step. */
export interface ChangeGroupRecord {
  t: "changeGroup";
  entries: ChangeRecord[];
}

/** Applies nothing; carries the element types of a change that listeners should refresh (a reset). */
export interface UnknownRecord {
  t: "unknown";
  types: string[];
}

export type ChangeRecord =
  | SaveStateRecord
  | AddRecord
  | AddChildrenRecord
  | MoveRecord
  | DeleteRecord
  | LinkRecord
  | AddLinkAnchorRecord
  | ReposeRecord
  | ArrangeRecord
  | SetAttributeRecord
  | ModifyRecord
  | ChangeGroupRecord
  | UnknownRecord;

export type ChangeKind = ChangeRecord["t"];

/** Whether a record restores a whole state by itself (a restore point of the undo history). */
export function isSaveState(record: ChangeRecord): record is SaveStateRecord {
  return record.t === "saveState";
}

function addTypesOf(elements: readonly PlanElement[], into: Set<string>): void {
  for (const element of elements) for (const e of element.walk()) into.add(e.type);
}

function collectTypes(record: ChangeRecord, into: Set<string>): void {
  switch (record.t) {
    case "saveState":
    case "add":
    case "addChildren":
      addTypesOf(record.elements, into);
      return;
    case "modify":
      addTypesOf([record.element], into);
      return;
    case "changeGroup":
      for (const entry of record.entries) collectTypes(entry, into);
      return;
    default:
      for (const type of record.types) into.add(type);
  }
}

/** The element types a change touched, so that listeners refresh only what depends on them. */
export function touchedTypes(record: ChangeRecord): string[] {
  const types = new Set<string>();
  collectTypes(record, types);
  return [...types];
}

/** The types of the elements, each once, in the order met. */
export function typesOfElements(elements: Iterable<PlanElement | undefined>): string[] {
  const types = new Set<string>();
  for (const element of elements) if (element !== undefined) types.add(element.type);
  return [...types];
}

function collectIds(record: ChangeRecord, into: Set<string>): boolean {
  switch (record.t) {
    case "saveState":
    case "unknown":
      return false;
    case "add":
    case "addChildren":
      for (const element of record.elements) for (const e of element.walk()) into.add(e.id);
      if (record.t === "addChildren") into.add(record.parent);
      return true;
    case "modify":
      for (const e of record.element.walk()) into.add(e.id);
      return true;
    case "changeGroup":
      return record.entries.every((entry) => collectIds(entry, into));
    case "move":
    case "delete":
    case "arrange":
      for (const id of record.ids) into.add(id);
      return true;
    case "link":
    case "unlink":
      for (const { a, b } of record.links) into.add(a.eid).add(b.eid);
      return true;
    case "addLinkAnchor":
      into.add(record.eid);
      return true;
    case "repose":
      for (const id of record.poses.keys()) into.add(id);
      return true;
    case "setAttribute":
      for (const id of record.entries.keys()) into.add(id);
      return true;
  }
}

/** The ids of the elements a change touched (added, changed, moved, linked or deleted); none when it replaced everything. */
export function touchedIds(record: ChangeRecord): Set<string> | undefined {
  const ids = new Set<string>();
  return collectIds(record, ids) ? ids : undefined;
}
