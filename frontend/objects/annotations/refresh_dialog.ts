// "Refresh Track Annotations": the plan's annotation list, one row per
// region (an unanchored or unresolved marker has a row of its own), with its
// number, name, kind, track, mouths and status; rows that need a refresh
// start marked. "Refresh" applies every distinct region of the marked rows
// once in one undo step and reports what it did; "Select in plan" selects
// their markers; editing a row's name sets the `regionId` of its markers in
// one step.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { ANNOTATION_KINDS, TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import { RefExt } from "../../track/placed/ref_ext";
import { isAnchored, markerStatus, refreshMarkers, regionKey, regionOfMarker, regionsOf, type ProductContext, type Region, type RegionStatus } from "./region_products";

export const HELP_PAGE = "track-annotations";

/** A row of the annotation list. */
export interface AnnotationRow {
  markers: TrackAnnotation[];
  /** "region:" and the sorted marker ids joined by ",". */
  id: string;
  kind: AnnotationKind;
  regionId: string;
  track: string;
  markerCount: number;
  /** The row's number among the region rows; none for a marker in no region. */
  row: number | undefined;
  status: RegionStatus;
}

/** The track name of an anchored marker: the piece's rail name, else its module, else its id. */
function trackName(marker: TrackAnnotation, context: ProductContext): string {
  const anchor = marker.anchor();
  const piece = anchor === undefined ? undefined : context.model.find(anchor.elementId);
  if (!(piece instanceof RefExt)) return "";
  return piece.railName || piece.moduleName || piece.id;
}

/** The plan's annotation list: region rows first in the order of their lowest marker id, then the markers in no region. */
export function annotationRows(context: ProductContext): AnnotationRow[] {
  const markers = context.model
    .allElements()
    .filter((e): e is TrackAnnotation => e instanceof TrackAnnotation)
    .sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const regions = new Map<AnnotationKind, Region[]>();
  const byRegion = new Map<string, TrackAnnotation[]>();
  const alone: TrackAnnotation[] = [];
  for (const marker of markers) {
    const kind = marker.annotationKind;
    if (!regions.has(kind)) regions.set(kind, regionsOf(context.model, kind));
    const region = isAnchored(marker, context.model) ? regionOfMarker(marker, context.model, regions.get(kind)) : undefined;
    if (region === undefined) {
      alone.push(marker);
      continue;
    }
    const key = `${kind}:${regionKey(region)}`;
    const list = byRegion.get(key);
    if (list === undefined) byRegion.set(key, [marker]);
    else list.push(marker);
  }
  const row = (group: TrackAnnotation[], number: number | undefined): AnnotationRow => {
    const first = group[0]!;
    return {
      markers: group,
      id: `region:${group.map((m) => m.id).join(",")}`,
      kind: first.annotationKind,
      regionId: first.parameters.get("regionId", "s") ?? "",
      track: trackName(first, context),
      markerCount: group.length,
      row: number,
      status: markerStatus(first, context, regions.get(first.annotationKind)),
    };
  };
  return [...[...byRegion.values()].map((group, i) => row(group, i + 1)), ...alone.map((marker) => row([marker], undefined))];
}

const STATUS_TEXTS: Readonly<Record<RegionStatus, string>> = {
  applied: "applied",
  stale: "stale",
  inconsistent: "inconsistent",
  unresolved: "unresolved",
  dangling: "not on a track",
};

function statusText(status: RegionStatus): string {
  switch (status) {
    case "applied":
      return tr("status-applied", STATUS_TEXTS.applied, "annotation-refresh-dialog");
    case "stale":
      return tr("status-stale", STATUS_TEXTS.stale, "annotation-refresh-dialog");
    case "inconsistent":
      return tr("status-inconsistent", STATUS_TEXTS.inconsistent, "annotation-refresh-dialog");
    case "unresolved":
      return tr("status-unresolved", STATUS_TEXTS.unresolved, "annotation-refresh-dialog");
    default:
      return tr("status-dangling", STATUS_TEXTS.dangling, "annotation-refresh-dialog");
  }
}

function kindText(kind: AnnotationKind): string {
  return tr(`kind-${kind}`, ANNOTATION_KINDS[kind]?.label ?? kind, "annotation-refresh-dialog");
}

/** Whether the row starts marked: its region needs a refresh or cannot be applied. */
export function startsMarked(row: AnnotationRow): boolean {
  return row.status === "stale" || row.status === "inconsistent" || row.status === "unresolved";
}

/** Sets the `regionId` of the row's markers in one step. */
export function renameRow(editor: VectorEditor, row: AnnotationRow, name: string): void {
  const model = editor.model;
  model.inChangeGroup(() => {
    for (const marker of row.markers) {
      const current = model.find(marker.id);
      if (!(current instanceof TrackAnnotation)) continue;
      const copy = current.clone() as TrackAnnotation;
      copy.context = current.context;
      copy.parameters.set("regionId", "s", name);
      model.replace(current.id, copy);
    }
  });
  editor.rebuildScene();
}

/** Refreshes the marked rows' regions in one step; answers the report: the message and, when something was left, the warning. */
export function refreshRows(editor: VectorEditor, context: ProductContext, rows: readonly AnnotationRow[]): { message: string; warning: string | undefined } {
  const counts = editor.model.inChangeGroup(() => refreshMarkers(rows.flatMap((row) => row.markers), context));
  editor.rebuildScene();
  const message = tr("refreshed", "Refreshed {0} region(s).", "annotation-refresh-dialog").replace("{0}", String(counts.applied));
  const left = counts.inconsistent + counts.unresolved + counts.notAnchored > 0;
  const warning = left
    ? tr("not-applied", "{0} inconsistent, {1} unresolved, {2} not on a track — those were not applied.", "annotation-refresh-dialog")
        .replace("{0}", String(counts.inconsistent))
        .replace("{1}", String(counts.unresolved))
        .replace("{2}", String(counts.notAnchored))
    : undefined;
  return { message, warning };
}

function headerRow(): HTMLTableRowElement {
  const head = element("tr", "annotation-refresh-head");
  const names: [string, string][] = [
    ["column-region", "Region"],
    ["column-name", "Name"],
    ["column-kind", "Kind"],
    ["column-track", "Track"],
    ["column-mouths", "Mouths"],
    ["column-status", "Status"],
  ];
  head.append(element("th", "annotation-refresh-mark"));
  for (const [key] of names) head.append(element("th", `annotation-refresh-${key}`, columnTitle(key)));
  return head;
}

function columnTitle(key: string): string {
  switch (key) {
    case "column-region":
      return tr("column-region", "Region", "annotation-refresh-dialog");
    case "column-name":
      return tr("column-name", "Name", "annotation-refresh-dialog");
    case "column-kind":
      return tr("column-kind", "Kind", "annotation-refresh-dialog");
    case "column-track":
      return tr("column-track", "Track", "annotation-refresh-dialog");
    case "column-mouths":
      return tr("column-mouths", "Mouths", "annotation-refresh-dialog");
    default:
      return tr("column-status", "Status", "annotation-refresh-dialog");
  }
}

/** Opens the dialog over the editor's plan. */
export async function openRefreshDialog(editor: VectorEditor, context: ProductContext): Promise<void> {
  const rows = annotationRows(context);
  const marked = new Set(rows.filter(startsMarked));
  const content = element("div", "annotation-refresh-dialog");
  if (rows.length > 0) {
    const table = element("table", "annotation-refresh-table");
    table.append(headerRow());
    for (const row of rows) {
      const line = element("tr", "annotation-refresh-row");
      line.dataset["id"] = row.id;
      const mark = element("input", "annotation-refresh-check");
      mark.type = "checkbox";
      mark.checked = marked.has(row);
      mark.addEventListener("change", () => (mark.checked ? marked.add(row) : marked.delete(row)));
      const name = element("input", "annotation-refresh-name");
      name.value = row.regionId;
      name.addEventListener("change", () => renameRow(editor, row, name.value));
      const cell = (className: string, child: HTMLElement | string) => {
        const td = element("td", className);
        td.append(child);
        return td;
      };
      line.append(
        cell("annotation-refresh-mark", mark),
        cell("annotation-refresh-region", row.row === undefined ? "-" : String(row.row)),
        cell("annotation-refresh-name-cell", row.markers.length > 0 ? name : "-"),
        cell("annotation-refresh-kind", kindText(row.kind)),
        cell("annotation-refresh-track", row.track === "" ? "-" : row.track),
        cell("annotation-refresh-mouths", row.markerCount > 0 ? String(row.markerCount) : "-"),
        cell("annotation-refresh-status", statusText(row.status)),
      );
      table.append(line);
    }
    content.append(table);
  }
  content.append(
    element(
      "p",
      "annotation-refresh-note",
      rows.length > 0
        ? tr("note", "Refresh recomputes the marked regions from the current track layout.", "annotation-refresh-dialog")
        : tr("empty", "This plan has no track annotations yet.", "annotation-refresh-dialog"),
    ),
  );
  const result = await openDialog(tr("title", "Refresh Track Annotations", "annotation-refresh-dialog"), content, rows.length > 0 ? ["CLOSE", "NO", "OK"] : ["CLOSE"], {
    headerIcons: [manualHeaderIcon(HELP_PAGE)],
    texts: {
      CLOSE: tr("cancel", "Cancel", "annotation-refresh-dialog"),
      NO: tr("select-in-plan", "Select in plan", "annotation-refresh-dialog"),
      OK: tr("refresh", "Refresh", "annotation-refresh-dialog"),
    },
  });
  const chosen = rows.filter((row) => marked.has(row));
  if (result === "NO") {
    editor.selectIds(chosen.flatMap((row) => row.markers.map((marker) => marker.id)));
    return;
  }
  if (result !== "OK" || chosen.length === 0) return;
  const report = refreshRows(editor, context, chosen);
  editor.ui.notify("info", report.message);
  if (report.warning !== undefined) editor.ui.notify("warning", report.warning);
}
