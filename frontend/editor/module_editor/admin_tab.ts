// The module editor's admin tab (developer mode): every known module loaded,
// its rails listed as "module:rail", filtered by text (rail name, module name
// or remark), kind, subtype and discontinued state, with the count shown;
// choosing an entry opens that rail in the editor.
import { tr } from "../../platform/i18n/page_translator";
import type { ModuleRegistry } from "../../track/library/module_registry";
import type { ModuleRecord } from "../../track/library/module_record";
import type { Rail } from "../../track/model/rail";
import { RAIL_KINDS, SPECIAL_SUBTYPES, SWITCH_SUBTYPES, type RailKind, type RailSubtype } from "../../track/model/rail_kinds";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

export interface AdminEntry {
  module: string;
  rail: Rail;
}

export interface AdminFilter {
  text: string;
  kind: RailKind | undefined;
  subtype: RailSubtype | undefined;
  /** undefined: all; true: only discontinued or deprecated; false: only active. */
  discontinued: boolean | undefined;
}

/** The rails of the modules that pass the filter, in module and rail order. */
export function adminEntries(modules: Iterable<ModuleRecord>, filter: AdminFilter): AdminEntry[] {
  const text = filter.text.trim().toLowerCase();
  const out: AdminEntry[] = [];
  for (const module of modules) {
    for (const rail of module.rails.values()) {
      if (filter.kind !== undefined && rail.kind !== filter.kind) continue;
      if (filter.subtype !== undefined && rail.subtype !== filter.subtype) continue;
      if (filter.discontinued !== undefined && (rail.catalogStatus !== "active") !== filter.discontinued) continue;
      if (text !== "" && ![rail.id, module.name, rail.texts.remark ?? ""].some((field) => field.toLowerCase().includes(text))) continue;
      out.push({ module: module.name, rail });
    }
  }
  return out;
}

/** "{count} of {total} element(s)", or "0 elements". */
export function countText(count: number, total: number): string {
  if (count === 0) return t("admin-none", "0 elements");
  const template = total === 1 ? t("admin-count-one", "{count} of {total} element") : t("admin-count", "{count} of {total} elements");
  return template.replace("{count}", String(count)).replace("{total}", String(total));
}

/** The tab's content; `open` shows a module's rail in the editor. */
export function adminTab(libraries: ModuleRegistry, open: (module: string, rail: string) => void): HTMLElement {
  const tab = document.createElement("div");
  tab.className = "module-editor-admin";
  const status = document.createElement("p");
  status.className = "module-editor-admin-status";
  const text = document.createElement("input");
  text.className = "module-editor-admin-text";
  text.placeholder = t("admin-filter", "Filter");
  const kind = document.createElement("select");
  kind.className = "module-editor-admin-kind";
  kind.add(new Option(t("all-kinds", "All kinds"), ""));
  for (const name of RAIL_KINDS) kind.add(new Option(name, name));
  const subtype = document.createElement("select");
  subtype.className = "module-editor-admin-subtype";
  subtype.add(new Option(t("admin-all-subtypes", "All subtypes"), ""));
  for (const name of new Set([...SWITCH_SUBTYPES, ...SPECIAL_SUBTYPES])) if (name !== "none") subtype.add(new Option(name, name));
  const discontinued = document.createElement("select");
  discontinued.className = "module-editor-admin-discontinued";
  discontinued.add(new Option(t("admin-all-states", "All states"), ""));
  discontinued.add(new Option(t("status-active", "Active"), "active"));
  discontinued.add(new Option(t("status-discontinued", "Discontinued"), "discontinued"));
  const list = document.createElement("select");
  list.className = "module-editor-admin-list";
  list.size = 16;
  const count = document.createElement("p");
  count.className = "module-editor-admin-count";
  const modules: ModuleRecord[] = [];
  let entries: AdminEntry[] = [];
  const show = () => {
    entries = adminEntries(modules, {
      text: text.value,
      kind: kind.value === "" ? undefined : (kind.value as RailKind),
      subtype: subtype.value === "" ? undefined : (subtype.value as RailSubtype),
      discontinued: discontinued.value === "" ? undefined : discontinued.value === "discontinued",
    });
    list.replaceChildren(...entries.map((entry, i) => new Option(`${entry.module}:${entry.rail.id}`, String(i))));
    count.textContent = countText(entries.length, modules.reduce((sum, module) => sum + module.rails.size, 0));
  };
  for (const control of [text, kind, subtype, discontinued]) control.addEventListener(control === text ? "input" : "change", show);
  list.addEventListener("change", () => {
    const entry = entries[Number(list.value)];
    if (entry !== undefined) open(entry.module, entry.rail.id);
  });
  tab.append(status, text, kind, subtype, discontinued, list, count);
  // A module that fails to load is left out and told; the others are listed.
  void Promise.allSettled([...libraries.allModuleInfos().keys()].map((name) => libraries.whenLoaded(name))).then((results) => {
    for (const result of results) if (result.status === "fulfilled") modules.push(result.value);
    modules.sort((a, b) => a.name.localeCompare(b.name));
    const failed = results.filter((result) => result.status === "rejected");
    if (failed.length > 0) console.error("Error loading modules", ...failed.map((result) => (result as PromiseRejectedResult).reason));
    status.textContent = failed.length > 0 ? t("admin-load-failed", "Error loading modules") : t("admin-loaded", "{count} modules loaded").replace("{count}", String(modules.length));
    show();
  });
  return tab;
}
