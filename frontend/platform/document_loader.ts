// The document loader of a window: turns a tab payload or a pending file into
// the window's open plan, through the reader and the document session that the
// application provides.
import { baseName } from "./core/paths";
import { readLocalFile } from "./file_api";
import { notify } from "./notices";
import { payloadBytes, type ReceivedTabPayload } from "./tab_payload";

export type PlanFormat = "layout" | "legacy";

/** The file handle of a window's document: a local path, or a name only. */
export interface PlanFileHandle {
  serviceId: "localfs" | "local";
  path: string;
  name: string;
}

export interface DocumentLoaderDeps {
  /** Reads a local file; the host's file operations unless given. */
  readFile?(path: string): Promise<Uint8Array>;
  /** Reads the bytes into the window's plan; answers whether that worked. */
  openPlan(bytes: Uint8Array, name: string, format: PlanFormat): Promise<boolean>;
  /** Sets the document's file handle, which also sets the window title. */
  setFileHandle(handle: PlanFileHandle): void;
  setModified(modified: boolean): void;
  /** The backup rescue check after a saved document was loaded. */
  checkBackupRescue?(): void;
}

export type DocumentLoader = (payload: unknown) => Promise<boolean>;

/** The file handle for a path, or for a name when there is no path. */
export function fileHandleFor(pathOrName: string): PlanFileHandle {
  const local = pathOrName.includes("/") || pathOrName.includes("\\");
  return { serviceId: local ? "localfs" : "local", path: pathOrName, name: baseName(pathOrName) };
}

export function createDocumentLoader(deps: DocumentLoaderDeps): DocumentLoader {
  return async (input: unknown) => {
    const payload = (typeof input === "object" && input !== null ? input : {}) as ReceivedTabPayload;
    const path = typeof payload.path === "string" && payload.path !== "" ? payload.path : null;
    const name = path ? baseName(path) : typeof payload.name === "string" && payload.name !== "" ? payload.name : "untitled.qzf";
    let bytes = payloadBytes(payload.data) ?? payloadBytes(payload.dataAsArray);
    if (!bytes) {
      if (!path) return false;
      try {
        bytes = await (deps.readFile ?? readLocalFile)(path);
      } catch (error) {
        console.error("Failed to read a plan handed to this window:", error);
        notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: path });
        return false;
      }
    }
    const format: PlanFormat = name.toLowerCase().endsWith(".qln") ? "legacy" : "layout";
    if (!(await deps.openPlan(bytes, name, format))) return false;
    deps.setFileHandle(fileHandleFor(path ?? name));
    if (payload.unsaved === true) {
      deps.setModified(true);
    } else {
      deps.setModified(false);
      deps.checkBackupRescue?.();
    }
    return true;
  };
}
