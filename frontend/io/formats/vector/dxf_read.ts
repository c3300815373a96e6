// DXF reading: the tokenizer (pairs of a code line and a value line), values
// typed by code range, and the parser of the HEADER, TABLES (layers), BLOCKS
// and ENTITIES sections into a drawing of entity records.

export type DxfValue = string | number | boolean;

export interface DxfGroup {
  code: number;
  value: DxfValue;
}

export interface DxfPoint {
  x: number;
  y: number;
  z: number;
}

/** One entity with its codes as read: the first value of each code, and every value in order. */
export interface DxfEntity {
  type: string;
  groups: DxfGroup[];
  /** POLYLINE only: its VERTEX entities up to SEQEND. */
  vertices?: DxfEntity[];
}

export interface DxfBlock {
  name: string;
  base: DxfPoint;
  entities: DxfEntity[];
}

export interface DxfDrawing {
  header: Map<string, DxfValue | DxfPoint>;
  layers: Map<string, { color: number; flags: number }>;
  blocks: Map<string, DxfBlock>;
  entities: DxfEntity[];
  warnings: string[];
}

type ValueKind = "text" | "real" | "integer" | "boolean" | "unknown";

function kindOf(code: number): ValueKind {
  if (code < 0) return "unknown";
  if (code <= 9) return "text";
  if (code <= 59) return "real";
  if (code <= 99) return "integer";
  if (code <= 109) return "text";
  if (code <= 149) return "real";
  if (code >= 160 && code <= 179) return "integer";
  if (code >= 210 && code <= 239) return "real";
  if (code >= 270 && code <= 289) return "integer";
  if (code >= 290 && code <= 299) return "boolean";
  if (code >= 300 && code <= 369) return "text";
  if (code >= 370 && code <= 389) return "integer";
  if (code >= 390 && code <= 399) return "text";
  if (code >= 400 && code <= 409) return "integer";
  if (code >= 410 && code <= 419) return "text";
  if (code >= 420 && code <= 429) return "integer";
  if (code >= 430 && code <= 439) return "text";
  if (code >= 440 && code <= 459) return "integer";
  if (code >= 460 && code <= 469) return "real";
  if (code >= 470 && code <= 481) return "text";
  if (code === 999 || (code >= 1000 && code <= 1009)) return "text";
  if (code >= 1010 && code <= 1059) return "real";
  if (code >= 1060 && code <= 1071) return "integer";
  return "unknown";
}

function typeOf(code: number, text: string, warn: (message: string) => void): DxfValue {
  switch (kindOf(code)) {
    case "text":
      return text;
    case "real":
      return Number(text);
    case "integer":
      return Number.parseInt(text, 10);
    case "boolean":
      return text === "1";
    case "unknown":
      warn(`unknown code ${code}`);
      return text;
  }
}

/** The lines of a text one at a time (CR LF, LF or CR end a line), without building the list of them. */
class LineReader {
  private at = 0;
  /** Lines read so far. */
  count = 0;

  constructor(private readonly text: string) {}

  /** The next line, or undefined after the last; a final line break ends no further line. */
  next(): string | undefined {
    const text = this.text;
    if (this.at >= text.length) return undefined;
    const start = this.at;
    let end = start;
    for (let c = text.charCodeAt(end); end < text.length && c !== 10 && c !== 13; c = text.charCodeAt(++end));
    this.at = end + (text.charCodeAt(end) === 13 && text.charCodeAt(end + 1) === 10 ? 2 : 1);
    this.count++;
    return text.slice(start, end);
  }
}

/** The group code of a trimmed line of digits (with an optional minus), else undefined. */
function groupCode(line: string): number | undefined {
  let start = 0;
  let end = line.length;
  while (start < end && line.charCodeAt(start) <= 32) start++;
  while (end > start && line.charCodeAt(end - 1) <= 32) end--;
  let i = start;
  if (i < end && line.charCodeAt(i) === 45) i++;
  if (i === end) return undefined;
  let value = 0;
  for (; i < end; i++) {
    const digit = line.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return undefined;
    value = value * 10 + digit;
  }
  return line.charCodeAt(start) === 45 ? -value : value;
}

/** The groups of a DXF text: pairs of a trimmed code line and a trimmed value line; an odd last line is an error. */
export function tokenizeDxf(text: string, warnings: string[] = []): DxfGroup[] {
  const lines = new LineReader(text);
  const groups: DxfGroup[] = [];
  const warned = new Set<string>();
  const warn = (message: string) => {
    if (!warned.has(message)) {
      warned.add(message);
      warnings.push(message);
    }
  };
  for (let codeLine = lines.next(); codeLine !== undefined; codeLine = lines.next()) {
    const code = groupCode(codeLine);
    if (code === undefined) throw new Error(`DXF line ${lines.count}: "${codeLine.trim().slice(0, 20)}" is not a group code`);
    const valueLine = lines.next();
    if (valueLine === undefined) throw new Error(`DXF ends after a group code on line ${lines.count} without its value`);
    groups.push({ code, value: typeOf(code, valueLine.trim(), warn) });
  }
  return groups;
}

export function numberOf(entity: DxfEntity, code: number, fallback = 0): number {
  const group = entity.groups.find((g) => g.code === code);
  return typeof group?.value === "number" && Number.isFinite(group.value) ? group.value : fallback;
}

export function textOf(entity: DxfEntity, code: number): string | undefined {
  const group = entity.groups.find((g) => g.code === code);
  return group === undefined ? undefined : String(group.value);
}

/** The point of codes c, c + 10, c + 20 (0 where absent). */
export function pointOf(entity: DxfEntity, code: number): DxfPoint {
  return { x: numberOf(entity, code), y: numberOf(entity, code + 10), z: numberOf(entity, code + 20) };
}

/** Every point of code c in order, with the c + 10 and c + 20 that follow it. */
export function pointsOf(entity: DxfEntity, code: number): { point: DxfPoint; groups: DxfGroup[] }[] {
  const out: { point: DxfPoint; groups: DxfGroup[] }[] = [];
  for (const group of entity.groups) {
    if (group.code === code) out.push({ point: { x: Number(group.value) || 0, y: 0, z: 0 }, groups: [] });
    else if (out.length > 0) {
      const last = out[out.length - 1]!;
      if (group.code === code + 10) last.point.y = Number(group.value) || 0;
      else if (group.code === code + 20) last.point.z = Number(group.value) || 0;
      else last.groups.push(group);
    }
  }
  return out;
}

const SUPPORTED = new Set(["LINE", "ARC", "CIRCLE", "INSERT", "POLYLINE", "LWPOLYLINE", "3DFACE", "POINT"]);

class DxfParser {
  private at = 0;
  constructor(
    private readonly groups: readonly DxfGroup[],
    private readonly drawing: DxfDrawing,
  ) {}

  private peek(): DxfGroup | undefined {
    return this.groups[this.at];
  }

  private next(): DxfGroup | undefined {
    return this.groups[this.at++];
  }

  private isMarker(group: DxfGroup | undefined, ...names: string[]): boolean {
    return group !== undefined && group.code === 0 && names.includes(String(group.value));
  }

  private warn(message: string): void {
    if (!this.drawing.warnings.includes(message)) this.drawing.warnings.push(message);
  }

  parse(): void {
    while (this.at < this.groups.length) {
      const group = this.next()!;
      if (!this.isMarker(group, "SECTION")) continue;
      const name = this.next();
      if (name?.code !== 2) throw new Error(`Unexpected code after SECTION: ${name?.code} ${name?.value}`);
      const section = String(name.value);
      if (section === "HEADER") this.header();
      else if (section === "TABLES") this.tables();
      else if (section === "BLOCKS") this.blocks();
      else if (section === "ENTITIES") this.drawing.entities.push(...this.entities());
      else {
        this.warn(`Skipping section ${section}`);
        this.skipTo("ENDSEC");
      }
    }
  }

  private skipTo(...names: string[]): void {
    while (this.at < this.groups.length && !this.isMarker(this.peek(), ...names)) this.at++;
    this.at++;
  }

  private header(): void {
    let variable: string | undefined;
    while (this.at < this.groups.length && !this.isMarker(this.peek(), "ENDSEC")) {
      const group = this.next()!;
      if (group.code === 9) variable = String(group.value);
      else if (variable !== undefined) {
        if (group.code === 10) {
          const point: DxfPoint = { x: Number(group.value), y: 0, z: 0 };
          if (this.peek()?.code === 20) point.y = Number(this.next()!.value);
          if (this.peek()?.code === 30) point.z = Number(this.next()!.value);
          this.drawing.header.set(variable, point);
        } else this.drawing.header.set(variable, group.value);
      }
    }
    this.at++;
  }

  private tables(): void {
    while (this.at < this.groups.length && !this.isMarker(this.peek(), "ENDSEC")) {
      const group = this.next()!;
      if (!this.isMarker(group, "TABLE")) continue;
      const name = this.next();
      if (name?.code !== 2) throw new Error("table name expected");
      if (String(name.value) !== "LAYER") {
        this.skipTo("ENDTAB");
        continue;
      }
      while (this.at < this.groups.length && !this.isMarker(this.peek(), "ENDTAB", "ENDSEC")) {
        if (!this.isMarker(this.peek(), "LAYER")) {
          this.at++;
          continue;
        }
        const layer = this.entity();
        const layerName = textOf(layer, 2);
        if (layerName !== undefined) this.drawing.layers.set(layerName, { color: numberOf(layer, 62, 7), flags: numberOf(layer, 70) });
      }
      if (this.isMarker(this.peek(), "ENDTAB")) this.at++;
    }
    this.at++;
  }

  private blocks(): void {
    while (this.at < this.groups.length && !this.isMarker(this.peek(), "ENDSEC")) {
      const group = this.next()!;
      if (!this.isMarker(group, "BLOCK")) continue;
      const block: DxfBlock = { name: "", base: { x: 0, y: 0, z: 0 }, entities: [] };
      while (this.at < this.groups.length && this.peek()!.code !== 0) {
        const field = this.next()!;
        if (field.code === 2) block.name = String(field.value);
        else if (field.code === 10) block.base.x = Number(field.value);
        else if (field.code === 20) block.base.y = Number(field.value);
        else if (field.code === 30) block.base.z = Number(field.value);
        else if (![1, 3, 5, 8, 67, 70, 100, 320, 330].includes(field.code)) this.warn(`unknown block value ${field.code}`);
      }
      block.entities = this.entities();
      if (this.isMarker(this.peek(), "ENDBLK")) this.entity();
      this.drawing.blocks.set(block.name, block);
    }
    this.at++;
  }

  /** One entity from its group 0 up to the next group 0. */
  private entity(): DxfEntity {
    const type = String(this.next()!.value);
    const groups: DxfGroup[] = [];
    while (this.at < this.groups.length && this.peek()!.code !== 0) groups.push(this.next()!);
    return { type, groups };
  }

  private entities(): DxfEntity[] {
    const list: DxfEntity[] = [];
    while (this.at < this.groups.length && !this.isMarker(this.peek(), "ENDBLK", "ENDSEC", "EOF")) {
      if (this.peek()!.code !== 0) {
        this.at++;
        continue;
      }
      const entity = this.entity();
      if (entity.type === "POLYLINE") {
        entity.vertices = [];
        while (this.isMarker(this.peek(), "VERTEX")) entity.vertices.push(this.entity());
        if (this.isMarker(this.peek(), "SEQEND")) this.entity();
      }
      if (SUPPORTED.has(entity.type)) list.push(entity);
      else this.warn(`unsupported entity ${entity.type}`);
    }
    if (this.isMarker(this.peek(), "ENDSEC")) this.at++;
    return list;
  }
}

/** Reads a DXF text into a drawing; fails with a text naming the line or section at fault. */
export function readDxf(text: string): DxfDrawing {
  const drawing: DxfDrawing = { header: new Map(), layers: new Map(), blocks: new Map(), entities: [], warnings: [] };
  const groups = tokenizeDxf(text, drawing.warnings);
  new DxfParser(groups, drawing).parse();
  return drawing;
}
