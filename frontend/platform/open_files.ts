// Opening files handed to a window: plan files load here or in new windows,
// every other file is imported into the current plan, all of them as one batch.
import { baseName, extension } from "./core/paths";
import { readLocalFile } from "./file_api";
import { eventPayload } from "./host_events";
import { hostInterface, type UnlistenFn } from "./host_interface";
import { openInNewTab } from "./new_tab";
import type { PayloadHandler } from "./payload_reception";
import { fileUrlToPath } from "./tab_payload";

export const FILE_OPEN_EVENT = "file-open";

const PLAN_EXTENSIONS = new Set(["qzf", "qln"]);

/** A file to import: its name and its bytes. */
export interface FileToImport {
  name: string;
  bytes: Uint8Array;
}

/** The current plan's import: one batch of files, processed together (an OBJ finds its MTL and pictures in it). */
export interface ImportTarget {
  importFiles(files: readonly FileToImport[]): Promise<void>;
}

export function isPlanFile(path: string): boolean {
  return PLAN_EXTENSIONS.has(extension(path).toLowerCase());
}

/** The paths of a "file-open" payload: {paths}, {urls} of file:// URLs, a plain text, or {path} / {file}. */
export function fileOpenPaths(payload: unknown): string[] {
  if (typeof payload === "string") return payload === "" ? [] : [fileUrlToPath(payload)];
  if (typeof payload !== "object" || payload === null) return [];
  const record = payload as { paths?: unknown; urls?: unknown; path?: unknown; file?: unknown };
  const list = Array.isArray(record.paths) ? record.paths : Array.isArray(record.urls) ? record.urls : null;
  if (list) return list.filter((p): p is string => typeof p === "string" && p !== "").map(fileUrlToPath);
  const single = typeof record.path === "string" ? record.path : typeof record.file === "string" ? record.file : "";
  return single === "" ? [] : [fileUrlToPath(single)];
}

async function importFiles(paths: readonly string[], importer: ImportTarget | undefined): Promise<void> {
  if (paths.length === 0) return;
  if (!importer) {
    console.warn("These files cannot be imported into this window:", paths);
    return;
  }
  const files: FileToImport[] = [];
  for (const path of paths) {
    try {
      files.push({ name: baseName(path), bytes: await readLocalFile(path) });
    } catch (error) {
      console.error(`Failed to read ${path}:`, error);
    }
  }
  try {
    await importer.importFiles(files);
  } catch (error) {
    console.error("Failed to import files:", error);
  }
}

/**
 * Opens files in their order: with a handler the first plan file loads here and
 * every other one opens in a new window; without one every plan file opens in
 * a new window. The other files are imported as one batch. Answers the handler's result.
 */
export async function openPlanFiles(paths: unknown, handler?: PayloadHandler, importer?: ImportTarget): Promise<boolean> {
  if (!Array.isArray(paths) || paths.length === 0) return false;
  const files = paths.filter((p): p is string => typeof p === "string" && p !== "");
  const plans = files.filter(isPlanFile);
  const imports = files.filter((p) => !isPlanFile(p));
  let result = false;
  let others = plans;
  if (handler && plans.length > 0) {
    result = await handler({ path: plans[0]! });
    others = plans.slice(1);
  }
  for (const path of others) {
    try {
      await openInNewTab({ name: baseName(path), path });
    } catch (error) {
      console.error("Failed to open plan in new window:", path, error);
    }
  }
  await importFiles(imports, importer);
  return result;
}

/** Listens for "file-open": every plan file of the event opens in a new window. */
export async function listenForFileOpen(importer?: ImportTarget): Promise<UnlistenFn | null> {
  const events = hostInterface()?.event;
  if (typeof events?.listen !== "function") return null;
  return events.listen(FILE_OPEN_EVENT, (event) => {
    try {
      const paths = fileOpenPaths(eventPayload(event));
      if (paths.length === 0) {
        console.log("file-open event received but no paths parsed");
        return;
      }
      console.log("file-open event with paths:", paths);
      openPlanFiles(paths, undefined, importer).catch((error) => console.error("Error handling file-open event", error));
    } catch (error) {
      console.error("Error handling file-open event", error);
    }
  });
}
