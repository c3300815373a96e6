// One step of a boolean (A op B): the merged material table, the planes both
// operands have faces in (their vertices snapped onto them, then each plane
// resolved in 2-D by plane_region.ts), the operand caches, the clip of each
// operand against the other (skipping the triangles a resolved plane
// handled), and the assembly of the kept fragments into a mesh with three
// fresh vertices per triangle.
import { defaultMaterial, type Material } from "../../../render/materials/material";
import { MaterialList } from "../../../render/materials/material_list";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import type { BooleanOperation } from "../../wire/mesh_request";
import type { InsideMode } from "../inside_test";
import { clipOperand, type ClipSpecification } from "./clip_operand";
import { fanTriangleNormal, fanTriangles, type Fragment } from "./fragment";
import { snapOntoSharedPlanes } from "./coplanar_snap";
import { boxesMeet, boxOfCorners, OperandCache, operandTriangles } from "./operand";
import { sharedPlaneRegion, type PlaneFallback, type RegionSide } from "./plane_region";
import { sharedPlanes, type SharedPlane } from "./shared_planes";

export interface BooleanOptions {
  /** "auto" (the default) or "polygon" resolve faces the operands share in one plane in 2-D; any other value leaves them to the clipping. */
  planeHandling?: string;
  insideMode?: InsideMode;
  /** Counts, by reason, the shared planes that fell back to ordinary clipping. */
  planeFallbacks?: Map<PlaneFallback, number>;
  /** Makes every shared plane fall back for this reason (to compare the fallback with the region's result). */
  refusePlanes?: PlaneFallback;
}

/** The only distinct material other than "none" the mesh's corners use, else the default material. */
function representative(mesh: TriMesh): Material {
  const used = new Set<number>();
  for (let i = 0; i < mesh.vertexCount; i++) used.add(mesh.vertexMaterial(i));
  const list = new MaterialList();
  for (const index of used) {
    const material = mesh.materials.get(index);
    if (material && material.id !== "none") list.add(material);
  }
  return list.length === 1 ? list.get(0)! : defaultMaterial();
}

/**
 * The merged table: A's materials ("none" replaced by B's representative),
 * then B's ("none" replaced by A's representative) mapped to an equal entry
 * or appended. Answers the table and each operand's map into it.
 */
function mergedMaterials(a: TriMesh, b: TriMesh): { table: MaterialList; mapA: number[]; mapB: number[] } {
  const table = new MaterialList();
  const forA = representative(b), forB = representative(a);
  const mapA = a.materials.entries.map((m) => {
    table.entries.push((m.id === "none" ? forA : m).clone());
    return table.entries.length - 1;
  });
  const mapB = b.materials.entries.map((m) => table.add(m.id === "none" ? forB : m));
  return { table, mapA, mapB };
}

function hasNormalEverywhere(mesh: TriMesh): boolean {
  if (mesh.vertexCount === 0) return false;
  for (let i = 0; i < mesh.vertexCount; i++) if (!mesh.normal(i)) return false;
  return true;
}

/** The operand with per-vertex attributes (a copy when it was positions-only). */
export function withAttributes(mesh: TriMesh): TriMesh {
  if (!mesh.isSingleMaterial()) return mesh;
  const copy = mesh.clone();
  copy.toPerVertex();
  return copy;
}

const SPECIFICATIONS: Record<BooleanOperation, { first: "A" | "B"; a: ClipSpecification; b: ClipSpecification; keepInsideA: boolean; keepInsideB: boolean }> = {
  union: { first: "B", b: { dropSameFacing: false, dropOppositeFacing: true, flip: false }, a: { dropSameFacing: true, dropOppositeFacing: true, flip: false }, keepInsideA: false, keepInsideB: false },
  intersect: { first: "B", b: { dropSameFacing: false, dropOppositeFacing: true, flip: false }, a: { dropSameFacing: true, dropOppositeFacing: true, flip: false }, keepInsideA: true, keepInsideB: true },
  subtract: { first: "A", a: { dropSameFacing: true, dropOppositeFacing: true, flip: false }, b: { dropSameFacing: true, dropOppositeFacing: false, flip: true }, keepInsideA: false, keepInsideB: true },
};

/** A op B for two meshes with per-vertex attributes. */
export function booleanStep(op: BooleanOperation, a: TriMesh, b: TriMesh, options: BooleanOptions = {}): TriMesh {
  const { table, mapA, mapB } = mergedMaterials(a, b);
  const wantNormals = hasNormalEverywhere(a) || hasNormalEverywhere(b);
  const mode = options.insideMode ?? "parity";
  const trianglesA = operandTriangles(a, mapA), trianglesB = operandTriangles(b, mapB);
  const plan = SPECIFICATIONS[op];
  const boxA = boxOfCorners(trianglesA.flatMap((t) => t.corners)), boxB = boxOfCorners(trianglesB.flatMap((t) => t.corners));
  const coplanar = ((options.planeHandling ?? "auto") === "auto" || options.planeHandling === "polygon") && boxesMeet(boxA, boxB);
  // The shared planes take the planes of the operand that comes first in the step's order; listed by A and B for the regions.
  let planes: SharedPlane[] = [];
  if (coplanar && plan.first === "B") {
    planes = sharedPlanes(trianglesB, trianglesA, boxB, boxA);
    snapOntoSharedPlanes(planes, trianglesB, trianglesA, boxB, boxA);
    planes = planes.map((p) => ({ plane: p.plane, a: p.b, b: p.a }));
  } else if (coplanar) {
    planes = sharedPlanes(trianglesA, trianglesB, boxA, boxB);
    snapOntoSharedPlanes(planes, trianglesA, trianglesB, boxA, boxB);
  }
  const cacheA = new OperandCache(trianglesA, mode), cacheB = new OperandCache(trianglesB, mode);
  const handledA = new Set<number>(), handledB = new Set<number>();
  const planeFragments: Fragment[] = [];
  for (const shared of planes) {
    const sideA: RegionSide = { triangles: trianglesA, indices: shared.a, specification: plan.a, keepInside: plan.keepInsideA, other: cacheB };
    const sideB: RegionSide = { triangles: trianglesB, indices: shared.b, specification: plan.b, keepInside: plan.keepInsideB, other: cacheA };
    const region = sharedPlaneRegion(shared.plane, sideA, sideB, options.refusePlanes);
    if (!region.ok) {
      options.planeFallbacks?.set(region.reason, (options.planeFallbacks.get(region.reason) ?? 0) + 1);
      continue;
    }
    planeFragments.push(...region.fragments);
    for (const i of shared.a) handledA.add(i);
    for (const i of shared.b) handledB.add(i);
  }
  const clipA = () => clipOperand(trianglesA, cacheB, plan.keepInsideA, plan.a, handledA);
  const clipB = () => clipOperand(trianglesB, cacheA, plan.keepInsideB, plan.b, handledB);
  const fragments = [...planeFragments, ...(plan.first === "B" ? [...clipB(), ...clipA()] : [...clipA(), ...clipB()])];
  return assemble(fragments, table, wantNormals);
}

/** Every fragment triangle with three fresh vertices; corners without a normal take the triangle's (when normals are wanted). */
function assemble(fragments: readonly Fragment[], materials: MaterialList, wantNormals: boolean): TriMesh {
  const mesh = new TriMesh();
  mesh.materials = materials;
  for (const fragment of fragments) {
    for (const triangle of fanTriangles(fragment.corners)) {
      const face = fanTriangleNormal(triangle[0], triangle[1], triangle[2])!;
      const length = Math.hypot(face[0], face[1], face[2]);
      const fallback = length > 0 ? { x: face[0] / length, y: face[1] / length, z: face[2] / length } : { x: 0, y: 0, z: 1 };
      const ids = triangle.map((c) => {
        const normal = wantNormals ? (c.normal ? { x: c.normal[0], y: c.normal[1], z: c.normal[2] } : fallback) : undefined;
        return mesh.addVertex({ x: c.x, y: c.y, z: c.z }, c.material, normal, c.uv ? { x: c.uv[0], y: c.uv[1] } : undefined);
      });
      mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
    }
  }
  return mesh;
}
