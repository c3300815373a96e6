// The user's own vehicles: the user-file collection "vehicles" with its trash
// ("vehicles-trash") and deleted list ("vehicles-deleted"), kept as one
// synchronised collection. Loading adopts every file that holds a user
// vehicle; saving stamps and stores a definition under its name and tells the
// user how it went; an earlier version comes back from the trash.
import type { DocumentNode } from "../../document/syntax/document_node";
import { attributeText } from "../../document/syntax/document_node";
import { documentModifiedTime } from "../../document/syntax/layout_writer";
import { tr } from "../../platform/i18n/page_translator";
import { localSide, SyncedCollection, type SideReport, type SyncReport, type SyncSide } from "../../platform/settings/synced_collection";
import type { VehicleDefinition } from "./vehicle_definitions";
import { definitionFromNode, definitionHash, readVehicleFile, vehicleFileBytes, vehicleFileName } from "./vehicle_files";

export const VEHICLES = "vehicles";

export interface UserVehicle {
  name: string;
  fileName: string;
  /** The definition's `RepObject`. */
  definition: DocumentNode;
  hash: string;
}

export interface VehicleStoreResult {
  ok: boolean;
  level: "info" | "warning" | "error";
  message: string;
}

const fill = (template: string, name: string, reason = "") => template.replaceAll("{0}", name).replaceAll("{1}", reason);

function reasonOf(report: SideReport): string {
  if (report.total === 0) return tr("vehicles/reason-nowhere", "there is nowhere to keep your vehicles");
  const error = report.firstError;
  return error instanceof Error ? error.message : String(error);
}

export class UserVehicles {
  private readonly vehicles = new Map<string, UserVehicle>();
  private readonly listeners = new Set<() => void>();
  private readonly collection: SyncedCollection;
  /** Running-gear definitions read from the vehicles, by definition hash. */
  private readonly definitions = new Map<string, VehicleDefinition | undefined>();

  constructor(
    /** Null where there is nowhere to keep files. */
    private readonly side: SyncSide | null = localSide(VEHICLES),
    private readonly now: () => number = Date.now,
  ) {
    this.collection = new SyncedCollection(documentModifiedTime, side === null ? [] : [side], now);
  }

  /** Adopts every user vehicle in the collection; other files are skipped with a warning. */
  async load(): Promise<void> {
    await this.collection.loadAll((bytes, fileName) => {
      const definition = readVehicleFile(bytes, fileName);
      if (definition !== undefined) this.adopt(definition, fileName);
    });
    this.changed();
  }

  private adopt(definition: DocumentNode, fileName: string): void {
    const name = attributeText(definition, "id")!;
    this.vehicles.set(name, { name, fileName, definition, hash: definitionHash(definition) });
  }

  list(): string[] {
    return [...this.vehicles.keys()].sort((a, b) => a.localeCompare(b));
  }

  has(name: string): boolean {
    return this.vehicles.has(name);
  }

  entry(name: string): UserVehicle | undefined {
    return this.vehicles.get(name);
  }

  hash(name: string): string | undefined {
    return this.vehicles.get(name)?.hash;
  }

  /** The running vehicle's definition of a user vehicle (read once per version), none without a chassis. */
  definition(name: string): VehicleDefinition | undefined {
    const vehicle = this.vehicles.get(name);
    if (vehicle === undefined) return undefined;
    if (!this.definitions.has(vehicle.hash)) this.definitions.set(vehicle.hash, definitionFromNode(vehicle.definition));
    return this.definitions.get(vehicle.hash);
  }

  /** Told after every change of the list or of a vehicle. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }

  /** Stores the definition under its id (its file kept, else a new file name); a vehicle not stored anywhere stays for this session. */
  async save(definition: DocumentNode): Promise<VehicleStoreResult> {
    const name = attributeText(definition, "id") ?? "";
    const fileName = this.vehicles.get(name)?.fileName ?? vehicleFileName(name, [...this.vehicles.values()].map((v) => v.fileName));
    const report = await this.collection.save(fileName, vehicleFileBytes(definition, this.now()));
    this.adopt(definition, fileName);
    this.changed();
    if (report.total === 0 || report.failed === report.total) {
      const text = tr("vehicles/store-failed", 'Could not store vehicle "{0}": {1}. It is yours for this session only.');
      return { ok: false, level: "error", message: fill(text, name, reasonOf(report)) };
    }
    if (report.failed > 0) return { ok: true, level: "warning", message: fill(tr("vehicles/store-partial", 'Vehicle "{0}" was not stored everywhere: {1}'), name, reasonOf(report)) };
    return { ok: true, level: "info", message: fill(tr("vehicles/saved", 'Vehicle "{0}" saved to your vehicles'), name) };
  }

  /**
   * Mirrors the vehicles to a side (the account's while signed in): synced
   * with the device now and read again, saved and deleted on from then on.
   * Without a place on the device there is nothing to mirror.
   */
  async mirrorTo(side: SyncSide): Promise<SyncReport> {
    const local = this.side;
    if (local === null) return { conflicts: [], failed: [] };
    const listed = async (fallback: string[]) => local.files.list().catch(() => fallback);
    const before = await listed([]);
    const report = await this.collection.mirrorTo(side);
    // Vehicles whose files the sync deleted (deleted on another device) leave the list.
    const after = new Set(await listed(before));
    for (const [name, vehicle] of this.vehicles) if (before.includes(vehicle.fileName) && !after.has(vehicle.fileName)) this.vehicles.delete(name);
    await this.load();
    return report;
  }

  /** Removes a side that `mirrorTo` added. */
  stopMirroring(side: SyncSide): void {
    this.collection.stopMirroring(side);
  }

  /** Takes the vehicle out of the collection; false when some place could not delete its file (it may come back). */
  async remove(name: string): Promise<boolean> {
    const vehicle = this.vehicles.get(name);
    if (vehicle === undefined) return true;
    this.vehicles.delete(name);
    const report = await this.collection.delete(vehicle.fileName);
    this.changed();
    return report.failed === 0;
  }

  /** The stamps of the earlier versions of a vehicle kept in the trash, newest first. */
  async earlierVersions(name: string): Promise<number[]> {
    const fileName = this.vehicles.get(name)?.fileName;
    if (fileName === undefined || this.side === null) return [];
    const prefix = `${fileName}~`;
    return (await this.side.trash.list())
      .filter((entry) => entry.startsWith(prefix) && /^\d+$/.test(entry.slice(prefix.length)))
      .map((entry) => Number(entry.slice(prefix.length)))
      .sort((a, b) => b - a);
  }

  /** Brings back the version of a vehicle kept in the trash at a stamp, saved as its current one. */
  async restore(name: string, stamp: number): Promise<VehicleStoreResult> {
    const fileName = this.vehicles.get(name)?.fileName;
    const bytes = fileName === undefined || this.side === null ? null : await this.side.trash.read(`${fileName}~${stamp}`).catch(() => null);
    const definition = bytes === null ? undefined : readVehicleFile(bytes, fileName!);
    if (definition === undefined || attributeText(definition, "id") !== name) {
      const message = tr("vehicles/earlier-version-gone", "Earlier version no longer available: ") + name;
      return { ok: false, level: "error", message };
    }
    return this.save(definition);
  }
}
