// `PropPole`: a catenary pole beside the track, of five kinds (simple, H-beam,
// lattice, cantilever, hanger post). Its x axis points at the track: the
// socket stands at the origin, the boom reaches out along +x at the top
// (and along −x too when double), and the wire points hang at
// `anchorDistance` (plus the stagger the wire network gives the pole)
// along x at `wireHeight`. Lengths are prototype millimetres.
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { cylinder } from "../builders/revolved_solids";
import { declare, parameterHandle, type KindDescriptor, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType } from "../framework/parametric_type";
import { REFLECT_X } from "./signal";
import type { TracksideBehaviour } from "./trackside_object";

export const POLE_TYPE = "PropPole";
export type WireSystem = "none" | "tramway" | "catenary";

const SEGMENTS = 12;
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

/** The pole shaft from z0 to z1 for the kind, centred on the z axis. */
function shaft(view: ParameterView, kind: string, z0: number, z1: number, material: Material): TriMesh[] {
  const width = view.boundedFloat("poleWidth");
  const h = z1 - z0;
  if (kind === "h_beam_pole") {
    const flange = view.boundedFloat("flangeWidth") / 2;
    const t = Math.min(view.boundedFloat("flangeThickness"), width / 3);
    const web = view.boundedFloat("webThickness") / 2;
    return [
      boxFromRanges(-width / 2, -width / 2 + t, -flange, flange, z0, z1, material),
      boxFromRanges(width / 2 - t, width / 2, -flange, flange, z0, z1, material),
      boxFromRanges(-width / 2 + t, width / 2 - t, -web, web, z0, z1, material),
    ];
  }
  if (kind === "lattice_pole") {
    const m = Math.min(view.boundedFloat("memberWidth"), width / 4);
    const c = width / 2 - m / 2;
    const parts: TriMesh[] = [];
    for (const [sx, sy] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) parts.push(boxFromRanges(sx * c - m / 2, sx * c + m / 2, sy * c - m / 2, sy * c + m / 2, z0, z1, material));
    const count = view.boundedInt("diagonalCount");
    const corners = [new Vec3(-c, -c, 0), new Vec3(c, -c, 0), new Vec3(c, c, 0), new Vec3(-c, c, 0)];
    for (let i = 0; i < count; i++) {
      const a = z0 + (h * i) / count;
      const b = z0 + (h * (i + 1)) / count;
      for (let face = 0; face < 4; face++) {
        const p = corners[face]!;
        const q = corners[(face + 1) % 4]!;
        const [from, to] = i % 2 === 0 ? [p, q] : [q, p];
        const member = bar(new Vec3(from.x, from.y, a), new Vec3(to.x, to.y, b), m / 2, m / 2, material);
        if (member !== undefined) parts.push(member);
      }
    }
    return parts;
  }
  const parts = [cylinder(width / 2, h, SEGMENTS, { x: 0, y: 0, z: z0 }, material)];
  if (kind === "cantilever_pole") {
    const brace = bar(new Vec3(0, 0, z0 + 0.7 * h), new Vec3(Math.min(view.boundedFloat("boomLength"), 0.3 * h), 0, z1 - view.boundedFloat("boomWidth")), width / 3, width / 3, material);
    if (brace !== undefined) parts.push(brace);
  }
  return parts;
}

function buildParts(view: ParameterView, kind: string): TriMesh[] {
  const lift = view.boundedFloat("verticalOffset");
  const height = view.boundedFloat("height");
  const socketHeight = Math.min(view.boundedFloat("socketHeight"), height);
  const socket = view.boundedFloat("socketWidth") / 2;
  const parts: TriMesh[] = [];
  if (socketHeight > 0) parts.push(boxFromRanges(-socket, socket, -socket, socket, lift, lift + socketHeight, view.material("socketMaterial")));
  parts.push(...shaft(view, kind, lift + socketHeight, lift + height, view.material("poleMaterial")));
  const boom = view.boundedFloat("boomLength");
  const width = view.boundedFloat("boomWidth");
  if (boom > 0) {
    const material = view.material("boomMaterial");
    const top = lift + height;
    parts.push(boxFromRanges(0, boom, -width / 2, width / 2, top - width, top, material));
    if (view.bool("isDouble")) parts.push(boxFromRanges(-boom, 0, -width / 2, width / 2, top - width, top, material));
  }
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
  buildParts: (view) => buildParts(view, kindOf(view)),
  handles: (view) => (hasBracket(kindOf(view)) ? [HEIGHT_HANDLE, BRACKET_HANDLE] : [HEIGHT_HANDLE]),
  isParameterShown,
  mirrorFix: () => REFLECT_X,
};

export const POLE_BEHAVIOUR: TracksideBehaviour = {
  anchoring: "pole",
  stateParts: () => [],
  planSymbol: () => [],
  step: () => false,
  stateText: () => "",
};
