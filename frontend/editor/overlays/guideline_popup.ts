// The small popup of a guideline marker: its offset, a colour selector
// (choosing a colour closes the popup) and a delete button. Closing it (Enter,
// Escape, a press elsewhere or the colour choice) commits the changed offset
// and colour in one step.
import { tr } from "../../platform/i18n/page_translator";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { GuidelineEdits } from "./guideline_edits";

function hex(color: Rgba): string {
  const byte = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return `#${byte(color.r)}${byte(color.g)}${byte(color.b)}`;
}

function fromHex(text: string, alpha: number): Rgba | undefined {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (match === null) return undefined;
  return { r: parseInt(match[1]!, 16) / 255, g: parseInt(match[2]!, 16) / 255, b: parseInt(match[3]!, 16) / 255, a: alpha };
}

export interface GuidelinePopupTarget {
  edits: GuidelineEdits;
  index: number;
  offset: number;
  color: Rgba;
}

export class GuidelinePopup {
  readonly element: HTMLElement;
  private closed = false;
  private readonly removeOutsideListener: () => void;

  constructor(
    private readonly target: GuidelinePopupTarget,
    private readonly onClosed: () => void,
  ) {
    this.element = document.createElement("div");
    this.element.className = "guideline-popup snap-popup";
    const offsetRow = document.createElement("label");
    offsetRow.textContent = tr("guideline/offset", "Offset");
    const offset = document.createElement("input");
    offset.type = "number";
    offset.className = "guideline-offset";
    offset.value = String(Math.round(target.offset * 1e6) / 1e6);
    offsetRow.append(offset);
    const color = document.createElement("input");
    color.type = "color";
    color.className = "guideline-color";
    color.value = hex(target.color);
    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "guideline-delete";
    remove.textContent = tr("guideline/delete", "Delete");
    this.element.append(offsetRow, color, remove);

    const chosenOffset = () => {
      const value = Number(offset.value);
      return offset.value.trim() !== "" && Number.isFinite(value) && value !== target.offset ? value : undefined;
    };
    const chosenColor = () => (color.value === hex(target.color) ? undefined : fromHex(color.value, target.color.a));
    const commit = () => {
      if (this.closed) return;
      const [newOffset, newColor] = [chosenOffset(), chosenColor()];
      this.close();
      if (newOffset !== undefined || newColor !== undefined) target.edits.commit(target.index, newOffset, newColor);
    };
    color.addEventListener("change", commit);
    remove.addEventListener("click", () => {
      this.close();
      target.edits.remove(target.index);
    });
    this.element.addEventListener("keydown", (event) => {
      if (event.key === "Enter" || event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        commit();
      }
    });
    const outside = (event: PointerEvent) => {
      if (!this.element.contains(event.target as Node)) commit();
    };
    document.addEventListener("pointerdown", outside, true);
    this.removeOutsideListener = () => document.removeEventListener("pointerdown", outside, true);
    queueMicrotask(() => offset.focus());
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.removeOutsideListener();
    this.element.remove();
    this.onClosed();
  }
}
