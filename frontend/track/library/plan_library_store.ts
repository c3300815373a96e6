// The library registry as the plan document sees it: which libraries a plan
// must carry in its `Lib` container (those the registry holds a version of
// that is not shipped: the user's own modules and those made in this session)
// and installing a carried copy when the registry has no version of its own.
// Open a plan only once the registry is `ready` and its user-module scan is
// done, or a carried copy could be installed over a version still arriving.
import type { TrackLibraryStore } from "../../document/plan/carried_libraries";
import type { DocumentNode } from "../../document/syntax/document_node";
import { moduleNode } from "./module_record";
import type { ModuleRegistry } from "./module_registry";

export class PlanLibraryStore implements TrackLibraryStore {
  constructor(readonly registry: ModuleRegistry) {}

  requestLibrary(name: string): void {
    this.registry.getModule(name);
  }

  /** Shipped, in the user's library or made in this session; a copy installed from a plan is none. */
  hasOwnVersion(name: string): boolean {
    const origin = this.registry.moduleOrigin(name);
    return origin !== undefined && origin !== "plan";
  }

  /** Installs the copy as a "plan" module; answers the record's change counter as its revision. */
  installPlanCopy(name: string, document: DocumentNode): number {
    const record = this.registry.installPlanModule(document) ?? this.registry.record(name);
    return record?.changeCounter ?? 0;
  }

  /**
   * The version a plan has to carry: a loaded module of the user's library or
   * of this session, in the legacy form, with its change counter as revision.
   */
  editedVersion(name: string): { revision: number; document: DocumentNode } | undefined {
    const origin = this.registry.moduleOrigin(name);
    if (origin !== "library" && origin !== "session") return undefined;
    const record = this.registry.record(name);
    if (record?.state !== 3) return undefined;
    return { revision: record.changeCounter, document: moduleNode(record) };
  }
}
