// The operations on the user's own modules: saving (stamped, encoded and
// stored on every side), going back to the shipped version, removing, and
// restoring an earlier version from the collection's trash. Each tells the
// user how it went.
import { readLayoutDocument } from "../../document/syntax/document_form";
import { encodeDocument, writeDocument } from "../../document/syntax/layout_writer";
import { tr } from "../../platform/i18n/page_translator";
import { sha256, toHex } from "../../platform/sha256";
import type { EarlierVersion, StorageReport } from "./library_services";
import { storageReasonText } from "./library_services";
import { bytesHash, moduleNode, moduleNameOf, type ModuleRecord } from "./module_record";
import type { ModuleRegistry } from "./module_registry";

export interface UserModuleResult {
  ok: boolean;
  message: string;
}

export interface EarlierVersionList {
  versions: EarlierVersion[];
}

const MODULE_EXTENSION = ".qzf";

function fill(template: string, name: string, reason = ""): string {
  return template.replaceAll("{0}", name).replaceAll("{1}", reason);
}

function tell(registry: ModuleRegistry, level: "info" | "warning" | "error", message: string, ok: boolean): UserModuleResult {
  registry.services.ui?.notify(level, message);
  return { ok, message };
}

/** A file name made from the module name, unique among the stored files. */
export function moduleFileName(name: string, taken: ReadonlySet<string>): string {
  const base = name.replace(/[^A-Za-z0-9 ._-]+/g, "_").replace(/\s+/g, " ").trim().replace(/^\.+/, "") || "module";
  let candidate = base + MODULE_EXTENSION;
  for (let n = 2; taken.has(candidate); n++) candidate = `${base} (${n})${MODULE_EXTENSION}`;
  return candidate;
}

/** The SHA-256 of the module's legacy-form text without the stamps, for change detection. */
export function moduleFingerprint(record: ModuleRecord): string {
  const node = moduleNode(record);
  for (const stamp of ["created", "modified", "basedOn"]) delete node[stamp];
  return toHex(sha256(writeDocument(node, true)));
}

export async function saveUserModule(registry: ModuleRegistry, name: string): Promise<UserModuleResult> {
  const record = registry.record(name);
  if (record?.state !== 3) {
    console.error(fill(tr("user-modules/not-found", "Module not found: {0}"), name));
    return { ok: false, message: fill(tr("user-modules/not-found", "Module not found: {0}"), name) };
  }
  const storage = registry.services.storage;
  const now = registry.services.now?.() ?? Date.now();
  let fileName = registry.userEntry(name)?.fileName;
  let report: StorageReport | undefined;
  try {
    fileName ??= moduleFileName(name, new Set(storage === undefined ? [] : await storage.fileNames()));
    if (!record.attributes.has("created")) record.attributes.set("created", String(now));
    record.attributes.set("modified", String(now));
    const shippedFile = registry.shippedInfo(name)?.file;
    if (shippedFile !== undefined && !record.attributes.has("basedOn")) record.attributes.set("basedOn", shippedFile);
    const root = moduleNode(record);
    const bytes = encodeDocument(root);
    report = storage === undefined ? undefined : await storage.save(fileName, bytes);
    if (report !== undefined && report.failed < report.total) registry.adoptUserModule(name, root, { fileName, hash: bytesHash(bytes) });
  } catch (error) {
    console.error(`Failed saving module ${name}`, error);
    report = { total: 1, failed: 1, reason: "other" };
  }
  if (report === undefined || report.total === 0 || report.failed === report.total) {
    return tell(registry, "error", fill(tr("user-modules/store-failed", 'Could not store module "{0}": {1} — use Download Module to keep your changes'), name, storageReasonText(report)), false);
  }
  if (report.failed > 0) {
    return tell(registry, "warning", fill(tr("user-modules/store-partial", 'Module "{0}" was not stored everywhere: {1}'), name, storageReasonText(report)), true);
  }
  return tell(registry, "info", fill(tr("user-modules/saved", 'Module "{0}" saved'), name), true);
}

export async function revertUserModule(registry: ModuleRegistry, name: string): Promise<UserModuleResult> {
  const entry = registry.userEntry(name);
  if (entry === undefined || registry.shippedInfo(name) === undefined) {
    return tell(registry, "error", fill(tr("user-modules/no-shipped-version", "No shipped version to go back to: {0}"), name), false);
  }
  const confirmed =
    (await registry.services.ui?.confirm({
      title: fill(tr("user-modules/revert-title", "Use Quarn's version of \"{0}\"?"), name),
      text: tr("user-modules/revert-text", "You edited this module. Quarn's own version will be used from now on, and your edited version is removed from your library."),
      note: tr("user-modules/revert-note", "Plans you already saved keep the version they were saved with — Quarn asks which one to use when you open them."),
      button: tr("user-modules/revert-button", "Use Quarn's version"),
    })) ?? true;
  if (!confirmed) return { ok: false, message: "" };
  let root;
  try {
    root = await registry.readShipped(name);
  } catch (error) {
    console.error(`Failed loading ${name}`, error);
    return tell(registry, "error", fill(tr("user-modules/shipped-load-failed", "Quarn's version of \"{0}\" could not be loaded — your version is kept"), name), false);
  }
  const report = await deleteEverywhere(registry, name, entry.fileName);
  registry.useShipped(name, root);
  if (report.failed > 0) {
    return tell(registry, "warning", fill(tr("user-modules/revert-partial", 'Your version of "{0}" could not be removed everywhere ({1}), so it may come back when you restart'), name, storageReasonText(report)), true);
  }
  return tell(registry, "info", fill(tr("user-modules/reverted", "Now using Quarn's version of \"{0}\""), name), true);
}

async function deleteEverywhere(registry: ModuleRegistry, name: string, fileName: string): Promise<StorageReport> {
  const storage = registry.services.storage;
  if (storage === undefined) {
    console.warn(`Stored user module is no longer available: ${name}`);
    return { total: 0, failed: 0 };
  }
  try {
    return await storage.delete(fileName);
  } catch (error) {
    console.error(`Failed deleting module ${name}`, error);
    return { total: 1, failed: 1, reason: "other" };
  }
}

export async function removeUserModule(registry: ModuleRegistry, name: string): Promise<UserModuleResult> {
  const entry = registry.userEntry(name);
  if (entry === undefined) {
    console.error(fill(tr("user-modules/not-found", "Module not found: {0}"), name));
    return { ok: false, message: fill(tr("user-modules/not-found", "Module not found: {0}"), name) };
  }
  const confirmed =
    (await registry.services.ui?.confirm({
      title: fill(tr("user-modules/remove-title", 'Remove "{0}" from your library?'), name),
      text: tr("user-modules/remove-text", "The module is taken out of your library on this device and, when you are logged in, in your account."),
      note: tr("user-modules/remove-note", "Plans that use it keep their own copy, the open plan included."),
      button: tr("user-modules/remove-button", "Remove"),
    })) ?? true;
  if (!confirmed) return { ok: false, message: "" };
  const report = await deleteEverywhere(registry, name, entry.fileName);
  registry.forgetUserModule(name, registry.services.planUsesModule?.(name) ?? false);
  if (report.failed > 0) {
    return tell(registry, "warning", fill(tr("user-modules/remove-partial", 'Your module "{0}" could not be removed everywhere ({1}), so it may come back when you restart'), name, storageReasonText(report)), true);
  }
  return tell(registry, "info", fill(tr("user-modules/removed", '"{0}" was removed from your library'), name), true);
}

export async function listEarlierVersions(registry: ModuleRegistry, name: string): Promise<EarlierVersionList> {
  const entry = registry.userEntry(name);
  const storage = registry.services.storage;
  if (entry === undefined || storage === undefined) {
    console.error(fill(tr("user-modules/not-found", "Module not found: {0}"), name));
    return { versions: [] };
  }
  return { versions: await storage.earlierVersions(entry.fileName) };
}

export async function restoreEarlierVersion(registry: ModuleRegistry, name: string, versionId: string): Promise<UserModuleResult> {
  const entry = registry.userEntry(name);
  const storage = registry.services.storage;
  if (entry === undefined || storage === undefined) {
    console.error(fill(tr("user-modules/not-found", "Module not found: {0}"), name));
    return { ok: false, message: fill(tr("user-modules/not-found", "Module not found: {0}"), name) };
  }
  const bytes = await storage.readEarlierVersion(entry.fileName, versionId);
  const outcome = bytes === null ? undefined : readLayoutDocument(bytes);
  const root = outcome?.ok ? outcome.root : undefined;
  if (root === undefined || moduleNameOf(root) !== name) {
    return tell(registry, "error", fill(tr("user-modules/earlier-version-missing", "Earlier version no longer available: {0}"), name), false);
  }
  registry.adoptUserModule(name, root, entry);
  return saveUserModule(registry, name);
}
