// The backups of one application window: the manager bound to the window's
// session and plan writer, the status bar's flash after every backup, the
// offers (recovery at start-up, the check after opening a saved plan), the two
// menu entries with their enabled states, the edit journal following its
// setting, and the feedback attachments.
import { openInNewTab } from "../new_tab";
import { notify } from "../notices";
import type { DocumentFiles } from "../session/document_files";
import type { DocumentSession } from "../session/document_session";
import type { FileHandle } from "../session/file_handle";
import type { SettingsRegistry } from "../settings/settings_registry";
import type { BackupManager, BackupSerializer } from "./backup_manager";
import { BackupOffers, type OpenBackupDialog, type RestoreTarget } from "./backup_offers";
import { feedbackAttachments, followJournalSetting, type FeedbackAttachment, type JournalSource } from "./edit_journal";
import { openIndexedDatabase } from "./key_value_database";

export interface PageBackupParts {
  manager: BackupManager;
  settings: SettingsRegistry;
  session: DocumentSession;
  files: DocumentFiles;
  /** The plan as saved. */
  serialize(): Uint8Array;
  /** The same bytes, made in time slices (the backup tick). */
  serializeInSlices: BackupSerializer;
  /** The status bar's backup indicator. */
  flash(): void;
  journalSource: JournalSource;
  openDialog: OpenBackupDialog;
}

export interface PageBackups {
  readonly offers: BackupOffers;
  /** Start-up step 21: the timer, the registry and the journal. */
  start(): void;
  offerRecovery(): void;
  /** The start-up recovery offer of this window, settled when it was decided and answered; null before it started. */
  recoveryOffer(): Promise<void> | null;
  /** After a saved plan was loaded into the window. */
  checkRescue(): void;
  showVersionsOfThisPlan(): void;
  showAllBackedUpPlans(): void;
  canShowVersionsOfThisPlan(): boolean;
  canShowAllBackedUpPlans(): boolean;
  /** The plan and the edit journal for a feedback report. */
  feedbackAttachments(): Promise<FeedbackAttachment[]>;
}

function formatOf(name: string): "legacy" | "layout" {
  return name.toLowerCase().endsWith(".qln") ? "legacy" : "layout";
}

export function installPageBackups(parts: PageBackupParts): PageBackups {
  const { manager, session, files } = parts;
  manager.bind(session);
  manager.setSerializer(parts.serializeInSlices);
  manager.setOnBackup(() => parts.flash());
  const target: RestoreTarget = {
    isModified: () => session.isModified,
    currentReference: () => session.currentReference,
    loadHere: async (content: Uint8Array, reference: FileHandle) => {
      try {
        await files.loadHere(content, reference.name, formatOf(reference.name));
      } catch (error) {
        notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: `${reference.name}: ${error instanceof Error ? error.message : String(error)}` });
        return;
      }
      session.setHandle(reference);
      session.markModified();
    },
    openInNewWindow: (name, content) => openInNewTab({ name, data: content, unsaved: true }),
  };
  const offers = new BackupOffers(manager, parts.openDialog, target);
  let journal: ReturnType<typeof followJournalSetting> = () => undefined;
  const report = (error: unknown) => console.error("The backup dialog failed", error);
  let recoveryOffer: Promise<void> | null = null;
  return {
    offers,
    start: () => {
      manager.start();
      journal = followJournalSetting(parts.settings, parts.journalSource, openIndexedDatabase);
    },
    offerRecovery: () => void (recoveryOffer = offers.offerRecovery()),
    recoveryOffer: () => recoveryOffer,
    checkRescue: () => void offers.checkRescue(session.handle),
    showVersionsOfThisPlan: () => void offers.showVersionsOfThisPlan().catch(report),
    showAllBackedUpPlans: () => void offers.showAllBackedUpPlans().catch(report),
    canShowVersionsOfThisPlan: () => session.handle !== null && manager.hasVersionsOf(session.currentReference),
    canShowAllBackedUpPlans: () => manager.hasAnyBackups(),
    feedbackAttachments: () => feedbackAttachments(session.nameShown, parts.serialize, journal()?.store),
  };
}
