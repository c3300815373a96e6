// The ramp editor ("ramp-editor", tool window "Ramp editor"), offered as
// "Edit ramp…" for a selection that forms a chain of pieces: start and end
// height, transition length, maximum grade, "Bend the track" or "Keep
// elements flat", target speed, cant basis, maximum cant and cant ramp, the
// buttons "Apply" (asking first when the status lines warn), "Flatten" and
// "Swap ends", and the three status lines.
// Edits go to working copies of the chain; on leaving, when something was
// applied, they replace the pieces in one step and the free ends are joined.
import { tr } from "../../platform/i18n/page_translator";
import { confirmDialog } from "../../platform/ui/message_dialogs";
import type { PlanElement } from "../../document/elements/plan_element";
import { RefExt } from "../../track/placed/ref_ext";
import { applyRamp, computeRamp, defaultRampInputs, flattenChain, reversedChain, type RampInputs, type RampResult } from "../../track/ramp/ramp";
import { buildChain, type ChainLink } from "../../track/ramp/ramp_chain";
import type { ToolWindow } from "../modes/tool_window";
import { EditorMode, type ModeContext, type ModeViewKind } from "../modes/editor_mode";
import { drawPieces, joinNewPieces, workingCopy, type TrackModeContext } from "./track_mode_support";

// Looked up when the window is filled, so a language change shows on the next opening.
const modeExplanation = () => ({
  bend: tr("ramp-editor/explain-bend", "The track follows the height profile; pieces are bent with smooth transitions."),
  flat: tr("ramp-editor/explain-flat", "Every piece keeps its shape; the chain is laid as one straight incline."),
});
const basisExplanation = () => ({
  model: tr("ramp-editor/explain-model", "Cant for the model's speed (gentle)."),
  prototype: tr("ramp-editor/explain-prototype", "Cant as the prototype would need it at this speed."),
});

/** Whether the pieces form a chain the ramp editor can work on. */
export function offersRampEditor(elements: readonly PlanElement[]): boolean {
  const pieces = elements.filter((e): e is RefExt => e instanceof RefExt);
  return pieces.length === elements.length && pieces.length > 0 && buildChain(pieces, () => undefined).ok;
}

export class RampEditorMode extends EditorMode {
  readonly name = "ramp-editor";
  changed = false;
  inputs: RampInputs;
  result: RampResult | undefined;
  error: string | undefined;
  private links: ChainLink[] = [];
  private working: RefExt[] = [];
  private window: ToolWindow | undefined;
  private statusLines: HTMLElement[] = [];

  constructor(
    private readonly track: TrackModeContext,
    private readonly pieces: readonly RefExt[],
  ) {
    super();
    this.inputs = defaultRampInputs(track.editor.model.context.scale > 1 ? track.editor.model.context.scale : 87);
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const editor = this.track.editor;
    this.working = this.pieces.map((piece) => workingCopy(editor, piece));
    const chain = buildChain(this.working, (message) => editor.log.warn(message));
    if (!chain.ok) {
      this.error = chain.error;
      editor.ui.notify("error", chain.error);
      return;
    }
    this.links = chain.links;
    const first = this.links[0]!;
    const last = this.links[this.links.length - 1]!;
    this.inputs.startHeight = round2(first.piece.connectorPose(first.entry)?.position.z ?? 0);
    this.inputs.endHeight = round2(last.piece.connectorPose(last.exit)?.position.z ?? 0);
    this.recompute();
    this.openWindow();
  }

  /** Changes inputs and recomputes the status lines. */
  setInputs(change: Partial<RampInputs>): void {
    this.inputs = { ...this.inputs, ...change };
    this.recompute();
  }

  private recompute(): void {
    if (this.links.length === 0) return;
    this.result = computeRamp(this.links, this.inputs, (id) => this.track.editor.model.find(id));
    this.showStatus();
  }

  /** "Apply": the profile written into the working copies. */
  apply(): boolean {
    if (this.result === undefined || !applyRamp(this.links, this.inputs, this.result)) return false;
    this.afterChange();
    return true;
  }

  /** The status lines that the ramp check shows as warnings. */
  warnings(): string[] {
    const lines = this.result === undefined ? [] : [this.result.gradeLine, this.result.lengthLine, this.result.cantLine];
    return lines.filter((line) => line.warning).map((line) => line.text);
  }

  /** "Apply" from the window: a profile its own check warns against is applied only when the user agrees. */
  async applyAsked(): Promise<boolean> {
    const warnings = this.warnings();
    if (warnings.length > 0) {
      const answer = await confirmDialog(tr("ramp-editor/apply-anyway", "The ramp check warns against this profile. Apply it anyway?"), {
        title: tr("ramp-editor/warning-title", "Ramp check"),
        secondLine: warnings.join("\n"),
        warning: true,
      });
      if (answer !== "OK") return false;
    }
    return this.apply();
  }

  /** "Flatten": all heights and cants 0. */
  flatten(): void {
    if (this.links.length === 0) return;
    flattenChain(this.links);
    this.afterChange();
  }

  /** "Swap ends": the chain walked the other way, heights swapped. */
  swapEnds(): void {
    this.links = reversedChain(this.links);
    this.inputs = { ...this.inputs, startHeight: this.inputs.endHeight, endHeight: this.inputs.startHeight };
    this.recompute();
    this.fillWindow();
  }

  private afterChange(): void {
    this.changed = true;
    this.recompute();
    if (this.context !== undefined) drawPieces(this.track.editor, this.context.hints, this.working);
  }

  private openWindow(): void {
    try {
      this.window = this.track.editor.ui.openToolWindow({ id: "rampEditor", title: tr("ramp-editor/title", "Ramp editor"), onClose: () => this.leaveSelf() });
    } catch {
      this.window = undefined;
    }
    this.fillWindow();
  }

  private fillWindow(): void {
    const body = this.window?.body;
    if (body === undefined) return;
    body.replaceChildren();
    const doc = body.ownerDocument;
    const number = (label: string, value: number, set: (v: number) => void) => {
      const row = doc.createElement("label");
      row.textContent = label;
      const input = doc.createElement("input");
      input.type = "number";
      input.value = String(value);
      input.addEventListener("change", () => {
        const v = Number(input.value);
        if (Number.isFinite(v)) set(v);
      });
      row.append(input);
      body.append(row);
    };
    const choice = <T extends string>(options: readonly [T, string][], value: T, explanations: Record<T, string>, set: (v: T) => void) => {
      const row = doc.createElement("div");
      const note = doc.createElement("div");
      note.className = "ramp-explanation";
      note.textContent = explanations[value];
      for (const [id, label] of options) {
        const option = doc.createElement("label");
        const radio = doc.createElement("input");
        radio.type = "radio";
        radio.checked = id === value;
        radio.addEventListener("change", () => {
          set(id);
          note.textContent = explanations[id];
        });
        option.append(radio, doc.createTextNode(label));
        row.append(option);
      }
      body.append(row, note);
    };
    const i = this.inputs;
    number(tr("ramp-editor/start-height", "Start height"), i.startHeight, (v) => this.setInputs({ startHeight: v }));
    number(tr("ramp-editor/end-height", "End height"), i.endHeight, (v) => this.setInputs({ endHeight: v }));
    number(tr("ramp-editor/transition-length", "Transition length"), i.transitionLength, (v) => this.setInputs({ transitionLength: v }));
    number(tr("ramp-editor/max-grade", "Max grade"), i.maxGrade * 100, (v) => this.setInputs({ maxGrade: v / 100 }));
    choice([["bend", tr("ramp-editor/bend", "Bend the track")], ["flat", tr("ramp-editor/flat", "Keep elements flat")]], i.mode, modeExplanation(), (mode) => this.setInputs({ mode }));
    number(tr("ramp-editor/target-speed", "Target speed (prototype)"), i.targetSpeed, (v) => this.setInputs({ targetSpeed: v }));
    choice([["model", tr("ramp-editor/basis-model", "For the model")], ["prototype", tr("ramp-editor/basis-prototype", "For the prototype")]], i.cantBasis, basisExplanation(), (cantBasis) => this.setInputs({ cantBasis }));
    number(tr("ramp-editor/max-cant", "Max cant"), i.maxCant, (v) => this.setInputs({ maxCant: v }));
    number(tr("ramp-editor/cant-ramp", "Cant ramp 1:N"), i.cantRamp, (v) => this.setInputs({ cantRamp: v }));
    for (const [label, action] of [[tr("ramp-editor/apply", "Apply"), () => this.applyAsked()], [tr("ramp-editor/flatten", "Flatten"), () => this.flatten()], [tr("ramp-editor/swap-ends", "Swap ends"), () => this.swapEnds()]] as const) {
      const button = doc.createElement("button");
      button.textContent = label;
      button.addEventListener("click", () => void action());
      body.append(button);
    }
    this.statusLines = [0, 1, 2].map(() => {
      const line = doc.createElement("div");
      line.className = "ramp-status";
      return line;
    });
    body.append(...this.statusLines);
    this.showStatus();
  }

  private showStatus(): void {
    const lines = this.result === undefined ? [] : [this.result.gradeLine, this.result.lengthLine, this.result.cantLine];
    this.statusLines.forEach((element, k) => {
      element.textContent = lines[k]?.text ?? "";
      element.classList.toggle("warning", lines[k]?.warning ?? false);
    });
  }

  leave(): void {
    this.window?.close();
    if (!this.changed) return;
    const model = this.track.editor.model;
    for (const piece of this.working) model.replace(piece.id, piece);
    joinNewPieces(this.track.editor, this.working.map((p) => model.find(p.id) as RefExt), false);
  }
}

function round2(v: number): number {
  return Math.round(v * 100) / 100;
}

export function createRampEditor(context: TrackModeContext, pieces?: readonly RefExt[]): RampEditorMode | undefined {
  const chosen = pieces ?? context.editor.selectedElements().filter((e): e is RefExt => e instanceof RefExt);
  return chosen.length > 0 ? new RampEditorMode(context, chosen) : undefined;
}
