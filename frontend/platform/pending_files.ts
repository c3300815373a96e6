// Draining the files that the shell queued before this page was ready.
import { invokeCommand } from "./invoke";
import { openPlanFiles, type ImportTarget } from "./open_files";
import type { PayloadHandler } from "./payload_reception";

/**
 * Takes the queued paths (which also tells the shell that the page is ready, so
 * that later files open new windows) and opens them. Answers whether a plan was
 * opened in this window.
 */
export async function drainPendingOpenFiles(handler?: PayloadHandler, importer?: ImportTarget): Promise<boolean> {
  try {
    const paths = await invokeCommand("take_pending_open_files", {}, []);
    if (!Array.isArray(paths) || paths.length === 0) return false;
    console.log("Draining pending open files queued before frontend ready:", paths);
    return await openPlanFiles(paths, handler, importer);
  } catch (error) {
    console.error("Failed to drain pending open files", error);
    return false;
  }
}
