// The multipart editor's own history: every change made while the editor is
// open (its own steps and those of a part's editor opened from it) is a step
// of the plan's history, recorded here as it is made; undo and redo take
// back and repeat them one by one, and closing takes all of them back and
// makes them again as one change of the plan, so the whole edit is one undo
// step outside.
import type { ChangeRecord } from "../../document/plan/change_record";
import type { PlanModel } from "../../document/plan/plan_model";

export class PartEditSession {
  /** The session's steps now in the plan, in order, and those undone that redo can repeat. */
  private readonly done: ChangeRecord[] = [];
  private readonly undone: ChangeRecord[] = [];
  private readonly stops: (() => void)[];

  constructor(private readonly model: PlanModel) {
    this.stops = [
      model.onRecord((record) => {
        this.done.push(record);
        this.undone.length = 0;
      }),
      model.onUndoRedo((what) => {
        const [from, to] = what === "undo" ? [this.done, this.undone] : [this.undone, this.done];
        const record = from.pop();
        if (record !== undefined) to.push(record);
      }),
    ];
  }

  /** Whether the session changed the plan. */
  get dirty(): boolean {
    return this.done.length > 0;
  }

  canUndo(): boolean {
    return this.done.length > 0;
  }

  canRedo(): boolean {
    return this.undone.length > 0;
  }

  /** Takes back the session's last step; false when it has none. */
  undo(): boolean {
    return this.done.length > 0 && this.model.undo();
  }

  redo(): boolean {
    return this.undone.length > 0 && this.model.redo();
  }

  /** Stops recording; with `commit` the session's steps become one change of the plan. */
  close(commit: boolean): void {
    for (const stop of this.stops) stop();
    this.stops.length = 0;
    const steps = this.done.splice(0);
    this.undone.length = 0;
    if (!commit || steps.length < 2) return;
    for (let i = 0; i < steps.length; i++) this.model.undo();
    this.model.inChangeGroup(() => {
      for (const step of steps) this.model.applyRecord(step);
    });
  }
}
