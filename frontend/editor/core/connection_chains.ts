// Chains of linked elements between the anchor element and a Shift-pressed
// element: the shortest chain by breadth-first search, and up to eight
// alternatives that leave the anchor and reach the target through other
// neighbour pairs, sorted by length. Without any chain the anchor stands alone.
// Also the set of everything connected to an element (double click).

export const MAX_ALTERNATIVES = 8;

export type Neighbours = ReadonlyMap<string, readonly string[]>;

/** The shortest path from `from` to `to`, avoiding the blocked ids; none when there is none. */
export function shortestChain(neighbours: Neighbours, from: string, to: string, blocked: ReadonlySet<string> = new Set()): string[] | undefined {
  if (from === to) return [from];
  const previous = new Map<string, string>([[from, from]]);
  const queue = [from];
  for (let i = 0; i < queue.length; i++) {
    const id = queue[i]!;
    for (const next of neighbours.get(id) ?? []) {
      if (previous.has(next) || blocked.has(next)) continue;
      previous.set(next, id);
      if (next === to) {
        const chain = [to];
        for (let at = id; at !== from; at = previous.get(at)!) chain.push(at);
        chain.push(from);
        return chain.reverse();
      }
      queue.push(next);
    }
  }
  return undefined;
}

/** The chains from the anchor to the target: the shortest first, then the alternatives by length; [anchor] when none exists. */
export function connectionChains(neighbours: Neighbours, anchor: string, target: string): string[][] {
  const shortest = shortestChain(neighbours, anchor, target);
  if (shortest === undefined) return [[anchor]];
  if (shortest.length <= 2) return [shortest];
  const chains = [shortest];
  const key = (chain: readonly string[]) => chain.join(",");
  const seen = new Set([key(shortest)]);
  const alternatives: string[][] = [];
  const blocked = new Set([anchor, target]);
  for (const first of neighbours.get(anchor) ?? []) {
    if (first === target) continue;
    for (const last of neighbours.get(target) ?? []) {
      if (last === anchor) continue;
      const middle = shortestChain(neighbours, first, last, blocked);
      if (middle === undefined) continue;
      const chain = [anchor, ...middle, target];
      if (seen.has(key(chain))) continue;
      seen.add(key(chain));
      alternatives.push(chain);
    }
  }
  alternatives.sort((a, b) => a.length - b.length);
  return chains.concat(alternatives.slice(0, MAX_ALTERNATIVES));
}

/** Every id reachable from the start through links in either direction, the start included. */
export function connectedTo(neighbours: Neighbours, start: string): string[] {
  const seen = new Set([start]);
  const queue = [start];
  for (let i = 0; i < queue.length; i++) {
    for (const next of neighbours.get(queue[i]!) ?? []) {
      if (seen.has(next)) continue;
      seen.add(next);
      queue.push(next);
    }
  }
  return queue;
}

/** Which chain a repeated Shift+press on the same target shows. */
export class ChainCycle {
  private target: string | undefined;
  private anchor: string | undefined;
  private index = 0;

  next(anchor: string, target: string, count: number): number {
    if (this.target === target && this.anchor === anchor) this.index = (this.index + 1) % Math.max(1, count);
    else this.index = 0;
    this.target = target;
    this.anchor = anchor;
    return this.index;
  }

  reset(): void {
    this.target = undefined;
    this.anchor = undefined;
    this.index = 0;
  }
}
