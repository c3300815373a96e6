// The module editor's rules that need no window: the working copy of a
// module, the rails the list shows, the fields a rail kind lets the user set,
// a new module's name, a manufacturer address that may become a link, and
// the text of a rail and of a module for the change and diff views.
import type { DocumentNode } from "../../document/syntax/document_node";
import { writeDocument } from "../../document/syntax/layout_writer";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { moduleNode, ModuleRecord, readModuleInto } from "../../track/library/module_record";
import type { Rail } from "../../track/model/rail";
import type { RailKind } from "../../track/model/rail_kinds";

/** A copy of a loaded module that can be changed without touching the registry's record. */
export function moduleCopy(libraries: ModuleRegistry, record: ModuleRecord): ModuleRecord {
  return recordOf(libraries, record.name, moduleNode(record));
}

/** A module read from its document into a record of its own (the shipped version, for the diff). */
export function recordOf(libraries: ModuleRegistry, name: string, root: DocumentNode): ModuleRecord {
  const record = new ModuleRecord(name, 0);
  readModuleInto(record, root, libraries.elements, libraries);
  record.state = 3;
  return record;
}

/** The rails the list shows: of the kind (all for none), without deprecated or discontinued ones unless asked for. */
export function listedRails(rails: Iterable<Rail>, kind: RailKind | undefined, showDiscontinued: boolean): Rail[] {
  return [...rails].filter((rail) => (kind === undefined || rail.kind === kind) && (showDiscontinued || rail.catalogStatus === "active"));
}

export interface RailFields {
  length: boolean;
  radius: boolean;
  angle: boolean;
}

/** Which of "Length:", "Radius:" and "Angle:" the kind uses. */
export function railFields(kind: RailKind): RailFields {
  switch (kind) {
    case "straight":
    case "transition":
      return { length: true, radius: false, angle: false };
    case "curve":
      return { length: false, radius: true, angle: true };
    case "crossing":
    case "crossswitch":
      return { length: true, radius: false, angle: true };
    default:
      return { length: false, radius: false, angle: false };
  }
}

/** Why a name cannot be a new module's ("" when it can). */
export function newModuleNameProblem(name: string, libraries: Pick<ModuleRegistry, "hasModule">): "empty" | "exists" | "" {
  if (name.trim() === "") return "empty";
  return libraries.hasModule(name.trim()) ? "exists" : "";
}

/** The address when it is an http or https one, which alone is shown as a link. */
export function webAddress(text: string | undefined): string | undefined {
  if (text === undefined) return undefined;
  try {
    const url = new URL(text.trim());
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : undefined;
  } catch {
    return undefined;
  }
}

/** The rail in the legacy form, for the change confirmation. */
export function railText(rail: Rail | undefined): string {
  return rail === undefined ? "" : writeDocument(rail.toNode(true), true);
}

/** The module in the legacy form, for the diff and the download. */
export function moduleText(record: ModuleRecord): string {
  return writeDocument(moduleNode(record), true);
}
