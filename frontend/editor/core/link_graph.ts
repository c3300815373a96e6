// The links between the plan's elements as a graph: the targets each element
// links to, the elements linking to each target, and the neighbours of the
// elements at one edit level (links of descendants count for their ancestor),
// and the references (`Ref`) pointing at each element.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";

/** The ids an element links to: its link references and the links its type keeps itself. */
export function linkTargets(element: PlanElement): string[] {
  if (!(element instanceof PositionedElement)) return [];
  return [...element.linkedElementIds(), ...element.ownLinkTargets().map((own) => own.target.eid)];
}

export class LinkGraph {
  private readonly outgoing = new Map<string, Set<string>>();
  private readonly incoming = new Map<string, Set<string>>();
  private readonly referrers = new Map<string, RefElement[]>();

  constructor(elements: Iterable<PlanElement>) {
    for (const top of elements) {
      for (const element of top.walk()) {
        if (element instanceof RefElement && element.target !== "") {
          const refs = this.referrers.get(element.target);
          if (refs === undefined) this.referrers.set(element.target, [element]);
          else refs.push(element);
        }
        for (const target of linkTargets(element)) {
          add(this.outgoing, element.id, target);
          add(this.incoming, target, element.id);
        }
      }
    }
  }

  targets(id: string): ReadonlySet<string> {
    return this.outgoing.get(id) ?? EMPTY;
  }

  sources(id: string): ReadonlySet<string> {
    return this.incoming.get(id) ?? EMPTY;
  }

  /** The references whose target is the element. */
  references(id: string): readonly RefElement[] {
    return this.referrers.get(id) ?? [];
  }

  /**
   * Neighbours in either direction between the members of one level: each
   * member's descendants count as the member, and ids outside the level are
   * mapped onto their member through `memberOf`.
   */
  levelNeighbours(members: readonly PlanElement[], memberOf: (id: string) => string | undefined): Map<string, string[]> {
    const neighbours = new Map<string, Set<string>>();
    for (const member of members) neighbours.set(member.id, new Set());
    for (const member of members) {
      for (const element of member.walk()) {
        for (const other of [...this.targets(element.id), ...this.sources(element.id)]) {
          const otherMember = memberOf(other);
          if (otherMember === undefined || otherMember === member.id || !neighbours.has(otherMember)) continue;
          neighbours.get(member.id)!.add(otherMember);
          neighbours.get(otherMember)!.add(member.id);
        }
      }
    }
    return new Map([...neighbours].map(([id, set]) => [id, [...set].sort(compareIds)]));
  }
}

const EMPTY: ReadonlySet<string> = new Set();

function add(map: Map<string, Set<string>>, key: string, value: string): void {
  let set = map.get(key);
  if (set === undefined) map.set(key, (set = new Set()));
  set.add(value);
}

/** Numeric ids in numeric order, others after them in text order. */
export function compareIds(a: string, b: string): number {
  const x = Number(a);
  const y = Number(b);
  if (Number.isFinite(x) && Number.isFinite(y)) return x - y;
  return a < b ? -1 : a > b ? 1 : 0;
}
