// Account mirroring: while the web-service session is signed in, the user's
// module library is kept in the account store "quarn_modules" and the track
// inventory in "quarn_data" (its file "inventory/inventory.json"). Signing in
// adds the account side, syncs it with the device and reads the library
// again; signing out removes the side again.
import { tr } from "../../platform/i18n/page_translator";
import type { SessionState } from "../../platform/server/server_client";
import type { ServerClient } from "../../platform/server/server_client";
import { ServerKeyValueStore } from "../../platform/server/server_stores";
import type { SyncReport, SyncSide } from "../../platform/settings/synced_collection";
import { accountInventoryStore, INVENTORY_COLLECTION, loadInventory, type InventoryStore, type InventoryStores } from "../../track/library/inventory";

/** The parts of the module library mirroring needs. */
export interface MirroredModules {
  mirrorTo(side: SyncSide): Promise<SyncReport>;
  stopMirroring(side: SyncSide): void;
  /** Reads the library's files on the device again. */
  rescan(): Promise<void>;
}

export interface AccountMirrorOptions {
  session: { readonly state: SessionState; readonly client: ServerClient; onStateChange(listener: (state: SessionState) => void): () => void };
  modules: MirroredModules;
  /** The device side of the inventory. */
  inventory: InventoryStores;
  notify(level: "warning" | "error", text: string): void;
}

interface Mirror {
  modules: SyncSide;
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
    const { session, modules } = this.options;
    if (session.state !== "logged_in") {
      if (this.mirror !== null) modules.stopMirroring(this.mirror.modules);
      this.mirror = null;
      return;
    }
    if (this.mirror !== null) return;
    const client = () => session.client;
    const mirror: Mirror = {
      modules: new ServerKeyValueStore(client, "quarn_modules").side("modules"),
      inventory: accountInventoryStore(new ServerKeyValueStore(client, "quarn_data").collection(INVENTORY_COLLECTION)),
    };
    this.mirror = mirror;
    try {
      this.reportModules(await modules.mirrorTo(mirror.modules));
      await modules.rescan();
    } catch (error) {
      console.error("Could not compare the modules on this device with the account", error);
    }
    try {
      await loadInventory(this.inventoryStores());
    } catch (error) {
      console.error("Could not compare the inventory with the account", error);
    }
  }

  private reportModules(report: SyncReport): void {
    const { notify } = this.options;
    if (report.conflicts.length > 0) {
      notify("warning", t("modules-differ", "These modules differ between this device and your account, and neither is marked as the newer one: ") + report.conflicts.join(", "));
    }
    if (report.failed.length > 0) {
      notify("error", `${t("modules-failed", "Some modules could not be synchronised between this device and your account.")} ${report.failed.join(", ")} (${messageOf(report.firstError)})`);
    }
  }
}
