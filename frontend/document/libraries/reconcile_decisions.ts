// The answers the user gave when a plan's module or vehicle differed from the
// library's: the user-file collection "decisions" with its trash
// ("decisions-trash") and deleted list ("decisions-deleted"), kept as one
// synchronised collection. Its one file, "reconcile.json", is a JSON object
// whose `savedAt` (ms since the Unix epoch) is the file's version.
import { localSide, SyncedCollection, type SyncReport, type SyncSide } from "../../platform/settings/synced_collection";

export const DECISIONS = "decisions";

/** The file's `savedAt`; 0 when it is unreadable or has none, so that a readable copy wins a sync. */
export function decisionsVersionOf(bytes: Uint8Array): number {
  try {
    const savedAt: unknown = (JSON.parse(new TextDecoder().decode(bytes)) as { savedAt?: unknown } | null)?.savedAt;
    return typeof savedAt === "number" && Number.isFinite(savedAt) ? savedAt : 0;
  } catch {
    return 0;
  }
}

/** The one file of the collection. */
export const DECISIONS_FILE = "reconcile.json";
/** Decisions kept per kind and name, the newest. */
export const DECISIONS_KEPT = 10;

export type DecisionKind = "modules" | "vehicles";
export type DecisionChoice = "keep-both" | "install-from-plan" | "use-library" | "use-plan";
const CHOICES: readonly DecisionChoice[] = ["keep-both", "install-from-plan", "use-library", "use-plan"];

/** One answer: for the plan's version and the library's version (their fingerprints; "none" when the library has none) of a named module or vehicle. */
export interface Decision {
  kind: DecisionKind;
  name: string;
  plan: string;
  library: string;
  choice: DecisionChoice;
}

/** The decisions of a "reconcile.json"; entries with an unknown kind or choice or a missing text are dropped, an unreadable file gives none. */
export function decisionsOf(bytes: Uint8Array): Decision[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    return [];
  }
  const list = typeof parsed === "object" && parsed !== null ? (parsed as { decisions?: unknown }).decisions : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry: unknown): Decision[] => {
    if (typeof entry !== "object" || entry === null) return [];
    const { kind, name, plan, library, choice } = entry as Record<string, unknown>;
    if (kind !== "modules" && kind !== "vehicles") return [];
    if (typeof name !== "string" || typeof plan !== "string" || typeof library !== "string" || name === "" || plan === "" || library === "") return [];
    const known = CHOICES.find((c) => c === choice);
    return known === undefined ? [] : [{ kind, name, plan, library, choice: known }];
  });
}

/** The list with the decision added last: one for the same kind, name and fingerprints is replaced, and of each kind and name the 10 newest stay. */
export function withDecision(decisions: readonly Decision[], decision: Decision): Decision[] {
  const same = (d: Decision) => d.kind === decision.kind && d.name === decision.name;
  const others = decisions.filter((d) => !(same(d) && d.plan === decision.plan && d.library === decision.library));
  const ofName = [...others.filter(same), decision].slice(-DECISIONS_KEPT);
  return [...others.filter((d) => !same(d)), ...ofName];
}

/** The remembered choice for these fingerprints, if any. */
export function decisionFor(decisions: readonly Decision[], kind: DecisionKind, name: string, plan: string, library: string): DecisionChoice | undefined {
  return decisions.find((d) => d.kind === kind && d.name === name && d.plan === plan && d.library === library)?.choice;
}

export class ReconcileDecisions {
  private readonly collection: SyncedCollection;

  constructor(local: SyncSide = localSide(DECISIONS), private readonly now: () => number = Date.now) {
    this.collection = new SyncedCollection(decisionsVersionOf, [local], now);
  }

  /** The remembered decisions (none when the file is missing or unreadable). */
  async read(): Promise<Decision[]> {
    let decisions: Decision[] = [];
    await this.collection.loadAll((bytes, name) => {
      if (name === DECISIONS_FILE) decisions = decisionsOf(bytes);
    });
    return decisions;
  }

  /** Remembers a decision (on this device and, while mirrored, in the account). */
  async remember(decision: Decision): Promise<void> {
    const decisions = withDecision(await this.read(), decision);
    const text = JSON.stringify({ savedAt: this.now(), decisions });
    const report = await this.collection.save(DECISIONS_FILE, new TextEncoder().encode(text));
    if (report.failed > 0) console.warn("The reconcile answer could not be stored everywhere");
  }

  /** Mirrors the answers to a side (the account's while signed in): synced now, saved and deleted on from then on. */
  mirrorTo(side: SyncSide): Promise<SyncReport> {
    return this.collection.mirrorTo(side);
  }

  /** Removes a side that `mirrorTo` added. */
  stopMirroring(side: SyncSide): void {
    this.collection.stopMirroring(side);
  }
}
