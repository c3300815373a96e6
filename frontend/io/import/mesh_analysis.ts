// What the "Import mesh" dialog knows of a mesh: the analysis client's
// classification report, or (without a client, or when it fails) the page's
// own script analysis; the quick figures shown while the client works; the
// problems a report lists, and whether a repair improved them.
import { scriptMeshEngine } from "../../mesh/client/script_mesh_engine";
import type { StructureOperation, StructureParameters } from "../../mesh/client/mesh_messages";
import type { ClassificationReport, WatertightClass } from "../../mesh/wire/classification_report";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { partOfTriangles } from "./mesh_parts";
import { summarizeMesh } from "./mesh_summary";

/** The analysis client the dialog uses (the mesh job service's). */
export interface MeshAnalyzer {
  classify(mesh: TriMesh, searchSelfIntersections: boolean): Promise<ClassificationReport>;
  /** Runs a repair or simplifier (in the client's worker when it has one). */
  structure(mesh: TriMesh, op: StructureOperation, parameters?: StructureParameters): Promise<TriMesh>;
  /** Ends what the client runs; its outstanding requests reject. */
  stopAnalysis(): void;
}

export interface MeshFigures {
  watertightClass: WatertightClass;
  triangles: number;
  positions: number;
  components: number;
  volume: number;
  surface: number;
  size: { x: number; y: number; z: number };
  /** Perimeters of the holes; none in the quick figures. */
  holePerimeters: number[];
  boundaryEdges: number;
  inconsistentWinding: boolean;
  tJunctions: number;
  nonManifoldEdges: number;
  nonManifoldVertices: number;
  duplicates: number;
  degenerate: number;
  /** -1 when not searched. */
  selfIntersections: number;
}

export function figuresOfReport(report: ClassificationReport): MeshFigures {
  const size = report.bounds.isEmpty() ? { x: 0, y: 0, z: 0 } : report.bounds.size();
  return {
    watertightClass: report.watertightClass,
    triangles: report.triangleCount,
    positions: report.positionCount,
    components: report.componentCount,
    volume: report.volume,
    surface: report.surfaceArea,
    size: { x: size.x, y: size.y, z: size.z },
    holePerimeters: report.holes.map((hole) => hole.perimeter),
    boundaryEdges: report.boundaryEdgeCount,
    inconsistentWinding: !report.isOrientable,
    tJunctions: report.tJunctionCount,
    nonManifoldEdges: report.nonManifoldEdgeCount,
    nonManifoldVertices: report.nonManifoldVertexCount,
    duplicates: report.duplicateTriangleCount,
    degenerate: report.degenerateTriangleCount,
    selfIntersections: report.selfIntersectionCount,
  };
}

/** The figures of the script analysis, computed on this thread: for a page without a client, or when the client fails. */
export function directFigures(mesh: TriMesh, searchSelfIntersections: boolean): MeshFigures {
  return figuresOfReport(scriptMeshEngine.classify(mesh, searchSelfIntersections));
}

/** The figures shown while the client analyses: closed or not, parts, volume, surface and size, without the problems. */
export function quickFigures(mesh: TriMesh): MeshFigures {
  const summary = summarizeMesh(mesh);
  const parts = partOfTriangles(mesh);
  return {
    watertightClass: summary.boundaryEdges === 0 && summary.triangles > 0 ? "watertight" : "non-watertight",
    triangles: summary.triangles,
    positions: summary.positions,
    components: parts.length === 0 ? 0 : Math.max(...parts) + 1,
    volume: summary.volume,
    surface: summary.surface,
    size: summary.size,
    holePerimeters: [],
    boundaryEdges: summary.boundaryEdges,
    inconsistentWinding: false,
    tJunctions: 0,
    nonManifoldEdges: 0,
    nonManifoldVertices: 0,
    duplicates: 0,
    degenerate: 0,
    selfIntersections: -1,
  };
}

export type ProblemKind = "holes" | "winding" | "t-junctions" | "non-manifold" | "duplicates" | "degenerate" | "self-intersections";

export interface Problem {
  kind: ProblemKind;
  /** The English text with its placeholders filled in. */
  values: Record<string, string>;
}

/** The problems that apply, in the dialog's order. */
export function problemsOf(figures: MeshFigures): Problem[] {
  const out: Problem[] = [];
  if (figures.holePerimeters.length > 0) {
    out.push({ kind: "holes", values: { n: String(figures.holePerimeters.length), perimeter: Math.max(...figures.holePerimeters).toFixed(1) } });
  }
  if (figures.inconsistentWinding) out.push({ kind: "winding", values: {} });
  if (figures.tJunctions > 0) out.push({ kind: "t-junctions", values: { n: String(figures.tJunctions) } });
  if (figures.nonManifoldEdges > 0 || figures.nonManifoldVertices > 0) out.push({ kind: "non-manifold", values: { e: String(figures.nonManifoldEdges), v: String(figures.nonManifoldVertices) } });
  if (figures.duplicates > 0) out.push({ kind: "duplicates", values: { n: String(figures.duplicates) } });
  if (figures.degenerate > 0) out.push({ kind: "degenerate", values: { n: String(figures.degenerate) } });
  if (figures.selfIntersections > 0) out.push({ kind: "self-intersections", values: { n: String(figures.selfIntersections) } });
  return out;
}

const CLASS_RANK: Record<WatertightClass, number> = { "manifold-watertight": 2, watertight: 1, "non-watertight": 0 };

function defectSum(figures: MeshFigures): number {
  return figures.boundaryEdges + figures.nonManifoldEdges + figures.nonManifoldVertices + figures.degenerate + figures.duplicates;
}

/** A repair is kept unless it lowers the class, or keeps it and leaves more defects. */
export function repairImproves(before: MeshFigures, after: MeshFigures): boolean {
  const rankBefore = CLASS_RANK[before.watertightClass];
  const rankAfter = CLASS_RANK[after.watertightClass];
  if (rankAfter !== rankBefore) return rankAfter > rankBefore;
  return defectSum(after) <= defectSum(before);
}
