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

export class ReconcileDecisions {
  private readonly collection: SyncedCollection;

  constructor(local: SyncSide = localSide(DECISIONS), now: () => number = Date.now) {
    this.collection = new SyncedCollection(decisionsVersionOf, [local], now);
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
