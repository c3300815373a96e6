// `ModuleRegistry`: the track-system libraries of the page. It reads the
// shipped catalogue, loads a module the first time something asks for it,
// keeps the user's own modules (which shadow shipped ones of the same name),
// knows the modules that come only with the open plan or this session, and
// tells listeners when a module arrived or changed.
import { elementRegistry, type ElementRegistry } from "../../document/elements/element_registry";
import { readLayoutDocument } from "../../document/syntax/document_form";
import type { DocumentNode } from "../../document/syntax/document_node";
import { decodeUtf8 } from "../../document/syntax/encodings";
import type { Rail } from "../model/rail";
import { catalogueFileOf, parseCatalogue, type ModuleInfo } from "./module_info";
import { bytesHash, moduleNameOf, ModuleRecord, readModuleInto } from "./module_record";
import type { LibraryServices } from "./library_services";
import * as userModules from "./user_modules";

export type ModuleOrigin = "library" | "plan" | "session" | "official";

/** Where a user module is stored, and the hash of its bytes. */
export interface UserModuleEntry {
  fileName: string;
  hash: string;
}

const MODULES = "/modules/";

export class ModuleRegistry {
  private readonly records = new Map<string, ModuleRecord>();
  private readonly shipped = new Map<string, ModuleInfo>();
  private readonly userEntries = new Map<string, UserModuleEntry>();
  private readonly planModules = new Set<string>();
  private readonly sessionModules = new Set<string>();
  private readonly changeListeners = new Set<() => void>();
  private counter = 0;
  private catalogueLoaded = false;
  private scans = 0;
  private changedDuringScan = false;
  private resolveReady: () => void = () => undefined;
  /** Resolves once the catalogue was read (or failed to). */
  readonly ready: Promise<void>;

  constructor(
    readonly services: LibraryServices,
    readonly elements: ElementRegistry = elementRegistry,
  ) {
    this.ready = new Promise((resolve) => (this.resolveReady = resolve));
  }

  // ---- start-up ----

  /** Reads the catalogue, scans the user's module library, then starts every waiting record. */
  async start(): Promise<void> {
    await this.loadCatalogue();
    this.catalogueLoaded = true;
    this.resolveReady();
    // The scan counts itself before the waiting records start, so that user modules asked for early wait for it.
    const scan = this.services.storage !== undefined ? this.scanUserModules() : undefined;
    this.startWaiting();
    await scan;
  }

  private async loadCatalogue(): Promise<void> {
    try {
      const config: unknown = JSON.parse(decodeUtf8(await this.services.fetchAsset(`${MODULES}config.json`)));
      const catalogue = parseCatalogue(JSON.parse(decodeUtf8(await this.services.fetchAsset(MODULES + catalogueFileOf(config)))));
      for (const [name, info] of catalogue.entries) this.shipped.set(name, info);
    } catch (error) {
      console.error("Failed to load module config", error);
    }
  }

  /** Reads every stored user module whose bytes changed; listeners hear of the changes once the scan is done. */
  async scanUserModules(): Promise<void> {
    const storage = this.services.storage;
    if (storage === undefined) return;
    this.scans++;
    try {
      await storage.loadAll((bytes, fileName) => this.takeStoredFile(bytes, fileName));
    } catch (error) {
      console.error("Failed scanning the module library", error);
    } finally {
      this.scans--;
    }
    if (this.scans === 0) {
      this.startWaiting();
      if (this.changedDuringScan) {
        this.changedDuringScan = false;
        this.fireModulesChanged();
      }
    }
  }

  private takeStoredFile(bytes: Uint8Array, fileName: string): void {
    const outcome = readLayoutDocument(bytes);
    const root = outcome.ok ? outcome.root : undefined;
    const name = moduleNameOf(root);
    if (name === undefined || root === undefined) {
      console.warn(`User module file does not contain a module, ignoring: ${fileName}`);
      return;
    }
    const hash = bytesHash(bytes);
    const known = this.userEntries.get(name);
    if (known?.hash === hash) {
      known.fileName = fileName;
      return;
    }
    const record = this.records.get(name) ?? this.createRecord(name);
    this.fill(record, root);
    this.userEntries.set(name, { fileName, hash });
    this.planModules.delete(name);
    this.sessionModules.delete(name);
    this.settle(record, 3);
  }

  /** Starts every record still waiting: shipped ones load, others fail unless a scan may still bring them. */
  private startWaiting(): void {
    for (const record of this.records.values()) if (record.state === 0) this.startLoading(record);
  }

  private startLoading(record: ModuleRecord): void {
    if (!this.catalogueLoaded) return;
    const info = this.shipped.get(record.name);
    if (info?.file === undefined) {
      if (this.scans > 0) return;
      console.warn(`Trying to load non-existing module ${record.name}`);
      this.settle(record, 2);
      return;
    }
    record.info = { ...info };
    record.state = 1;
    void this.readShipped(record.name).then(
      (root) => {
        // A user module of the same name that arrived meanwhile wins.
        if (this.records.get(record.name) !== record || record.state !== 1) return;
        this.fill(record, root);
        this.settle(record, 3);
      },
      (error: unknown) => {
        console.error(`Failed loading ${record.name}`, error);
        if (this.records.get(record.name) === record && record.state === 1) this.settle(record, 2);
      },
    );
  }

  /** The shipped document of a module; fails when it cannot be read. */
  async readShipped(name: string): Promise<DocumentNode> {
    const file = this.shipped.get(name)?.file;
    if (file === undefined) throw new Error(`no shipped module ${name}`);
    const outcome = readLayoutDocument(await this.services.fetchAsset(MODULES + file));
    if (!outcome.ok) throw new Error(outcome.message);
    if (moduleNameOf(outcome.root) === undefined) throw new Error(`${file} does not contain a module`);
    return outcome.root!;
  }

  // ---- records ----

  private createRecord(name: string): ModuleRecord {
    const record = new ModuleRecord(name, ++this.counter);
    this.records.set(name, record);
    return record;
  }

  /** Reads a document into a record with a new change counter; shipped info stays under the document's. */
  private fill(record: ModuleRecord, root: DocumentNode): void {
    const file = this.shipped.get(record.name)?.file;
    readModuleInto(record, root, this.elements, this);
    if (file !== undefined && record.info.file === undefined) record.info.file = file;
    record.changeCounter = ++this.counter;
  }

  /** Puts the record into a final state and calls its listeners. */
  private settle(record: ModuleRecord, state: 2 | 3): void {
    record.state = state;
    const listeners = record.listeners;
    record.listeners = [];
    for (const listener of listeners) {
      try {
        listener();
      } catch (error) {
        console.error("Module listener failed", error);
      }
    }
    if (this.scans > 0) this.changedDuringScan = true;
    else this.fireModulesChanged();
  }

  /** A new record in place of the old one, with the old one's waiting listeners. */
  replaceRecord(name: string, root: DocumentNode): ModuleRecord {
    const old = this.records.get(name);
    const record = this.createRecord(name);
    if (old !== undefined) record.listeners = old.listeners;
    this.fill(record, root);
    this.settle(record, 3);
    return record;
  }

  private fireModulesChanged(): void {
    for (const listener of [...this.changeListeners]) {
      try {
        listener();
      } catch (error) {
        console.error("Modules listener failed", error);
      }
    }
  }

  /** The record of a module, created (and loading) when new; the listener hears once it is loaded or failed. */
  getModule(name: string, listener?: () => void): ModuleRecord {
    let record = this.records.get(name);
    if (record === undefined) {
      record = this.createRecord(name);
      this.startLoading(record);
    }
    if (listener !== undefined) {
      if (record.state === 2 || record.state === 3) listener();
      else record.listeners.push(listener);
    }
    return record;
  }

  /** Resolves with the loaded record; rejects when it failed. */
  whenLoaded(name: string): Promise<ModuleRecord> {
    return new Promise((resolve, reject) => {
      const check = () => {
        const record = this.records.get(name)!;
        if (record.state === 3) resolve(record);
        else if (record.state === 2) reject(new Error(`could not load module ${name}`));
        else {
          const error = new Error(`unexpected State ${record.state}`);
          console.error("Module promise failed ", error);
          reject(error);
        }
      };
      this.getModule(name, check);
    });
  }

  /** The record when the registry has one. */
  record(name: string): ModuleRecord | undefined {
    return this.records.get(name);
  }

  findRail(moduleName: string, railName: string): Rail | undefined {
    const record = this.records.get(moduleName);
    return record?.state === 3 ? record.rails.get(railName) : undefined;
  }

  moduleOrigin(name: string): ModuleOrigin | undefined {
    if (this.userEntries.has(name)) return "library";
    if (this.planModules.has(name)) return "plan";
    if (this.sessionModules.has(name)) return "session";
    if (this.shipped.has(name)) return "official";
    return undefined;
  }

  hasModule(name: string): boolean {
    return this.shipped.has(name) || this.userEntries.has(name) || this.planModules.has(name) || this.sessionModules.has(name);
  }

  shippedInfo(name: string): ModuleInfo | undefined {
    return this.shipped.get(name);
  }

  userEntry(name: string): UserModuleEntry | undefined {
    return this.userEntries.get(name);
  }

  /** The catalogue's records with those of user, plan and session modules laid over them. */
  allModuleInfos(): Map<string, ModuleInfo> {
    const infos = new Map<string, ModuleInfo>();
    for (const [name, info] of this.shipped) infos.set(name, { ...info });
    for (const name of [...this.userEntries.keys(), ...this.planModules, ...this.sessionModules]) {
      const record = this.records.get(name);
      if (record?.state === 3) infos.set(name, { ...infos.get(name), ...record.info });
    }
    return infos;
  }

  onModulesChanged(listener: () => void): () => void {
    this.changeListeners.add(listener);
    return () => this.changeListeners.delete(listener);
  }

  // ---- modules that come with a plan or this session ----

  /** A module carried by the opened plan; none when the user's library has it. */
  installPlanModule(root: DocumentNode): ModuleRecord | undefined {
    const name = moduleNameOf(root);
    if (name === undefined || this.userEntries.has(name)) return undefined;
    this.planModules.add(name);
    this.sessionModules.delete(name);
    return this.replaceRecord(name, root);
  }

  /** A module made or imported in this session and not stored. */
  installSessionModule(root: DocumentNode): ModuleRecord | undefined {
    const name = moduleNameOf(root);
    if (name === undefined) return undefined;
    this.sessionModules.add(name);
    this.planModules.delete(name);
    this.userEntries.delete(name);
    return this.replaceRecord(name, root);
  }

  /** Takes a stored user module into the registry after it was written. */
  adoptUserModule(name: string, root: DocumentNode, entry: UserModuleEntry): ModuleRecord {
    this.userEntries.set(name, entry);
    this.planModules.delete(name);
    this.sessionModules.delete(name);
    return this.replaceRecord(name, root);
  }

  /** Goes back to the shipped document: the user module is forgotten and the record rebuilt from it. */
  useShipped(name: string, root: DocumentNode): ModuleRecord {
    this.userEntries.delete(name);
    return this.replaceRecord(name, root);
  }

  /** Forgets the user module; the record goes too unless the open plan still uses it (it then stays as a plan module). */
  forgetUserModule(name: string, keepAsPlanModule: boolean): void {
    this.userEntries.delete(name);
    if (keepAsPlanModule) this.planModules.add(name);
    else this.records.delete(name);
    this.fireModulesChanged();
  }

  // ---- user modules ----

  saveUserModule(name: string): Promise<userModules.UserModuleResult> {
    return userModules.saveUserModule(this, name);
  }

  revertUserModule(name: string): Promise<userModules.UserModuleResult> {
    return userModules.revertUserModule(this, name);
  }

  removeUserModule(name: string): Promise<userModules.UserModuleResult> {
    return userModules.removeUserModule(this, name);
  }

  listEarlierVersions(name: string): Promise<userModules.EarlierVersionList> {
    return userModules.listEarlierVersions(this, name);
  }

  restoreEarlierVersion(name: string, versionId: string): Promise<userModules.UserModuleResult> {
    return userModules.restoreEarlierVersion(this, name, versionId);
  }
}

