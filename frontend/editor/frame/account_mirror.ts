// Account mirroring: while the web-service session is signed in, the user's
// module library is kept in the account store "quarn_modules"; the user's
// vehicles, the reconcile answers and the track inventory (its file
// "inventory/inventory.json") in "quarn_data". Signing in adds the account
// sides, syncs each with the device and reads the library and the vehicles
// again; signing out removes the sides again. A step that fails is logged and
// the others go on.
import { tr } from "../../platform/i18n/page_translator";
import type { SessionState } from "../../platform/server/server_client";
import type { ServerClient } from "../../platform/server/server_client";
import { ServerKeyValueStore } from "../../platform/server/server_stores";
import type { SyncReport, SyncSide } from "../../platform/settings/synced_collection";
import { accountInventoryStore, INVENTORY_COLLECTION, loadInventory, type InventoryStore, type InventoryStores } from "../../track/library/inventory";

/** A synchronised collection that can take the account as a further side. */
export interface Mirrored {
  mirrorTo(side: SyncSide): Promise<SyncReport>;
  stopMirroring(side: SyncSide): void;
}

/** The parts of the module library mirroring needs. */
export interface MirroredModules extends Mirrored {
  /** Reads the library's files on the device again. */
  rescan(): Promise<void>;
}

export interface AccountMirrorOptions {
  session: { readonly state: SessionState; readonly client: ServerClient; onStateChange(listener: (state: SessionState) => void): () => void };
  modules: MirroredModules;
  /** The user's vehicles (read again by their own mirroring). */
  vehicles: Mirrored;
  /** The reconcile answers. */
  decisions: Mirrored;
  /** The device side of the inventory. */
  inventory: InventoryStores;
  notify(level: "warning" | "error", text: string): void;
}

interface Mirror {
  modules: SyncSide;
  vehicles: SyncSide;
  decisions: SyncSide;
  inventory: InventoryStore;
}

const t = (key: string, fallback: string) => tr(`mirror/${key}`, fallback, "account-message");

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class AccountMirror {
  private mirror: Mirror | null = null;
  /** The running set-up or tear-down; the next one starts after it. */
  private work: Promise<void> = Promise.resolve();

  constructor(private readonly options: AccountMirrorOptions) {
    options.session.onStateChange(() => void this.follow());
  }

  /** Sets the mirror up or removes it for the session's state; answers when that is done. */
  follow(): Promise<void> {
    this.work = this.work.then(() => this.followNow());
    return this.work;
  }

  /** The inventory's stores: the device, and the account while signed in. */
  inventoryStores(): InventoryStores {
    const account = this.mirror?.inventory;
    return account === undefined ? this.options.inventory : { ...this.options.inventory, account };
  }

  private async followNow(): Promise<void> {
    const { session, modules, vehicles, decisions } = this.options;
    if (session.state !== "logged_in") {
      if (this.mirror !== null) {
        modules.stopMirroring(this.mirror.modules);
        vehicles.stopMirroring(this.mirror.vehicles);
        decisions.stopMirroring(this.mirror.decisions);
      }
      this.mirror = null;
      return;
    }
    if (this.mirror !== null) return;
    const client = () => session.client;
    const data = new ServerKeyValueStore(client, "quarn_data");
    const mirror: Mirror = {
      modules: new ServerKeyValueStore(client, "quarn_modules").side("modules"),
      vehicles: data.side("vehicles"),
      decisions: data.side("decisions"),
      inventory: accountInventoryStore(data.collection(INVENTORY_COLLECTION)),
    };
    this.mirror = mirror;
    await step("Could not compare the modules on this device with the account", async () => {
      this.reportModules(await modules.mirrorTo(mirror.modules));
      await modules.rescan();
    });
    await step("Could not compare the vehicles on this device with the account", async () => this.reportVehicles(await vehicles.mirrorTo(mirror.vehicles)));
    await step("Could not compare the answers on this device with the account", async () => logDecisions(await decisions.mirrorTo(mirror.decisions)));
    await step("Could not compare the inventory with the account", () => loadInventory(this.inventoryStores()));
  }

  private reportModules(report: SyncReport): void {
    const { notify } = this.options;
    if (report.conflicts.length > 0) {
      notify("warning", t("modules-differ", "These modules differ between this device and your account, and neither is marked as the newer one: ") + report.conflicts.join(", "));
    }
    if (report.failed.length > 0) notify("error", failedText(t("modules-failed", "Some modules could not be synchronised between this device and your account."), report));
  }

  /** Vehicles that differ on both sides stay as they are on each (no text asks the user about them). */
  private reportVehicles(report: SyncReport): void {
    if (report.conflicts.length > 0) console.warn("These vehicles differ between this device and your account, and neither is marked as the newer one:", report.conflicts.join(", "));
    if (report.failed.length > 0) this.options.notify("error", failedText(t("vehicles-failed", "Some of your vehicles could not be synchronised between this device and your account."), report));
  }
}

/** The failure text, the failed names and the first failure's message. */
const failedText = (text: string, report: SyncReport) => `${text} ${report.failed.join(", ")} (${messageOf(report.firstError)})`;

/** The answers' failures are only logged. */
function logDecisions(report: SyncReport): void {
  if (report.conflicts.length > 0) console.warn("These answers differ between this device and your account:", report.conflicts.join(", "));
  if (report.failed.length > 0) console.error(`Some answers could not be synchronised between this device and your account: ${report.failed.join(", ")}`, report.firstError);
}

/** Runs one step of the mirroring; its failure is logged under `failure` and the next step goes on. */
async function step(failure: string, work: () => Promise<unknown>): Promise<void> {
  try {
    await work();
  } catch (error) {
    console.error(failure, error);
  }
}
