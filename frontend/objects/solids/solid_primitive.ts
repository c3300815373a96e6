// `SolidPrimitive`: a parametric solid of one of eleven kinds (unknown kinds
// read as "sphere"). Its mesh is built from the kind's parameters, kept per
// kind and parameter change, and scaled from real-world millimetres by
// 1 / plan scale. A tetrahedron cannot be mirrored; box and pyramid mirror
// about their width, the others by a reflection of x. As a host, its solid
// result (and its drawing) is its mesh minus its carving children's carve
// bodies, computed once per carving key through the mesh jobs.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement, type ParameterDeclarationInfo } from "../../document/elements/parametric_element";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Material, materialFromData } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { carveCutter, carvingChildren, carvingKey, requestHostCarve } from "../framework/parametric_object";
import { SolidNode } from "../framework/solid_node";
import { isPrimitiveKind, PRIMITIVE_KINDS, type PrimitiveKind } from "./primitive_kinds";
import { convexHullMesh, latheMesh, POLYHEDRON_CORNERS, scaledToEdge, torusMesh } from "./primitive_meshes";
import type { EvaluatedSolid, SolidElement, SolidRequestKind, SolidResult, SolidServices } from "./solid_source";

/** A reach below the origin within this share of the body's size counts as none. */
const REACH_TOLERANCE = 1e-6;

export class SolidPrimitive extends ParametricElement implements EvaluatedSolid {
  override type = "SolidPrimitive";
  private cached: { key: string; mesh: TriMesh } | undefined;
  private readonly hostCarve = new SolidNode(() => this.id, ":hostcarve");
  /** The mesh last given as the result, and its version (+1 whenever another mesh is given). */
  private given: { mesh: TriMesh; version: number } | undefined;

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

  // ---- solid evaluation: the own mesh is made at once, the carved one by a job ----

  /** The key of the carved mesh: parameters, geometry, plan scale and the carving children. */
  private hostCarveKey(): string {
    return `${this.parameterRevision}.${this.geometryRevision}.${this.context?.scale ?? 1}${carvingKey(this, carvingChildren(this))}`;
  }

  /** The mesh minus the carving children's carve bodies (the own mesh without any); none while pending or after a failure. */
  carvedMesh(): TriMesh | undefined {
    return carvingChildren(this).length === 0 ? this.mesh() : this.hostCarve.result(this.hostCarveKey());
  }

  isReady(kind: SolidRequestKind): boolean {
    return kind === "carve" || carvingChildren(this).length === 0 || this.hostCarve.isSettled(this.hostCarveKey());
  }

  isBusy(kind: SolidRequestKind): boolean {
    return kind !== "carve" && this.hostCarve.isRunning(this.hostCarveKey());
  }

  isBeingEdited(): boolean {
    return false;
  }

  /** The cutters of the carving children: their carve results come first. */
  dependencies(kind: SolidRequestKind): [SolidElement, SolidRequestKind][] {
    if (kind === "carve") return [];
    return carvingChildren(this).flatMap((child): [SolidElement, SolidRequestKind][] => {
      const cutter = carveCutter(child);
      return cutter === undefined ? [] : [[cutter, "carve"]];
    });
  }

  start(kind: SolidRequestKind, services: SolidServices): void {
    if (kind === "carve") return;
    const carvers = carvingChildren(this);
    if (carvers.length === 0) return;
    requestHostCarve(this.id, this.hostCarve, this.hostCarveKey(), this.mesh(), carvers, services.jobs, () => {
      this.dropCachedDrawings();
      services.settled(this);
    });
  }

  /** The carved mesh once in (final), the own mesh before (a draft) and as the carve body of a carve-only reference. */
  result(kind: SolidRequestKind = "self"): SolidResult {
    const carved = kind === "carve" ? this.mesh() : this.carvedMesh();
    const mesh = carved ?? this.mesh();
    if (this.given?.mesh !== mesh) this.given = { mesh, version: (this.given?.version ?? 0) + 1 };
    return { mesh, final: carved !== undefined, version: this.given.version };
  }
}
