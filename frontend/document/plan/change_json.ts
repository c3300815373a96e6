// The JSON form of change records, which the edit journal stores and other
// windows replay: elements as `DocumentNode`s in the plan form, poses as pose
// texts, link endpoints as {eid, lid}. Reading checks every field and fails
// with a text naming the record kind and the field.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import type { LinkEndpoint, LinkPair } from "../links/link_types";
import { formatPose, formatVec3, parsePose, parseVec3 } from "../syntax/attribute_texts";
import type { DocumentNode } from "../syntax/document_node";
import type { AnchorPlace, AttributeEntry, ChangeRecord } from "./change_record";

export interface ChangeRecordJson {
  t: string;
  [field: string]: unknown;
}

/** Builds an element of the model's document from a node in the plan form. */
export type BuildElement = (node: DocumentNode) => PlanElement;

function nodesOf(elements: readonly PlanElement[]): DocumentNode[] {
  return elements.map((element) => element.toNode(false));
}

function posesJson(poses: ReadonlyMap<string, Pose>): Record<string, string> {
  const json: Record<string, string> = {};
  for (const [id, pose] of poses) json[id] = formatPose(pose);
  return json;
}

/** "position;direction;up" with an empty part for a direction or up the anchor does not have. */
function anchorText(place: AnchorPlace): string {
  const part = (v: Vec3 | undefined) => (v === undefined ? "" : formatVec3(v));
  return `${formatVec3(place.position)};${part(place.direction)};${part(place.up)}`;
}

function withIndex(json: ChangeRecordJson, index: number | undefined): ChangeRecordJson {
  if (index !== undefined) json["index"] = index;
  return json;
}

/** The JSON form of a record. */
export function recordToJson(record: ChangeRecord): ChangeRecordJson {
  switch (record.t) {
    case "saveState":
      return { t: record.t, elements: nodesOf(record.elements) };
    case "add":
      return withIndex({ t: record.t, elements: nodesOf(record.elements) }, record.index);
    case "addChildren":
      return withIndex({ t: record.t, parent: record.parent, elements: nodesOf(record.elements) }, record.index);
    case "move": {
      const json: ChangeRecordJson = { t: record.t, ids: [...record.ids], parent: record.parent };
      withIndex(json, record.index);
      return { ...json, frame: record.frame, poses: posesJson(record.poses), types: [...record.types] };
    }
    case "delete":
      return { t: record.t, ids: [...record.ids], types: [...record.types] };
    case "link":
    case "unlink":
      return { t: record.t, links: record.links.map((p) => ({ a: { ...p.a }, b: { ...p.b } })), types: [...record.types] };
    case "addLinkAnchor": {
      const json: ChangeRecordJson = { t: record.t, eid: record.eid, pose: anchorText(record.pose) };
      if (record.posId !== undefined) json["posId"] = record.posId;
      return { ...json, id: record.id, types: [...record.types] };
    }
    case "repose":
      return { t: record.t, poses: posesJson(record.poses), types: [...record.types] };
    case "arrange":
      return { t: record.t, ids: [...record.ids], arrange: record.arrange, types: [...record.types] };
    case "setAttribute": {
      const entries: Record<string, AttributeEntry> = {};
      for (const [id, entry] of record.entries) entries[id] = { ...entry };
      return { t: record.t, entries, types: [...record.types] };
    }
    case "modify":
      return { t: record.t, element: record.element.toNode(false) };
    case "changeGroup":
      return { t: record.t, entries: record.entries.map(recordToJson) };
    case "unknown":
      return { t: "unknown" };
  }
}

// ---- reading ----

class Fields {
  constructor(
    private readonly json: Record<string, unknown>,
    private readonly kind: string,
  ) {}

  fail(field: string, expected: string): never {
    throw new Error(`Change record "${this.kind}": ${field} is not ${expected}`);
  }

  string(field: string): string {
    const value = this.json[field];
    return typeof value === "string" ? value : this.fail(field, "a text");
  }

  optionalString(field: string): string | undefined {
    return this.json[field] === undefined ? undefined : this.string(field);
  }

  optionalIndex(field: string): number | undefined {
    const value = this.json[field];
    if (value === undefined || value === null) return undefined;
    return typeof value === "number" && Number.isInteger(value) ? value : this.fail(field, "a whole number");
  }

  number(field: string): number {
    const value = this.json[field];
    return typeof value === "number" && Number.isFinite(value) ? value : this.fail(field, "a number");
  }

  strings(field: string): string[] {
    const value = this.json[field];
    if (!Array.isArray(value) || !value.every((v) => typeof v === "string")) this.fail(field, "a list of texts");
    return [...(value as string[])];
  }

  /** `types` is informative; a record without it still applies. */
  types(): string[] {
    return this.json["types"] === undefined ? [] : this.strings("types");
  }

  object(field: string): Record<string, unknown> {
    const value = this.json[field];
    return isObject(value) ? value : this.fail(field, "an object");
  }

  list(field: string): unknown[] {
    const value = this.json[field];
    return Array.isArray(value) ? value : this.fail(field, "a list");
  }

  nodes(field: string, build: BuildElement): PlanElement[] {
    return this.list(field).map((node) => build(asNode(node, this, field)));
  }

  poses(field: string): Map<string, Pose> {
    const poses = new Map<string, Pose>();
    for (const [id, text] of Object.entries(this.object(field))) {
      if (typeof text !== "string") this.fail(`${field}.${id}`, "a pose text");
      poses.set(id, parsePose(text));
    }
    return poses;
  }

  endpoint(value: unknown, field: string): LinkEndpoint {
    if (!isObject(value) || typeof value["eid"] !== "string" || typeof value["lid"] !== "string") {
      this.fail(field, "an endpoint {eid, lid}");
    }
    return { eid: value["eid"] as string, lid: value["lid"] as string };
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function asNode(value: unknown, fields: Fields, field: string): DocumentNode {
  if (!isObject(value) || typeof value["_type"] !== "string") fields.fail(field, "a list of element nodes");
  const items = value["_items"];
  if (items !== undefined) {
    if (!Array.isArray(items)) fields.fail(field, "a list of element nodes");
    for (const item of items) asNode(item, fields, field);
  }
  for (const [key, attribute] of Object.entries(value)) {
    if (key === "_items") continue;
    const kind = typeof attribute;
    if (attribute !== null && kind !== "string" && kind !== "number" && kind !== "boolean" && kind !== "undefined") {
      fields.fail(`${field} attribute ${key}`, "a text");
    }
  }
  return value as DocumentNode;
}

function anchorPlace(text: string): AnchorPlace {
  const parts = text.split(";");
  const part = (i: number) => {
    const value = parts[i];
    return value === undefined || value.trim() === "" ? undefined : parseVec3(value);
  };
  return { position: part(0) ?? new Vec3(), direction: part(1), up: part(2) };
}

/** A record from its JSON form; elements are built with `build`. An unknown kind reads as a record that does nothing. */
export function recordFromJson(json: unknown, build: BuildElement): ChangeRecord {
  if (!isObject(json) || typeof json["t"] !== "string") throw new Error("Change record: not an object with a kind t");
  const t = json["t"];
  const f: Fields = new Fields(json, t);
  switch (t) {
    case "saveState":
      return { t, elements: f.nodes("elements", build) };
    case "add":
      return { t, elements: f.nodes("elements", build), index: f.optionalIndex("index") };
    case "addChildren":
      return { t, parent: f.string("parent"), elements: f.nodes("elements", build), index: f.optionalIndex("index") };
    case "move":
      return {
        t,
        ids: f.strings("ids"),
        parent: f.optionalString("parent") ?? "",
        index: f.optionalIndex("index"),
        frame: f.optionalString("frame") ?? "",
        poses: f.poses("poses"),
        types: f.types(),
      };
    case "delete":
      return { t, ids: f.strings("ids"), types: f.types() };
    case "link":
    case "unlink": {
      const links: LinkPair[] = f.list("links").map((pair, i) => {
        if (!isObject(pair)) f.fail(`links[${i}]`, "a pair {a, b}");
        return { a: f.endpoint(pair["a"], `links[${i}].a`), b: f.endpoint(pair["b"], `links[${i}].b`) };
      });
      return { t, links, types: f.types() };
    }
    case "addLinkAnchor":
      return {
        t,
        eid: f.string("eid"),
        pose: anchorPlace(f.string("pose")),
        posId: f.optionalString("posId"),
        id: f.string("id"),
        types: f.types(),
      };
    case "repose":
      return { t, poses: f.poses("poses"), types: f.types() };
    case "arrange":
      return { t, ids: f.strings("ids"), arrange: f.number("arrange"), types: f.types() };
    case "setAttribute": {
      const entries = new Map<string, AttributeEntry>();
      for (const [id, entry] of Object.entries(f.object("entries"))) {
        if (!isObject(entry) || typeof entry["name"] !== "string" || typeof entry["value"] !== "string") {
          f.fail(`entries.${id}`, "an entry {name, value}");
        }
        entries.set(id, { name: entry["name"] as string, value: entry["value"] as string });
      }
      return { t, entries, types: f.types() };
    }
    case "modify": {
      const element = json["element"];
      return { t, element: build(asNode(element, f, "element")) };
    }
    case "changeGroup":
      return { t, entries: f.list("entries").map((entry) => recordFromJson(entry, build)) };
    default:
      return { t: "unknown", types: [] };
  }
}

