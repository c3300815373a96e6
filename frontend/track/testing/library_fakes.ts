// In-memory stand-ins for the library registry's services: page assets, a
// user module library with sides that can fail and a trash of replaced
// versions, and a user who answers every question.
import { encodeWindows1252 } from "../../document/syntax/encodings";
import type { ConfirmRequest, EarlierVersion, LibraryUi, ModuleLibraryStorage, NoticeLevel, StorageFailure, StorageReport } from "../library/library_services";

/** Assets in the single-byte form that shipped libraries are stored in. */
export function assetFetcher(assets: Record<string, string>): (path: string) => Promise<Uint8Array> {
  return async (path) => {
    const text = assets[path];
    if (text === undefined) throw new Error(`${path}: HTTP 404`);
    return encodeWindows1252(text);
  };
}

export class FakeModuleStorage implements ModuleLibraryStorage {
  readonly files = new Map<string, Uint8Array>();
  readonly trash = new Map<string, { id: string; time: number; bytes: Uint8Array }[]>();
  /** Sides in total and those that fail, with the kind of failure. */
  sides = 2;
  failingSides = 0;
  failure: StorageFailure = "other";
  private clock = 1000;

  private report(): StorageReport {
    return { total: this.sides, failed: this.failingSides, ...(this.failingSides > 0 ? { reason: this.failure } : {}) };
  }

  async loadAll(visit: (bytes: Uint8Array, fileName: string) => void): Promise<void> {
    for (const [name, bytes] of this.files) visit(bytes, name);
  }

  async fileNames(): Promise<string[]> {
    return [...this.files.keys()];
  }

  async save(fileName: string, bytes: Uint8Array): Promise<StorageReport> {
    if (this.failingSides >= this.sides) return this.report();
    const previous = this.files.get(fileName);
    if (previous !== undefined) {
      const time = ++this.clock;
      this.trash.set(fileName, [{ id: `${fileName}~${time}`, time, bytes: previous }, ...(this.trash.get(fileName) ?? [])]);
    }
    this.files.set(fileName, bytes);
    return this.report();
  }

  async delete(fileName: string): Promise<StorageReport> {
    if (this.failingSides < this.sides) this.files.delete(fileName);
    return this.report();
  }

  async earlierVersions(fileName: string): Promise<EarlierVersion[]> {
    return (this.trash.get(fileName) ?? []).map(({ id, time }) => ({ id, time }));
  }

  async readEarlierVersion(fileName: string, id: string): Promise<Uint8Array | null> {
    return this.trash.get(fileName)?.find((entry) => entry.id === id)?.bytes ?? null;
  }
}

export class RecordingUi implements LibraryUi {
  readonly questions: ConfirmRequest[] = [];
  readonly notices: [NoticeLevel, string][] = [];
  answer = true;

  async confirm(request: ConfirmRequest): Promise<boolean> {
    this.questions.push(request);
    return this.answer;
  }

  notify(level: NoticeLevel, message: string): void {
    this.notices.push([level, message]);
  }
}
