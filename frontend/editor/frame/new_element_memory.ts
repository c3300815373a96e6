// The new-element dialogs' memory: the last kind and, per kind, the fields and
// parameters chosen for each element type, kept in the user-file collection
// "new-elements" as the record "@last"; and the flow around such a dialog
// (restore, ask, store, insert).
import type { FileStore } from "../../platform/settings/user_file_collection";

export const NEW_ELEMENTS_COLLECTION = "new-elements";
export const LAST_RECORD = "@last";

export type Values = Record<string, unknown>;

interface TypeMemory {
  lastKind?: string;
  byKind?: Record<string, Values>;
  byFields?: Record<string, Values>;
}

type MemoryRecord = Record<string, TypeMemory>;

/** What a dialog starts with: the kind to preselect and that kind's stored fields and parameters. */
export interface RestoredChoice {
  kind: string | undefined;
  fields: Values;
  parameters: Values;
}

export interface NewElementResult {
  kind: string;
  fields: Values;
  parameters: Values;
}

/** The titles of the new-element dialogs (text group "new-element-dialog") and their help topics. */
export const NEW_ELEMENT_DIALOGS: Readonly<Record<string, { title: string; help?: string }>> = {
  building: { title: "New building" },
  bridge: { title: "New bridge" },
  tree: { title: "New tree" },
  canopy: { title: "New canopy" },
  platform: { title: "New platform" },
  stairs: { title: "New stairs" },
  station: { title: "New station building" },
  train_hall: { title: "New train hall" },
  engine_shed: { title: "New engine shed" },
  water_tower: { title: "New water tower" },
  annotation: { title: "New track annotation", help: "track-annotations" },
  table: { title: "New baseboard", help: "table" },
  primitive: { title: "New 3D shape" },
};

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export class NewElementMemory {
  constructor(
    private readonly store: FileStore,
    private readonly log: (message: string, error?: unknown) => void = (m, e) => console.warn(m, e),
  ) {}

  private async read(): Promise<MemoryRecord> {
    const bytes = await this.store.read(LAST_RECORD);
    if (bytes === null) return {};
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return isObject(value) ? (value as MemoryRecord) : {};
  }

  /** The last settings for the type; the last kind only when it is offered. Failures are logged and give nothing. */
  async restore(type: string, offeredKinds: readonly string[]): Promise<RestoredChoice> {
    try {
      const memory: TypeMemory | undefined = (await this.read())[type];
      if (typeof memory !== "object" || memory === null) return { kind: undefined, fields: {}, parameters: {} };
      const kind = typeof memory.lastKind === "string" && offeredKinds.includes(memory.lastKind) ? memory.lastKind : undefined;
      if (kind === undefined) return { kind, fields: {}, parameters: {} };
      const fields: unknown = isObject(memory.byFields) ? memory.byFields[kind] : undefined;
      const parameters: unknown = isObject(memory.byKind) ? memory.byKind[kind] : undefined;
      return { kind, fields: isObject(fields) ? fields : {}, parameters: isObject(parameters) ? parameters : {} };
    } catch (error) {
      this.log(`Could not restore the last settings for a new ${type}`, error);
      return { kind: undefined, fields: {}, parameters: {} };
    }
  }

  /** Stores the confirmed choice; failures are logged. */
  async remember(type: string, choice: NewElementResult): Promise<void> {
    try {
      let record: MemoryRecord;
      try {
        record = await this.read();
      } catch {
        record = {};
      }
      const memory: TypeMemory = isObject(record[type]) ? record[type] : {};
      memory.lastKind = choice.kind;
      memory.byKind = { ...(isObject(memory.byKind) ? memory.byKind : {}), [choice.kind]: choice.parameters };
      memory.byFields = { ...(isObject(memory.byFields) ? memory.byFields : {}), [choice.kind]: choice.fields };
      record[type] = memory;
      await this.store.write(LAST_RECORD, new TextEncoder().encode(JSON.stringify(record)));
    } catch (error) {
      this.log(`Could not store the last settings for a new ${type}`, error);
    }
  }
}

/** A store that keeps the record for the page's lifetime, for a page without the user-file collection. */
export function pageLifetimeStore(name = NEW_ELEMENTS_COLLECTION): FileStore {
  const files = new Map<string, Uint8Array>();
  return {
    name,
    list: async () => [...files.keys()],
    read: async (file) => files.get(file) ?? null,
    write: async (file, bytes) => void files.set(file, bytes),
    delete: async (file) => void files.delete(file),
  };
}

/** A new-element dialog: shown with the restored choice, answers the confirmed one or null. */
export type NewElementDialog = (restored: RestoredChoice) => Promise<NewElementResult | null>;

/** Restores, asks, stores and hands the confirmed choice on (to be built and inserted at the pointer). */
export async function runNewElementDialog(
  memory: NewElementMemory,
  type: string,
  offeredKinds: readonly string[],
  dialog: NewElementDialog,
): Promise<NewElementResult | null> {
  const restored = await memory.restore(type, offeredKinds);
  const result = await dialog(restored);
  if (result === null) return null;
  await memory.remember(type, result);
  return result;
}
