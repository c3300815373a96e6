// "Close gap with pieces…": with two pieces selected, the catalogue pieces of
// the usable modules that close the gap between their nearest free ends.
// The dialog steps through the solutions (buttons and arrow keys) while the
// preview mode "close-gap-preview" draws the shown one; OK lays it in one
// undo step and joins its ends.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { toDegrees } from "../../platform/core/angles";
import type { Rail } from "../../track/model/rail";
import { RefExt } from "../../track/placed/ref_ext";
import { cataloguePieces, type CataloguePiece } from "../../track/tools/gap_catalogue";
import { gapEnds, layGapPieces, pieceSummary } from "../../track/tools/gap_ends";
import { allowedRadius, autoFlexFit, autoFlexPieces } from "../../track/tools/auto_flex";
import type { FlexChoice } from "../../track/tools/parallel_track";
import { Properties } from "../../document/plan/properties";
import { solveGap, type GapSolution } from "../../track/tools/gap_solver";
import type { VectorEditor } from "../core/vector_editor";
import { EditorMode } from "../modes/editor_mode";
import { joinNewPieces, librariesOf } from "./track_mode_support";
import { element } from "../../platform/ui/element";

const PREFIX = "close-gap";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

/** What the tool needs of the library registry: the loaded records of modules by name. */
export interface ModuleSource {
  record(name: string): { state: number; gauge: number; info: { scale?: number; manufacturer?: string }; rails: Map<string, Rail> } | undefined;
}

function isModuleSource(value: unknown): value is ModuleSource {
  return typeof (value as Partial<ModuleSource> | undefined)?.record === "function";
}

/** The loaded modules among the active ones that match the piece's gauge and scale, the piece's own first. */
export function usableModules(source: ModuleSource, piece: RefExt, active: Iterable<string>): { name: string; rails: Rail[] }[] {
  const own = source.record(piece.moduleName);
  if (own === undefined || own.state !== 3) return [];
  const out = [{ name: piece.moduleName, rails: [...own.rails.values()] }];
  for (const name of active) {
    if (name === piece.moduleName) continue;
    const record = source.record(name);
    if (record === undefined || record.state !== 3 || Math.abs(record.gauge - own.gauge) >= 0.01) continue;
    if (record.info.scale !== undefined && own.info.scale !== undefined && record.info.scale !== own.info.scale) continue;
    out.push({ name, rails: [...record.rails.values()] });
  }
  return out;
}

/** The flex pieces of the modules that automatic tools may lay (not marked `lflex`). */
export function usableFlex(modules: readonly { name: string; rails: Rail[] }[]): FlexChoice[] {
  return modules.flatMap((module) => module.rails.filter((rail) => rail.kind === "flex" && !rail.noAutoFlex).map((rail) => ({ moduleName: module.name, rail })));
}

/** The two selected pieces, when exactly two pieces are selected. */
export function gapSelection(editor: VectorEditor): [RefExt, RefExt] | undefined {
  const selected = editor.selectedElements();
  return selected.length === 2 && selected.every((e) => e instanceof RefExt) ? (selected as [RefExt, RefExt]) : undefined;
}

export interface GapProposal {
  solutions: GapSolution[];
  /** The pieces each solution lays. */
  pieces: RefExt[][];
  /** Why there is nothing to lay. */
  problem?: string;
}

function planPieces(editor: VectorEditor): RefExt[] {
  return editor.model.allElements().filter((e): e is RefExt => e instanceof RefExt);
}

/** The solutions for the selection and the pieces each would lay. */
export function proposeGap(editor: VectorEditor, active: Iterable<string>): GapProposal {
  const pair = gapSelection(editor);
  const libraries = librariesOf(editor);
  const source = editor.model.context.data.get("modules");
  if (pair === undefined || libraries === undefined || !isModuleSource(source)) return { solutions: [], pieces: [], problem: t("select-two", "Select the two pieces whose gap is to be closed") };
  const plan = planPieces(editor);
  const ends = gapEnds(pair[0], pair[1], plan);
  if (ends === undefined) return { solutions: [], pieces: [], problem: t("no-free-ends", "The two pieces have no free ends to join") };
  const catalogue: CataloguePiece[] = cataloguePieces(usableModules(source, pair[0], active));
  if (catalogue.length === 0) return { solutions: [], pieces: [], problem: t("no-catalogue", "No straights or curves of this gauge and scale in the active modules") };
  const solutions = solveGap(catalogue, ends.from, ends.target);
  if (solutions.length === 0) return { solutions, pieces: [], problem: t("no-solution", "No combination of pieces closes this gap; try Auto-flex") };
  const newId = newIds(editor);
  const pieces = solutions.map((s) => layGapPieces(s.pieces, ends.first.pose, pair[0], (m, r) => libraries.findRail(m, r), newId) ?? []);
  return { solutions, pieces };
}

/** "1/3: 2× QH 2230 Straight, … — 4 pieces, 0.0 mm, 0.00°". */
export function solutionLine(solutions: readonly GapSolution[], index: number): string {
  const s = solutions[index]!;
  const names = pieceSummary(s.pieces.map((p) => p.piece.railName));
  return `${index + 1}/${solutions.length}: ${names} — ${s.pieces.length} ${t("pieces", "pieces")}, ${s.positionError.toFixed(1)} mm, ${toDegrees(s.angleError).toFixed(2)}°`;
}

/** Lays the pieces in one undo step and joins their ends. */
export function layPieces(editor: VectorEditor, pieces: readonly RefExt[]): void {
  const model = editor.model;
  model.inChangeGroup(() => {
    model.add(pieces);
    joinNewPieces(editor, pieces.map((p) => model.find(p.id)).filter((e): e is RefExt => e instanceof RefExt), true);
  });
  editor.rebuildScene();
  editor.select(pieces.flatMap((p) => model.find(p.id) ?? []), true);
}

/** Draws the routes of candidate pieces as hints while a track tool's dialog is open. */
export class TrackPreviewMode extends EditorMode {
  constructor(readonly name: string) {
    super();
  }

  show(pieces: readonly RefExt[]): void {
    const hints = this.context?.hints;
    if (hints === undefined) return;
    hints.clear();
    for (const piece of pieces) {
      const world = piece.worldTransform(true);
      for (const route of piece.placedRoutes()) hints.addPath(route.polyline.points.map((p) => world.applyToPoint(p)), { r: 0.1, g: 0.5, b: 1, a: 1 });
    }
    hints.update();
    this.context?.requestRedraw();
  }

  leave(): void {
    this.context?.hints.clear();
    this.context?.hints.update();
  }
}

/** The dialog "Close gap with pieces". */
export async function openCloseGapDialog(editor: VectorEditor, active: Iterable<string>): Promise<void> {
  const proposal = proposeGap(editor, active);
  if (proposal.problem !== undefined) {
    editor.ui.notify("warning", proposal.problem);
    return;
  }
  const { solutions, pieces } = proposal;
  const preview = new TrackPreviewMode("close-gap-preview");
  editor.enterMode(preview);
  let index = 0;
  const content = element("div", "close-gap-dialog");
  const line = element("div", "close-gap-solution");
  const previous = element("button", "close-gap-previous", t("previous", "Previous solution (←)"));
  const next = element("button", "close-gap-next", t("next", "Next solution (→)"));
  const show = (step: number) => {
    index = (index + step + solutions.length) % solutions.length;
    line.textContent = solutionLine(solutions, index);
    preview.show(pieces[index]!);
  };
  previous.addEventListener("click", () => show(-1));
  next.addEventListener("click", () => show(1));
  const keys = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    event.stopPropagation();
    show(event.key === "ArrowLeft" ? -1 : 1);
  };
  document.addEventListener("keydown", keys, { capture: true });
  const buttons = element("div", "close-gap-steps");
  buttons.append(previous, next);
  content.append(line, buttons);
  show(0);
  const result = await openDialog(t("title", "Close gap with pieces"), content, ["CLOSE", "OK"], { titleKey: `${PREFIX}/title` });
  document.removeEventListener("keydown", keys, { capture: true });
  if (editor.mode === preview) editor.leaveMode();
  if (result === "OK" && pieces[index]!.length > 0) layPieces(editor, pieces[index]!);
}

function newIds(editor: VectorEditor): () => string {
  const used = new Set<string>();
  return () => {
    const id = editor.model.newId(used);
    used.add(id);
    return id;
  };
}

/** The flex pieces Auto-flex can lay for the selection. */
export function autoFlexChoices(editor: VectorEditor, active: Iterable<string>): FlexChoice[] {
  const pair = gapSelection(editor);
  const source = editor.model.context.data.get("modules");
  if (pair === undefined || !isModuleSource(source)) return [];
  return usableFlex(usableModules(source, pair[0], active));
}

/** Fills the gap with the flex piece by the line-and-arc fit and lays the pieces in one undo step; false when nothing fits. */
export function autoFlex(editor: VectorEditor, active: Iterable<string>, flex: FlexChoice): boolean {
  const pair = gapSelection(editor);
  const source = editor.model.context.data.get("modules");
  if (pair === undefined || !isModuleSource(source)) return false;
  const ends = gapEnds(pair[0], pair[1], planPieces(editor));
  const fail = () => {
    editor.ui.notify("warning", t("auto-flex-failed", "Flex track cannot be fitted into this gap"));
    return false;
  };
  if (ends === undefined) return fail();
  const planMinimum = (editor.model.existingProperties() ?? new Properties()).minTrackRadius();
  const radii = cataloguePieces(usableModules(source, pair[0], active)).flatMap((p) => (p.curvature > 0 ? [1 / p.curvature] : []));
  const segments = autoFlexFit(ends, allowedRadius(flex, planMinimum), radii);
  const pieces = segments === undefined ? undefined : autoFlexPieces(segments, ends, flex, newIds(editor));
  if (pieces === undefined || pieces.length === 0) return fail();
  layPieces(editor, pieces);
  return true;
}

/** "Auto-flex" with one flex piece; with several a submenu of them, grouped by module when they come from more than one. */
function autoFlexEntry(editor: VectorEditor, active: () => Iterable<string>): MenuTreeEntry[] {
  const choices = autoFlexChoices(editor, active());
  const title = { key: "auto-flex", namespace: "app", prefix: PREFIX, title: "Auto-flex" };
  if (choices.length === 0) return [];
  const item = (flex: FlexChoice, i: number): MenuTreeEntry => ({ id: `autoFlex-${i}`, title: flex.rail.name, action: () => void autoFlex(editor, active(), flex) });
  if (choices.length === 1) return [{ id: "autoFlex", ...title, action: () => void autoFlex(editor, active(), choices[0]!) }];
  const modules = [...new Set(choices.map((c) => c.moduleName))];
  const children =
    modules.length === 1
      ? choices.map(item)
      : modules.map((name): MenuTreeEntry => ({ id: `autoFlex-module-${name}`, title: name, children: choices.flatMap((c, i) => (c.moduleName === name ? [item(c, i)] : [])) }));
  return [{ id: "autoFlex", ...title, children }];
}

export function closeGapMenuEntries(editor: VectorEditor, active: () => Iterable<string>): MenuTreeEntry[] {
  if (gapSelection(editor) === undefined) return [];
  return [{ id: "closeGap", key: "menu", namespace: "app", prefix: PREFIX, title: "Close gap with pieces…", action: () => void openCloseGapDialog(editor, active()) }, ...autoFlexEntry(editor, active)];
}
