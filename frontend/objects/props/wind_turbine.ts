// `WindTurbine`: a horizontal-axis turbine (pole, generator housing, hub
// and blades turning about x at the housing's front) or a vertical-axis one
// (pole, blades standing at the rotor radius on connectors to a hub,
// turning about z). The body stands still; the rotor is one moving part
// turned by the rotor angle, 0.5 radians a second of view time, so turning
// rebuilds nothing.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { Vec3 } from "../../platform/core/vec3";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder, frustum } from "../builders/revolved_solids";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { BLACK, LIGHT_GREY, MID_GREY, band, rectangle } from "../types/plan_outlines";

export const WIND_TURBINE_TYPE = "WindTurbine";
/** Run-time state: the rotor angle in radians. */
const ANGLE = "rotorAngle";
/** How fast the rotor turns, radians a second of view time. */
export const ROTOR_SPEED = 0.5;
const SEGMENTS = 24;

const plain = (grey: number) => ({ color: { r: grey, g: grey, b: grey, a: 1 }, metalness: 0.2, roughness: 0.8 });

const materials = (hub: boolean): ParameterDeclaration[] => [
  declare.material("poleMaterial", "Pole material", plain(0.5)),
  declare.material("generatorMaterial", "Generator material", plain(0.8)),
  declare.material("rotorMaterial", "Rotor material", plain(0.5)),
  ...(hub ? [declare.material("hubMaterial", "Hub material", plain(0.5))] : []),
];

const HAWT: readonly ParameterDeclaration[] = [
  declare.length("height", "Height", 20000, { min: 5000, max: 200000 }),
  declare.choice("poleType", "Pole type", ["square", "round", "conical"], "square"),
  declare.length("poleWidth", "Pole width", 1000, { min: 200, max: 10000 }),
  declare.int("rotorBlades", "Rotor blades", 3, { min: 1, max: 8 }),
  declare.length("rotorBladeLength", "Blade length", 8000, { min: 1000, max: 40000 }),
  declare.length("rotorBladeWidth", "Blade width", 1000, { min: 200, max: 10000 }),
  declare.length("generatorWidth", "Generator width", 2000, { min: 200, max: 10000 }),
  declare.length("generatorHeight", "Generator height", 2000, { min: 200, max: 10000 }),
  declare.length("generatorLength", "Generator length", 2000, { min: 200, max: 10000 }),
  ...materials(false),
];

const VAWT: readonly ParameterDeclaration[] = [
  declare.length("height", "Height", 20000, { min: 5000, max: 200000 }),
  declare.length("poleWidth", "Pole width", 1000, { min: 200, max: 10000 }),
  declare.int("rotorBlades", "Rotor blades", 3, { min: 2, max: 8 }),
  declare.length("rotorRadius", "Rotor radius", 3000, { min: 500, max: 20000 }),
  declare.length("rotorBottomZ", "Rotor bottom Z", -7000, { min: "-height", max: "height" }),
  declare.length("rotorTopZ", "Rotor top Z", 0, { min: "rotorBottomZ+0.5", max: "height*2" }),
  declare.length("connectorThickness", "Connector thickness", 100, { min: 20, max: 1000 }),
  declare.length("bladeChord", "Blade chord", 800, { min: 200, max: 5000 }),
  declare.length("bladeThickness", "Blade thickness", 100, { min: 20, max: 500 }),
  ...materials(true),
];

const COMMON_HANDLES: readonly ParameterHandle[] = [
  parameterHandle(1, ["0", "0", "height"], [["height", "max(5, z)"]]),
  parameterHandle(2, ["poleWidth", "0", "0"], [["poleWidth", "max(0.2, x)"]]),
];

const HAWT_HANDLES: readonly ParameterHandle[] = [
  ...COMMON_HANDLES,
  parameterHandle(1, ["generatorLength/2", "0", "height - generatorHeight/2 + rotorBladeLength"], [["rotorBladeLength", "max(1, z - (height - generatorHeight/2))"]]),
  parameterHandle(2, ["generatorLength", "0", "height - generatorHeight/2"], [["generatorLength", "max(0.2, x)"]]),
];

const VAWT_HANDLES: readonly ParameterHandle[] = [
  ...COMMON_HANDLES,
  parameterHandle(0, ["rotorRadius", "0", "height + (rotorBottomZ + rotorTopZ)/2"], [["rotorRadius", "max(0.5, sqrt(x^2 + y^2))"]]),
  parameterHandle(1, ["rotorRadius", "0", "height + rotorBottomZ"], [["rotorBottomZ", "min(max(-height, z - height), rotorTopZ - 0.2)"]]),
  parameterHandle(1, ["rotorRadius", "0", "height + rotorTopZ"], [["rotorTopZ", "min(max(rotorBottomZ + 0.2, z - height), 2*height)"]]),
];

function isVertical(view: ParameterView): boolean {
  return view.declarations === VAWT;
}

/** The horizontal-axis turbine's sizes: the hub's centre height and the housing's front. */
function hawtOf(view: ParameterView) {
  const height = view.boundedFloat("height");
  const length = view.boundedFloat("generatorLength");
  const width = view.boundedFloat("generatorWidth");
  const tall = view.boundedFloat("generatorHeight");
  return { height, length, width, tall, hubZ: height - tall / 2, front: length / 2, hubRadius: Math.min(width, tall) / 3 };
}

function pole(view: ParameterView, height: number, type: string): TriMesh {
  const width = view.boundedFloat("poleWidth");
  const material = view.material("poleMaterial");
  if (type === "square") return boxFromRanges(-width / 2, width / 2, -width / 2, width / 2, 0, height, material);
  return frustum(width / 2, height, type === "conical" ? width / 4 : width / 2, SEGMENTS, material);
}

function hawt(view: ParameterView): MovingStructure {
  const t = hawtOf(view);
  const housing = boxFromRanges(-t.front, t.front, -t.width / 2, t.width / 2, t.hubZ - t.tall / 2, t.hubZ + t.tall / 2, view.material("generatorMaterial"));
  const rotor = view.material("rotorMaterial");
  // The hub reaches a little into the housing; the blades stand in a plane just ahead of the housing, their roots inside the hub.
  const hubLength = Math.max(1, 0.4 * t.hubRadius * 2);
  const hub = cylinder(t.hubRadius, hubLength + 1, SEGMENTS, undefined, rotor).transformed(Mat4.translation(t.front - 1, 0, t.hubZ).multiply(Mat4.rotationY(Math.PI / 2)));
  const bladeLength = view.boundedFloat("rotorBladeLength");
  const bladeWidth = view.boundedFloat("rotorBladeWidth");
  const bladeX = t.front + hubLength / 2;
  const thickness = Math.min(hubLength / 2, Math.max(1, 0.1 * bladeWidth));
  const count = Math.round(view.boundedInt("rotorBlades"));
  const blades = Array.from({ length: count }, (_, i) =>
    boxFromRanges(bladeX - thickness / 2, bladeX + thickness / 2, -bladeWidth / 2, bladeWidth / 2, t.hubRadius / 2, bladeLength, rotor).transformed(
      Mat4.translation(0, 0, t.hubZ).multiply(Mat4.rotationX((2 * Math.PI * i) / count)),
    ),
  );
  return {
    fixed: [pole(view, t.height, view.choice("poleType")), housing],
    moving: [{ label: `${WIND_TURBINE_TYPE}/frame.rotor`, meshes: [hub, ...blades], placement: (angle) => Mat4.translation(0, 0, t.hubZ).multiply(Mat4.rotationX(angle)).multiply(Mat4.translation(0, 0, -t.hubZ)) }],
  };
}

/** The vertical-axis rotor's span (absolute heights) and radius. */
function vawtOf(view: ParameterView) {
  const height = view.boundedFloat("height");
  const bottom = height + view.boundedFloat("rotorBottomZ");
  const top = Math.max(bottom + 0.5, height + view.boundedFloat("rotorTopZ"));
  return { height, bottom, top, radius: view.boundedFloat("rotorRadius") };
}

function vawt(view: ParameterView): MovingStructure {
  const v = vawtOf(view);
  const poleWidth = view.boundedFloat("poleWidth");
  const connector = Math.min(view.boundedFloat("connectorThickness"), (v.top - v.bottom) / 2);
  const chord = view.boundedFloat("bladeChord");
  const thickness = view.boundedFloat("bladeThickness");
  const rotor = view.material("rotorMaterial");
  // The hub sleeves the rotor's span around the pole; the generator sits under it on the pole.
  const hubRadius = 0.6 * poleWidth;
  const hub = cylinder(hubRadius, v.top - v.bottom, SEGMENTS, new Vec3(0, 0, v.bottom), view.material("hubMaterial"));
  const generatorTop = Math.max(poleWidth, v.bottom);
  const generator = cylinder(0.8 * poleWidth, poleWidth, SEGMENTS, new Vec3(0, 0, generatorTop - poleWidth), view.material("generatorMaterial"));
  const count = Math.round(view.boundedInt("rotorBlades"));
  const rotorParts: TriMesh[] = [hub];
  for (let i = 0; i < count; i++) {
    const turn = Mat4.rotationZ((2 * Math.PI * i) / count);
    const blade = boxFromRanges(v.radius - thickness / 2, v.radius + thickness / 2, -chord / 2, chord / 2, v.bottom, v.top, rotor);
    // Connectors from inside the hub to inside the blade, at the span's bottom and top.
    const arm = (z0: number) => boxFromRanges(hubRadius / 2, v.radius, -connector / 2, connector / 2, z0, z0 + connector, rotor);
    rotorParts.push(...[blade, arm(v.bottom), arm(v.top - connector)].map((mesh) => mesh.transformed(turn)));
  }
  return {
    fixed: [pole(view, v.height, "round"), generator],
    moving: [{ label: `${WIND_TURBINE_TYPE}/frame.rotor`, meshes: rotorParts, placement: (angle) => Mat4.rotationZ(angle) }],
  };
}

function buildMoving(view: ParameterView): MovingStructure {
  return isVertical(view) ? vawt(view) : hawt(view);
}

function rotorAngle(view: ParameterView): number {
  return view.runtime.get(ANGLE) ?? 0;
}

/** Turns the rotor by 0.5 radians a second. */
function advance(view: ParameterView, milliseconds: number): boolean {
  const seconds = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) / 1000;
  if (seconds === 0) return false;
  view.runtime.set(ANGLE, (rotorAngle(view) + ROTOR_SPEED * seconds) % (2 * Math.PI));
  return true;
}

/** Horizontal: the blade span across y at the housing's front, the housing, the pole; vertical: the rotor circle and the pole. */
function planShapes(view: ParameterView): PlanShape[] {
  const poleWidth = view.boundedFloat("poleWidth");
  const poleShape: PlanShape = { points: circleOutline(0, 0, poleWidth / 2), color: BLACK };
  if (isVertical(view)) {
    const v = vawtOf(view);
    const chord = view.boundedFloat("bladeChord");
    return [{ points: circleOutline(0, 0, v.radius + chord / 2), color: MID_GREY }, poleShape];
  }
  const t = hawtOf(view);
  const span = view.boundedFloat("rotorBladeLength");
  return [
    { points: rectangle(-t.front, -t.width / 2, t.front, t.width / 2), color: LIGHT_GREY },
    { points: band({ x: t.front, y: -span }, { x: t.front, y: span }, view.boundedFloat("rotorBladeWidth")), color: MID_GREY },
    poleShape,
  ];
}

export const WIND_TURBINE: ParametricType = {
  typeName: WIND_TURBINE_TYPE,
  kinds: [
    { id: "hawt", label: "Horizontal-axis (HAWT)", declarations: HAWT, handles: HAWT_HANDLES },
    { id: "vawt", label: "Vertical-axis (VAWT)", declarations: VAWT, handles: VAWT_HANDLES },
  ],
  animated: true,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: rotorAngle,
  advance,
  stateKey: (view) => rotorAngle(view).toFixed(4),
  planShapes,
  planStill: true,
  mirrorFix: () => scaleMatrix(1, -1, 1),
};
