// `ParamBalcony`: a slab on the wall (y = 0, the balcony in front of it at
// negative y, its top at z = 0) with railings at the front and the sides in
// one of four styles, and posts, corbels or brackets under it; the mesh is
// the union of its parts.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { frustum } from "../builders/revolved_solids";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { BLACK, MID_GREY, rectangle } from "./plan_outlines";

export const BALCONY_TYPE = "ParamBalcony";
const MOST_BARS = 120;
const BALUSTER_SEGMENTS = 12;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("railingStyle", "Railing style", ["none", "bars", "balusters", "panel", "glass"], "bars"),
  declare.choice("supportStyle", "Support", ["none", "brackets", "corbels", "posts"], "brackets"),
  declare.length("sizeX", "Width", 3000, { min: 300, max: 30000 }),
  declare.length("projection", "Projection", 1500, { min: 200, max: 10000 }),
  declare.length("railingHeight", "Railing height", 1000, { min: 200, max: 2500 }),
  declare.bool("railingFront", "Railing at the front", true),
  declare.bool("railingLeft", "Railing on the left", true),
  declare.bool("railingRight", "Railing on the right", true),
  declare.int("supportCount", "Support count", 2, { min: 1, max: 20 }),
  declare.material("slabMaterial", "Slab material", "concrete_precast"),
  declare.material("railingMaterial", "Railing material", "iron"),
  declare.material("glassMaterial", "Glass material", "glass_clear"),
  declare.material("supportMaterial", "Support material", "steel_painted"),
  declare.length("slabThickness", "Slab thickness", 180, { min: 20, max: 1000, details: true }),
  declare.length("railingBarGap", "Bar gap", 110, { min: 20, max: 1000, details: true }),
  declare.length("railingThickness", "Bar thickness", 40, { min: 5, max: 400, details: true }),
  declare.length("handrailWidth", "Handrail width", 70, { min: 10, max: 500, details: true }),
  declare.length("handrailThickness", "Handrail thickness", 40, { min: 5, max: 300, details: true }),
  declare.length("supportSize", "Support size", 100, { min: 10, max: 1000, details: true }),
  declare.length("supportDrop", "Bracket drop", 900, { min: 50, max: 8000, details: true }),
  declare.length("postHeight", "Post height", 2800, { min: 100, max: 30000, details: true }),
];

interface BalconySize {
  W: number;
  P: number;
  /** The railing thickness r. */
  r: number;
  height: number;
}

function sizeOf(view: ParameterView): BalconySize {
  const W = Math.max(1, view.boundedFloat("sizeX"));
  const P = Math.max(1, view.boundedFloat("projection"));
  return { W, P, r: Math.max(1, Math.min(view.boundedFloat("railingThickness"), W / 3, P / 3)), height: Math.max(1, view.boundedFloat("railingHeight")) };
}

/** Where the bars or balusters of a run of length L stand: none when fewer than two fit. */
export function barPositions(L: number, r: number, gap: number): number[] {
  const fit = Math.floor(L / r);
  if (fit < 2) return [];
  const n = Math.min(Math.max(Math.ceil((L + gap) / (r + gap)), 2), Math.min(MOST_BARS, fit));
  return Array.from({ length: n }, (_, i) => r / 2 + ((L - r) * i) / (n - 1));
}

/** A turned baluster of thickness r and height h on the origin: square foot and top, a frustum, a swelling and a neck between. */
function baluster(r: number, h: number, material: Material): TriMesh[] {
  const end = 0.12 * h;
  const pieces: [number, number, number][] = [
    [0.35, 0.3, 0.25],
    [0.25, 0.15, 0.45],
    [0.45, 0.15, 0.2],
    [0.2, 0.16, 0.3],
  ];
  const parts = [boxFromRanges(-r / 2, r / 2, -r / 2, r / 2, 0, end, material), boxFromRanges(-r / 2, r / 2, -r / 2, r / 2, h - end, h, material)];
  let z = end;
  for (const [r0, share, r1] of pieces) {
    parts.push(frustum(r0 * r, share * h, r1 * r, BALUSTER_SEGMENTS, material).transformed(Mat4.translation(0, 0, z)));
    z += share * h;
  }
  return parts;
}

/** One railing run of length L along +x from the origin, r thick across y = 0, standing on z = 0. */
function railingRun(view: ParameterView, L: number, size: BalconySize): TriMesh[] {
  const { r, height } = size;
  const material = view.material("railingMaterial");
  const style = view.choice("railingStyle");
  if (style === "panel") return [boxFromRanges(0, L, -r / 2, r / 2, 0, height, material)];
  const rail = Math.min(Math.max(1, view.boundedFloat("handrailThickness")), height / 2);
  const hand = Math.max(r, view.boundedFloat("handrailWidth"));
  const parts = [boxFromRanges(0, L, -hand / 2, hand / 2, height - rail, height, material)];
  // Bars, balusters and panes reach half into the handrail, so that the union joins them.
  const top = height - rail / 2;
  if (style === "glass") {
    const foot = Math.min(r, height / 3);
    parts.push(boxFromRanges(0, L, -r / 2, r / 2, 0, foot, material));
    parts.push(boxFromRanges(0, L, -0.175 * r, 0.175 * r, foot / 2, top, view.material("glassMaterial")));
    return parts;
  }
  for (const x of barPositions(L, r, Math.max(0, view.boundedFloat("railingBarGap")))) {
    if (style === "bars") parts.push(boxFromRanges(x - r / 2, x + r / 2, -r / 2, r / 2, 0, top, material));
    else parts.push(...baluster(r, top, material).map((mesh) => mesh.transformed(Mat4.translation(x, 0, 0))));
  }
  return parts;
}

/** The side runs' length: short of the front railing's handrail. */
function sideLength(view: ParameterView, size: BalconySize): number {
  if (view.choice("railingStyle") === "panel") return size.P - size.r;
  return size.P - Math.max(size.r, (size.r + view.boundedFloat("handrailWidth")) / 2);
}

/** The placed railings: the front one along the outer edge, the side ones from there back to the wall. */
function railings(view: ParameterView, size: BalconySize): { run: TriMesh[]; placement: Mat4 }[] {
  if (view.choice("railingStyle") === "none") return [];
  const { W, P, r } = size;
  const placed: { run: TriMesh[]; placement: Mat4 }[] = [];
  if (view.bool("railingFront")) placed.push({ run: railingRun(view, W, size), placement: Mat4.translation(0, -P + r / 2, 0) });
  const side = sideLength(view, size);
  if (side > 0) {
    const turned = Mat4.rotationZ(Math.PI / 2);
    if (view.bool("railingLeft")) placed.push({ run: railingRun(view, side, size), placement: Mat4.translation(r / 2, -side, 0).multiply(turned) });
    if (view.bool("railingRight")) placed.push({ run: railingRun(view, side, size), placement: Mat4.translation(W - r / 2, -side, 0).multiply(turned) });
  }
  return placed;
}

function supports(view: ParameterView, size: BalconySize): TriMesh[] {
  const style = view.choice("supportStyle");
  if (style === "none") return [];
  const { W, P } = size;
  const material = view.material("supportMaterial");
  const slab = Math.max(1, view.boundedFloat("slabThickness"));
  const e = Math.max(1, Math.min(view.boundedFloat("supportSize"), W / 2));
  const n = Math.max(1, view.boundedInt("supportCount"));
  const xs = Array.from({ length: n }, (_, i) => (n === 1 ? W / 2 : e + ((W - 2 * e) * i) / (n - 1)));
  return xs.flatMap((x): TriMesh[] => {
    if (style === "posts") {
      const post = Math.max(1, view.boundedFloat("postHeight"));
      return [boxFromRanges(x - e / 2, x + e / 2, -P, -P + e, -slab - post, -slab, material)];
    }
    if (style === "corbels") {
      const upper = Math.min(0.45 * P, 2.5 * e);
      return [boxFromRanges(x - e / 2, x + e / 2, -upper, 0, -slab - e, -slab, material), boxFromRanges(x - e / 2, x + e / 2, -0.55 * upper, 0, -slab - 2 * e, -slab - e, material)];
    }
    const drop = Math.max(1, view.boundedFloat("supportDrop"));
    const strut = bar(new Vec3(x, 0, -slab - drop), new Vec3(x, -0.75 * P, -slab), e, e, material);
    return strut === undefined ? [] : [strut];
  });
}

function buildParts(view: ParameterView): TriMesh[] {
  const size = sizeOf(view);
  const slab = Math.max(1, view.boundedFloat("slabThickness"));
  const parts = [boxFromRanges(0, size.W, -size.P, 0, -slab, 0, view.material("slabMaterial"))];
  for (const { run, placement } of railings(view, size)) parts.push(...run.map((mesh) => mesh.transformed(placement)));
  parts.push(...supports(view, size));
  return parts;
}

/** The slab, and each railing as a strip r wide. */
function planShapes(view: ParameterView): PlanShape[] {
  const size = sizeOf(view);
  const { W, P, r } = size;
  const shapes: PlanShape[] = [{ points: rectangle(0, -P, W, 0), color: MID_GREY }];
  if (view.choice("railingStyle") === "none") return shapes;
  if (view.bool("railingFront")) shapes.push({ points: rectangle(0, -P, W, -P + r), color: BLACK });
  const side = sideLength(view, size);
  if (side > 0 && view.bool("railingLeft")) shapes.push({ points: rectangle(0, -side, r, 0), color: BLACK });
  if (side > 0 && view.bool("railingRight")) shapes.push({ points: rectangle(W - r, -side, W, 0), color: BLACK });
  return shapes;
}

const HANDLES: readonly ParameterHandle[] = [
  parameterHandle(2, ["sizeX", "0", "0"], [["sizeX", "max(1, x)"]]),
  parameterHandle(3, ["sizeX/2", "-projection", "0"], [["projection", "max(1, -y)"]]),
  parameterHandle(1, ["0", "-projection", "railingHeight"], [["railingHeight", "max(1, z)"]]),
];

function isParameterShown(name: string, view: ParameterView): boolean {
  const railing = view.choice("railingStyle");
  const support = view.choice("supportStyle");
  switch (name) {
    case "railingHeight":
    case "railingFront":
    case "railingLeft":
    case "railingRight":
    case "railingMaterial":
    case "railingThickness":
      return railing !== "none";
    case "glassMaterial":
      return railing === "glass";
    case "railingBarGap":
      return railing === "bars" || railing === "balusters";
    case "handrailWidth":
    case "handrailThickness":
      return railing !== "none" && railing !== "panel";
    case "supportCount":
    case "supportMaterial":
    case "supportSize":
      return support !== "none";
    case "supportDrop":
      return support === "brackets";
    case "postHeight":
      return support === "posts";
    default:
      return true;
  }
}

/** Swaps the side railings; the balcony is reflected across x = sizeX/2, so it stays on its wall. */
function mirrorFix(view: ParameterView): Mat4 {
  const left = view.bool("railingLeft");
  view.setBool("railingLeft", view.bool("railingRight"));
  view.setBool("railingRight", left);
  return reflectionAcrossX(view.boundedFloat("sizeX"));
}

export const BALCONY: ParametricType = {
  typeName: BALCONY_TYPE,
  kinds: [{ id: "balcony", label: "Balcony", declarations: DECLARATIONS }],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  handles: () => HANDLES,
  isParameterShown,
  planShapes,
  linkPoints: (view) => [{ id: "balcony-threshold", kind: 7, name: "threshold", position: new Vec3(view.boundedFloat("sizeX") / 2, 0, 0), direction: new Vec3(0, 1, 0) }],
  mirrorFix,
};
