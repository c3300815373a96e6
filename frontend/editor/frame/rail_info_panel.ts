// The rail info of the selected piece in the right panel: the "Element" and
// "Module" sections of a single selected placed piece, and for a switch or a
// turntable a button that switches it to its next setting (one undoable
// change). Hidden while the selection is anything else.
import { tr } from "../../platform/i18n/page_translator";
import type { PlanElement } from "../../document/elements/plan_element";
import { railInfo } from "../../track/drawing/rail_info";
import { RefExt } from "../../track/placed/ref_ext";
import { nextSetting, switchPiece } from "../../track/placed/switching";
import type { VectorEditor } from "../core/vector_editor";
import { workingCopy } from "../track_modes/track_mode_support";

/** Whether switching the piece changes anything: a turntable, or a rail with two settings or more. */
export function isSwitchable(piece: RefExt): boolean {
  const rail = piece.sourceRail();
  if (rail === undefined) return false;
  return piece.turntable() !== undefined || (rail.settingNames().length > 1 && nextSetting(piece) !== undefined);
}

export class RailInfoPanel {
  readonly element: HTMLElement;
  private piece: RefExt | undefined;

  constructor(private readonly editor: VectorEditor) {
    this.element = document.createElement("section");
    this.element.className = "rail-info-panel";
    this.element.hidden = true;
    editor.selectionChangeListeners.add((selected) => this.show(selected));
    editor.model.onChange(() => {
      if (this.piece !== undefined) this.show(editor.selectedElements());
    });
  }

  /** Shows the info of a single selected piece; hides otherwise. */
  show(selected: readonly PlanElement[]): void {
    const only = selected.length === 1 ? selected[0] : undefined;
    this.piece = only instanceof RefExt && only.sourceRail() !== undefined ? only : undefined;
    this.element.replaceChildren();
    this.element.hidden = this.piece === undefined;
    if (this.piece === undefined) return;
    for (const section of railInfo(this.piece, (key, fallback) => tr(key, fallback))) {
      const title = document.createElement("h3");
      title.textContent = section.title;
      const list = document.createElement("dl");
      for (const { label, value } of section.rows) {
        const term = document.createElement("dt");
        term.textContent = label;
        const detail = document.createElement("dd");
        detail.textContent = value;
        list.append(term, detail);
      }
      this.element.append(title, list);
    }
    if (isSwitchable(this.piece)) this.element.append(this.switchButton(this.piece));
  }

  private switchButton(piece: RefExt): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "rail-switch-button";
    const turntable = piece.turntable() !== undefined;
    button.textContent = turntable ? tr("rail-info/turn", "Turn to the next track") : tr("rail-info/switch", "Switch");
    button.title = turntable ? tr("rail-info/turn-hint", "Turns the bridge to the next joined track") : tr("rail-info/switch-hint", "Sets the next switch setting");
    button.addEventListener("click", () => this.switchSelected());
    return button;
  }

  /** Switches the shown piece to its next setting in one change. */
  switchSelected(): void {
    const piece = this.piece;
    if (piece === undefined) return;
    const copy = workingCopy(this.editor, piece);
    if (switchPiece(copy) === undefined) return;
    this.editor.model.replace(piece.id, copy);
  }
}
