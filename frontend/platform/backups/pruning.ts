// Thinning out the versions of a document: "tiered" keeps every version of
// the last 10 minutes and then one per slot, with slots that grow with age;
// "last-only" keeps the newest version alone. Prunes of one document run one
// after the other.
import type { BackupStore, BackupVersion } from "./backup_types";
import { documentKey } from "./backup_types";

export type PruneMode = "tiered" | "last-only";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** (maximum age, slot size); slot size 0 keeps every version of the tier. */
export const PRUNE_TIERS: readonly (readonly [number, number])[] = [
  [10 * MINUTE, 0],
  [2 * HOUR, 5 * MINUTE],
  [DAY, 30 * MINUTE],
  [7 * DAY, 4 * HOUR],
  [28 * DAY, DAY],
  [365 * DAY, 7 * DAY],
  [Number.POSITIVE_INFINITY, 30 * DAY],
];

/** The versions to delete; `versions` newest first. */
export function versionsToPrune(versions: readonly BackupVersion[], mode: PruneMode, now: number): BackupVersion[] {
  if (versions.length <= 1) return [];
  if (mode === "last-only") return versions.slice(1);
  const seen = new Set<string>();
  const out: BackupVersion[] = [];
  for (const version of versions) {
    const age = now - version.timestamp;
    const [maximumAge, slotSize] = PRUNE_TIERS.find(([maximum]) => maximum > age) ?? PRUNE_TIERS[PRUNE_TIERS.length - 1]!;
    if (slotSize === 0) continue;
    const slot = `${maximumAge}_${Math.floor(version.timestamp / slotSize)}`;
    if (seen.has(slot)) out.push(version);
    else seen.add(slot);
  }
  return out;
}

/** Runs the prunes of each document one after the other. */
export class PruneQueue {
  private readonly running = new Map<string, Promise<void>>();

  constructor(private readonly store: BackupStore, private readonly now: () => number = Date.now) {}

  /** Queues a prune of the document; resolves when it ran (failures per version are logged). */
  prune(reference: BackupVersion["doc"], mode: PruneMode): Promise<void> {
    const key = documentKey(reference);
    const step = async () => {
      const versions = await this.store.versions(reference);
      for (const version of versionsToPrune(versions, mode, this.now())) {
        await this.store.deleteVersion(version).catch((error: unknown) => console.warn("Failed to prune backup", version.backupId, error));
      }
    };
    const run = (this.running.get(key) ?? Promise.resolve()).then(step);
    const settled = run.catch(() => {});
    this.running.set(key, settled);
    void settled.then(() => {
      if (this.running.get(key) === settled) this.running.delete(key);
    });
    return run;
  }
}
