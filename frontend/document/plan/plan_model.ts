// `PlanModel`: the elements of one open document, the ids it gives out, and
// the change history. Every edit is applied and committed as a `ChangeRecord`.
// Undo does not apply inverse operations: it restores the nearest stored state
// (a snapshot or a saveState record) and replays the records up to the wanted
// point, so a state reached again is the state that was left.
import { Mat4 } from "../../platform/core/mat4";
import type { Pose } from "../../platform/core/pose";
import type { ElementContext } from "../elements/element_context";
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { poseFromMatrix } from "../elements/pose_matrix";
import { detach } from "../links/element_links";
import type { LinkAnchor, LinkPair } from "../links/link_types";
import { isSaveState, typesOfElements, type ChangeGroupRecord, type ChangeRecord, type SaveStateRecord } from "./change_record";
import { recordToJson, type ChangeRecordJson } from "./change_json";
import { renumberBatch, type IdBlock, type IdBlockProvider } from "./element_ids";
import { newLibContainer } from "./lib_container";
import { handOverRunTimeState, ModelTree } from "./model_tree";
import { createModelContext, type ModelContextOptions } from "./model_context";
import { findProperties, Properties } from "./properties";

export type ChangeListener = (historyMove: boolean, record: ChangeRecord) => void;
export type RecordListener = (record: ChangeRecord, json: () => ChangeRecordJson) => void;
export type UndoRedoListener = (what: "undo" | "redo") => void;
export type RemovedElementsListener = (elements: PlanElement[]) => void;
export type ResetListener = () => void;

export interface HistorySnapshot {
  index: number;
  state: SaveStateRecord;
}

interface RestorePoint {
  index: number;
  state: SaveStateRecord;
}

const SNAPSHOT_INTERVAL = 20;
const MAX_SNAPSHOTS = 4;

function listen<T>(set: Set<T>, listener: T): () => void {
  set.add(listener);
  return () => set.delete(listener);
}

export class PlanModel {
  private readonly tree: ModelTree;
  readonly history: ChangeRecord[] = [];
  private openGroup: ChangeGroupRecord | undefined = undefined;
  /** +1 on every notification. */
  changeCounter = 0;
  /** Index of the last applied record. */
  historyIndex = 0;
  private groupDepth = 0;
  /** Records between snapshots; 0 disables snapshots. */
  snapshotInterval = SNAPSHOT_INTERVAL;
  snapshots: HistorySnapshot[] = [];
  /** Undo and redo are not available. */
  historyBlocked = false;
  /** History index at the last save; -1 when that state is no longer reachable. */
  savedIndex = 0;
  private silentDepth = 0;
  suppressRemovalNotices = false;
  suppressRecordListeners = false;
  private readonly changeListeners = new Set<ChangeListener>();
  private readonly recordListeners = new Set<RecordListener>();
  private readonly undoRedoListeners = new Set<UndoRedoListener>();
  private readonly removedListeners = new Set<RemovedElementsListener>();
  private readonly resetListeners = new Set<ResetListener>();
  private propertiesCache: Properties | undefined = undefined;

  constructor(options: ModelContextOptions = {}) {
    this.tree = new ModelTree(createModelContext(this, options), (elements) => this.notifyRemoved(elements));
    this.history.push({ t: "saveState", elements: [] });
  }

  /** The context given to every element that enters. */
  get context(): ElementContext {
    return this.tree.context;
  }

  /** Top-level elements in drawing order (do not change the list directly). */
  get elements(): readonly PlanElement[] {
    return this.tree.elements;
  }

  get idMap(): ReadonlyMap<string, PlanElement> {
    return this.tree.idMap;
  }

  find(id: string): PlanElement | undefined {
    return this.tree.find(id);
  }

  allElements(): PlanElement[] {
    return this.tree.allElements();
  }

  /** The top-level element of type `Lib`, created (an undoable add) when asked for and missing. */
  libContainer(create = false): PlanElement | undefined {
    const existing = this.tree.libContainer(false);
    if (existing !== undefined || !create) return existing;
    const lib = newLibContainer();
    this.add([lib]);
    return lib;
  }

  /** The plan's `Properties` when it has them. */
  existingProperties(): Properties | undefined {
    const cached = this.propertiesCache;
    if (cached !== undefined && cached.parent === undefined && this.tree.idMap.get(cached.id) === cached) return cached;
    this.propertiesCache = findProperties(this.tree.elements);
    return this.propertiesCache;
  }

  /** The plan's `Properties`, created when missing: without an undo step while the history holds only its base state. */
  properties(): Properties {
    const existing = this.existingProperties();
    if (existing !== undefined) return existing;
    const created = new Properties();
    created.id = this.newId();
    if (this.history.length > 1 || this.groupDepth > 0) {
      this.add([created]);
    } else {
      const wasSaved = this.savedIndex === this.historyIndex;
      this.tree.insertTop([created], undefined);
      this.resetHistory(true);
      if (wasSaved) this.markSaved();
    }
    return created;
  }

  // ---- listeners ----

  onChange(listener: ChangeListener): () => void {
    return listen(this.changeListeners, listener);
  }

  onRecord(listener: RecordListener): () => void {
    return listen(this.recordListeners, listener);
  }

  onUndoRedo(listener: UndoRedoListener): () => void {
    return listen(this.undoRedoListeners, listener);
  }

  onRemovedElements(listener: RemovedElementsListener): () => void {
    return listen(this.removedListeners, listener);
  }

  onReset(listener: ResetListener): () => void {
    return listen(this.resetListeners, listener);
  }

  private announce(historyMove: boolean, record: ChangeRecord): void {
    this.changeCounter++;
    for (const listener of [...this.changeListeners]) listener(historyMove, record);
  }

  private notifyRemoved(elements: PlanElement[]): void {
    if (this.suppressRemovalNotices) return;
    for (const listener of [...this.removedListeners]) listener(elements);
  }

  // ---- ids ----

  /** A new id: the counter's next value in this window's id block that no element holds and that is not excluded. */
  newId(excluded?: ReadonlySet<string>): string {
    return this.tree.ids.newId(excluded);
  }

  /** The id range this window may use, with the provider of the next block (collaboration); end 0 = none. */
  setIdBlock(block: IdBlock, provider?: IdBlockProvider): void {
    this.tree.ids.setBlock(block, provider);
  }

  /** Gives elements about to be added ids that do not clash, re-mapping their references (paste, import). */
  renumber(elements: readonly PlanElement[]): void {
    if (elements.some((element) => element.parent === undefined && this.tree.idMap.get(element.id) === element)) {
      console.trace("renumber run on in-plan elements");
    }
    renumberBatch(elements, this.tree.ids, (id) => this.tree.idMap.has(id));
  }

  // ---- committing ----

  private commit(record: ChangeRecord): void {
    if (this.silentDepth > 0) {
      this.announce(false, record);
      return;
    }
    if (this.openGroup !== undefined) {
      this.openGroup.entries.push(record);
      return;
    }
    this.push(record);
  }

  private push(record: ChangeRecord): void {
    if (this.savedIndex > this.historyIndex) this.savedIndex = -1;
    this.history.length = this.historyIndex + 1;
    this.snapshots = this.snapshots.filter((snapshot) => snapshot.index <= this.historyIndex);
    this.history.push(record);
    this.historyIndex++;
    if (this.snapshotInterval > 0) {
      const point = this.restorePoint(this.historyIndex);
      if (point === undefined || this.historyIndex - point.index >= this.snapshotInterval) this.storeSnapshot(this.historyIndex);
    }
    if (!this.suppressRecordListeners && this.recordListeners.size > 0) {
      let json: ChangeRecordJson | undefined;
      const lazyJson = () => (json ??= recordToJson(record));
      for (const listener of [...this.recordListeners]) listener(record, lazyJson);
    }
    this.announce(false, record);
  }

  private storeSnapshot(index: number): void {
    this.snapshots.push({ index, state: { t: "saveState", elements: this.tree.elements.map((e) => e.clone()) } });
    if (this.snapshots.length > MAX_SNAPSHOTS) this.snapshots.shift();
  }

  private applyAndCommit(record: ChangeRecord): void {
    this.tree.apply(record);
    this.commit(record);
  }

  /**
   * The state to start a replay to index i from: the newest snapshot at or
   * below i, or a saveState record between it and i, whichever is nearer.
   */
  private restorePoint(i: number): RestorePoint | undefined {
    let snapshot: HistorySnapshot | undefined;
    for (const s of this.snapshots) if (s.index <= i && (snapshot === undefined || s.index > snapshot.index)) snapshot = s;
    const floor = snapshot?.index ?? -1;
    for (let j = Math.min(i, this.history.length - 1); j > floor; j--) {
      const record = this.history[j]!;
      if (isSaveState(record)) return { index: j, state: record };
    }
    return snapshot;
  }

  /**
   * Brings the tree to the state after record `target`; answers the applied
   * records. A long replay leaves snapshots at its last interval steps, so the
   * undo steps that follow start near their target.
   */
  private replayTo(target: number): ChangeRecord[] {
    const point = this.restorePoint(target)!;
    const replayed: ChangeRecord[] = [point.state];
    this.tree.apply(point.state);
    const interval = this.snapshotInterval;
    const marks = new Set<number>();
    if (interval > 0 && target - point.index > interval) {
      for (let i = target - ((target - point.index) % interval); i > point.index && marks.size < MAX_SNAPSHOTS; i -= interval) {
        marks.add(i);
      }
      this.snapshots = this.snapshots.filter((s) => s.index <= target && !marks.has(s.index));
    }
    for (let i = point.index + 1; i <= target; i++) {
      const record = this.history[i]!;
      this.tree.apply(record);
      replayed.push(record);
      if (marks.has(i)) this.storeSnapshot(i);
    }
    return replayed;
  }

  // ---- operations ----

  /** Adds elements at the index of the top-level list (the end when none). */
  add(elements: readonly PlanElement[], index?: number): void {
    this.tree.insertTop(elements, index);
    this.commit({ t: "add", elements: elements.map((e) => e.clone()), index });
  }

  /** Adds elements to the children of `parentId`; an unknown parent changes nothing, and the record is still committed. */
  addChildren(parentId: string, elements: readonly PlanElement[], index?: number): void {
    this.tree.insertChildren(parentId, elements, index);
    this.commit({ t: "addChildren", parent: parentId, elements: elements.map((e) => e.clone()), index });
  }

  /**
   * Moves elements into `parent` (the top level when none) at the index,
   * under `frame`, keeping their places in the world.
   */
  move(elements: readonly PlanElement[], parent: PlanElement | undefined, index?: number, frame = ""): void {
    let base = Mat4.identity();
    if (parent instanceof PositionedElement) {
      base = (frame !== "" ? parent.namedFrameTransform(frame) : undefined) ?? parent.worldTransform(true);
    }
    const inverse = base.inverse() ?? Mat4.identity();
    const poses = new Map<string, Pose>();
    for (const element of elements) {
      if (element instanceof PositionedElement) poses.set(element.id, poseFromMatrix(inverse.multiply(element.worldTransform(true))));
    }
    const ids = elements.map((element) => element.id);
    this.applyAndCommit({ t: "move", ids, parent: parent?.id ?? "", index, frame, poses, types: typesOfElements(elements) });
  }

  /** Deletes elements; their hard links to elements outside the set are removed first, in the same undo step. */
  delete(elements: readonly PlanElement[]): void {
    this.inChangeGroup(() => {
      detach(elements, true, (pairs) => this.unlink(pairs));
      const ids = elements.map((element) => element.id);
      this.applyAndCommit({ t: "delete", ids, types: typesOfElements(elements) });
    });
  }

  setAttribute(elements: readonly PlanElement[], name: string, value: string): void {
    const entries = new Map(elements.map((element) => [element.id, { name, value }]));
    this.applyAndCommit({ t: "setAttribute", entries, types: typesOfElements(elements) });
  }

  /** Puts `element` in the place of the element with that id; the record keeps a copy. */
  replace(id: string, element: PlanElement): void {
    element.id = id;
    this.tree.replace(element);
    this.commit({ t: "modify", element: element.clone() });
  }

  /** Sets the poses of the model's elements from copies of them. */
  setPoses(copies: readonly PositionedElement[]): void {
    const poses = new Map(copies.map((copy) => [copy.id, copy.pose]));
    const types = typesOfElements(copies.map((copy) => this.find(copy.id)));
    this.applyAndCommit({ t: "repose", poses, types });
  }

  link(pairs: readonly LinkPair[]): void {
    this.applyAndCommit({ t: "link", links: pairs.map(copyPair), types: this.pairTypes(pairs) });
  }

  unlink(pairs: readonly LinkPair[]): void {
    this.applyAndCommit({ t: "unlink", links: pairs.map(copyPair), types: this.pairTypes(pairs) });
  }

  /** Adds a slot to an element at an anchor in world space; false (nothing recorded) when the element does not exist. */
  addSlot(elementId: string, anchor: LinkAnchor, linkId: string): boolean {
    const place = { position: anchor.position, direction: anchor.direction, up: anchor.up };
    if (!this.tree.addSlot(elementId, place, anchor.positionId, linkId)) return false;
    const types = typesOfElements([this.find(elementId)]);
    this.commit({ t: "addLinkAnchor", eid: elementId, pose: place, posId: anchor.positionId, id: linkId, types });
    return true;
  }

  /** Reorders top-level elements: 3 to the start, 0 to the end, 2 one step towards the start, other one step towards the end. */
  arrange(elements: readonly PlanElement[], mode: number): void {
    const ids = elements.map((element) => element.id);
    this.applyAndCommit({ t: "arrange", ids, arrange: mode, types: typesOfElements(elements) });
  }

  /** Applies a record that comes from elsewhere (another window, the edit journal) and commits it. */
  applyRecord(record: ChangeRecord): void {
    this.applyAndCommit(record);
  }

  private pairTypes(pairs: readonly LinkPair[]): string[] {
    return typesOfElements(pairs.flatMap((pair) => [this.find(pair.a.eid), this.find(pair.b.eid)]));
  }

  // ---- change groups and silent updates ----

  beginChangeGroup(): void {
    this.groupDepth++;
    if (this.groupDepth === 1) this.openGroup = { t: "changeGroup", entries: [] };
  }

  endChangeGroup(): void {
    if (this.groupDepth === 0) throw new Error("not in change group");
    this.groupDepth--;
    if (this.groupDepth > 0) return;
    const group = this.openGroup!;
    this.openGroup = undefined;
    if (group.entries.length > 0) this.commit(group);
  }

  /** Runs the action inside a change group, so that its changes are one undo step. */
  inChangeGroup<T>(action: () => T): T {
    this.beginChangeGroup();
    try {
      return action();
    } finally {
      this.endChangeGroup();
    }
  }

  get inGroup(): boolean {
    return this.groupDepth > 0;
  }

  /** Drops the open outermost group: the model returns to the last recorded state. */
  discardChangeGroup(): void {
    if (this.groupDepth !== 1) throw new Error("not in an outermost change group");
    const discarded = this.openGroup!.entries;
    this.groupDepth = 0;
    this.openGroup = undefined;
    const live = this.tree.allElements();
    const replayed = this.replayTo(this.historyIndex);
    handOverRunTimeState(live, this.tree.allElements());
    this.announce(true, { t: "changeGroup", entries: [...replayed, ...discarded] });
  }

  beginSilentUpdate(): void {
    this.silentDepth++;
  }

  endSilentUpdate(): void {
    if (this.silentDepth === 0) throw new Error("not in silent update");
    this.silentDepth--;
  }

  // ---- undo and redo ----

  canUndo(): boolean {
    return !this.historyBlocked && this.groupDepth === 0 && this.historyIndex > 0 && this.restorePoint(this.historyIndex - 1) !== undefined;
  }

  canRedo(): boolean {
    return !this.historyBlocked && this.groupDepth === 0 && this.historyIndex < this.history.length - 1;
  }

  undo(): boolean {
    if (!this.canUndo()) return false;
    const undone = this.history[this.historyIndex]!;
    const live = this.tree.allElements();
    const replayed = this.replayTo(this.historyIndex - 1);
    handOverRunTimeState(live, this.tree.allElements());
    this.historyIndex--;
    this.announce(true, { t: "changeGroup", entries: [...replayed, undone] });
    for (const listener of [...this.undoRedoListeners]) listener("undo");
    return true;
  }

  redo(): boolean {
    if (!this.canRedo()) return false;
    const record = this.history[this.historyIndex + 1]!;
    const live = this.tree.allElements();
    this.tree.apply(record);
    handOverRunTimeState(live, this.tree.allElements());
    this.historyIndex++;
    this.announce(true, record);
    for (const listener of [...this.undoRedoListeners]) listener("redo");
    return true;
  }

  markSaved(): void {
    this.savedIndex = this.historyIndex;
  }

  isModified(): boolean {
    return (this.openGroup?.entries.length ?? 0) > 0 || this.historyIndex !== this.savedIndex;
  }

  /** Records the current elements as a restore point; with `clear` the history before it is dropped. */
  resetHistory(clear: boolean): void {
    if (clear) {
      this.history.length = 0;
      this.snapshots = [];
      this.historyIndex = -1;
      this.savedIndex = -1;
    }
    this.push({ t: "saveState", elements: this.tree.elements.map((element) => element.clone()) });
  }

  /** Empties the model: counter 1, no id block, a history of one saveState. */
  reset(): void {
    for (const listener of [...this.resetListeners]) listener();
    const types = typesOfElements(this.tree.elements);
    const old = this.tree.clear();
    if (old.length > 0) this.notifyRemoved(old);
    this.tree.ids.reset();
    this.resetHistory(true);
    if (old.length > 0) this.announce(false, { t: "unknown", types });
  }
}

function copyPair(pair: LinkPair): LinkPair {
  return { a: { ...pair.a }, b: { ...pair.b } };
}
