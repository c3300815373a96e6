// DXF writing as a drawing target: layers named by the elements, the header
// with the extents and the layer table, and the entities (POINT, LWPOLYLINE
// or POLYLINE with VERTEX records, 3DFACE) with true colours and line weights.
// What elements draw is flat, so every z is 0.
import type { Vec2 } from "../../../platform/core/vec2";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { LineCollector } from "./export_target";

export interface DxfWriteOptions {
  headerAndTables: boolean;
  trueColor: boolean;
  lineWeight: boolean;
  triangles: boolean;
  preferLwPolyline: boolean;
}

export const DEFAULT_DXF_OPTIONS: DxfWriteOptions = { headerAndTables: true, trueColor: true, lineWeight: true, triangles: true, preferLwPolyline: true };

/** Blanks become "_", other characters but letters, digits, "_" and "-" too; at most 255; "0" when empty. */
export function dxfLayerName(name: string): string {
  const cleaned = name.replace(/\s/g, "_").replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 255);
  return cleaned === "" ? "0" : cleaned;
}

function trueColor(color: Rgba): number {
  const c = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return c(color.r) * 65536 + c(color.g) * 256 + c(color.b);
}

const number = (value: number) => (Number.isFinite(value) ? String(Number(value.toFixed(6))) : "0");

export class DxfWriter extends LineCollector {
  private readonly groups: string[] = [];
  private readonly layerColors = new Map<string, Rgba | undefined>([["0", undefined]]);
  private readonly lower = { x: Infinity, y: Infinity };
  private readonly upper = { x: -Infinity, y: -Infinity };

  constructor(private readonly options: DxfWriteOptions = DEFAULT_DXF_OPTIONS) {
    super();
  }

  override beginElement(name: string): void {
    super.beginElement(dxfLayerName(name));
  }

  private group(code: number, value: string | number): void {
    this.groups.push(String(code), typeof value === "number" ? number(value) : value);
  }

  private point(code: number, p: Vec2, withZ = true): void {
    this.lower.x = Math.min(this.lower.x, p.x);
    this.lower.y = Math.min(this.lower.y, p.y);
    this.upper.x = Math.max(this.upper.x, p.x);
    this.upper.y = Math.max(this.upper.y, p.y);
    this.group(code, p.x);
    this.group(code + 10, p.y);
    if (withZ) this.group(code + 20, 0);
  }

  private common(layer: string, color: Rgba | undefined, width: number): void {
    if (!this.layerColors.has(layer) || (this.layerColors.get(layer) === undefined && color !== undefined && color.a > 0)) this.layerColors.set(layer, color);
    this.group(8, layer);
    if (this.options.trueColor) this.group(420, trueColor(color ?? { r: 0, g: 0, b: 0, a: 1 }));
    if (this.options.lineWeight && width > 0) this.group(370, Math.max(0, Math.min(211, Math.round(width * 100))));
  }

  private entities(): void {
    for (const line of this.lines) {
      if (line.points.length === 1) {
        this.group(0, "POINT");
        this.common(line.layer, line.color, line.width);
        this.point(10, line.points[0]!);
      } else if (this.options.preferLwPolyline) {
        this.group(0, "LWPOLYLINE");
        this.common(line.layer, line.color, line.width);
        this.group(90, line.points.length);
        this.group(70, line.closed ? 1 : 0);
        for (const p of line.points) this.point(10, p, false);
      } else {
        this.group(0, "POLYLINE");
        this.common(line.layer, line.color, line.width);
        this.group(66, 1);
        this.group(70, line.closed ? 9 : 8);
        for (const p of line.points) {
          this.group(0, "VERTEX");
          this.group(8, line.layer);
          this.point(10, p);
          this.group(70, 32);
        }
        this.group(0, "SEQEND");
      }
    }
    if (!this.options.triangles) return;
    for (const face of this.faces) {
      this.group(0, "3DFACE");
      this.common(face.layer, face.color, 0);
      const [a, b, c] = face.corners;
      this.point(10, a);
      this.point(11, b);
      this.point(12, c);
      this.point(13, c);
    }
  }

  result(): Uint8Array {
    this.entities();
    const body = this.groups.splice(0);
    if (this.options.headerAndTables) {
      const finite = this.lower.x <= this.upper.x;
      this.group(0, "SECTION");
      this.group(2, "HEADER");
      this.group(9, "$ACADVER");
      this.group(1, "AC1018");
      for (const [name, p] of [["$EXTMIN", this.lower], ["$EXTMAX", this.upper]] as const) {
        this.group(9, name);
        this.group(10, finite ? p.x : 0);
        this.group(20, finite ? p.y : 0);
        this.group(30, 0);
      }
      this.group(0, "ENDSEC");
      this.group(0, "SECTION");
      this.group(2, "TABLES");
      this.group(0, "TABLE");
      this.group(2, "LAYER");
      this.group(70, this.layerColors.size);
      for (const [name, color] of this.layerColors) {
        this.group(0, "LAYER");
        this.group(2, name);
        this.group(70, 0);
        this.group(62, 7);
        if (this.options.trueColor) this.group(420, trueColor(color ?? { r: 0, g: 0, b: 0, a: 1 }));
        this.group(6, "CONTINUOUS");
        this.group(370, -1);
      }
      this.group(0, "ENDTAB");
      this.group(0, "ENDSEC");
      this.group(0, "SECTION");
      this.group(2, "ENTITIES");
      this.groups.push(...body);
      this.group(0, "ENDSEC");
      this.group(0, "EOF");
    } else this.groups.push(...body);
    return new TextEncoder().encode(this.groups.map((line) => `${line}\n`).join(""));
  }
}
