// The in-place text editor ("text-editor-mode") of a text box and of the
// single-line `Text` of older plans: a `RichTextBox` laid over the text area
// on the plan view (scaled and turned with the view), its toolbar in the
// mode's action area. Leaving writes the edited text (and a text box's
// vertical alignment) back in one undo step when it changed.
import { Vec3 } from "../../platform/core/vec3";
import { takeRichText } from "../../document/drawing/legacy_text";
import { TextElement } from "../../document/drawing/text_element";
import { TextRect } from "../../document/drawing/text_rect";
import type { PlanElement } from "../../document/elements/plan_element";
import { RichText } from "../../document/richtext/rich_text";
import { hexColor, type VerticalAnchor } from "../../document/richtext/text_drawing";
import { TextLayout } from "../../document/richtext/text_layout";
import { characterStylesEqual } from "../../document/richtext/text_styles";
import { pageTextMetrics, RichTextBox } from "../../document/richtext/editing/rich_text_box";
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

/** The text area of an edited element, millimetres in its own frame (x right, y up). */
interface TextArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** What the editor edits: the element's rich text and where it shows it. */
interface EditedText {
  readonly element: TextRect | TextElement;
  /** The text as it is now, as a fresh copy to edit. */
  richText(): RichText;
  readonly anchor: VerticalAnchor;
  /** Whether the text is a box with a vertical alignment and paragraphs (the toolbar offers them), not a single line in one style. */
  readonly aligns: boolean;
  readonly background: string;
  /** The area that shows `text`, in the frame of the element's text box (origin at its bottom left). */
  area(text: RichText): TextArea;
}

function textBoxTarget(element: TextRect): EditedText {
  return {
    element,
    richText: () => element.richText() ?? new RichText(),
    anchor: element.vAlign(),
    aligns: true,
    background: element.fillColor !== undefined && element.fillColor.a > 0 ? hexColor(element.fillColor) : "#ffffff",
    area: () => {
      const padding = element.padding();
      return {
        left: padding.left,
        top: element.height - padding.top,
        width: Math.max(1, element.width - padding.left - padding.right),
        height: Math.max(1, element.height - padding.top - padding.bottom),
      };
    },
  };
}

/**
 * A single-line text has no box: its area is the measured line, from the
 * text's origin at the bottom left, one character wider than the words so
 * that the caret after the last one shows and typing does not wrap.
 */
function singleLineTarget(element: TextElement): EditedText {
  return {
    element,
    richText: () => element.richText(),
    anchor: "bottom",
    aligns: false,
    background: "#ffffff",
    area: (text) => {
      const layout = new TextLayout(pageTextMetrics());
      layout.setText(text);
      layout.setWrap("none");
      const em = element.heightMm();
      const height = Math.max(layout.textHeight(), em);
      return { left: 0, top: height, width: layout.textWidth() + em, height };
    },
  };
}

function editedText(element: PlanElement): EditedText | undefined {
  if (element instanceof TextRect) return textBoxTarget(element);
  if (element instanceof TextElement) return singleLineTarget(element);
  return undefined;
}

export class TextRectEditor extends EditorMode {
  readonly name = TEXT_EDITOR_MODE;
  private box: RichTextBox | undefined;
  private toolbar: RichTextToolbar | undefined;
  private original = "";
  private placedAt = "";
  private anchor: VerticalAnchor;

  constructor(
    private readonly editor: VectorEditor,
    private readonly target: EditedText,
  ) {
    super();
    this.anchor = target.anchor;
  }

  override icon(): string {
    return TEXT_EDIT_ICON;
  }

  override keepsFocus(): boolean {
    return true;
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const target = this.target;
    const text = target.richText();
    this.original = JSON.stringify(text.toStyledRuns());
    const area = target.area(text);
    const box = new RichTextBox(text, {
      width: area.width,
      height: area.height,
      scale: 1,
      anchor: this.anchor,
      background: target.background,
      caretColor: "#ff0000",
      blinkingCaret: true,
      leave: () => context.leaveMode(),
      // A single-line text's area follows its words; Enter ends the edit.
      ...(target.aligns ? {} : { changed: () => this.place(), singleLine: true }),
    });
    box.element.classList.add("text-rect-editor");
    this.box = box;
    this.place();
    context.canvasContainer()?.append(box.element);
    this.follow();
    this.toolbar = new RichTextToolbar(box, {
      ...(target.aligns ? { verticalAlignment: (anchor: VerticalAnchor) => (this.anchor = anchor) } : { singleLine: true }),
      ...(context.pickColor ? { pickColor: context.pickColor } : {}),
    });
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
    const area = this.target.area(box.controller.text);
    const transform = this.target.element.worldTransform(true);
    const topLeft = transform.applyToPoint(new Vec3(area.left, area.top, 0));
    const topRight = transform.applyToPoint(new Vec3(area.left + area.width, area.top, 0));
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
    const scale = Math.hypot(b.x - a.x, b.y - a.y) / area.width;
    const angle = Math.atan2(b.y - a.y, b.x - a.x);
    box.resize(area.width, area.height, Math.max(0.05, scale));
    Object.assign(box.element.style, { position: "absolute", left: `${a.x}px`, top: `${a.y}px`, transformOrigin: "0 0", transform: `rotate(${angle}rad)`, zIndex: "5" });
  }

  /** Keeps the box on the text area while the view pans and zooms (checked once a frame). */
  private follow(): void {
    if (typeof requestAnimationFrame !== "function") return;
    const tick = () => {
      if (this.box === undefined) return;
      const transform = this.target.element.worldTransform(true);
      const at = this.context?.worldToScreen(transform.applyToPoint(new Vec3()));
      const along = this.context?.worldToScreen(transform.applyToPoint(new Vec3(100, 0, 0)));
      const key = at === undefined || along === undefined ? "" : `${at.x.toFixed(2)},${at.y.toFixed(2)},${along.x.toFixed(2)},${along.y.toFixed(2)}`;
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
    if (JSON.stringify(text.toStyledRuns()) === this.original && this.anchor === this.target.anchor) return;
    writeText(this.editor, this.target.element.id, text, this.anchor !== this.target.anchor ? this.anchor : undefined);
  }
}

export function createTextRectEditor(editor: VectorEditor, element: PlanElement): TextRectEditor | undefined {
  const target = editedText(element);
  return target === undefined ? undefined : new TextRectEditor(editor, target);
}

/**
 * Writes an edited text back in one undo step: a text box's rich text and
 * vertical alignment; a single-line text's words, and its font, size, flags
 * and colour only when the first run's style changed (so that an unstyled
 * text keeps its attributes as they were). A single-line text left empty
 * keeps its words.
 */
function writeText(editor: VectorEditor, id: string, text: RichText, anchor: VerticalAnchor | undefined): void {
  const current = editor.model.find(id);
  if (current instanceof TextRect) {
    const copy = current.clone() as TextRect;
    copy.parameters.set("text", "text", text.toStyledRuns());
    if (anchor !== undefined) copy.parameters.set("vAlign", "s", anchor);
    editor.model.inChangeGroup(() => editor.model.replace(copy.id, copy));
  } else if (current instanceof TextElement) {
    const style = current.characterStyle();
    const styled = current.clone() as TextElement;
    const restyled = !characterStylesEqual(takeRichText(styled, text, style), style);
    const copy = restyled ? styled : (current.clone() as TextElement);
    copy.text = styled.text;
    if (copy.text === "" || (!restyled && copy.text === current.text)) return;
    editor.model.inChangeGroup(() => editor.model.replace(copy.id, copy));
  } else {
    return;
  }
  editor.rebuildScene();
}

/** "Edit text…" of a text box or a single-line text: in place on the plan view, in the rich text dialog in a 3-D view. */
export function editTextBox(editor: VectorEditor, element: TextRect | TextElement): void {
  if (!editor.is3d()) {
    if (editor.selection.single() !== element) editor.select([element], true);
    editor.openEditorOf(element);
    return;
  }
  const target = editedText(element)!;
  const text = target.richText();
  const area = target.area(text);
  void editRichTextDialog(text, area.width, area.height, target.anchor, target.aligns).then((result) => {
    if (result !== undefined) writeText(editor, element.id, result.text, result.anchor !== target.anchor ? result.anchor : undefined);
  });
}

/** Registers the in-place text editor: offered for a selected text on the plan view, and a double click opens a text for editing. */
export function registerTextRectEditor(editor: VectorEditor): void {
  editor.registerSingleElementEditor((element) => (editor.is3d() ? undefined : createTextRectEditor(editor, element)));
  editor.callbacks.openOnDoubleClick = (element) => {
    if (!(element instanceof TextRect || element instanceof TextElement)) return false;
    editTextBox(editor, element);
    return true;
  };
}
