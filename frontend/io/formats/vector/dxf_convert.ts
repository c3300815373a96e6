// A DXF drawing as one group of plan elements: lines, arcs, circles and
// polylines become polygon elements (the plan has no arc element; arcs are
// drawn in steps of at most 10 degrees), inserts nested groups, 3DFACEs the
// triangles of one mesh element. Block expansion keeps a stack of the blocks
// being expanded, so that a block inserting itself fails instead of
// recursing without end, and counts every entity it makes against a cap per
// file, so that nested array inserts cannot multiply past it.
import { Mat4 } from "../../../platform/core/mat4";
import { Vec3 } from "../../../platform/core/vec3";
import { formatColor, formatVec3, type Rgba } from "../../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../../document/syntax/document_node";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import { writeMeshAttributes } from "../../../render/mesh/mesh_text";
import { aciColor } from "./dxf_colors";
import { numberOf, pointOf, pointsOf, textOf, type DxfDrawing, type DxfEntity, type DxfPoint } from "./dxf_read";

/** Copies of one array insert. */
export const ARRAY_INSERT_CAP = 10_000;
/** Elements made from one file, blocks expanded. */
export const EXPANDED_ENTITY_CAP = 200_000;

const ARC_STEP = Math.PI / 18;
const AXIS_THRESHOLD = 1 / 64;

/** The arbitrary-axis frame of an extrusion direction (identity for +Z). */
function extrusionFrame(entity: DxfEntity): Mat4 {
  const n = new Vec3(numberOf(entity, 210, 0), numberOf(entity, 220, 0), numberOf(entity, 230, 1));
  if (n.length() === 0 || (n.x === 0 && n.y === 0 && n.z > 0)) return Mat4.identity();
  const az = n.normalize();
  const ax = (Math.abs(az.x) < AXIS_THRESHOLD && Math.abs(az.y) < AXIS_THRESHOLD ? new Vec3(0, 1, 0) : new Vec3(0, 0, 1)).cross(az).normalize();
  const ay = az.cross(ax);
  return new Mat4([ax.x, ax.y, ax.z, 0, ay.x, ay.y, ay.z, 0, az.x, az.y, az.z, 0, 0, 0, 0, 1]);
}

const vec = (p: DxfPoint) => new Vec3(p.x, p.y, p.z);

interface Context {
  transform: Mat4;
  /** The colour of the inserting entity, for colour 0 (by block). */
  blockColor: Rgba;
  blocks: string[];
}

class DxfConverter {
  private count = 0;
  readonly faces = new TriMesh(false);
  readonly log: string[] = [];

  constructor(private readonly drawing: DxfDrawing) {}

  private counted(): void {
    if (++this.count > EXPANDED_ENTITY_CAP) throw new Error(`DXF expands to more than ${EXPANDED_ENTITY_CAP} elements`);
  }

  private color(entity: DxfEntity, context: Context): Rgba {
    const trueColor = entity.groups.find((g) => g.code === 420);
    if (typeof trueColor?.value === "number") {
      const v = trueColor.value;
      return { r: ((v >> 16) & 255) / 255, g: ((v >> 8) & 255) / 255, b: (v & 255) / 255, a: 1 };
    }
    let index = numberOf(entity, 62, 256);
    if (index === 256) index = this.drawing.layers.get(textOf(entity, 8) ?? "0")?.color ?? 7;
    if (index === 0) return context.blockColor;
    return aciColor(Math.abs(index));
  }

  private polygon(points: readonly Vec3[], closed: boolean, color: Rgba, context: Context): DocumentNode {
    this.counted();
    const node: DocumentNode = { _type: "Polygon", color: formatColor(color), _items: points.map((p) => ({ _type: "P", pos: formatVec3(context.transform.applyToPoint(p)) })) };
    if (closed) node["closed"] = "true";
    return node;
  }

  /** Points of an arc about the centre from `start` sweeping `sweep` radians (positive counter-clockwise). */
  private arcPoints(center: Vec3, radius: number, start: number, sweep: number): Vec3[] {
    const steps = Math.max(1, Math.ceil(Math.abs(sweep) / ARC_STEP));
    return Array.from({ length: steps + 1 }, (_, i) => {
      const angle = start + (sweep * i) / steps;
      return new Vec3(center.x + radius * Math.cos(angle), center.y + radius * Math.sin(angle), center.z);
    });
  }

  /** Points from a to b along the bulge (4 x atan(bulge) the included angle), a included, b not. */
  private bulgePoints(a: Vec3, b: Vec3, bulge: number): Vec3[] {
    if (bulge === 0 || a.distance(b) === 0) return [a];
    const angle = 4 * Math.atan(bulge);
    const chord = b.sub(a);
    const half = chord.length() / 2;
    const radius = half / Math.sin(Math.abs(angle) / 2);
    const middle = a.add(chord.scale(0.5));
    const normal = new Vec3(-chord.y, chord.x, 0).normalize();
    const toCenter = Math.sqrt(Math.max(0, radius * radius - half * half)) * (Math.abs(angle) > Math.PI ? -1 : 1) * Math.sign(bulge);
    const center = middle.add(normal.scale(toCenter));
    const start = Math.atan2(a.y - center.y, a.x - center.x);
    return this.arcPoints(center, radius, start, angle)
      .slice(0, -1)
      .map((p, i, all) => new Vec3(p.x, p.y, a.z + ((b.z - a.z) * i) / all.length));
  }

  private frameOf(entity: DxfEntity, context: Context): Context {
    return { ...context, transform: context.transform.multiply(extrusionFrame(entity)) };
  }

  entities(list: readonly DxfEntity[], context: Context): DocumentNode[] {
    const out: DocumentNode[] = [];
    for (const entity of list) out.push(...this.entity(entity, context));
    return out;
  }

  private entity(entity: DxfEntity, outer: Context): DocumentNode[] {
    const color = this.color(entity, outer);
    const context = this.frameOf(entity, outer);
    switch (entity.type) {
      case "LINE":
        return [this.polygon([vec(pointOf(entity, 10)), vec(pointOf(entity, 11))], false, color, context)];
      case "CIRCLE":
        return [this.polygon(this.arcPoints(vec(pointOf(entity, 10)), numberOf(entity, 40), 0, 2 * Math.PI).slice(0, -1), true, color, context)];
      case "ARC": {
        const start = (numberOf(entity, 50) * Math.PI) / 180;
        let sweep = (numberOf(entity, 51) * Math.PI) / 180 - start;
        if (sweep <= 0) sweep += 2 * Math.PI;
        return [this.polygon(this.arcPoints(vec(pointOf(entity, 10)), numberOf(entity, 40), start, sweep), false, color, context)];
      }
      case "LWPOLYLINE": {
        const elevation = numberOf(entity, 38);
        const corners = pointsOf(entity, 10).map(({ point, groups }) => ({
          point: new Vec3(point.x, point.y, elevation),
          bulge: Number(groups.find((g) => g.code === 42)?.value ?? 0) || 0,
        }));
        return [this.polyline(corners, (numberOf(entity, 70) & 1) === 1, color, context)];
      }
      case "POLYLINE": {
        const corners = (entity.vertices ?? []).map((vertex) => ({ point: vec(pointOf(vertex, 10)), bulge: numberOf(vertex, 42) }));
        return [this.polyline(corners, (numberOf(entity, 70) & 1) === 1, color, context)];
      }
      case "3DFACE": {
        const [a, b, c, d] = [10, 11, 12, 13].map((code) => context.transform.applyToPoint(vec(pointOf(entity, code))));
        const material = this.faces.materials.addColor(color);
        const add = (p: Vec3, q: Vec3, r: Vec3) => {
          this.counted();
          const i = this.faces.addVertex(p, material);
          this.faces.addVertex(q, material);
          this.faces.addVertex(r, material);
          this.faces.addTriangle(i, i + 1, i + 2);
        };
        add(a!, b!, c!);
        if (!d!.equals(c!)) add(a!, c!, d!);
        return [];
      }
      case "INSERT":
        return this.insert(entity, outer, color);
      default:
        return [];
    }
  }

  private polyline(corners: readonly { point: Vec3; bulge: number }[], closed: boolean, color: Rgba, context: Context): DocumentNode {
    const points: Vec3[] = [];
    corners.forEach((corner, i) => {
      const next = corners[i + 1] ?? (closed ? corners[0] : undefined);
      points.push(...(next === undefined ? [corner.point] : this.bulgePoints(corner.point, next.point, corner.bulge)));
    });
    return this.polygon(points, closed, color, context);
  }

  private insert(entity: DxfEntity, outer: Context, color: Rgba): DocumentNode[] {
    const name = textOf(entity, 2) ?? "";
    const block = this.drawing.blocks.get(name);
    if (!block) {
      this.log.push(`Block not found ${name}`);
      return [];
    }
    if (outer.blocks.includes(name)) throw new Error(`Block "${name}" inserts itself`);
    const columns = Math.max(1, numberOf(entity, 70, 1));
    const rows = Math.max(1, numberOf(entity, 71, 1));
    let copies = columns * rows;
    if (copies > ARRAY_INSERT_CAP) {
      this.log.push(`MINSERT ${name} ${copies} instances, capped at ${ARRAY_INSERT_CAP}`);
      copies = ARRAY_INSERT_CAP;
    }
    const position = pointOf(entity, 10);
    const rotation = (numberOf(entity, 50) * Math.PI) / 180;
    const scale = new Mat4([numberOf(entity, 41, 1), 0, 0, 0, 0, numberOf(entity, 42, 1), 0, 0, 0, 0, numberOf(entity, 43, 1), 0, 0, 0, 0, 1]);
    const base = Mat4.translation(-block.base.x, -block.base.y, -block.base.z);
    const placed = outer.transform.multiply(extrusionFrame(entity)).multiply(Mat4.translation(position.x, position.y, position.z)).multiply(Mat4.rotationZ(rotation));
    const out: DocumentNode[] = [];
    for (let k = 0; k < copies; k++) {
      const column = k % columns;
      const row = Math.floor(k / columns);
      const offset = Mat4.translation(column * numberOf(entity, 44), row * numberOf(entity, 45), 0);
      const context: Context = { transform: placed.multiply(offset).multiply(scale).multiply(base), blockColor: color, blocks: [...outer.blocks, name] };
      this.counted();
      out.push({ _type: "Group", label: name, _items: this.entities(block.entities, context) });
    }
    return out;
  }
}

export interface DxfConversion {
  group: DocumentNode;
  /** What the conversion logged (missing blocks, capped inserts). */
  log: string[];
}

/** The drawing as one group element named `label`; the 3DFACEs come last, as one mesh element. */
export function dxfToGroup(drawing: DxfDrawing, label: string): DxfConversion {
  const converter = new DxfConverter(drawing);
  const items = converter.entities(drawing.entities, { transform: Mat4.identity(), blockColor: { r: 0, g: 0, b: 0, a: 1 }, blocks: [] });
  if (converter.faces.triangleCount > 0) {
    const mesh: DocumentNode = { _type: "TriangleMesh" };
    writeMeshAttributes(converter.faces, mesh);
    items.push(mesh);
  }
  return { group: { _type: "Group", label, _items: items }, log: converter.log };
}
