// `ModeResumeSlot`: a mode that wants to come back after the mode it opened
// leaves (a parent editor that opened a child's editor) keeps a resume record
// here; the slot follows mode switches.
import type { PlanElement } from "../../document/elements/plan_element";
import type { EditorMode } from "./editor_mode";

export interface ResumeRecord {
  /** Edit container to enter again. */
  containerId?: string;
  /** Element to select and open. */
  elementId?: string;
  preferredMode?: string;
  /** Called with the re-entered mode and the selection before the resume. */
  onResume?: (mode: EditorMode | undefined, previousSelection: readonly PlanElement[]) => void;
  next?: ResumeRecord;
}

export class ModeResumeSlot {
  /** The mode that asked to be resumed. */
  mode: EditorMode | undefined;
  record: ResumeRecord | undefined;
  takeNext = false;

  store(mode: EditorMode, record: ResumeRecord, takeNext = false): void {
    this.mode = mode;
    this.record = record;
    this.takeNext = takeNext;
  }

  clear(): void {
    this.mode = undefined;
    this.record = undefined;
    this.takeNext = false;
  }

  /** The record kept for the mode that leaves: the next one when asked and the leave was not for a drag. */
  take(mode: EditorMode, forDrag: boolean): ResumeRecord | undefined {
    if (this.mode !== mode || this.record === undefined) return undefined;
    const record = this.takeNext && !forDrag ? this.record.next : this.record;
    this.clear();
    return record;
  }
}
