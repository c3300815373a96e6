// `PropPole`: a catenary mast beside the track, of five kinds (plain, H-beam,
// lattice, cantilever, hanger post). Its x axis points at the track: the
// socket stands at the origin, the bracket reaches out along +x at the top
// (a second mast under its end when double, a hanger down to the wires), a
// cantilever mast holds a registration arm at contact-wire height with a
// stay and a dropper, and a hanger post hangs over the track at
// `anchorDistance`. The wire points hang at `anchorDistance` (plus the
// stagger the wire network gives the mast) along x at `wireHeight`. Lengths
// are prototype millimetres.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { declare, parameterHandle, type KindDescriptor, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { rectangleOutline } from "./plan_outlines";
import type { TracksideBehaviour } from "./trackside_object";

export const POLE_TYPE = "PropPole";
export type WireSystem = "none" | "tramway" | "catenary";

/** The reflection across the element's x-z plane. */
export const REFLECT_Y = scaleMatrix(1, -1, 1);
const GREY = (v: number) => ({ color: { r: v, g: v, b: v, a: 1 }, metalness: 0.4, roughness: 0.6 });

function common(kindParameters: readonly ParameterDeclaration[], socketWidth: number, anchorDistance: number): ParameterDeclaration[] {
  return [
    declare.length("height", "Height", 9000, { min: 1000, max: 30000 }),
    ...kindParameters,
    declare.length("socketHeight", "Base height", 500, { min: 0, max: 5000 }),
    declare.length("socketWidth", "Base width", socketWidth, { min: 50, max: 3000 }),
    declare.length("boomLength", "Bracket length", 3000, { min: 0, max: 20000 }),
    declare.length("boomWidth", "Bracket width", 150, { min: 50, max: 1000 }),
    declare.bool("isDouble", "Two brackets", false),
    declare.material("poleMaterial", "Mast material", GREY(0.5)),
    declare.material("socketMaterial", "Base material", GREY(0.8)),
    declare.material("boomMaterial", "Bracket material", GREY(0.5)),
    declare.length("anchorDistance", "Distance to the track", anchorDistance, { min: 0, max: 50000 }),
    declare.length("verticalOffset", "Vertical offset", 0, { min: -20000, max: 20000 }),
    declare.choice("wireSystem", "Overhead wire", ["none", "tramway", "catenary"], "catenary"),
    declare.length("wireHeight", "Contact wire height", 5500, { min: 3500, max: 9000, details: true }),
    declare.length("systemHeight", "System height", 1400, { min: 200, max: 3000, details: true }),
    declare.length("stagger", "Stagger", 300, { min: 0, max: 600, details: true }),
    declare.int("anchorSide", "Track side", 0, { min: -1, max: 1, hint: "−1 or 1 fixes the side of the track the pole stands on; 0 decides it from where the pole is placed." }),
  ];
}

const poleWidth = (min: number, max: number, value: number) => declare.length("poleWidth", "Mast width", value, { min, max });

export const POLE_KINDS: readonly KindDescriptor[] = [
  { id: "simple_pole", label: "Plain mast", declarations: common([poleWidth(50, 2000, 200)], 400, 2000) },
  {
    id: "h_beam_pole",
    label: "H-beam mast",
    declarations: common(
      [
        poleWidth(100, 2000, 300),
        declare.length("flangeWidth", "Flange width", 300, { min: 50, max: 1000 }),
        declare.length("flangeThickness", "Flange thickness", 30, { min: 10, max: 200 }),
        declare.length("webThickness", "Web thickness", 20, { min: 10, max: 200 }),
      ],
      400,
      2000,
    ),
  },
  {
    id: "lattice_pole",
    label: "Lattice mast",
    declarations: common(
      [poleWidth(200, 2000, 500), declare.length("memberWidth", "Member thickness", 50, { min: 20, max: 200 }), declare.int("diagonalCount", "Number of diagonals", 6, { min: 2, max: 20 })],
      600,
      2000,
    ),
  },
  { id: "cantilever_pole", label: "Cantilever mast", declarations: common([poleWidth(80, 1000, 200)], 400, 2000) },
  { id: "hanger_post", label: "Hanger post", declarations: common([poleWidth(20, 300, 60)], 400, 0) },
];

/** What the wire network reads of a pole. */
export interface PoleWires {
  system: WireSystem;
  anchorDistance: number;
  wireHeight: number;
  systemHeight: number;
  stagger: number;
  verticalOffset: number;
}

export function poleWires(view: ParameterView): PoleWires {
  const system = view.choice("wireSystem");
  return {
    system: system === "none" || system === "tramway" ? system : "catenary",
    anchorDistance: view.boundedFloat("anchorDistance"),
    wireHeight: view.boundedFloat("wireHeight"),
    systemHeight: view.boundedFloat("systemHeight"),
    stagger: view.boundedFloat("stagger"),
    verticalOffset: view.boundedFloat("verticalOffset"),
  };
}

/** Each pole's wire parameters as last read, by the view of its parameters (a pole's own, made again when its kind or parameter set changes). */
const keptWires = new WeakMap<ParameterView, { revision: number; wires: PoleWires }>();

/**
 * `poleWires(pole.view())`, read once for each revision of the pole's
 * parameters (every change of a pole's parameters counts one): the network
 * and the drawing ask for every pole in every rebuild.
 */
export function poleWiresOf(pole: { view(): ParameterView; readonly parameterRevision: number }): PoleWires {
  const view = pole.view();
  const kept = keptWires.get(view);
  if (kept !== undefined && kept.revision === pole.parameterRevision) return kept.wires;
  const wires = poleWires(view);
  keptWires.set(view, { revision: pole.parameterRevision, wires });
  return wires;
}

/** The mast from z0 to z1 for the kind, centred on (x, 0). */
function shaft(view: ParameterView, kind: string, x: number, z0: number, z1: number, material: Material): TriMesh[] {
  const width = view.boundedFloat("poleWidth");
  const h = z1 - z0;
  if (kind === "h_beam_pole") {
    const flange = view.boundedFloat("flangeWidth") / 2;
    const t = Math.min(view.boundedFloat("flangeThickness"), width / 3);
    const web = view.boundedFloat("webThickness") / 2;
    return [
      boxFromRanges(x - width / 2, x - width / 2 + t, -flange, flange, z0, z1, material),
      boxFromRanges(x + width / 2 - t, x + width / 2, -flange, flange, z0, z1, material),
      boxFromRanges(x - width / 2 + t, x + width / 2 - t, -web, web, z0, z1, material),
    ];
  }
  if (kind === "lattice_pole") {
    const m = Math.min(view.boundedFloat("memberWidth"), width / 4);
    const c = width / 2 - m / 2;
    const parts: TriMesh[] = [];
    for (const [sx, sy] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) parts.push(boxFromRanges(x + sx * c - m / 2, x + sx * c + m / 2, sy * c - m / 2, sy * c + m / 2, z0, z1, material));
    const count = view.boundedInt("diagonalCount");
    const corners = [new Vec3(x - c, -c, 0), new Vec3(x + c, -c, 0), new Vec3(x + c, c, 0), new Vec3(x - c, c, 0)];
    for (let i = 0; i < count; i++) {
      const a = z0 + (h * i) / count;
      const b = z0 + (h * (i + 1)) / count;
      for (let face = 0; face < 4; face++) {
        const p = corners[face]!;
        const q = corners[(face + 1) % 4]!;
        const [from, to] = i % 2 === 0 ? [p, q] : [q, p];
        const member = bar(new Vec3(from.x, from.y, a), new Vec3(to.x, to.y, b), m / 2, m / 2, material);
        if (member !== undefined) parts.push(member);
        // The horizontal member at the level's top.
        const level = bar(new Vec3(p.x, p.y, b - m / 2), new Vec3(q.x, q.y, b - m / 2), m / 2, m / 2, material);
        if (level !== undefined) parts.push(level);
      }
    }
    return parts;
  }
  return [boxFromRanges(x - width / 2, x + width / 2, -width / 2, width / 2, z0, z1, material)];
}

const pushBar = (parts: TriMesh[], from: Vec3, to: Vec3, size: number, material: Material) => {
  const made = bar(from, to, size, size, material);
  if (made !== undefined) parts.push(made);
};

/** The cantilever: a registration arm at contact-wire height, a stay from near the mast top to the wire position at system height, a dropper between them. */
function cantilever(view: ParameterView, lift: number, top: number, parts: TriMesh[]): void {
  const material = view.material("poleMaterial");
  const size = Math.max(20, view.boundedFloat("poleWidth") / 4);
  const wire = lift + view.boundedFloat("wireHeight");
  const system = wire + view.boundedFloat("systemHeight");
  const at = view.boundedFloat("anchorDistance") + view.boundedFloat("stagger");
  pushBar(parts, new Vec3(0, 0, wire), new Vec3(at + 150, 0, wire), size, material);
  pushBar(parts, new Vec3(0, 0, top - size), new Vec3(at, 0, system), size, material);
  pushBar(parts, new Vec3(at, 0, wire), new Vec3(at, 0, system), size / 2, material);
}

/** The bracket at the mast top with its cross piece, the brace of a single mast, the second mast of a double one, and the hanger down to the wires. */
function bracket(view: ParameterView, kind: string, lift: number, socketTop: number, top: number, parts: TriMesh[]): void {
  const length = view.boundedFloat("boomLength");
  if (!(length > 0)) return;
  const width = view.boundedFloat("boomWidth");
  const material = view.material("boomMaterial");
  parts.push(boxFromRanges(0, length, -width / 2, width / 2, top - width, top, material));
  parts.push(boxFromRanges(-width / 2, width / 2, -1.5 * width, 1.5 * width, top - 1.5 * width, top - width, material));
  const double = view.bool("isDouble");
  if (double) {
    const socket = view.boundedFloat("socketWidth") / 2;
    if (socketTop > lift) parts.push(boxFromRanges(length - socket, length + socket, -socket, socket, lift, socketTop, view.material("socketMaterial")));
    parts.push(...shaft(view, kind, length, socketTop, top - width, view.material("poleMaterial")));
  } else if (length > 4 * width) {
    pushBar(parts, new Vec3(0, 0, top - length / 2), new Vec3(length / 2, 0, top - width), width / 3, material);
  }
  const wires = view.choice("wireSystem");
  if (wires === "none") return;
  const at = Math.min(view.boundedFloat("anchorDistance"), length);
  const wire = lift + view.boundedFloat("wireHeight");
  const end = wires === "catenary" ? wire + view.boundedFloat("systemHeight") : wire;
  pushBar(parts, new Vec3(at, 0, top - width), new Vec3(at, 0, end), width / 3, material);
  if (wires === "catenary") pushBar(parts, new Vec3(at, 0, end), new Vec3(at, 0, wire), width / 6, material);
}

function buildParts(view: ParameterView, kind: string): TriMesh[] {
  const lift = view.boundedFloat("verticalOffset");
  const height = view.boundedFloat("height");
  const parts: TriMesh[] = [];
  if (kind === "hanger_post") {
    // A small block at the top and a post over the track down to the catenary.
    const width = view.boundedFloat("poleWidth");
    const x = view.boundedFloat("anchorDistance");
    const bottom = Math.min(lift + view.boundedFloat("wireHeight") + view.boundedFloat("systemHeight"), lift + height - width);
    parts.push(boxFromRanges(x - width, x + width, -width, width, lift + height - width, lift + height, view.material("poleMaterial")));
    parts.push(boxFromRanges(x - width / 2, x + width / 2, -width / 2, width / 2, bottom, lift + height - width, view.material("poleMaterial")));
    return parts;
  }
  const socketHeight = Math.min(view.boundedFloat("socketHeight"), height);
  const socket = view.boundedFloat("socketWidth") / 2;
  if (socketHeight > 0) parts.push(boxFromRanges(-socket, socket, -socket, socket, lift, lift + socketHeight, view.material("socketMaterial")));
  const top = kind === "cantilever_pole" ? lift + Math.max(height, view.boundedFloat("wireHeight") + view.boundedFloat("systemHeight") + 800) : lift + height;
  parts.push(...shaft(view, kind, 0, lift + socketHeight, top, view.material("poleMaterial")));
  if (kind === "cantilever_pole") cantilever(view, lift, top, parts);
  else bracket(view, kind, lift, lift + socketHeight, top, parts);
  return parts;
}

function kindOf(view: ParameterView): string {
  return POLE_KINDS.find((kind) => kind.declarations === view.declarations)?.id ?? "simple_pole";
}

/** Cantilever masts and hanger posts carry no bracket. */
const hasBracket = (kind: string) => kind !== "cantilever_pole" && kind !== "hanger_post";

const HEIGHT_HANDLE = parameterHandle(1, ["0", "0", "height"], [["height", "z"]]);
const BRACKET_HANDLE = parameterHandle(2, ["boomLength", "0", "height"], [["boomLength", "max(0, x)"]]);

function isParameterShown(name: string, view: ParameterView): boolean {
  const kind = kindOf(view);
  const wires = view.choice("wireSystem");
  switch (name) {
    case "anchorSide":
      return false;
    case "boomLength":
    case "boomWidth":
    case "boomMaterial":
    case "isDouble":
      return hasBracket(kind);
    case "socketHeight":
    case "socketWidth":
    case "poleMaterial":
    case "verticalOffset":
      return kind !== "hanger_post";
    case "socketMaterial":
      return kind !== "hanger_post" && view.float("socketHeight") > 0;
    case "wireHeight":
      return kind === "cantilever_pole" || wires !== "none";
    case "systemHeight":
      return kind === "cantilever_pole" || wires === "catenary";
    case "stagger":
      return wires !== "none";
    default:
      return true;
  }
}

export const POLE: ParametricType = {
  typeName: POLE_TYPE,
  kinds: POLE_KINDS,
  solid: true,
  host: false,
  buildsByUnion: true,
  buildParts: (view) => buildParts(view, kindOf(view)),
  handles: (view) => (hasBracket(kindOf(view)) ? [HEIGHT_HANDLE, BRACKET_HANDLE] : [HEIGHT_HANDLE]),
  isParameterShown,
  mirrorFix,
};

const MID_GREY: Rgba = { r: 0.5, g: 0.5, b: 0.5, a: 1 };
const LIGHT_GREY: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
const square = (x: number, half: number) => rectangleOutline(x - half, x + half, -half, half);

/** The plan symbol: the bracket as a band of its width, the socket square, the mast square and a double's second mast. */
export function polePlanSymbol(view: ParameterView): PlanShape[] {
  const kind = kindOf(view);
  const mast = view.boundedFloat("poleWidth") / 2;
  if (kind === "hanger_post") return [{ points: square(view.boundedFloat("anchorDistance"), mast), color: BLACK }];
  const shapes: PlanShape[] = [];
  const length = hasBracket(kind) ? view.boundedFloat("boomLength") : 0;
  const width = view.boundedFloat("boomWidth") / 2;
  if (length > 0) shapes.push({ points: rectangleOutline(0, length, -width, width), color: MID_GREY });
  const masts = length > 0 && view.bool("isDouble") ? [0, length] : [0];
  const socket = view.boundedFloat("socketWidth") / 2;
  if (view.boundedFloat("socketHeight") > 0) for (const x of masts) shapes.push({ points: square(x, socket), color: LIGHT_GREY });
  for (const x of masts) shapes.push({ points: square(x, mast), color: BLACK });
  return shapes;
}

/** A mirrored mast stands on the other side of the track: anchorSide changes sign and the frame is reflected back across y. */
function mirrorFix(view: ParameterView): Mat4 {
  view.parameters.set("anchorSide", "i", -view.int("anchorSide"));
  return REFLECT_Y;
}

export const POLE_BEHAVIOUR: TracksideBehaviour = {
  anchoring: "pole",
  stateParts: () => [],
  planSymbol: polePlanSymbol,
  step: () => false,
  stateText: () => "",
};
