// The "Example Plans" dialog: the shipped example catalogue by category (the
// choice remembered), each entry with its thumbnail, title, scale, author,
// size and description; choosing one loads its plan and hands it to the
// window, which opens it here or in a new window.
import type { AssetEntry, AssetPackLoader } from "../../document/libraries/asset_pack_loader";
import { formatByteSize } from "../../platform/core/format";
import { currentLanguage, tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { catalogueRow, fetchAndOpen } from "../../platform/ui/plan_catalogue";
import { element } from "../../platform/ui/element";
import { notify } from "../../platform/notices";

const PREFIX = "example-plans";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

export interface ExamplePlan {
  id: string;
  title: string;
  description: string;
  category: string;
  fileName: string;
  /** The name the opened plan gets. */
  planName: string;
  entry: AssetEntry;
}

/** The text of a language table in the page language (its base language too), else none. */
function inLanguage(texts: Record<string, string> | undefined, language: string): string | undefined {
  if (texts === undefined) return undefined;
  return texts[language] ?? texts[language.split(/[-_]/)[0]!];
}

/** An entry as the dialog shows and opens it. */
export function examplePlanOf(entry: AssetEntry, language: string): ExamplePlan {
  const fileName = entry.fileName ?? entry.id.slice(entry.id.lastIndexOf("/") + 1);
  const title = inLanguage(entry.titles, language) ?? entry.title ?? fileName.replace(/\.qzf$/i, "");
  return {
    id: entry.id,
    title,
    description: inLanguage(entry.descriptions, language) ?? entry.description ?? "",
    category: entry.category ?? "General",
    fileName,
    planName: entry.titles !== undefined ? `${title}.qzf` : /\.qzf$/i.test(fileName) ? fileName : `${fileName}.qzf`,
    entry,
  };
}

export interface ExamplePlansOptions {
  loader: AssetPackLoader;
  /** The remembered category ("examplePlansFolder") and its store. */
  folder: () => string;
  setFolder: (category: string) => void;
  /** Opens the plan's bytes under its name (here or in a new window). */
  open: (plan: ExamplePlan, bytes: Uint8Array) => Promise<void>;
}

/** The category's shown name: its text "category-" + id, else the id with a capital first letter. */
function categoryText(id: string): string {
  return tr(`${PREFIX}/category-${id}`, id.charAt(0).toUpperCase() + id.slice(1));
}

export async function openExamplePlansDialog(options: ExamplePlansOptions): Promise<void> {
  const { loader } = options;
  if (loader.list().length === 0 && !(await loader.initialize())) {
    notify("error", t("unavailable", "Example plans are not available."));
    return;
  }
  const language = currentLanguage();
  const plans = loader.list().map((id) => examplePlanOf(loader.entry(id)!, language));
  if (plans.length === 0) {
    notify("info", t("none", "No example plans are available."));
    return;
  }
  const categories = [...new Set(plans.map((plan) => plan.category))].sort((a, b) => a.localeCompare(b));
  const content = element("div", "example-plans-dialog");
  const selector = document.createElement("select");
  selector.className = "example-plans-category";
  for (const category of categories) selector.append(new Option(categoryText(category), category));
  selector.value = categories.includes(options.folder()) ? options.folder() : categories[0]!;
  const list = element("div", "example-plans-list");
  content.append(selector, list);

  const render = () => {
    const shown = plans.filter((plan) => plan.category === selector.value).sort((a, b) => a.category.localeCompare(b.category) || a.title.localeCompare(b.title));
    list.replaceChildren(
      ...shown.map((plan) => {
        const info = [plan.entry.scale === undefined ? "" : `1:${plan.entry.scale}`, plan.entry.author ?? "", plan.entry.size === undefined ? "" : formatByteSize(plan.entry.size)].filter((part) => part !== "");
        const image = plan.entry.image;
        return catalogueRow({ className: "example-plan", id: plan.id, ...(image === undefined ? {} : { picture: loader.address(image) }), title: plan.title, info: info.join(" · "), description: plan.description }, () =>
          void fetchAndOpen(() => loader.get(plan.id), { log: "Failed to load example plan", text: t("load-failed", "The example plan could not be loaded.") }, (bytes) => options.open(plan, bytes)),
        );
      }),
    );
  };
  selector.addEventListener("change", () => {
    options.setFolder(selector.value);
    render();
  });
  render();
  await openDialog(t("title", "Example Plans"), content, ["CLOSE"], { titleKey: `${PREFIX}/title` });
}
