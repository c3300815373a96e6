// The editor's watch over its background mesh jobs: a finished job asks for
// a rebuild on the next frame (not splitting a drag's selection) and a failure
// is shown; while a mode marks elements busy their results wait, and 600 ms
// after the last change the job queue runs again.
import type { PlanElement } from "../../document/elements/plan_element";
import type { EditorClock, TimerHandle } from "./editor_clock";
import { meshJobFailureText, type MeshJobService } from "./mesh_jobs";

export const BUSY_REFRESH_MS = 600;

export interface JobWatchHost {
  clock: EditorClock;
  notifyFailure(text: string): void;
  status(elementId: string | undefined, failure: string | undefined): void;
  /** A rebuild on the next frame. */
  rebuild(): void;
}

export class MeshJobWatch {
  service: MeshJobService | undefined;
  readonly busy = new Set<string>();
  private refresh: TimerHandle | undefined;
  private removeListener: (() => void) | undefined;

  constructor(private readonly host: JobWatchHost) {}

  setService(service: MeshJobService | undefined): void {
    this.removeListener?.();
    this.service = service;
    this.removeListener = service?.onFinished((elementId, failure) => {
      const text = failure === undefined ? undefined : meshJobFailureText(failure, elementId);
      if (text !== undefined) this.host.notifyFailure(text);
      this.host.status(elementId, text);
      if (elementId !== undefined && this.busy.has(elementId)) return;
      this.host.rebuild();
    });
  }

  markBusy(elements: readonly PlanElement[], busy: boolean): void {
    for (const element of elements) {
      if (busy) this.busy.add(element.id);
      else this.busy.delete(element.id);
    }
    if (this.refresh !== undefined) this.host.clock.clearTimeout(this.refresh);
    if (this.busy.size > 0) this.service?.pause?.();
    this.refresh = this.host.clock.setTimeout(() => {
      this.refresh = undefined;
      if (this.busy.size > 0) return;
      this.service?.resume?.();
      this.host.rebuild();
    }, BUSY_REFRESH_MS);
  }

  destroy(): void {
    this.removeListener?.();
    if (this.refresh !== undefined) this.host.clock.clearTimeout(this.refresh);
  }
}
