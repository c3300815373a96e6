// The track library selection ("Select Modules", or "Select a Module" in
// single mode): a filter, the archive and own-library toggles, and a list
// table of the libraries with their favourite stars, sources, names, makers,
// systems and scales. Answers the chosen library names, or nothing when
// cancelled; the favourites are stored whatever the answer.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { Checkbox } from "../../platform/ui/controls";
import { openDialog } from "../../platform/ui/dialog";
import { matchesSearch, searchIndex } from "../../io/widgets/search_match";
import {
  FAVOURITE_MODULES,
  SHOW_DISCONTINUED_MODULES,
  SHOW_ONLY_OWN_MODULES,
  SHOW_ONLY_OWN_MODULES_IN_EDITOR,
} from "./dialog_settings";
import { ListTable, type ListColumn } from "./list_table";
import { element } from "../../platform/ui/element";

export type LibraryOrigin = "library" | "plan" | "session" | "official";

/** One library as the dialog lists it. */
export interface LibraryRow {
  name: string;
  manufacturer: string;
  system: string;
  scale: number | undefined;
  otherNames: string;
  /** The catalogue status: "", "active", "deprecated" or another (discontinued) state. */
  status: string;
  origin: LibraryOrigin;
  /** A library version of the user's that replaces the one shipped. */
  replacesShipped: boolean;
  /** The shipped version changed since the user took it over. */
  shippedChanged: boolean;
}

export interface LibrarySource {
  rows(): LibraryRow[];
  /** Goes back to the shipped version of a library the user replaced. */
  useShippedVersion?(name: string): Promise<unknown>;
  /** Removes a library of the user's own from the library. */
  removeFromLibrary?(name: string): Promise<unknown>;
}

export type SelectionMode = "activate" | "one";

export interface TrackLibrarySelection {
  source: LibrarySource;
  settings: SettingsRegistry;
  saveSettings(): void;
  selection: Iterable<string>;
  mode: SelectionMode;
  /** Runs once the dialog shows, with the dialog's root (the tutorial). */
  onOpen?(root: HTMLElement): void;
}

const T = "select-modules-dialog";
const t = (key: string, english: string) => tr(`${T}/${key}`, english);

/** The tooltip of a library's source icon. */
export function sourceText(row: LibraryRow): string {
  switch (row.origin) {
    case "official":
      return t("source-official", "Comes with Quarn");
    case "library":
      if (row.replacesShipped) {
        const changed = row.shippedChanged ? `. ${t("source-shipped-changed", "Quarn's version has changed since you took it over")}` : "";
        return `${t("source-replacing", "Your own version, replacing the one that comes with Quarn")}${changed} — ${t("source-use-shipped", "click to use Quarn's version again")}`;
      }
      return `${t("source-library", "From your module library")} — ${t("source-remove", "click to remove it from your library")}`;
    case "plan":
      return t("source-plan", "Comes with the open plan and is not stored in your library");
    case "session":
      return t("source-session", "Installed for this session only and not stored in your library");
  }
}

const SOURCE_GLYPHS: Record<LibraryOrigin, string> = { official: "◆", library: "⌂", plan: "▤", session: "◷" };

export interface RowVisibility {
  query: string;
  showDiscontinued: boolean;
  onlyOwn: boolean;
  favourites: ReadonlySet<string>;
  selected: ReadonlySet<string>;
}

/** Whether a library row is listed under the dialog's filter and toggles. */
export function isRowShown(row: LibraryRow, rules: RowVisibility): boolean {
  if (row.status === "deprecated") return false;
  if (rules.favourites.has(row.name) || rules.selected.has(row.name)) return true;
  if (!matchesSearch(searchIndex([row.name, row.manufacturer, row.system, row.otherNames].join(" ")), rules.query)) return false;
  if (rules.onlyOwn && row.origin !== "library") return false;
  return row.status === "" || row.status === "active" || rules.showDiscontinued;
}

/** Favourites first, then the selected libraries, then by name. */
export function favouriteOrder(favourites: ReadonlySet<string>, selected: ReadonlySet<string>): (a: LibraryRow, b: LibraryRow) => number {
  return (a, b) =>
    Number(favourites.has(b.name)) - Number(favourites.has(a.name)) ||
    Number(selected.has(b.name)) - Number(selected.has(a.name)) ||
    a.name.localeCompare(b.name);
}

/** Opens the dialog; answers the chosen names (one in single mode) or undefined when cancelled. */
export async function selectTrackLibraries(options: TrackLibrarySelection): Promise<string[] | undefined> {
  const { settings, source } = options;
  const single = options.mode === "one";
  const favourites = new Set(settings.getStringList(FAVOURITE_MODULES));
  const ownKey = single ? SHOW_ONLY_OWN_MODULES_IN_EDITOR : SHOW_ONLY_OWN_MODULES;
  let rows = source.rows();
  let query = "";

  const content = element("div", "select-modules-dialog");
  content.dataset.teachId = "intro";
  const top = element("div", "select-modules-top");
  const filter = document.createElement("input");
  filter.type = "search";
  filter.className = "select-modules-filter";
  filter.placeholder = t("filter-placeholder", "Filter");
  filter.dataset.teachId = "filter";
  const archive = new Checkbox(t("show-discontinued", "Show discontinued modules"), settings.getBoolean(SHOW_DISCONTINUED_MODULES), (on) => {
    settings.setBoolean(SHOW_DISCONTINUED_MODULES, on);
    table.render();
  });
  archive.element().dataset.teachId = "archive-box";
  top.append(filter, archive.element());
  if (rows.some((row) => row.origin === "library")) {
    const own = new Checkbox(t("show-only-own", "Show only your own modules"), settings.getBoolean(ownKey), (on) => {
      settings.setBoolean(ownKey, on);
      table.render();
    });
    top.append(own.element());
  }

  const star = (row: LibraryRow): HTMLElement => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "favourite-star";
    button.dataset.teachId = "favourite-button";
    const on = favourites.has(row.name);
    button.textContent = on ? "★" : "☆";
    button.classList.toggle("on", on);
    button.title = t("favourite", "Favourite");
    button.addEventListener("click", () => {
      if (favourites.has(row.name)) favourites.delete(row.name);
      else favourites.add(row.name);
      table.render();
    });
    return button;
  };
  const sourceIcon = (row: LibraryRow): HTMLElement => {
    const action = row.origin !== "library" ? undefined : row.replacesShipped ? source.useShippedVersion : source.removeFromLibrary;
    const icon = document.createElement(action ? "button" : "span");
    icon.className = "module-source";
    icon.textContent = SOURCE_GLYPHS[row.origin];
    icon.title = sourceText(row);
    if (action) {
      (icon as HTMLButtonElement).type = "button";
      icon.addEventListener("click", () => {
        void action.call(source, row.name).then(() => {
          rows = source.rows();
          table.setData(rows);
        }, (error: unknown) => console.warn("The module library could not be changed:", row.name, error));
      });
    }
    return icon;
  };
  const columns: ListColumn<LibraryRow>[] = [
    { id: "favourite", title: "", comparator: favouriteOrder(favourites, new Set()) },
    { id: "source", title: "Source", key: `${T}/column-source` },
    { id: "name", title: "Name", key: `${T}/column-name`, comparator: (a, b) => a.name.localeCompare(b.name) },
    { id: "manufacturer", title: "Manufacturer", key: `${T}/column-manufacturer`, comparator: (a, b) => a.manufacturer.localeCompare(b.manufacturer) },
    { id: "system", title: "System", key: `${T}/column-system`, comparator: (a, b) => a.system.localeCompare(b.system) },
    { id: "scale", title: "Scale", key: `${T}/column-scale`, comparator: (a, b) => (a.scale ?? 0) - (b.scale ?? 0), descendingFirst: true },
  ];
  const table: ListTable<LibraryRow> = new ListTable<LibraryRow>({
    columns,
    rowId: (row) => row.name,
    multiSelect: !single,
    checkboxTeachId: "selection-checkbox",
    cell: (column, row) => {
      switch (column) {
        case "favourite":
          return star(row);
        case "source":
          return sourceIcon(row);
        case "name":
          return row.name;
        case "manufacturer":
          return row.manufacturer;
        case "system":
          return row.system;
        default:
          return row.scale === undefined ? "?" : `1:${row.scale}`;
      }
    },
    ...(single ? { onDoubleClick: () => void closeWith("OK") } : {}),
  });
  // The favourite order also puts the selected libraries before the rest.
  columns[0]!.comparator = (a, b) => favouriteOrder(favourites, table.selection)(a, b);
  table.select(options.selection);
  table.setFilter((row) =>
    isRowShown(row, { query, showDiscontinued: settings.getBoolean(SHOW_DISCONTINUED_MODULES), onlyOwn: settings.getBoolean(ownKey), favourites, selected: table.selection }),
  );
  table.sortBy("favourite");
  table.setData(rows);
  filter.addEventListener("input", () => {
    query = filter.value;
    table.render();
  });
  filter.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowDown") return;
    event.preventDefault();
    table.focusFirstRow();
  });

  const bottom = element("div", "select-modules-bottom");
  const disclaimer = document.createElement("button");
  disclaimer.type = "button";
  disclaimer.className = "link-button select-modules-disclaimer";
  disclaimer.textContent = t("disclaimer", "Catalog data is provided on a best-effort basis and may be incomplete.");
  const detail = element("p", "select-modules-disclaimer-detail");
  detail.hidden = true;
  detail.textContent = t(
    "disclaimer-detail",
    "Names, makers, systems, scales and production years come from the catalogue that ships with Quarn. Check the maker's own documents before you buy track.",
  );
  disclaimer.addEventListener("click", () => (detail.hidden = !detail.hidden));
  bottom.append(disclaimer, detail);
  if (!single) {
    const atStart = new Checkbox(t("open-at-start", "Open this dialog when creating a new plan"), settings.getBoolean("openModuleDialogAtStart"), (on) =>
      settings.setBoolean("openModuleDialogAtStart", on),
    );
    bottom.append(atStart.element());
  }
  content.append(top, table.element, bottom);

  let closeWith: (result: "OK" | "CLOSE") => Promise<void> = async () => undefined;
  const title = single ? t("title-single", "Select a Module") : t("title", "Select Modules");
  const result = await openDialog(title, content, ["CLOSE", "OK"], {
    texts: { OK: single ? t("select", "Select") : t("activate", "Activate"), CLOSE: t("cancel", "Cancel") },
    sizePercent: 80,
    onOpen: () => {
      const backdrop = content.closest(".vukla-modal");
      closeWith = async (r) => void (backdrop?.querySelector<HTMLButtonElement>(`[data-result="${r}"]`)?.click());
      filter.focus();
      const root = content.closest<HTMLElement>(".vukla-dialog");
      if (root !== null) options.onOpen?.(root);
    },
  });
  settings.setStringList(FAVOURITE_MODULES, [...favourites]);
  options.saveSettings();
  if (result !== "OK") return undefined;
  const chosen = [...table.selection].filter((name) => rows.some((row) => row.name === name));
  return single ? chosen.slice(0, 1) : chosen;
}
