// The module editor's undo history of the rail being edited: the state after
// every change, the first being the rail as it was chosen.
export class EditHistory<T> {
  private states: T[] = [];
  private index = -1;

  /** Starts again from the state of a newly chosen rail. */
  start(state: T): void {
    this.states = [state];
    this.index = 0;
  }

  /** The state after a change; what was undone before it is dropped. */
  record(state: T): void {
    this.states.splice(this.index + 1);
    this.states.push(state);
    this.index = this.states.length - 1;
  }

  canUndo(): boolean {
    return this.index > 0;
  }

  canRedo(): boolean {
    return this.index >= 0 && this.index < this.states.length - 1;
  }

  /** The state before the last change, or undefined when there is none. */
  undo(): T | undefined {
    if (!this.canUndo()) return undefined;
    return this.states[--this.index];
  }

  redo(): T | undefined {
    if (!this.canRedo()) return undefined;
    return this.states[++this.index];
  }

  /** Whether the current state differs from the chosen rail's (it is not the first). */
  atChange(): boolean {
    return this.index > 0;
  }
}
