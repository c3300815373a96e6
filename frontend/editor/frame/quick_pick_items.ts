// The content of the quick-pick bar: the pieces of the activated and loaded
// track libraries, filtered by catalogue status and search text, in the bar's
// order (kind, curves by radius, then path length), with each cell's badge.
import type { Rail } from "../../track/model/rail";
import type { RailKind } from "../../track/model/rail_kinds";

export interface QuickPickItem {
  moduleName: string;
  rail: Rail;
  badge: string;
}

/** The libraries as the bar reads them: name → pieces by name. */
export interface QuickPickSource {
  moduleName: string;
  rails: Iterable<Rail>;
}

const KIND_ORDER: readonly RailKind[] = ["straight", "curve", "switch", "crossing", "crossswitch", "flex", "transition", "special"];

function kindRank(kind: RailKind): number {
  const rank = KIND_ORDER.indexOf(kind);
  return rank < 0 ? KIND_ORDER.length : rank;
}

function leadingNumber(text: string | undefined): number {
  const value = Number.parseFloat(text ?? "");
  return Number.isFinite(value) ? value : Number.POSITIVE_INFINITY;
}

/** "R" + radius + " " + angle + "°", "R" + radius, or the length; none for flex and special pieces. */
export function badgeText(rail: Rail): string {
  if (rail.kind === "flex" || rail.kind === "special") return "";
  const { radius, angle, length } = rail.info();
  if (radius && angle) return `R${radius} ${angle}°`;
  if (radius) return `R${radius}`;
  return length ?? "";
}

/** Deprecated pieces never show; active ones always; others only with the discontinued ones. */
export function shownByStatus(rail: Rail, showDiscontinued: boolean): boolean {
  if (rail.catalogStatus === "deprecated") return false;
  return rail.catalogStatus === "active" || showDiscontinued;
}

/** The search matches the name, id, library name, remark or badge, ignoring case. */
export function matchesSearch(item: QuickPickItem, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  const { rail } = item;
  return [rail.displayName(), rail.id, item.moduleName, rail.info().remark ?? "", item.badge].some((text) => text.toLowerCase().includes(needle));
}

export function compareItems(a: QuickPickItem, b: QuickPickItem): number {
  const byKind = kindRank(a.rail.kind) - kindRank(b.rail.kind);
  if (byKind !== 0) return byKind;
  if (a.rail.kind === "curve") {
    const ra = leadingNumber(a.rail.info().radius);
    const rb = leadingNumber(b.rail.info().radius);
    if (ra !== rb) return ra < rb ? -1 : 1;
  }
  return a.rail.totalPathLength() - b.rail.totalPathLength();
}

export interface QuickPickFilter {
  showDiscontinued: boolean;
  search: string;
  /** The kinds the rail-type filter shows; all when absent. Pieces of other kinds count as "special". */
  kinds?: ReadonlySet<string>;
}

export function quickPickItems(sources: readonly QuickPickSource[], options: QuickPickFilter): QuickPickItem[] {
  const items: QuickPickItem[] = [];
  for (const source of sources) {
    for (const rail of source.rails) {
      if (!shownByStatus(rail, options.showDiscontinued)) continue;
      if (options.kinds !== undefined && !options.kinds.has(rail.kind === "unknown" ? "special" : rail.kind)) continue;
      const item = { moduleName: source.moduleName, rail, badge: badgeText(rail) };
      if (matchesSearch(item, options.search)) items.push(item);
    }
  }
  return items.sort(compareItems);
}

/** The type text of the hover bubble: the kind, with the subtype for switches and specials. */
export function typeText(rail: Rail): string {
  if ((rail.kind === "switch" || rail.kind === "special") && rail.subtype !== "none") return `${rail.kind}-${rail.subtype.replaceAll("_", "-")}`;
  return rail.kind;
}
