// `RichTextToolbar`: the style row of a rich text editor — alignment,
// optional vertical alignment, font family and size, bold, italic,
// underline, strike-through, text and highlight colour, indents and the
// bullet list (and cut, copy and paste on touch devices). It holds the typing
// style, shows the styles at the caret after each caret move, applies its
// buttons to the selection and gives the focus back to the editor.
import { IconButton } from "../../../platform/ui/icon_button";
import { tr } from "../../../platform/i18n/page_translator";
import type { ColorPicker } from "../../../platform/ui/dialog";
import { formatColor, type Rgba } from "../../syntax/attribute_texts";
import type { VerticalAnchor } from "../text_drawing";
import { copyCharacterStyle, type Alignment, type CharacterStyle } from "../text_styles";
import { ButtonChoice } from "./button_choice";
import { FontSelector } from "./font_selector";
import type { RichTextBox } from "./rich_text_box";

const ICONS = {
  left: "M15 20h70M15 40h45M15 60h70M15 80h45",
  center: "M15 20h70M28 40h45M15 60h70M28 80h45",
  right: "M15 20h70M40 40h45M15 60h70M40 80h45",
  block: "M15 20h70M15 40h70M15 60h70M15 80h70",
  top: "M15 15h70M50 85V30M35 45l15-15 15 15",
  middle: "M15 50h70M50 15v25M50 85V60",
  bottom: "M15 85h70M50 15v55M35 55l15 15 15-15",
  bold: "M30 15h25a17 17 0 0 1 0 34H30zM30 49h30a18 18 0 0 1 0 36H30z",
  italic: "M45 15h30M25 85h30M60 15L40 85",
  underline: "M30 15v35a20 20 0 0 0 40 0V15M20 88h60",
  strike: "M20 50h60M68 25c-8-10-36-10-36 5s36 15 36 30-28 15-36 5",
  color: "M25 75L50 15l25 60M33 55h34",
  highlight: "M30 70l30-50 15 9-30 50zM20 85h40",
  indentLess: "M40 20h45M40 40h45M40 60h45M40 80h45M30 35L15 50l15 15",
  indentMore: "M40 20h45M40 40h45M40 60h45M40 80h45M15 35l15 15-15 15",
  bullets: "M20 25h1M20 50h1M20 75h1M35 25h50M35 50h50M35 75h50",
  cut: "M30 85a10 10 0 1 1 0.1 0M70 85a10 10 0 1 1 0.1 0M35 70L70 15M65 70L30 15",
  copy: "M30 30h45v55H30zM20 70V15h45",
  paste: "M25 20h50v65H25zM40 15h20v10H40z",
};

/** The colour as a CSS hex text with alpha. */
function cssColor(color: Rgba): string {
  return `#${formatColor(color)}`;
}

export interface ToolbarOptions {
  /** Offers the vertical alignment choice; called with the chosen anchor. */
  verticalAlignment?: (anchor: VerticalAnchor) => void;
  /** The window's colour dialog; the text and highlight colour buttons are offered only with it. */
  pickColor?: ColorPicker;
  /**
   * The text is a single line in one style (the `Text` of older plans): the
   * paragraph controls (alignments, indents, the bullet list) and the
   * highlight colour, which it cannot keep, are not offered.
   */
  singleLine?: boolean;
  log?(message: string, error: unknown): void;
}

export class RichTextToolbar {
  readonly element: HTMLDivElement;
  /** The style typed text takes. */
  typing: CharacterStyle;
  private readonly alignment: ButtonChoice | undefined;
  private readonly vertical: ButtonChoice | undefined;
  private readonly font: FontSelector;
  private readonly size: HTMLInputElement;
  private readonly toggles = new Map<"bold" | "italic" | "underline" | "strikeThrough", IconButton>();
  private readonly textColor: HTMLElement | undefined;
  private readonly highlightColor: HTMLElement | undefined;
  private readonly bullets: IconButton | undefined;
  private alignmentCollapsed = false;

  constructor(
    private readonly box: RichTextBox,
    options: ToolbarOptions = {},
  ) {
    const controller = box.controller;
    this.typing = copyCharacterStyle(controller.text.characterStyleAt(0));
    controller.typingStyle = () => this.typing;
    this.element = document.createElement("div");
    this.element.className = "rich-text-toolbar scrollable";
    const group = () => {
      const div = document.createElement("div");
      div.className = "rich-text-toolbar-group";
      this.element.append(div);
      return div;
    };

    const paragraphs = options.singleLine !== true;
    this.alignment = !paragraphs
      ? undefined
      : new ButtonChoice(
          [
            { id: "left", icon: ICONS.left, key: "text-left", hint: "Align left" },
            { id: "center", icon: ICONS.center, key: "text-center", hint: "Center" },
            { id: "right", icon: ICONS.right, key: "text-right", hint: "Align right" },
            { id: "justify", icon: ICONS.block, key: "text-block", hint: "Justify" },
          ],
          (id) => this.apply(() => controller.setParagraphStyle({ alignment: (id ?? "left") as Alignment })),
        );
    if (this.alignment !== undefined) group().append(this.alignment.element);
    if (options.verticalAlignment !== undefined) {
      const chosen = options.verticalAlignment;
      this.vertical = new ButtonChoice(
        [
          { id: "top", icon: ICONS.top, key: "text-vertical-top", hint: "Align top" },
          { id: "center", icon: ICONS.middle, key: "text-vertical-center", hint: "Align center vertically" },
          { id: "bottom", icon: ICONS.bottom, key: "text-vertical-bottom", hint: "Align bottom" },
        ],
        (id) =>
          this.apply(() => {
            const anchor = (id ?? "top") as VerticalAnchor;
            controller.setAnchor(anchor);
            chosen(anchor);
          }),
      );
      this.vertical.select(controller.anchor);
      group().append(this.vertical.element);
    }

    const fonts = group();
    this.font = new FontSelector((family) => this.characterChange({ font: family }));
    this.size = document.createElement("input");
    this.size.type = "number";
    this.size.className = "rich-text-size";
    this.size.min = "1";
    this.size.step = "1";
    this.size.value = "12";
    this.size.addEventListener("change", () => {
      const value = Number(this.size.value);
      if (Number.isFinite(value) && value >= 1) this.characterChange({ size: Math.min(1000, value) });
    });
    fonts.append(this.font.element, this.size);

    const styles = group();
    const toggle = (name: "bold" | "italic" | "underline" | "strikeThrough", icon: string, key: string, hint: string) => {
      const button = new IconButton({ icon, hint: tr(key, hint), action: () => this.characterChange({ [name]: !this.typing[name] }) });
      button.element().dataset.style = name;
      this.toggles.set(name, button);
      styles.append(button.element());
    };
    toggle("bold", ICONS.bold, "text-bold", "Bold");
    toggle("italic", ICONS.italic, "text-italic", "Italic");
    toggle("underline", ICONS.underline, "text-underline", "Underline");
    toggle("strikeThrough", ICONS.strike, "text-strikethrough", "Strikethrough");

    const pickColor = options.pickColor;
    if (pickColor !== undefined) {
      const colors = group();
      // Each button shows its colour as a bar under its glyph and asks the
      // colour dialog; the chosen colour applies to the selection (and the
      // typing style) in one step when the dialog ends with OK.
      const colorButton = (icon: string, key: string, hint: string, role: "text" | "highlight") => {
        const title = tr(key, hint);
        const made = new IconButton({
          icon,
          hint: title,
          action: () => {
            const color = role === "text" ? this.typing.color : this.typing.background;
            void pickColor({ title, color, allowTransparency: role === "highlight" }).then((chosen) => {
              if (chosen === undefined) return this.box.input.refocus();
              this.characterChange(role === "text" ? { color: chosen } : { background: chosen });
            });
          },
        });
        const button = made.element();
        button.classList.add("rich-text-color");
        button.dataset.color = role;
        colors.append(button);
        return button;
      };
      this.textColor = colorButton(ICONS.color, "set-text-color", "Set text color", "text");
      if (paragraphs) this.highlightColor = colorButton(ICONS.highlight, "set-highlight-color", "Set highlight color", "highlight");
    }

    const touch = typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches;
    const last = paragraphs || touch ? group() : undefined;
    const button = (icon: string, key: string, hint: string, action: () => void) => {
      const made = new IconButton({ icon, hint: tr(key, hint), action: () => this.apply(action) });
      last?.append(made.element());
      return made;
    };
    if (paragraphs) {
      button(ICONS.indentLess, "text-decrease-indent", "Decrease indent", () => controller.indent(-1));
      button(ICONS.indentMore, "text-increase-indent", "Increase indent", () => controller.indent(1));
    }
    this.bullets = !paragraphs
      ? undefined
      : button(ICONS.bullets, "list-bullet", "Bullet list", () => {
          const on = controller.text.paragraphStyleAt(controller.selectionStart).listType !== "none";
          controller.setParagraphStyle(on ? { listType: "none" } : { listType: "bullet", listStartNumber: 1 });
        });
    if (touch) {
      const input = box.input;
      button(ICONS.cut, "cut", "Cut", () => void input.copyToClipboard(true));
      button(ICONS.copy, "copy", "Copy", () => void input.copyToClipboard(false));
      button(ICONS.paste, "paste", "Paste", () => void input.pasteFromClipboard(false).catch((error: unknown) => (options.log ?? console.warn)("Failed to parse pasted HTML", error)));
    }
    this.collapseWhenNarrow();
    box.onCaretMove(() => this.showCaretStyles());
    this.showCaretStyles();
    this.showTyping();
  }

  /** The alignment groups collapse to one button each when the row is narrower than it needs. */
  private collapseWhenNarrow(): void {
    if (typeof ResizeObserver !== "function") return;
    let needed = 0;
    new ResizeObserver(() => {
      const row = this.element;
      if (!row.isConnected || row.clientWidth === 0) return;
      if (needed === 0 || row.scrollWidth > needed) needed = Math.max(needed, this.alignmentCollapsed ? 0 : row.scrollWidth);
      const collapse = needed > 0 && row.clientWidth < needed;
      if (collapse === this.alignmentCollapsed) return;
      this.alignmentCollapsed = collapse;
      this.alignment?.setCollapsed(collapse);
      this.vertical?.setCollapsed(collapse);
    }).observe(this.element);
  }

  /** Runs a toolbar action, redraws and gives the focus back to the editor. */
  private apply(action: () => void): void {
    action();
    this.box.input.changed();
    this.showTyping();
    this.box.input.refocus();
  }

  private characterChange(change: Partial<CharacterStyle>): void {
    this.typing = { ...copyCharacterStyle(this.typing), ...change };
    this.apply(() => this.box.controller.setCharacterStyle(change));
  }

  /** The character style before the caret and the paragraph style at it become the shown (and typing) styles. */
  showCaretStyles(): void {
    const controller = this.box.controller;
    const at = controller.hasSelection() ? controller.selectionStart + 1 : controller.caret;
    if (controller.text.length > 0) this.typing = copyCharacterStyle(controller.text.characterStyleAt(Math.max(0, at - 1)));
    this.showTyping();
  }

  /** The typing style and the paragraph style at the caret on the buttons. */
  private showTyping(): void {
    const controller = this.box.controller;
    const style = this.typing;
    const paragraph = controller.text.paragraphStyleAt(controller.caret);
    const alignment = paragraph.alignment === "start" || paragraph.alignment === "end" ? "left" : paragraph.alignment;
    this.alignment?.select(alignment);
    this.font.show(style.font);
    this.size.value = String(style.size);
    for (const [name, button] of this.toggles) button.setSelected(style[name]);
    this.textColor?.style.setProperty("--shown-color", cssColor(style.color));
    this.highlightColor?.style.setProperty("--shown-color", style.background.a > 0 ? cssColor(style.background) : "transparent");
    this.bullets?.setSelected(paragraph.listType !== "none");
  }
}
