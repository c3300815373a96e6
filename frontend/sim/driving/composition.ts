// The changes the composition editor makes to a train's list of wagons: add a
// vehicle at the rear, delete, duplicate (the copy right behind), move one
// place towards the front or the rear, turn round. Each answers the new list,
// or none when the change cannot be made (an index out of range, moving the
// first one forward or the last one back, deleting the only vehicle: a train
// keeps at least one). New wagons take the first key "w1", "w2", ... that no
// wagon of the plan has.
import type { WagonEntry } from "../vehicles/train_documents";

/** The changes of one vehicle of the list. */
export type WagonChange = "delete" | "duplicate" | "forward" | "backward" | "turn";

export type CompositionChange = { kind: "add"; definitionKey: string } | { kind: WagonChange; index: number };

/** The first "w" + n that is not taken. */
export function freeWagonKey(taken: ReadonlySet<string>): string {
  let n = 1;
  while (taken.has(`w${n}`)) n++;
  return `w${n}`;
}

/** The list after the change; `taken` holds every wagon key of the plan. */
export function changedComposition(wagons: readonly WagonEntry[], change: CompositionChange, taken: ReadonlySet<string>): WagonEntry[] | undefined {
  if (change.kind === "add") return change.definitionKey === "" ? undefined : [...wagons, { key: freeWagonKey(taken), definitionKey: change.definitionKey, reversed: false }];
  const { index } = change;
  const wagon = wagons[index];
  if (wagon === undefined) return undefined;
  const list = [...wagons];
  switch (change.kind) {
    case "delete":
      if (list.length === 1) return undefined;
      list.splice(index, 1);
      return list;
    case "duplicate":
      list.splice(index + 1, 0, { ...wagon, key: freeWagonKey(taken) });
      return list;
    case "forward":
    case "backward": {
      const other = change.kind === "forward" ? index - 1 : index + 1;
      const neighbour = list[other];
      if (neighbour === undefined) return undefined;
      list[other] = wagon;
      list[index] = neighbour;
      return list;
    }
    case "turn":
      list[index] = { ...wagon, reversed: !wagon.reversed };
      return list;
  }
}
