// The "Plan Gallery": the plans published on the web service, newest or best
// first, read from the gallery's list files; choosing one downloads it and
// hands it to the window, which opens it here or in a new window. Titles,
// authors and licences from the service are shown as text only.
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import { manualHeaderIcon, openDialog } from "../ui/dialog";
import { catalogueRow, fetchAndOpen } from "../ui/plan_catalogue";
import { element } from "../ui/element";
import type { ServerClient } from "./server_client";

const PREFIX = "plan-gallery";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

export type GalleryGroup = "newest" | "best";

export interface GalleryEntry {
  id: string;
  title: string;
  authorName: string;
  license: string;
  planPath: string;
  imagePath: string;
  up: number;
  down: number;
}

const LICENSES: Record<string, string> = { cc0: "CC0", "cc-by": "CC BY 4.0", "cc-by-sa": "CC BY-SA 4.0" };

const textOf = (value: unknown) => (typeof value === "string" ? value : "");
const countOf = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

function parsed(bytes: Uint8Array): unknown {
  return JSON.parse(new TextDecoder().decode(bytes));
}

/** The entries of a list file; entries without a plan path are left out. */
export function galleryEntriesOf(list: unknown): GalleryEntry[] {
  const entries = typeof list === "object" && list !== null ? (list as { entries?: unknown }).entries : undefined;
  if (!Array.isArray(entries)) return [];
  return entries.flatMap((value: unknown) => {
    if (typeof value !== "object" || value === null) return [];
    const raw = value as Record<string, unknown>;
    const planPath = textOf(raw.planPath);
    if (planPath === "") return [];
    return [{ id: textOf(raw.id), title: textOf(raw.title), authorName: textOf(raw.authorName), license: textOf(raw.license), planPath, imagePath: textOf(raw.imagePath), up: countOf(raw.up), down: countOf(raw.down) }];
  });
}

/** The entry's line: "by" + author, the licence and, when signed in, the votes, joined by " · ". */
export function galleryInfoLine(entry: GalleryEntry, signedIn: boolean): string {
  const parts = [entry.authorName === "" ? "" : `${t("by", "by")} ${entry.authorName}`, LICENSES[entry.license] ?? entry.license];
  if (signedIn) parts.push(`▲${entry.up}`, `▼${entry.down}`);
  return parts.filter((part) => part !== "").join(" · ");
}

/** The name an opened gallery plan gets. */
export const galleryPlanName = (entry: GalleryEntry) => `${entry.title.trim() === "" ? "plan" : entry.title.trim()}.qzf`;

export interface PlanGalleryOptions {
  /** Opens the downloaded plan under its name (here or in a new window). */
  open: (bytes: Uint8Array, name: string) => Promise<void>;
}

export async function openPlanGalleryDialog(client: ServerClient, options: PlanGalleryOptions): Promise<void> {
  let index: Record<string, unknown>;
  try {
    const value = parsed(await client.galleryFile("lists/index.json"));
    if (typeof value !== "object" || value === null || Array.isArray(value)) throw new Error("the index is no object");
    index = value as Record<string, unknown>;
  } catch (error) {
    console.warn("The plan gallery's index could not be read:", error instanceof Error ? error.message : String(error));
    notify("error", t("unavailable", "The plan gallery is not available right now."));
    return;
  }
  const content = element("div", "plan-gallery-dialog");
  const selector = document.createElement("select");
  selector.className = "plan-gallery-group";
  selector.append(new Option(t("newest", "Newest"), "newest"), new Option(t("best", "Best"), "best"));
  const list = element("div", "plan-gallery-list");
  content.append(selector, list);

  const row = (entry: GalleryEntry): HTMLElement =>
    catalogueRow(
      {
        className: "plan-gallery-entry",
        id: entry.id,
        ...(entry.imagePath === "" ? {} : { picture: client.galleryFile(entry.imagePath).then((bytes) => URL.createObjectURL(new Blob([bytes as BlobPart]))) }),
        title: entry.title,
        info: galleryInfoLine(entry, client.isLoggedIn),
      },
      () => void fetchAndOpen(() => client.galleryFile(entry.planPath), { log: "Failed to load the gallery plan", text: t("load-failed", "The plan could not be loaded.") }, (bytes) => options.open(bytes, galleryPlanName(entry))),
    );

  let shownGroup = 0;
  const load = async () => {
    const group = selector.value as GalleryGroup;
    const shown = ++shownGroup;
    const names = Array.isArray(index[group]) ? (index[group] as unknown[]).filter((name): name is string => typeof name === "string") : [];
    const entries: GalleryEntry[] = [];
    for (const name of names) {
      try {
        entries.push(...galleryEntriesOf(parsed(await client.galleryFile(`lists/${name}`))));
      } catch (error) {
        console.warn("A plan gallery list could not be read:", name, error instanceof Error ? error.message : String(error));
      }
    }
    // A later choice of the group wins over a list still loading.
    if (shown !== shownGroup) return;
    list.replaceChildren(...(entries.length === 0 ? [element("div", "plan-gallery-empty", t("empty", "No plans published yet."))] : entries.map(row)));
  };
  selector.addEventListener("change", () => void load());
  await load();
  await openDialog(t("title", "Plan Gallery"), content, ["CLOSE"], { titleKey: `${PREFIX}/title`, headerIcons: [manualHeaderIcon("account-and-server")] });
}
