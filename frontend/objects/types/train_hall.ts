// `ParamTrainHall`: an arched or gabled train hall of one to six spans,
// centred on the origin along x, with glazed roofs, ribs, end screens,
// columns and side walls; the mesh is the union of its parts.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { DARK_GREY, MID_GREY, outlineBands, rectangle } from "./plan_outlines";
import { columnLines, ribPositions, sideWindowHeight, spanCentre, trainHallParts, type HallEnds, type HallKind, type TrainHall } from "./train_hall_body";

export const TRAIN_HALL_TYPE = "ParamTrainHall";
const SPAN_OUTLINE = 120;
const COLUMN_MARK = 500;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("sideStyle", "Sides", ["walls", "columns"], "walls"),
  declare.choice("endStyle", "Ends", ["glazed", "glazed_back", "open"], "glazed"),
  declare.int("spans", "Spans", 1, { min: 1, max: 6 }),
  declare.length("spanWidth", "Span width", 36000, { min: 8000, max: 80000 }),
  declare.length("length", "Length", 120000, { min: 10000, max: 500000 }),
  declare.length("eavesHeight", "Springing height", 9000, { min: 3000, max: 30000 }),
  declare.length("rise", "Rise", 15000, { min: 1000, max: 40000 }),
  declare.length("portalHeight", "Portal height", 7000, { min: 4000, max: 30000 }),
  declare.scalar("glazingShare", "Glazed share", 0.5, { min: 0, max: 1, step: 0.05, role: "percent" }),
  declare.length("ribSpacing", "Rib spacing", 6000, { min: 2000, max: 20000 }),
  declare.bool("windows", "Windows", true, { hint: "Off leaves the walls blank, for window elements you set yourself." }),
  declare.material("roofMaterial", "Roof material", "corrugated_iron"),
  declare.material("glassMaterial", "Glass", "glass_clear"),
  declare.material("ironMaterial", "Ironwork", "steel_painted"),
  declare.material("wallMaterial", "Wall material", "stone_ashlar"),
  declare.material("columnMaterial", "Column material", "iron_cast", { details: true }),
  declare.length("roofThickness", "Roof thickness", 150, { min: 50, max: 600, details: true }),
  declare.length("ribDepth", "Rib depth", 900, { min: 200, max: 4000, details: true }),
  declare.length("ribWidth", "Rib width", 300, { min: 100, max: 1500, details: true }),
  declare.length("columnDiameter", "Column diameter", 500, { min: 200, max: 2500, details: true }),
  declare.length("windowWidth", "Window width", 2400, { min: 500, max: 6000, details: true }),
  declare.length("windowHeight", "Window height", 4000, { min: 500, max: 12000, details: true }),
  declare.length("sillHeight", "Sill height", 2500, { min: 0, max: 10000, details: true }),
  declare.int("facets", "Facets per quarter", 8, { min: 3, max: 24, details: true }),
];
/** The kinds are told apart by their declaration lists. */
const KIND_DECLARATIONS: Record<HallKind, readonly ParameterDeclaration[]> = { arch: [...DECLARATIONS], gable: [...DECLARATIONS] };

function kindOf(view: ParameterView): HallKind {
  return view.declarations === KIND_DECLARATIONS.gable ? "gable" : "arch";
}

export function trainHallOf(view: ParameterView): TrainHall {
  const rt = Math.max(1, view.boundedFloat("roofThickness"));
  const E = Math.max(1, view.boundedFloat("eavesHeight"));
  const walls = view.choice("sideStyle") !== "columns";
  const sill = view.boundedFloat("sillHeight");
  return {
    kind: kindOf(view),
    ends: view.choice("endStyle") as HallEnds,
    walls,
    n: Math.max(1, view.boundedInt("spans")),
    w: Math.max(1, view.boundedFloat("spanWidth")) / 2,
    L: view.boundedFloat("length"),
    E,
    R: Math.max(rt + 1, view.boundedFloat("rise")),
    P: Math.max(1, view.boundedFloat("portalHeight")),
    glazing: Math.min(1, Math.max(0, view.boundedFloat("glazingShare"))),
    rt,
    ribSpacing: view.boundedFloat("ribSpacing"),
    ribDepth: view.boundedFloat("ribDepth"),
    ribWidth: view.boundedFloat("ribWidth"),
    columnDiameter: view.boundedFloat("columnDiameter"),
    F: Math.max(3, view.boundedInt("facets")),
    windows: walls && view.bool("windows") ? { width: view.boundedFloat("windowWidth"), height: sideWindowHeight(E, sill, view.boundedFloat("windowHeight")), sill } : undefined,
    materials: {
      roof: view.material("roofMaterial"),
      glass: view.material("glassMaterial"),
      iron: view.material("ironMaterial"),
      wall: view.material("wallMaterial"),
      column: view.material("columnMaterial"),
    },
  };
}

function handles(view: ParameterView): readonly ParameterHandle[] {
  const read = trainHallOf;
  const list: ParameterHandle[] = [
    { axisSet: 2, position: (v) => new Vec3(read(v).L / 2, 0, 0), assignments: (v, p) => void v.setFloat("length", 2 * p.x) },
    { axisSet: 3, position: (v) => new Vec3(0, read(v).n * read(v).w, read(v).E), assignments: (v, p) => void v.setFloat("spanWidth", (2 * p.y) / Math.max(1, read(v).n)) },
    { axisSet: 1, position: (v) => new Vec3(read(v).L / 2, read(v).n * read(v).w, read(v).E), assignments: (v, p) => void v.setFloat("eavesHeight", p.z) },
    { axisSet: 1, position: (v) => new Vec3(0, 0, read(v).E + read(v).R), assignments: (v, p) => void v.setFloat("rise", p.z - read(v).E) },
  ];
  if (view.choice("endStyle") !== "open") list.push({ axisSet: 1, position: (v) => new Vec3(read(v).L / 2, 0, read(v).P), assignments: (v, p) => void v.setFloat("portalHeight", p.z) });
  return list;
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const walls = view.choice("sideStyle") !== "columns";
  switch (name) {
    case "portalHeight":
      return view.choice("endStyle") !== "open";
    case "wallMaterial":
    case "windows":
      return walls;
    case "windowWidth":
    case "windowHeight":
    case "sillHeight":
      return walls && view.bool("windows");
    case "facets":
      return kindOf(view) === "arch";
    default:
      return true;
  }
}

/** Each span's outline and a square at every column position on the span lines. */
function planShapes(view: ParameterView): PlanShape[] {
  const hall = trainHallOf(view);
  const shapes: PlanShape[] = [];
  for (let k = 0; k < hall.n; k++) {
    const y = spanCentre(hall, k);
    for (const points of outlineBands(-hall.L / 2, y - hall.w, hall.L / 2, y + hall.w, SPAN_OUTLINE)) shapes.push({ points, color: DARK_GREY });
  }
  const half = COLUMN_MARK / 2;
  for (const y of columnLines(hall)) for (const x of ribPositions(hall)) shapes.push({ points: rectangle(x - half, y - half, x + half, y + half), color: MID_GREY });
  return shapes;
}

export const TRAIN_HALL: ParametricType = {
  typeName: TRAIN_HALL_TYPE,
  kinds: [
    { id: "arch", label: "Arched hall", icon: "M8 90V50a42 42 0 0 1 84 0v40M8 50h84M20 90V70h60v20", declarations: KIND_DECLARATIONS.arch },
    { id: "gable", label: "Gabled hall", icon: "M8 90V50l42-34 42 34v40M8 50h84M20 90V70h60v20", declarations: KIND_DECLARATIONS.gable },
  ],
  solid: true,
  host: false,
  mountMode: "any",
  buildsByUnion: true,
  buildParts: (view) => trainHallParts(trainHallOf(view)),
  handles,
  isParameterShown,
  planShapes,
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
