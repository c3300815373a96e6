// Track-system libraries that a plan carries in its `Lib` container, so that
// the plan opens with its pieces on a machine that lacks the library or holds
// another version of it. Reading installs carried copies the store lacks;
// writing carries the used libraries the user edited (their own modules and
// those made in this session) and drops copies no placed piece uses any more.
import type { PlanElement } from "../elements/plan_element";
import type { DocumentNode } from "../syntax/document_node";
import { CarriedLibrary, LibContainer } from "./lib_container";
import type { PlanModel } from "./plan_model";

const TRACK_PIECE_TYPE = "RefExt";

/** What the plan document needs of the track library store. */
export interface TrackLibraryStore {
  /** Starts loading the library a placed track piece names. */
  requestLibrary(name: string): void;
  /**
   * Whether the store holds a version of its own: shipped, in the user's
   * library, or made in this session; a copy installed from a plan is not one.
   */
  hasOwnVersion(name: string): boolean;
  /** Installs a plan's copy as a library of origin "plan"; answers the store's revision of it. */
  installPlanCopy(name: string, document: DocumentNode): number;
  /** The edited version a plan carries (a user module or one made in this session): its revision and its document in the legacy form. */
  editedVersion(name: string): { revision: number; document: DocumentNode } | undefined;
}

/** The library names of all placed track pieces, in the order met. */
export function usedLibraryNames(model: PlanModel): Set<string> {
  const names = new Set<string>();
  for (const element of model.allElements()) {
    if (element.type !== TRACK_PIECE_TYPE) continue;
    const name = element.getAttribute("mod");
    if (name !== undefined && name !== "") names.add(name);
  }
  return names;
}

function carriedLibraries(model: PlanModel): CarriedLibrary[] {
  const lib = model.libContainer(false);
  return lib instanceof LibContainer ? lib.carriedLibraries() : [];
}

/**
 * While reading, before the plan's elements enter the model (placed pieces ask
 * for their libraries as soon as they do): every copy in the plan's `Lib`
 * (the first top-level one) of a library the store has no version of is
 * installed, remembering its revision.
 */
export function installCarriedLibraries(elements: readonly PlanElement[], store: TrackLibraryStore): void {
  const lib = elements.find((element): element is LibContainer => element instanceof LibContainer);
  for (const carried of lib?.carriedLibraries() ?? []) {
    const name = carried.libraryName;
    if (!store.hasOwnVersion(name)) carried.revision = store.installPlanCopy(name, carried.toNode());
  }
}

/**
 * Before writing: carries every used library the user edited (rewriting
 * a copy only when the store's revision differs from the one it was written
 * at), keeps copies of used libraries the store has no version of, and drops
 * the other copies. The change is not an undo step.
 */
export function updateCarriedLibraries(model: PlanModel, store: TrackLibraryStore): void {
  const carried = carriedLibraries(model);
  const byName = new Map(carried.map((library) => [library.libraryName, library]));
  const keep = new Set<string>();
  const rewrite = new Map<string, CarriedLibrary>();
  for (const name of usedLibraryNames(model)) {
    const edited = store.editedVersion(name);
    if (edited !== undefined) {
      keep.add(name);
      if (byName.get(name)?.revision === edited.revision) continue;
      const copy = new CarriedLibrary();
      copy.read(edited.document);
      copy.revision = edited.revision;
      rewrite.set(name, copy);
    } else if (byName.has(name) && !store.hasOwnVersion(name)) {
      keep.add(name);
    }
  }
  if (rewrite.size === 0 && carried.every((library) => keep.has(library.libraryName))) return;
  model.beginSilentUpdate();
  try {
    const lib = model.libContainer(true)!;
    const updated = lib.clone();
    const children: PlanElement[] = [];
    const placed = new Set<string>();
    for (const child of updated.children ?? []) {
      if (!(child instanceof CarriedLibrary)) {
        children.push(child);
        continue;
      }
      const name = child.libraryName;
      if (!keep.has(name) || placed.has(name)) continue;
      placed.add(name);
      children.push(rewrite.get(name) ?? child);
    }
    for (const [name, copy] of rewrite) if (!byName.has(name)) children.push(copy);
    for (const child of children) child.parent = updated;
    updated.children = children;
    model.replace(lib.id, updated);
  } finally {
    model.endSilentUpdate();
  }
}
