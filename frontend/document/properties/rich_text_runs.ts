// The `text` typed value: rich text stored as a list of `ds` runs, each
// stating only what changed since the run before. In memory the text is a
// list of styled runs; "\n" is a line break and "\r" a paragraph end.
import { attributeText, nodeItems, type DocumentNode } from "../syntax/document_node";
import { formatColor, formatNumber, parseColor, parseNumberOrZero, type Rgba } from "../syntax/attribute_texts";
import type { ElementRegistry } from "../elements/element_registry";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { ParameterValue } from "./parameter_value";

export type Alignment = "left" | "center" | "right" | "justify" | "start" | "end";
export type ListType = "none" | "bullet" | "1" | "a" | "A" | "i" | "I";
export type Direction = "ltr" | "rtl" | "auto";

export interface CharacterStyle {
  color: Rgba;
  background: Rgba;
  size: number;
  font: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strikeThrough: boolean;
}

export interface ParagraphStyle {
  alignment: Alignment;
  listType: ListType;
  listLevel: number;
  listStartNumber: number;
  listContinue: boolean;
  firstIndent: number;
  leftIndent: number;
  rightIndent: number;
  spaceBefore: number;
  spaceAfter: number;
  direction: Direction;
}

export interface StyledRun {
  text: string;
  character: CharacterStyle;
  paragraph: ParagraphStyle;
}

export const LINE_BREAK = "\n";
export const PARAGRAPH_END = "\r";

export function defaultCharacterStyle(): CharacterStyle {
  return {
    color: { r: 0, g: 0, b: 0, a: 1 },
    background: { r: 0, g: 0, b: 0, a: 0 },
    size: 12,
    font: "Arial",
    bold: false,
    italic: false,
    underline: false,
    strikeThrough: false,
  };
}

export function defaultParagraphStyle(): ParagraphStyle {
  return {
    alignment: "left",
    listType: "none",
    listLevel: 0,
    listStartNumber: 1,
    listContinue: true,
    firstIndent: 0,
    leftIndent: 0,
    rightIndent: 0,
    spaceBefore: 0,
    spaceAfter: 0,
    direction: "ltr",
  };
}

const ALIGNMENTS: readonly Alignment[] = ["left", "center", "right", "justify", "start", "end"];
const LIST_TYPES: readonly ListType[] = ["none", "bullet", "1", "a", "A", "i", "I"];
const DIRECTIONS: readonly Direction[] = ["ltr", "rtl", "auto"];

function oneOf<T extends string>(options: readonly T[], text: string, fallback: T): T {
  return (options as readonly string[]).includes(text) ? (text as T) : fallback;
}

function integerOr(text: string, fallback: number): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? fallback : value;
}

/** The attributes of a run as texts, in the order they are written. */
function styleTexts(character: CharacterStyle, paragraph: ParagraphStyle): [string, string][] {
  const flag = (value: boolean) => (value ? "true" : "false");
  return [
    ["color", formatColor(character.color)],
    ["background", formatColor(character.background)],
    ["size", formatNumber(character.size)],
    ["font", character.font],
    ["bold", flag(character.bold)],
    ["italic", flag(character.italic)],
    ["underline", flag(character.underline)],
    ["strikeThrough", flag(character.strikeThrough)],
    ["alignment", paragraph.alignment],
    ["listType", paragraph.listType],
    ["listLevel", formatNumber(paragraph.listLevel)],
    ["listStartNumber", formatNumber(paragraph.listStartNumber)],
    ["listContinue", flag(paragraph.listContinue)],
    ["firstIndent", formatNumber(paragraph.firstIndent)],
    ["leftIndent", formatNumber(paragraph.leftIndent)],
    ["rightIndent", formatNumber(paragraph.rightIndent)],
    ["spaceBefore", formatNumber(paragraph.spaceBefore)],
    ["spaceAfter", formatNumber(paragraph.spaceAfter)],
    ["direction", paragraph.direction],
  ];
}

/** Applies what a `ds` run states to the current styles. */
function applyRun(node: DocumentNode, character: CharacterStyle, paragraph: ParagraphStyle): void {
  const text = (name: string) => attributeText(node, name);
  const flag = (name: string, current: boolean) => {
    const value = text(name);
    return value === undefined ? current : value === "true";
  };
  const number = (name: string, current: number) => {
    const value = text(name);
    return value === undefined ? current : parseNumberOrZero(value);
  };
  const color = text("color");
  if (color !== undefined) character.color = parseColor(color) ?? character.color;
  const background = text("background");
  if (background !== undefined) character.background = parseColor(background) ?? character.background;
  const size = text("size");
  if (size !== undefined) {
    const value = Number(size);
    character.size = size.trim() === "" || Number.isNaN(value) ? 12 : value;
  }
  character.font = text("font") ?? character.font;
  character.bold = flag("bold", character.bold);
  character.italic = flag("italic", character.italic);
  character.underline = flag("underline", character.underline);
  character.strikeThrough = flag("strikeThrough", character.strikeThrough);
  const alignment = text("alignment");
  if (alignment !== undefined) paragraph.alignment = oneOf(ALIGNMENTS, alignment, "left");
  const listType = text("listType");
  if (listType !== undefined) paragraph.listType = oneOf(LIST_TYPES, listType, "none");
  const listLevel = text("listLevel");
  if (listLevel !== undefined) paragraph.listLevel = integerOr(listLevel, paragraph.listLevel);
  const listStart = text("listStartNumber");
  if (listStart !== undefined) paragraph.listStartNumber = integerOr(listStart, paragraph.listStartNumber);
  paragraph.listContinue = flag("listContinue", paragraph.listContinue);
  paragraph.firstIndent = number("firstIndent", paragraph.firstIndent);
  paragraph.leftIndent = number("leftIndent", paragraph.leftIndent);
  paragraph.rightIndent = number("rightIndent", paragraph.rightIndent);
  paragraph.spaceBefore = number("spaceBefore", paragraph.spaceBefore);
  paragraph.spaceAfter = number("spaceAfter", paragraph.spaceAfter);
  const direction = text("direction");
  if (direction !== undefined) paragraph.direction = oneOf(DIRECTIONS, direction, "ltr");
}

function copyRun(run: StyledRun): StyledRun {
  return {
    text: run.text,
    character: { ...run.character, color: { ...run.character.color }, background: { ...run.character.background } },
    paragraph: { ...run.paragraph },
  };
}

/** Reads `ds` run nodes into styled runs. */
export function readStyledRuns(nodes: readonly DocumentNode[]): StyledRun[] {
  const character = defaultCharacterStyle();
  const paragraph = defaultParagraphStyle();
  const runs: StyledRun[] = [];
  for (const node of nodes) {
    applyRun(node, character, paragraph);
    let text = attributeText(node, "str") ?? "";
    if (attributeText(node, "br") === "true") text += LINE_BREAK;
    if (attributeText(node, "p") === "true") text += PARAGRAPH_END;
    if (text !== "") runs.push(copyRun({ text, character, paragraph }));
  }
  return runs;
}

/** Writes styled runs as `ds` nodes; each run states only what differs from the run written before it. */
export function writeStyledRuns(runs: readonly StyledRun[]): DocumentNode[] {
  const nodes: DocumentNode[] = [];
  let written = new Map(styleTexts(defaultCharacterStyle(), defaultParagraphStyle()));
  let open: { node: DocumentNode; str: string[]; key: string } | undefined;
  const close = () => {
    if (open !== undefined) open.node["str"] = open.str.join("");
    open = undefined;
  };
  for (const run of runs) {
    const texts = styleTexts(run.character, run.paragraph);
    const key = texts.map(([, value]) => value).join("\u0000");
    for (const unit of run.text) {
      if (open === undefined || open.key !== key) {
        close();
        const node: DocumentNode = { _type: "ds", str: "" };
        for (const [name, value] of texts) if (written.get(name) !== value) node[name] = value;
        written = new Map(texts);
        nodes.push(node);
        open = { node, str: [], key };
      }
      if (unit === LINE_BREAK || unit === PARAGRAPH_END) {
        open.node[unit === LINE_BREAK ? "br" : "p"] = "true";
        close();
      } else {
        open.str.push(unit);
      }
    }
  }
  close();
  return nodes;
}

export class RichTextValue extends ParameterValue {
  override type = "text";
  declare runs: StyledRun[];

  protected override resetState(): void {
    super.resetState();
    this.runs = [];
  }

  protected override consumeChild(node: DocumentNode, _legacy: boolean, _registry: ElementRegistry): boolean {
    return node._type === "ds";
  }

  override read(node: DocumentNode, legacy = false, registry?: ElementRegistry): void {
    super.read(node, legacy, registry);
    this.runs = readStyledRuns(nodeItems(node).filter((child) => child._type === "ds"));
    if (this.children?.length === 0) this.children = undefined;
  }

  /** Other children are kept and written before the runs. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const kept = (node._items as DocumentNode[] | undefined) ?? [];
    const runs = writeStyledRuns(this.runs);
    if (kept.length + runs.length > 0) node._items = [...kept, ...runs];
    return node;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.runs = (source as RichTextValue).runs.map(copyRun);
  }
}
