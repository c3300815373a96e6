// The edit journal: while the setting `recordEditJournal` is on, every change
// record of the plan and every undo and redo is written as one JSON line to
// the IndexedDB database "quarn5-journal", starting with a saveState line of
// all elements (which clears the lines of an earlier journal). The lines go
// with a feedback report beside the plan.
import type { SettingsRegistry } from "../settings/settings_registry";
import type { KeyValueDatabase, OpenDatabase } from "./key_value_database";

export const JOURNAL_DATABASE = "quarn5-journal";
export const JOURNAL_STORE = "journal";
export const JOURNAL_SETTING = "recordEditJournal";

export type JournalLine = { ts: number; op: unknown } | { ts: number; step: "undo" | "redo" };

/** What the journal reads of the plan model. */
export interface JournalSource {
  /** The saveState record of all elements, in its JSON form. */
  saveState(): unknown;
  /** Calls back with the JSON form of every change record. */
  onRecord(listener: (json: () => unknown) => void): () => void;
  onUndoRedo(listener: (step: "undo" | "redo") => void): () => void;
}

function isSaveStateLine(line: JournalLine): boolean {
  return "op" in line && typeof line.op === "object" && line.op !== null && (line.op as { t?: unknown }).t === "saveState";
}

export class JournalStore {
  private db: KeyValueDatabase | undefined;
  private nextKey = 0;

  constructor(private readonly openDatabase: OpenDatabase) {}

  async open(): Promise<void> {
    const db = await this.openDatabase(JOURNAL_DATABASE, 1, [JOURNAL_STORE]);
    const last = await db.lastKey(JOURNAL_STORE);
    this.nextKey = typeof last === "number" ? last + 1 : 0;
    this.db = db;
  }

  private opened(): KeyValueDatabase {
    if (this.db === undefined) throw new Error("JournalStore not initialized");
    return this.db;
  }

  /** Adds the line under the next key; a saveState line first clears the journal. */
  async append(line: JournalLine): Promise<void> {
    const db = this.opened();
    if (isSaveStateLine(line)) {
      await db.clear(JOURNAL_STORE);
      this.nextKey = 0;
    }
    const key = this.nextKey++;
    await db.write([{ store: JOURNAL_STORE, key, value: JSON.stringify(line) }]);
  }

  /** Every line in key order. */
  async lines(): Promise<string[]> {
    const entries = await this.opened().entries(JOURNAL_STORE);
    return entries.map(([, value]) => String(value));
  }
}

/** Records the source's changes into the store while attached; lines are written in order. */
export class JournalRecorder {
  private chain: Promise<void> = Promise.resolve();
  private detachers: (() => void)[] = [];

  constructor(
    private readonly source: JournalSource,
    readonly store: JournalStore,
    private readonly now: () => number = Date.now,
  ) {}

  /** Opens the store, writes the saveState line and follows the source. */
  attach(): Promise<void> {
    const opened = this.store.open().catch((error: unknown) => {
      console.error("[journal] the store could not be opened", error);
      throw error;
    });
    this.chain = opened.catch(() => {});
    this.add({ ts: this.now(), op: this.source.saveState() });
    this.detachers = [
      this.source.onRecord((json) => this.add({ ts: this.now(), op: json() })),
      this.source.onUndoRedo((step) => this.add({ ts: this.now(), step })),
    ];
    return this.chain;
  }

  detach(): void {
    for (const detach of this.detachers) detach();
    this.detachers = [];
  }

  private add(line: JournalLine): void {
    this.chain = this.chain.then(() => this.store.append(line)).catch((error: unknown) => console.warn("[journal] a line could not be recorded", error));
  }

  /** Resolves when every line so far was written. */
  written(): Promise<void> {
    return this.chain;
  }
}

/** Attaches a recorder while the setting is on; answers the recorder of the moment. */
export function followJournalSetting(settings: SettingsRegistry, source: JournalSource, openDatabase: OpenDatabase): () => JournalRecorder | undefined {
  let recorder: JournalRecorder | undefined;
  const follow = () => {
    const on = settings.isRegisteredAs(JOURNAL_SETTING, "BOOLEAN") && settings.getBoolean(JOURNAL_SETTING);
    if (on && recorder === undefined) {
      recorder = new JournalRecorder(source, new JournalStore(openDatabase));
      void recorder.attach().catch(() => {});
    } else if (!on && recorder !== undefined) {
      recorder.detach();
      recorder = undefined;
    }
  };
  settings.addListener(follow);
  follow();
  return () => recorder;
}

export interface FeedbackAttachment {
  name: string;
  bytes: Uint8Array;
}

/**
 * The attachments of a feedback report: the plan as its name (without ".qzf",
 * default "untitled") + ".qzf", and the journal's lines as the same name +
 * "-journal.jsonl" when it has any.
 */
export async function feedbackAttachments(planName: string, serialize: () => Uint8Array, journal: JournalStore | undefined): Promise<FeedbackAttachment[]> {
  const base = planName.replace(/\.qzf$/i, "") || "untitled";
  const out: FeedbackAttachment[] = [];
  try {
    out.push({ name: `${base}.qzf`, bytes: serialize() });
  } catch (error) {
    console.warn("Failed to serialize current plan for feedback attachment", error);
  }
  if (journal !== undefined) {
    try {
      const lines = await journal.lines();
      if (lines.length > 0) out.push({ name: `${base}-journal.jsonl`, bytes: new TextEncoder().encode(lines.join("\n")) });
    } catch (error) {
      console.warn("Failed to read the edit journal for feedback attachment", error);
    }
  }
  return out;
}
