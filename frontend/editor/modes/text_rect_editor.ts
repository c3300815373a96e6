// The in-place editor of a text box ("text-editor-mode"): a `RichTextBox`
// laid over the box's text area on the plan view (scaled and turned with
// the view), its toolbar in the mode's action area. Leaving writes the edited
// text (and the vertical alignment) back in one undo step when it changed.
import { Vec3 } from "../../platform/core/vec3";
import { TextRect } from "../../document/drawing/text_rect";
import type { PlanElement } from "../../document/elements/plan_element";
import type { StyledRun } from "../../document/properties/rich_text_runs";
import { RichText } from "../../document/richtext/rich_text";
import { hexColor, type VerticalAnchor } from "../../document/richtext/text_drawing";
import { RichTextBox } from "../../document/richtext/editing/rich_text_box";
import { RichTextToolbar } from "../../document/richtext/editing/rich_text_toolbar";
import type { EditCommand } from "../../platform/ui/edit_routing";
import type { VectorEditor } from "../core/vector_editor";
import { editRichTextDialog } from "../dialogs/rich_text_dialog";
import { EditorMode, type ModeContext, type ModeViewKind } from "./editor_mode";

export const TEXT_EDITOR_MODE = "text-editor-mode";
const EDIT_COMMANDS: readonly string[] = ["undo", "redo", "cut", "copy", "paste", "delete", "selectAll"] satisfies readonly EditCommand[];
const isEditCommand = (id: string): id is EditCommand => EDIT_COMMANDS.includes(id);
/** A text box's text: "T" over a caret. */
const TEXT_EDIT_ICON = "M20 20h60M50 20v60M70 55v35";

export class TextRectEditor extends EditorMode {
  readonly name = TEXT_EDITOR_MODE;
  private box: RichTextBox | undefined;
  private toolbar: RichTextToolbar | undefined;
  private original = "";
  private placedAt = "";
  private anchor: VerticalAnchor;
  private readonly originalAnchor: VerticalAnchor;

  constructor(
    private readonly editor: VectorEditor,
    private readonly element: TextRect,
  ) {
    super();
    this.anchor = element.vAlign();
    this.originalAnchor = this.anchor;
  }

  override icon(): string {
    return TEXT_EDIT_ICON;
  }

  override keepsFocus(): boolean {
    return true;
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const element = this.element;
    const text = element.richText() ?? new RichText();
    this.original = JSON.stringify(text.toStyledRuns());
    const padding = element.padding();
    const width = Math.max(1, element.width - padding.left - padding.right);
    const height = Math.max(1, element.height - padding.top - padding.bottom);
    const box = new RichTextBox(text, {
      width,
      height,
      scale: 1,
      anchor: this.anchor,
      background: element.fillColor !== undefined && element.fillColor.a > 0 ? hexColor(element.fillColor) : "#ffffff",
      caretColor: "#ff0000",
      blinkingCaret: true,
      leave: () => context.leaveMode(),
    });
    box.element.classList.add("text-rect-editor");
    this.box = box;
    this.place();
    context.canvasContainer()?.append(box.element);
    this.follow();
    this.toolbar = new RichTextToolbar(box, { verticalAlignment: (anchor) => (this.anchor = anchor), ...(context.pickColor ? { pickColor: context.pickColor } : {}) });
    context.actionContainer?.append(this.toolbar.element);
    box.controller.selectAll();
    box.focus("pointer");
  }

  /** Lays the box over the text area: its corners on the screen give the scale and the turn. */
  private place(): void {
    const box = this.box;
    const context = this.context;
    const container = context?.canvasContainer();
    if (box === undefined || context === undefined || container === undefined) return;
    const element = this.element;
    const padding = element.padding();
    const transform = element.worldTransform(true);
    const inner = { width: Math.max(1, element.width - padding.left - padding.right), height: Math.max(1, element.height - padding.top - padding.bottom) };
    const topLeft = transform.applyToPoint(new Vec3(padding.left, element.height - padding.top, 0));
    const topRight = transform.applyToPoint(new Vec3(padding.left + inner.width, element.height - padding.top, 0));
    const canvas = container.querySelector<HTMLCanvasElement>(".plan-view-canvas canvas") ?? container.querySelector("canvas");
    const ratio = context.devicePixelScale() || 1;
    const canvasRect = canvas?.getBoundingClientRect();
    const containerRect = container.getBoundingClientRect();
    const canvasHeight = (canvas?.height ?? 0) || containerRect.height * ratio;
    const toCss = (p: Vec3) => {
      const screen = context.worldToScreen(p);
      return { x: screen.x / ratio + (canvasRect?.left ?? 0) - containerRect.left, y: (canvasHeight - screen.y) / ratio + (canvasRect?.top ?? 0) - containerRect.top };
    };
    const a = toCss(topLeft);
    const b = toCss(topRight);
    const scale = Math.hypot(b.x - a.x, b.y - a.y) / inner.width;
    const angle = Math.atan2(b.y - a.y, b.x - a.x);
    box.resize(inner.width, inner.height, Math.max(0.05, scale));
    Object.assign(box.element.style, { position: "absolute", left: `${a.x}px`, top: `${a.y}px`, transformOrigin: "0 0", transform: `rotate(${angle}rad)`, zIndex: "5" });
  }

  /** Keeps the box on the text area while the view pans and zooms (checked once a frame). */
  private follow(): void {
    if (typeof requestAnimationFrame !== "function") return;
    const tick = () => {
      if (this.box === undefined) return;
      const at = this.context?.worldToScreen(this.element.worldTransform(true).applyToPoint(new Vec3()));
      const key = at === undefined ? "" : `${at.x.toFixed(2)},${at.y.toFixed(2)},${this.context?.worldToScreen(this.element.worldTransform(true).applyToPoint(new Vec3(this.element.width, 0, 0))).x.toFixed(2)}`;
      if (key !== this.placedAt) this.place();
      this.placedAt = key;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  override setScale(pixelScale: number): void {
    super.setScale(pixelScale);
    this.place();
  }

  /**
   * The edit commands of the menus and the window's accelerators (Ctrl+A,
   * Ctrl+Z, Ctrl+C and the others of a native menu never reach the page as
   * keys) act on the text while the box is open instead of leaving it.
   */
  override handleCommand(commandId: string): boolean {
    const box = this.box;
    if (box === undefined || !isEditCommand(commandId)) return false;
    box.input.performEditCommand(commandId);
    return true;
  }

  override staysOnOutsideClick(): boolean {
    return false;
  }

  leave(): void {
    const box = this.box;
    this.box = undefined;
    this.toolbar?.element.remove();
    this.toolbar = undefined;
    if (box === undefined) return;
    const text = box.controller.text;
    box.destroy();
    const runs = text.toStyledRuns();
    if (JSON.stringify(runs) === this.original && this.anchor === this.originalAnchor) return;
    writeTextBox(this.editor, this.element.id, runs, this.anchor !== this.originalAnchor ? this.anchor : undefined);
  }
}

export function createTextRectEditor(editor: VectorEditor, element: PlanElement): TextRectEditor | undefined {
  return element instanceof TextRect ? new TextRectEditor(editor, element) : undefined;
}

/** Writes a text box's new text and vertical alignment in one undo step. */
function writeTextBox(editor: VectorEditor, id: string, runs: StyledRun[], anchor: VerticalAnchor | undefined): void {
  const current = editor.model.find(id);
  if (!(current instanceof TextRect)) return;
  const copy = current.clone() as TextRect;
  copy.parameters.set("text", "text", runs);
  if (anchor !== undefined) copy.parameters.set("vAlign", "s", anchor);
  editor.model.inChangeGroup(() => editor.model.replace(copy.id, copy));
  editor.rebuildScene();
}

/** "Edit text…" of a text box: in place on the plan view, in the rich text dialog in a 3-D view. */
export function editTextBox(editor: VectorEditor, element: TextRect): void {
  if (!editor.is3d()) {
    if (editor.selection.single() !== element) editor.select([element], true);
    editor.openEditorOf(element);
    return;
  }
  const padding = element.padding();
  const width = Math.max(1, element.width - padding.left - padding.right);
  const height = Math.max(1, element.height - padding.top - padding.bottom);
  const anchor = element.vAlign();
  void editRichTextDialog(element.richText() ?? new RichText(), width, height, anchor).then((result) => {
    if (result !== undefined) writeTextBox(editor, element.id, result.text.toStyledRuns(), result.anchor !== anchor ? result.anchor : undefined);
  });
}

/** Registers the in-place text editor: offered for a selected text box on the plan view, and a double click opens a text box for editing. */
export function registerTextRectEditor(editor: VectorEditor): void {
  editor.registerSingleElementEditor((element) => (editor.is3d() ? undefined : createTextRectEditor(editor, element)));
  editor.callbacks.openOnDoubleClick = (element) => {
    if (!(element instanceof TextRect)) return false;
    editTextBox(editor, element);
    return true;
  };
}
