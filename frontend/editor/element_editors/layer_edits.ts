// Changes of the plan's layers as steps of the plan's history. The layers
// live beside the model, so each change commits a record that applies nothing
// to the elements and remembers the layers before and after it; undo and redo
// put those back. A change made inside a change group (deleting a layer and
// clearing it from its elements) is undone with the rest of its group.
import type { ChangeRecord } from "../../document/plan/change_record";
import type { LayerRecord, LayerSet } from "../../document/plan/layers";
import type { VectorEditor } from "../core/vector_editor";

interface LayerStates {
  before: LayerRecord[];
  after: LayerRecord[];
}

function snapshot(layers: LayerSet): LayerRecord[] {
  return layers.layers.map((layer) => ({ ...layer }));
}

function restore(layers: LayerSet, records: readonly LayerRecord[]): void {
  layers.clear();
  for (const layer of records) layers.add(layer);
}

function same(a: readonly LayerRecord[], b: readonly LayerRecord[]): boolean {
  return a.length === b.length && a.every((layer, i) => JSON.stringify(layer) === JSON.stringify(b[i]));
}

export class LayerEdits {
  private readonly states = new WeakMap<ChangeRecord, LayerStates>();
  private readonly listeners = new Set<() => void>();
  private readonly stopListening: () => void;

  constructor(
    private readonly editor: VectorEditor,
    readonly layers: LayerSet,
  ) {
    this.stopListening = editor.model.onUndoRedo((what) => this.followHistory(what));
  }

  dispose(): void {
    this.stopListening();
  }

  /** Calls the listener after every change of the layers (own changes, undo and redo); answers the remover. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Runs the action on the layers as one step; nothing is recorded when it changed nothing. */
  change(action: (layers: LayerSet) => void): void {
    const before = snapshot(this.layers);
    action(this.layers);
    const after = snapshot(this.layers);
    if (same(before, after)) return;
    const record: ChangeRecord = { t: "unknown", types: ["Layers"] };
    this.states.set(record, { before, after });
    this.editor.model.applyRecord(record);
    this.changed();
  }

  private changed(): void {
    // Elements on a layer that is now hidden or locked may not stay selected.
    const selected = this.editor.selectedElements();
    if (selected.some((element) => !this.editor.selection.isSelectable(element))) this.editor.clearSelection();
    // The committed or undone record has asked for the scene's rebuild, which reads the layers as they are now.
    this.editor.requestRedraw();
    for (const listener of [...this.listeners]) listener();
  }

  /** The layer states recorded in a record, in the order they were made. */
  private statesIn(record: ChangeRecord | undefined): LayerStates[] {
    if (record === undefined) return [];
    if (record.t === "changeGroup") return record.entries.flatMap((entry) => this.statesIn(entry));
    const states = this.states.get(record);
    return states === undefined ? [] : [states];
  }

  private followHistory(what: "undo" | "redo"): void {
    const model = this.editor.model;
    const record = what === "undo" ? model.history[model.historyIndex + 1] : model.history[model.historyIndex];
    const states = this.statesIn(record);
    if (states.length === 0) return;
    restore(this.layers, what === "undo" ? states[0]!.before : states[states.length - 1]!.after);
    this.changed();
  }
}
