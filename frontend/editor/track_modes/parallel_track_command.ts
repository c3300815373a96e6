// "Parallel track…": the dialog with spacing, side and what the track is made
// of, its status line, and the preview mode "parallel-track-preview" that
// draws what OK would lay; OK lays it in one undo step, joins its ends and
// keeps the spacing in `quarn.parallelTrackSpacing`.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { RefExt } from "../../track/placed/ref_ext";
import type { Rail } from "../../track/model/rail";
import { cataloguePieces, type CataloguePiece } from "../../track/tools/gap_catalogue";
import { chainRuns, layParallel, offsetRecords, prepareRun, SCENERY_MANUFACTURER, spacingSuggestions, type FlexChoice, type ParallelRecord, type PreparedRun } from "../../track/tools/parallel_track";
import type { VectorEditor } from "../core/vector_editor";
import { PARALLEL_TRACK_SPACING } from "../frame/frame_settings";
import { layPieces, TrackPreviewMode, usableFlex, usableModules, type ModuleSource } from "./close_gap_command";
import { librariesOf } from "./track_mode_support";
import { element } from "../../platform/ui/element";

const PREFIX = "parallel-track";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);
const SPACING_SETTING = PARALLEL_TRACK_SPACING;

export type ParallelSide = "left" | "right" | "both";

export interface ParallelRequest {
  spacing: number;
  side: ParallelSide;
  onlyFlex: boolean;
  /** Index into the usable flex pieces (the first when unset). */
  flex?: number;
}

export interface ParallelProposal {
  pieces: RefExt[];
  /** The status line; empty when all is well. */
  status: string;
}

interface Setup {
  catalogue: CataloguePiece[];
  /** The usable flex pieces, the selected piece's module first. */
  flex: FlexChoice[];
  gauge: number;
  selected: RefExt[];
  /** Pieces of our own scenery modules. */
  scenery: (piece: RefExt) => boolean;
}

function selectedPieces(editor: VectorEditor): RefExt[] {
  return editor.selectedElements().filter((e): e is RefExt => e instanceof RefExt);
}

function setupFor(editor: VectorEditor, active: Iterable<string>): Setup | undefined {
  const selected = selectedPieces(editor);
  const source = editor.model.context.data.get("modules") as Partial<ModuleSource> | undefined;
  if (selected.length === 0 || typeof source?.record !== "function") return undefined;
  const modules = usableModules(source as ModuleSource, selected[0]!, active);
  const catalogue = cataloguePieces(modules);
  const flex = usableFlex(modules);
  const gauge = (source as ModuleSource).record(selected[0]!.moduleName)?.gauge ?? 16.5;
  const scenery = (piece: RefExt) => (source as ModuleSource).record(piece.moduleName)?.info.manufacturer === SCENERY_MANUFACTURER;
  return { catalogue, flex, gauge, selected, scenery };
}

/** What stays the same while the dialog is open: the setup, the runs of the selection and their prepared segments. */
interface ParallelPlanner {
  editor: VectorEditor;
  setup: Setup | undefined;
  findRail: ((moduleName: string, railName: string) => Rail | undefined) | undefined;
  prepared: PreparedRun[];
  enders: number;
}

function plannerFor(editor: VectorEditor, active: Iterable<string>): ParallelPlanner {
  const setup = setupFor(editor, active);
  const libraries = librariesOf(editor);
  const findRail = libraries === undefined ? undefined : (m: string, r: string) => libraries.findRail(m, r);
  if (setup === undefined) return { editor, setup, findRail, prepared: [], enders: 0 };
  const { runs, enders } = chainRuns(setup.selected, setup.scenery);
  return { editor, setup, findRail, prepared: runs.map(prepareRun), enders };
}

/** The pieces a request would lay and the dialog's status line. */
export function proposeParallel(editor: VectorEditor, active: Iterable<string>, request: ParallelRequest): ParallelProposal {
  return proposeWith(plannerFor(editor, active), request);
}

function proposeWith(planner: ParallelPlanner, request: ParallelRequest): ParallelProposal {
  const { editor, setup, findRail } = planner;
  const none = (status: string): ParallelProposal => ({ pieces: [], status });
  if (setup === undefined || findRail === undefined) return none(t("select-track", "Select the track to lay a parallel to"));
  const flex = setup.flex[request.flex ?? 0] ?? setup.flex[0];
  if (setup.catalogue.length === 0 && flex === undefined) return none(t("no-track", "No straights, curves or flex track of this gauge and scale in the active modules"));
  if (!(request.spacing > 0)) return none(t("no-spacing", "Enter the spacing between the two tracks"));
  if (request.spacing < setup.gauge) return none(t("narrow", "The spacing is narrower than the gauge"));
  if (request.onlyFlex && flex === undefined) return none(t("no-flex", "No flex track of this gauge and scale in the active modules"));
  const offsets = request.side === "left" ? [request.spacing] : request.side === "right" ? [-request.spacing] : [request.spacing, -request.spacing];
  const records: ParallelRecord[] = [];
  for (const offset of offsets) {
    for (const run of planner.prepared) {
      const laid = offsetRecords(run, offset);
      if (laid === "too-tight") return none(t("too-wide", "The spacing is wider than the radius of a curve in the run"));
      if (laid === "no-parallel") return none(t("no-parallel", "A piece of the run has no parallel"));
      records.push(...laid);
    }
  }
  const used = new Set<string>();
  const newId = () => {
    const id = editor.model.newId(used);
    used.add(id);
    return id;
  };
  const laid = layParallel(records, setup.catalogue, findRail, flex, request.onlyFlex, newId);
  const count = `${laid.missing}/${records.length} `;
  if (laid.missing > 0 && flex === undefined) {
    return none(count + t("missing", "pieces have no catalogue piece, and the active modules have no flex track of this gauge and scale to lay them with"));
  }
  const notes: string[] = [];
  if (laid.missing > 0) notes.push(count + t("become-flex", "pieces have no catalogue piece and become flex track"));
  if (planner.enders > 0) notes.push(`${t("enders", "Turnouts, crossings and buffer stops end a run and get no parallel")} (${planner.enders})`);
  return { pieces: laid.pieces, status: notes.join(" ") };
}

/** The spacing the dialog starts with: the stored one when above 0, else the first suggestion, else four gauges. */
export function defaultSpacing(editor: VectorEditor, active: Iterable<string>): number {
  const settings = editor.settings;
  const stored = settings.isRegisteredAs(SPACING_SETTING, "FLOAT") ? settings.getFloat(SPACING_SETTING) : 0;
  if (stored > 0) return stored;
  const setup = setupFor(editor, active);
  if (setup === undefined) return 0;
  return spacingSuggestions(setup.catalogue, setup.gauge)[0] ?? 4 * setup.gauge;
}

function labelled(label: string, control: HTMLElement): HTMLElement {
  const row = element("label", "parallel-track-field");
  const text = document.createElement("span");
  text.textContent = label;
  row.append(text, control);
  return row;
}

function choice(className: string, options: readonly [string, string][]): HTMLSelectElement {
  const select = element("select", className);
  for (const [value, text] of options) {
    const option = document.createElement("option");
    option.value = value;
    option.textContent = text;
    select.append(option);
  }
  return select;
}

/** The dialog "Parallel track". */
export async function openParallelTrackDialog(editor: VectorEditor, active: Iterable<string>): Promise<void> {
  const names = [...active];
  if (selectedPieces(editor).length === 0) {
    editor.ui.notify("warning", t("select-track", "Select the track to lay a parallel to"));
    return;
  }
  const setup = setupFor(editor, names);
  const content = element("div", "parallel-track-dialog");
  const spacing = document.createElement("input");
  spacing.type = "number";
  spacing.step = "0.1";
  spacing.className = "parallel-track-spacing";
  spacing.value = String(defaultSpacing(editor, names));
  const suggestions = choice("parallel-track-suggestions", [["", t("from-catalogue", "From the catalogue…")], ...(setup === undefined ? [] : spacingSuggestions(setup.catalogue, setup.gauge).map((s): [string, string] => [String(s), `${s} mm`]))]);
  const side = choice("parallel-track-side", [["left", t("left", "Left of the run")], ["right", t("right", "Right of the run")], ["both", t("both", "Both sides")]]);
  const madeOf = choice(
    "parallel-track-made-of",
    setup !== undefined && setup.catalogue.length > 0 ? [["catalogue", t("catalogue", "Catalogue pieces, flex track where none fits")], ["flex", t("flex", "Flex track")]] : [["flex", t("flex", "Flex track")]],
  );
  const flexPieces = setup?.flex ?? [];
  const flexChoice = choice("parallel-track-flex", flexPieces.map((f, i): [string, string] => [String(i), f.rail.name]));
  const status = element("div", "parallel-track-status");
  content.append(labelled(t("spacing", "Spacing"), spacing), suggestions, labelled(t("side", "Side"), side), labelled(t("made-of", "Made of"), madeOf));
  if (flexPieces.length > 1) content.append(labelled(t("flex-track", "Flex track"), flexChoice));
  content.append(status);
  const preview = new TrackPreviewMode("parallel-track-preview");
  editor.enterMode(preview);
  // The dialog is modal: the selection and the plan stay as they are while the request changes.
  const planner = plannerFor(editor, names);
  let proposal: ParallelProposal = { pieces: [], status: "" };
  let enableOk: (enabled: boolean) => void = () => undefined;
  const request = (): ParallelRequest => ({ spacing: Number(spacing.value), side: side.value as ParallelSide, onlyFlex: madeOf.value === "flex", flex: Number(flexChoice.value || 0) });
  const update = () => {
    proposal = proposeWith(planner, request());
    status.textContent = proposal.status;
    preview.show(proposal.pieces);
    enableOk(proposal.pieces.length > 0);
  };
  suggestions.addEventListener("change", () => {
    if (suggestions.value !== "") spacing.value = suggestions.value;
    suggestions.value = "";
    update();
  });
  for (const control of [spacing, side, madeOf]) control.addEventListener("input", update);
  for (const control of [side, madeOf, flexChoice]) control.addEventListener("change", update);
  const result = await openDialog(t("title", "Parallel track"), content, ["CLOSE", "OK"], {
    titleKey: `${PREFIX}/title`,
    okEnabler: (enable) => {
      enableOk = enable;
      update();
    },
  });
  if (editor.mode === preview) editor.leaveMode();
  if (result !== "OK" || proposal.pieces.length === 0) return;
  layPieces(editor, proposal.pieces);
  if (editor.settings.isRegisteredAs(SPACING_SETTING, "FLOAT")) editor.settings.setFloat(SPACING_SETTING, request().spacing);
}

export function parallelTrackMenuEntries(editor: VectorEditor, active: () => Iterable<string>): MenuTreeEntry[] {
  if (selectedPieces(editor).length === 0) return [];
  return [{ id: "parallelTrack", key: "menu", namespace: "app", prefix: PREFIX, title: "Parallel track…", action: () => void openParallelTrackDialog(editor, active()) }];
}
