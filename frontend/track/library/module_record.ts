// `ModuleRecord`: what the library registry knows of one module — its info,
// its loading state, its rails and profile, and the listeners waiting for it —
// and reading a `Module` document into a record.
import { sha256, toHex } from "../../platform/sha256";
import { isLegacyForm } from "../../document/syntax/document_form";
import { attributeNames, attributeText, nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { libraryContext } from "../../document/elements/element_context";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { ElementFactory, FactoryMap } from "../../document/elements/plan_element";
import { DEFAULT_BEDDING, DEFAULT_GAUGE, Rail } from "../model/rail";
import { fixRailName, type CatalogStatus, type TrackMaterial } from "../model/rail_kinds";
import { TrackProfile } from "../model/track_profile";
import { moduleInfoOf, type ModuleInfo } from "./module_info";

/** 0 not requested, 1 loading, 2 failed, 3 loaded. */
export type ModuleState = 0 | 1 | 2 | 3;

export class ModuleRecord {
  info: ModuleInfo = {};
  state: ModuleState = 0;
  listeners: (() => void)[] = [];
  gauge = DEFAULT_GAUGE;
  bedding = DEFAULT_BEDDING;
  roadbed = false;
  trackMaterial: TrackMaterial = "nickel_silver";
  catalogStatus: CatalogStatus = "active";
  rails = new Map<string, Rail>();
  profile: TrackProfile | undefined = undefined;
  /** The root attributes as read, in order; written back when the module is saved. */
  attributes = new Map<string, string>();

  constructor(
    readonly name: string,
    public changeCounter: number,
  ) {}

  /** Empties the record for reading it again. */
  clear(): void {
    this.info = {};
    this.gauge = DEFAULT_GAUGE;
    this.bedding = DEFAULT_BEDDING;
    this.roadbed = false;
    this.trackMaterial = "nickel_silver";
    this.catalogStatus = "active";
    this.rails = new Map();
    this.profile = undefined;
    this.attributes = new Map();
  }
}

const MODULE_CHILDREN: FactoryMap = new Map<string, ElementFactory>([
  ["Rail", () => new Rail()],
  ["Profile", () => new TrackProfile()],
]);

/** The hash that tells whether a stored module file changed. */
export function bytesHash(bytes: Uint8Array): string {
  return toHex(sha256(bytes));
}

/** The module name of a `Module` root, or none. */
export function moduleNameOf(root: DocumentNode | undefined): string | undefined {
  return root?._type === "Module" ? attributeText(root, "name") : undefined;
}

/**
 * Reads a `Module` document into the (emptied) record: gauge, bedding, road
 * bed and material with their defaults, the info of every attribute, rails
 * with fixed names and the module's defaults, the profile with the module's basis.
 */
export function readModuleInto(record: ModuleRecord, root: DocumentNode, registry: ElementRegistry, modules: unknown): void {
  record.clear();
  const legacy = isLegacyForm(root);
  for (const name of attributeNames(root)) record.attributes.set(name, attributeText(root, name)!);
  record.info = moduleInfoOf(record.attributes);
  record.gauge = record.info.gauge ?? DEFAULT_GAUGE;
  record.bedding = record.info.bedding ?? DEFAULT_BEDDING;
  record.roadbed = record.info.roadbed ?? false;
  record.trackMaterial = record.info.trackMaterial ?? "nickel_silver";
  record.catalogStatus = record.info.catalogStatus ?? "active";
  const context = libraryContext(modules);
  for (const child of nodeItems(root)) {
    if (child._type !== "Rail" && child._type !== "Profile") continue;
    const element = registry.build(child, legacy, context, MODULE_CHILDREN);
    if (element instanceof Rail) {
      element.id = fixRailName(element.id);
      element.takeModuleDefaults(record.gauge, record.bedding, record.roadbed, record.trackMaterial);
      record.rails.set(element.id, element);
    } else if (element instanceof TrackProfile && record.profile === undefined) {
      element.setBasis({ scale: record.info.scale, gauge: record.gauge, bedding: record.bedding, roadbed: record.roadbed });
      element.modified = false;
      record.profile = element;
    }
  }
}

/** The module's document in the legacy form: its attributes, the profile, then the rails. */
export function moduleNode(record: ModuleRecord): DocumentNode {
  const node: DocumentNode = { _type: "Module" };
  if (!record.attributes.has("name")) node["name"] = record.name;
  for (const [name, text] of record.attributes) node[name] = text;
  const items: DocumentNode[] = [];
  if (record.profile !== undefined) items.push(record.profile.toNode(true));
  for (const rail of record.rails.values()) items.push(rail.toNode(true));
  if (items.length > 0) node._items = items;
  return node;
}
