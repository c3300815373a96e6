// `SolidPrimitive`: a parametric solid of one of eleven kinds (unknown kinds
// read as "sphere"). Its mesh is built from the kind's parameters, kept per
// kind and parameter change, and scaled from real-world millimetres by
// 1 / plan scale. A tetrahedron cannot be mirrored; box and pyramid mirror
// about their width, the others by a reflection of x.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement, type ParameterDeclarationInfo } from "../../document/elements/parametric_element";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { MaterialData } from "../../document/properties/material_value";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { isPrimitiveKind, PRIMITIVE_KINDS, type PrimitiveKind } from "./primitive_kinds";
import { convexHullMesh, latheMesh, POLYHEDRON_CORNERS, scaledToEdge, torusMesh } from "./primitive_meshes";
import { madeAtOnce, type EvaluatedSolid, type MadeAtOnce, type SolidResult } from "./solid_source";

/** A reach below the origin within this share of the body's size counts as none. */
const REACH_TOLERANCE = 1e-6;

export function materialFromData(data: MaterialData): Material {
  return new Material(data.color, data.texture, data.metalness, data.roughness, data.emission, data.program?.name, data.texScale, data.repeat);
}

// Declared here, supplied by `madeAtOnce` below.
export interface SolidPrimitive extends MadeAtOnce {}

export class SolidPrimitive extends ParametricElement implements EvaluatedSolid {
  override type = "SolidPrimitive";
  private cached: { key: string; mesh: TriMesh } | undefined;

  get primitiveKind(): PrimitiveKind {
    return isPrimitiveKind(this.kind) ? this.kind : "sphere";
  }

  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    this.kind = this.primitiveKind;
  }

  override declarations(): ParameterDeclarationInfo[] {
    return [...PRIMITIVE_KINDS[this.primitiveKind].parameters.map((p) => ({ name: p.name, type: p.type })), { name: "material", type: "material", role: "fillcolor" as const }];
  }

  override isSolid(): boolean {
    return true;
  }

  /** The parameter's value clamped to its range; its default when unset. */
  value(name: string): number {
    const declared = PRIMITIVE_KINDS[this.primitiveKind].parameters.find((p) => p.name === name);
    if (declared === undefined) return 0;
    const stored = this.parameters.get(name, declared.type);
    let value = typeof stored === "number" && Number.isFinite(stored) ? stored : declared.initial;
    if (this.primitiveKind === "torus" && name === "r") value = Math.min(value, this.value("radius") - 10);
    const clamped = Math.min(declared.max, Math.max(declared.min, value));
    return declared.type === "i" ? Math.round(clamped) : clamped;
  }

  material(): Material {
    const data = this.parameters.get("material", "material");
    return data !== undefined ? materialFromData(data) : new Material(PRIMITIVE_KINDS[this.primitiveKind].color);
  }

  /** The mesh in the element frame, in plan millimetres. */
  mesh(): TriMesh {
    const key = `${this.primitiveKind}:${this.parameterRevision}:${this.context?.scale ?? 1}`;
    if (this.cached?.key !== key) this.cached = { key, mesh: this.buildMesh().transformed(scaleMatrix(1 / (this.context?.scale ?? 1))) };
    return this.cached.mesh;
  }

  private buildMesh(): TriMesh {
    const v = (name: string) => this.value(name);
    const material = this.material();
    const kind = this.primitiveKind;
    switch (kind) {
      case "sphere": {
        const rings = Math.max(2, Math.round(v("segments") / 2));
        const profile = Array.from({ length: rings + 1 }, (_, i): [number, number] => {
          const angle = (Math.PI * i) / rings;
          return [v("radius") * Math.sin(angle), -v("radius") * Math.cos(angle)];
        });
        return latheMesh(profile, v("segments"), material);
      }
      case "cylinder":
        return latheMesh([[0, 0], [v("radius"), 0], [v("radius"), v("sizeZ")], [0, v("sizeZ")]], v("segments"), material);
      case "cone":
        return latheMesh([[0, 0], [v("radius"), 0], [v("topRadius"), v("sizeZ")], [0, v("sizeZ")]], v("segments"), material);
      case "egg": {
        const rings = Math.max(2, Math.round(v("segments") / 2));
        const profile = Array.from({ length: rings + 1 }, (_, i): [number, number] => {
          const angle = (Math.PI * i) / rings;
          // Wider below its middle, narrower above.
          return [v("radius") * Math.sin(angle) * (1 + 0.15 * Math.cos(angle)), (v("height") / 2) * (1 - Math.cos(angle))];
        });
        return latheMesh(profile, v("segments"), material);
      }
      case "torus":
        return torusMesh(v("radius"), v("r"), v("R-segments"), v("r-segments"), material);
      case "box":
      case "pyramid": {
        const [bx, by, h] = [v("sizeX") / 2, v("sizeY") / 2, v("sizeZ")];
        const [tx, ty] = kind === "box" ? [bx, by] : [v("topSizeX") / 2, v("topSizeY") / 2];
        const corners = [-1, 1].flatMap((sx) => [-1, 1].flatMap((sy) => [new Vec3(sx * bx, sy * by, 0), new Vec3(sx * tx, sy * ty, h)]));
        return convexHullMesh(corners, material);
      }
      default:
        return convexHullMesh(scaledToEdge(POLYHEDRON_CORNERS[kind], v("edge")), material);
    }
  }

  /** How far the body reaches below its origin, in plan millimetres; 0 within a tolerance of its size. */
  reachBelowOrigin(): number {
    const box = this.mesh().bounds();
    if (box.isEmpty()) return 0;
    const reach = -box.lower.z;
    return reach > REACH_TOLERANCE * Math.max(box.diagonal(), 1e-9) ? reach : 0;
  }

  protected override mirrorFix(): Mat4 | undefined {
    const kind = this.primitiveKind;
    if (kind === "tetrahedron") return undefined;
    return kind === "box" || kind === "pyramid" ? scaleMatrix(1, -1, 1) : scaleMatrix(-1, 1, 1);
  }

  protected override scaleLengths(factor: number): boolean {
    for (const p of PRIMITIVE_KINDS[this.primitiveKind].parameters) if (p.type === "f") this.parameters.set(p.name, "f", this.value(p.name) * factor);
    return true;
  }

  // ---- solid evaluation: the mesh is made at once ----

  result(): SolidResult {
    return { mesh: this.mesh(), final: true, version: this.parameterRevision };
  }
}

madeAtOnce(SolidPrimitive);
