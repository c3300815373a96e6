// "Create helix…": the dialog that asks for turns and rise per turn with a
// live summary, then stacks the selected curve into a helix in one undo step.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { RefExt } from "../../track/placed/ref_ext";
import { buildHelix, helixPlan, offersHelix, pieceTurn, type HelixPlan } from "../../track/tools/helix";
import type { VectorEditor } from "../core/vector_editor";
import { joinNewPieces } from "./track_mode_support";

const PREFIX = "helix";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

/** The one selected piece a helix can start from. */
export function helixPiece(editor: VectorEditor): RefExt | undefined {
  const single = editor.selection.single();
  return single instanceof RefExt && offersHelix(single) ? single : undefined;
}

/** The rise a storey needs at the plan's scale: 5000 / scale. */
function storeyRise(editor: VectorEditor): number {
  const scale = editor.model.properties().scale();
  return 5000 / (scale > 0 ? scale : 1);
}

export function defaultRisePerTurn(editor: VectorEditor): number {
  return Math.max(20, Math.round(storeyRise(editor)));
}

/** The summary line of the dialog. */
export function helixSummary(plan: HelixPlan): string {
  return `${plan.piecesPerTurn} ${t("per-turn", "per turn")}, ${plan.elements} ${t("elements", "elements")}, ${t("total-rise", "total rise")} ${plan.totalRise.toFixed(1)} mm, ${t("grade", "grade")} ${(plan.grade * 100).toFixed(2)} %`;
}

/** Builds the helix from the piece: the piece takes its heights, the copies follow; one undo step. Answers the pieces. */
export function createHelix(editor: VectorEditor, piece: RefExt, turns: number, risePerTurn: number): RefExt[] {
  const turn = pieceTurn(piece);
  if (turn === undefined || !(turns > 0) || !Number.isFinite(risePerTurn)) return [];
  const plan = helixPlan(turn, turns, risePerTurn, piece.totalPathLength());
  const all = editor.model.allElements().filter((e): e is RefExt => e instanceof RefExt);
  const model = editor.model;
  const used = new Set<string>();
  const pieces = buildHelix(piece, all, plan, () => {
    const id = model.newId(used);
    used.add(id);
    return id;
  });
  if (pieces === undefined) return [];
  const [first, ...copies] = pieces;
  model.inChangeGroup(() => {
    model.replace(piece.id, first!);
    if (copies.length > 0) {
      const parent = piece.parent;
      if (parent !== undefined && model.find(parent.id) === parent) model.addChildren(parent.id, copies);
      else model.add(copies);
    }
    joinNewPieces(editor, pieces.map((p) => model.find(p.id)).filter((e): e is RefExt => e instanceof RefExt), true);
  });
  editor.rebuildScene();
  editor.select(pieces.flatMap((p) => model.find(p.id) ?? []), true);
  return pieces;
}

function numberField(label: string, value: number, step: number, className: string): { row: HTMLElement; input: HTMLInputElement } {
  const row = document.createElement("label");
  row.className = "helix-field";
  const text = document.createElement("span");
  text.textContent = label;
  const input = document.createElement("input");
  input.type = "number";
  input.step = String(step);
  input.value = String(value);
  input.className = className;
  row.append(text, input);
  return { row, input };
}

/** The dialog "Create helix"; on OK the helix is built. */
export async function openHelixDialog(editor: VectorEditor): Promise<void> {
  const piece = helixPiece(editor);
  const turn = piece === undefined ? undefined : pieceTurn(piece);
  if (piece === undefined || turn === undefined) {
    editor.ui.notify("warning", t("select-curve", "Select one curve with a free end"));
    return;
  }
  const content = document.createElement("div");
  content.className = "helix-dialog";
  const explanation = document.createElement("p");
  explanation.textContent = t(
    "explanation",
    "The helix repeats the selected curve. How many make a circle comes from the curve itself, so the radius is whatever you picked. Rise per turn has to clear the storey below — track, train and baseboard — or the trains will not fit under each other.",
  );
  const turns = numberField(t("turns", "Turns"), 2, 0.25, "helix-turns");
  const rise = numberField(t("rise-per-turn", "Rise per turn"), defaultRisePerTurn(editor), 1, "helix-rise");
  const summary = document.createElement("div");
  summary.className = "helix-summary";
  const warning = document.createElement("div");
  warning.className = "helix-warning";
  let enableOk: (enabled: boolean) => void = () => undefined;
  const update = () => {
    const turnCount = Number(turns.input.value);
    const risePerTurn = Number(rise.input.value);
    const valid = turnCount > 0 && Number.isFinite(risePerTurn);
    summary.textContent = valid ? helixSummary(helixPlan(turn, turnCount, risePerTurn, piece.totalPathLength())) : "";
    warning.textContent = valid && risePerTurn < storeyRise(editor) ? t("too-low", "Less than the height a train needs below") : "";
    enableOk(valid);
  };
  turns.input.addEventListener("input", update);
  rise.input.addEventListener("input", update);
  content.append(explanation, turns.row, rise.row, summary, warning);
  const result = await openDialog(t("title", "Create helix"), content, ["CLOSE", "OK"], {
    titleKey: `${PREFIX}/title`,
    okEnabler: (enable) => {
      enableOk = enable;
      update();
    },
  });
  if (result === "OK") createHelix(editor, piece, Number(turns.input.value), Number(rise.input.value));
}

export function helixMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  if (helixPiece(editor) === undefined) return [];
  return [{ id: "createHelix", key: "create", namespace: "app", prefix: PREFIX, title: "Create helix…", action: () => void openHelixDialog(editor) }];
}
