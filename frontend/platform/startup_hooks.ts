// The places where the later layers of the page join the start sequence. The
// entry module fills them from the layers that exist; a missing member is a
// step whose part is not built into this page.
import type { DocumentLoaderDeps } from "./document_loader";
import type { MenuClickTarget } from "./menu_clicks";
import type { ImportTarget } from "./open_files";
import type { StateSource } from "./state_probe";

export interface StartupHooks {
  /** Step 1: what the platform bridge's dialogs use (the remembered folders, the file-name rules). */
  installBridgeServices?(): void;
  /** Step 3: the mesh operations client sends requests through `mesh_op`. */
  installNativeMeshTransport?(): void;
  /** Step 4: the web-service client, and the terrain-data client on it, at the base address. */
  createServerClients?(baseAddress: string): void;
  /** Step 4: follows the web-service session state. */
  onSessionStateChange?(listener: () => void): void;
  /** Step 5: the translator. */
  createTranslator?(): void | Promise<void>;
  /** Step 6: every element type of the plan model. */
  registerElementTypes?(): void;
  /** Step 7: the general and developer settings, and following `showInputOverlay`. */
  registerGeneralSettings?(): void;
  /** Step 8: the stored settings. */
  loadSettings?(): Promise<void>;
  /** Step 9: the configured language, and the translated document. */
  applyLanguage?(): Promise<void>;
  /** Step 10, main instance only: the update check. */
  startUpdateCheck?(): Promise<void>;
  /** Step 11: the saved bearer token and the session state. */
  restoreSession?(): Promise<void>;
  /** Step 12: the remaining settings, the application frame and editor, the library mirroring. */
  buildApplication?(): PageApplication | Promise<PageApplication>;
}

/** What the built application offers to the rest of the start sequence. */
export interface PageApplication {
  /** Step 12: the document starts unmodified. */
  markUnmodified?(): void;
  /** Step 14: resolves when the track-system catalogue is ready. */
  trackCatalogReady?(): Promise<void>;
  /** Steps 15 and 18: reading plans into this window's document. */
  documentLoader?: DocumentLoaderDeps;
  /** Step 16: the drawing editor, its file actions, the web-service file hooks, the settings listener. */
  createDrawingEditor?(): void;
  /** Step 17: the import drop target. */
  installImportDropTarget?(): void;
  /** Steps 17 and 18: imports of files that are not plans. */
  importTarget?: ImportTarget;
  /** Step 17: lays the frame out again. */
  resize?(): void;
  /** Steps 19 and 22: the menu tree. */
  buildMenus?(): void;
  /** Step 19: the menu tree that native menu clicks run in. */
  menuTarget?: MenuClickTarget;
  /** Steps 19 and 22: the native application menu, with its theme listener. */
  installNativeMenu?(): Promise<void>;
  /** Step 19: the train and vehicle object libraries. */
  loadObjectLibraries?(): void;
  /** Step 20: whether the user is logged in to the web service. */
  isLoggedIn?(): boolean;
  /** Step 20: opens a plan of the web service; answers whether it loaded. */
  openServerPlan?(path: string): Promise<boolean>;
  /** Step 21: backups and the edit journal. */
  startBackups?(): void;
  /** Step 21: whether the document has a file handle. */
  hasDocumentHandle?(): boolean;
  /** Step 21: offers to recover a backup. */
  offerBackupRecovery?(): void;
  /** Step 22: the language choice list, one notice to all settings listeners, the shape libraries. */
  completeSettings?(): Promise<void>;
  /** Step 22: the close guard asks while this is true. */
  isModified?(): boolean;
  /** Step 23: refreshes the enabled and checked states of the native menu. */
  refreshMenuStates?(): void;
  /** Step 23: calls the listener after every selection, model and settings change. */
  onStateChange?(listener: () => void): void;
  /** Steps 4 and 24: the privacy link of the frame. */
  refreshPrivacyLink?(): void;
  /** The state probe's view of the editor. */
  stateSource?: StateSource;
}
