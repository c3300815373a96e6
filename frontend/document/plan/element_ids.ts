// Element ids of a plan model: the counter that hands out new ids (within the
// id block of this window when the collaboration layer set one), and the
// renumbering of elements about to be added (paste, import, legacy plans).
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";

export interface IdBlock {
  start: number;
  end: number;
}

/** Hands out the next block of ids, or none when there is no further block. */
export type IdBlockProvider = () => IdBlock | undefined;

const DECIMAL = /^\d+$/;

export class ElementIds {
  /** The next candidate id. */
  next = 1;
  private block: IdBlock = { start: 0, end: 0 };
  private provider: IdBlockProvider | undefined = undefined;

  constructor(private readonly inUse: (id: string) => boolean) {}

  /** The range this window may use; the counter moves to its start when below it. End 0 = no block. */
  setBlock(block: IdBlock, provider: IdBlockProvider | undefined): void {
    this.block = { ...block };
    this.provider = provider;
    if (block.end > 0 && this.next < block.start) this.next = block.start;
  }

  /** Back to the state of a new model: counter 1, no block. */
  reset(): void {
    this.next = 1;
    this.block = { start: 0, end: 0 };
    this.provider = undefined;
  }

  /** Whether an id is a number outside the current block (always false without a block). */
  outsideBlock(id: string): boolean {
    if (this.block.end <= 0 || !DECIMAL.test(id)) return false;
    const n = Number(id);
    return n < this.block.start || n >= this.block.end;
  }

  /** The first counter value, as decimal text, that is neither in use nor excluded. */
  newId(excluded?: ReadonlySet<string>): string {
    for (;;) {
      if (this.block.end > 0 && this.next >= this.block.end) {
        const block = this.provider?.();
        if (block !== undefined) {
          this.block = { ...block };
          this.next = block.start;
        } else {
          console.warn("Model: out of element ids, continuing outside the block");
          this.block = { start: 0, end: 0 };
          this.provider = undefined;
        }
      }
      const candidate = String(this.next++);
      if (this.inUse(candidate) || excluded?.has(candidate)) continue;
      return candidate;
    }
  }
}

function isLinked(element: PlanElement): boolean {
  return element instanceof PositionedElement && element.linkIds().size > 0;
}

/**
 * Gives the elements of a batch (and their descendants) new ids where their
 * ids would clash, keeping the ids of linked elements where it can, and
 * re-maps references inside the batch to the new ids.
 */
export function renumberBatch(batch: readonly PlanElement[], ids: ElementIds, inUse: (id: string) => boolean): void {
  const members: PlanElement[] = [];
  const counts = new Map<string, number>();
  for (const root of batch) {
    for (const element of root.walk()) {
      if (!element.hasModelId()) continue;
      members.push(element);
      if (element.id !== "") counts.set(element.id, (counts.get(element.id) ?? 0) + 1);
    }
  }
  const batchIds = new Set(counts.keys());
  const linked = new Set(members.filter(isLinked));
  const linkedIds = new Set([...linked].map((element) => element.id));
  const kept = new Set<string>();
  const renamed = new Map<string, string>();
  for (const firstPass of [true, false]) {
    for (const element of members) {
      if (linked.has(element) === firstPass) continue;
      const id = element.id;
      const clash = id === "" || inUse(id) || kept.has(id) || (firstPass && linkedIds.has(id)) || ids.outsideBlock(id);
      if (clash) {
        element.id = ids.newId(batchIds);
        if (counts.get(id) === 1) renamed.set(id, element.id);
      }
      kept.add(element.id);
    }
  }
  if (renamed.size > 0) for (const root of batch) root.remapIds(renamed);
}
