// Runs the connection check of the placed pieces after a plan was read and
// after edits, and reports on the console each broken join and each
// disagreeing joint once, until it is mended and breaks again.
import type { PlanElement } from "../../document/elements/plan_element";
import { checkConnections } from "./connection_check";
import { RefExt } from "./ref_ext";

export interface WatchedPlan {
  allElements(): readonly PlanElement[];
  find(id: string): PlanElement | undefined;
}

export class ConnectionWatch {
  private reported = new Set<string>();
  private pending: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly plan: WatchedPlan,
    private readonly warn: (text: string) => void = (text) => console.warn(text),
  ) {}

  /** A freshly read plan: everything it holds is reported anew. */
  planRead(): void {
    this.reported.clear();
    this.check();
  }

  /** An edit: one check after the current burst of changes. */
  planChanged(): void {
    if (this.pending !== undefined) return;
    this.pending = setTimeout(() => {
      this.pending = undefined;
      this.check();
    }, 0);
  }

  /** Checks now; answers the reports that were new. */
  check(): string[] {
    const pieces = this.plan.allElements().filter((element): element is RefExt => element instanceof RefExt);
    const found: string[] = [];
    const problems = checkConnections(pieces, (id) => this.plan.find(id), (text) => found.push(text));
    for (const { pieceId, connector, problem } of problems) {
      const target = pieces.find((piece) => piece.id === pieceId)?.connections.get(connector) ?? "";
      found.push(`Connection check: ${pieceId}:${connector} ${problem.trimEnd()} (${target})`);
    }
    const fresh = found.filter((text) => !this.reported.has(text));
    this.reported = new Set(found);
    for (const text of fresh) this.warn(text);
    return fresh;
  }
}
