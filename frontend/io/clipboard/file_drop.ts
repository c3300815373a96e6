// Dropping on the page: drags that carry files or text are taken over (the
// drop effect is "copy"); a drop the page's own drop targets (dialogs and
// panels with drop handlers of their own) did not take goes, when no dialog
// lies above the page, to the main drop handler. It keeps the files whose
// extension the import accepts (files above the size cap are refused before
// they are read; one that cannot be read is logged and skipped) and the
// dragged text, which becomes a web address or a text, and runs the paste
// dispatch with them.
import { fileExtension } from "../import/import_rank";
import type { PastedFile, PasteItem } from "./paste_items";

/** The drag types the page takes a drop of. */
export const DROP_TYPES: readonly string[] = ["Files", "text/plain", "text/html", "text/uri-list"];
/** The largest file a drop reads, in bytes. */
export const DROP_SIZE_CAP = 256 * 1024 * 1024;

export interface DropServices {
  /** Whether the page itself lies on top (no dialog above it). */
  onMainPage(): boolean;
  /** Whether the plan can be edited (then dragged text is taken too). */
  canEdit(): boolean;
  accepts(extension: string): boolean;
  dispatch(items: readonly PasteItem[]): Promise<PasteItem | undefined>;
  /** A file refused before reading: too large, or of a kind the import does not take. */
  refused(name: string, reason: "size" | "kind"): void;
  /** A web address was dropped and nothing takes one. */
  urlDropped(url: string): void;
  log(message: string, error: unknown): void;
}

const carriesDroppable = (transfer: DataTransfer | null) => transfer !== null && DROP_TYPES.some((type) => transfer.types.includes(type));

const WEB_ADDRESS = /^https?:\/\/\S+$/i;

/** The dropped files that are read (in their order) and the dragged text. */
export async function droppedItems(transfer: DataTransfer, services: DropServices): Promise<PasteItem[]> {
  const files: PastedFile[] = [];
  for (const file of Array.from(transfer.files)) {
    if (!services.accepts(fileExtension(file.name))) {
      services.refused(file.name, "kind");
      continue;
    }
    if (file.size > DROP_SIZE_CAP) {
      services.refused(file.name, "size");
      continue;
    }
    try {
      files.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    } catch (error) {
      services.log("Error reading dropped file:", error);
    }
  }
  const items: PasteItem[] = [];
  if (files.length > 0) items.push({ type: "files", source: "drop", mimeType: "Files", data: files });
  const text = transfer.getData("text/plain").trim() || transfer.getData("text/uri-list").trim();
  if (text !== "" && services.canEdit()) {
    const url = WEB_ADDRESS.test(text);
    items.push({ type: url ? "url" : "text", source: "drop", mimeType: "text/plain", data: text });
  }
  return items;
}

/** Runs a drop through the dispatch; a web address nothing takes is told to the user. */
export async function handleDrop(transfer: DataTransfer, services: DropServices): Promise<void> {
  const items = await droppedItems(transfer, services);
  if (items.length === 0) return;
  const taken = await services.dispatch(items);
  const url = items.find((item) => item.type === "url");
  if (taken === undefined && url !== undefined && typeof url.data === "string") services.urlDropped(url.data);
}

/** Listens for drags and drops on the document; answers the remover. */
export function attachFileDrop(doc: Document, services: DropServices): () => void {
  const ours = (event: DragEvent) => !event.defaultPrevented && services.onMainPage() && carriesDroppable(event.dataTransfer);
  const over = (event: DragEvent) => {
    if (!ours(event)) return;
    event.preventDefault();
    event.dataTransfer!.dropEffect = "copy";
  };
  const drop = (event: DragEvent) => {
    if (!ours(event)) return;
    event.preventDefault();
    void handleDrop(event.dataTransfer!, services).catch((error: unknown) => services.log("Drop failed", error));
  };
  doc.addEventListener("dragover", over);
  doc.addEventListener("drop", drop);
  return () => {
    doc.removeEventListener("dragover", over);
    doc.removeEventListener("drop", drop);
  };
}
