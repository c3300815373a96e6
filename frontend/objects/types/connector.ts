// `ParamConnector`: a printed round pin or dovetail that cuts its socket
// into the part it is installed in, in the printed object's millimetres.
// The joint face is the element frame's plane y = 0 and the pin points
// along +y into the mating part; its mesh is the pin without clearances,
// its carve body the socket with them.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { prism } from "../builders/prism";
import { lathe } from "../builders/sweep/lathe";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { LinkPoint, ParametricType } from "../framework/parametric_type";

export const CONNECTOR_TYPE = "ParamConnector";
/** The body reaches this far below the joint face, into the part it stands on. */
const BELOW_FACE = 0.5;

const CLEARANCES: readonly ParameterDeclaration[] = [
  declare.length("clearance", "Side clearance", 0.15, { min: 0, max: 2, step: 0.05 }),
  declare.length("mouthClearance", "Clearance at the joint face", 0.2, { min: 0, max: 5, step: 0.05 }),
  declare.length("floorClearance", "Clearance at the bottom", 0.4, { min: 0, max: 5, step: 0.05 }),
  declare.material("material", "Material", "plastic_white"),
];
const ROUND: readonly ParameterDeclaration[] = [
  declare.length("diameter", "Diameter", 4, { min: 0.5, max: 100, step: 0.1 }),
  declare.length("chamfer", "Chamfer", 0.5, { min: 0, max: 5, step: 0.1 }),
  declare.int("segments", "Segments", 24, { min: 6, max: 128 }),
  declare.length("length", "Insertion depth", 8, { min: 0.5, max: 200, step: 0.5 }),
  ...CLEARANCES,
];
const DOVETAIL: readonly ParameterDeclaration[] = [
  declare.length("width", "Neck width", 8, { min: 1, max: 200, step: 0.5 }),
  declare.angle("angle", "Flank angle", 15, { min: 0, max: 45, step: 1 }),
  declare.length("slideLength", "Slide length", 12, { min: 1, max: 400, step: 0.5 }),
  declare.length("length", "Insertion depth", 4, { min: 0.5, max: 200, step: 0.5 }),
  ...CLEARANCES,
];
const CARVE_PARAMETERS: ReadonlySet<string> = new Set(["length", "clearance", "mouthClearance", "floorClearance", "diameter", "chamfer", "segments", "width", "angle", "slideLength"]);

export interface Clearances {
  side: number;
  mouth: number;
  floor: number;
}
const NONE: Clearances = { side: 0, mouth: 0, floor: 0 };

function clearancesOf(view: ParameterView): Clearances {
  return { side: Math.max(0, view.boundedFloat("clearance")), mouth: Math.max(0, view.boundedFloat("mouthClearance")), floor: Math.max(0, view.boundedFloat("floorClearance")) };
}

/** The round pin's or socket's profile in (radius, y): a chamfered tip on the pin, a chamfered mouth on the socket. */
export function roundProfile(view: ParameterView, socket: boolean): [number, number][] {
  const { side: c, mouth: m, floor: f } = socket ? clearancesOf(view) : NONE;
  const r = Math.max(0.05, view.boundedFloat("diameter") / 2);
  const L = Math.max(0.1, view.boundedFloat("length"));
  const R = r + c;
  const [yt, yb] = [L + f, -BELOW_FACE - m];
  const h = Math.min(Math.max(0, view.boundedFloat("chamfer")), 0.9 * r, 0.4 * (L + BELOW_FACE));
  return socket
    ? [[0, yb], [R + h, yb], [R + h, 0], [R, h], [R, yt], [0, yt]]
    : [[0, yb], [R, yb], [R, yt - h], [R - h, yt], [0, yt]];
}

/** The dovetail's section (x, y), widening from the neck at the joint face to its top, and its slide length. */
export function dovetailSection(view: ParameterView, socket: boolean): { section: [number, number][]; slide: number } {
  const { side: c, mouth: m, floor: f } = socket ? clearancesOf(view) : NONE;
  const q = (view.boundedFloat("angle") * Math.PI) / 180;
  const H = Math.max(0.1, view.boundedFloat("length")) + f;
  const b = Math.max(0.1, view.boundedFloat("width") + (2 * c) / Math.cos(q)) / 2;
  const top = b + H * Math.tan(q);
  const yb = -BELOW_FACE - m;
  return { section: [[-b, yb], [b, yb], [b, 0], [top, H], [-top, H], [-b, 0]], slide: Math.max(0.5, view.boundedFloat("slideLength")) + 2 * c };
}

function isDovetail(view: ParameterView): boolean {
  return view.declarations === DOVETAIL;
}

/** The joint's body: turned about y with the segments for a round pin, the section extruded across z for a dovetail. */
function body(view: ParameterView, socket: boolean, material: Material): TriMesh {
  if (isDovetail(view)) {
    const { section, slide } = dovetailSection(view, socket);
    return prism(section.map(([x, y]) => new Vec3(x, y, -slide / 2)), [], slide, new Vec3(0, 0, 1), material);
  }
  // Corners doubled so that normals stay sharp.
  const points = roundProfile(view, socket).flatMap(([r, y]) => (r > 0 ? [new Vec2(r, y), new Vec2(r, y)] : [new Vec2(0, y)]));
  const result = lathe([{ outer: points }], { segments: Math.max(6, view.boundedInt("segments")), frame: Mat4.identity(), material });
  return result.ok ? result.mesh : new TriMesh();
}

const ROOT: LinkPoint = { id: "connector-root", kind: 7, name: "root", position: new Vec3(0, 0, 0), direction: new Vec3(0, 1, 0) };

export const CONNECTOR: ParametricType = {
  typeName: CONNECTOR_TYPE,
  kinds: [
    { id: "round", label: "Round pin", declarations: ROUND },
    { id: "dovetail", label: "Dovetail", declarations: DOVETAIL },
  ],
  solid: true,
  carver: true,
  host: false,
  mountMode: "surface",
  planUnits: true,
  buildParts: (view) => [body(view, false, view.material("material"))],
  carveBodies: (view) => [body(view, true, view.material("material"))],
  showsCarveBodies: "edited-parent",
  affectsCarve: (name) => CARVE_PARAMETERS.has(name),
  linkPoints: () => [ROOT],
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
