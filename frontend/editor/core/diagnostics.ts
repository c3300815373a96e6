// Named operations of the editor (every press, move, release and editing
// command): overlapping operations are traced, and an operation that caused
// more than one rebuild or draw says how many.
import type { EditorLog } from "./editor_services";

export class Diagnostics {
  private current: string | undefined;
  private full = 0;
  private selection = 0;
  private draws = 0;

  constructor(private readonly log: EditorLog) {}

  /** Runs the action as a named operation. */
  run<T>(name: string, action: () => T): T {
    this.begin(name);
    try {
      return action();
    } finally {
      this.end(name);
    }
  }

  begin(name: string): void {
    if (this.current !== undefined) this.log.trace(`entering ${name} but already in ${this.current}`);
    this.current = name;
    this.full = 0;
    this.selection = 0;
    this.draws = 0;
  }

  end(name: string): void {
    if (this.current !== name) this.log.trace(`ending ${name} but was in ${this.current}.`);
    if (this.full + this.selection + this.draws > 1) {
      this.log.trace(`${name} has ${this.full} full updates, ${this.selection} selection updates and ${this.draws} draws`);
    }
    this.current = undefined;
  }

  countRebuild(selectionOnly: boolean): void {
    if (this.current === undefined) return;
    if (selectionOnly) this.selection++;
    else this.full++;
  }

  countDraw(): void {
    if (this.current !== undefined) this.draws++;
  }
}

/** "used:" size " limit:" size of the heap, when the page can tell. */
export function heapText(memory: { usedJSHeapSize: number; jsHeapSizeLimit: number } | undefined): string | undefined {
  if (memory === undefined) return undefined;
  const mb = (bytes: number) => `${Math.round(bytes / 1048576)} MB`;
  return `used:${mb(memory.usedJSHeapSize)} limit:${mb(memory.jsHeapSizeLimit)}`;
}
