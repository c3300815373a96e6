// `ParamEngineShed`: a straight engine shed (its gate wall on y = 0, centred
// on x) or a roundhouse (stands fanned out around +y from the turntable
// centre at the origin), with gates that open by a click or by a condition.
// The fixed body is the union of its parts; the gate leaves move.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { shedBodyParts } from "./engine_shed_body";
import { advanceGates, clickGates, gateLeaves, gatesStateKey, hasOpenCondition } from "./engine_shed_gates";
import { closesTurn, gateFrames, halfWidth, polar, radialAngle, shedLayout, type ShedLayout } from "./engine_shed_layout";
import { band, DARK_GREY, MID_GREY, outlineBands, rectangle, type Point2 } from "./plan_outlines";

export const ENGINE_SHED_TYPE = "ParamEngineShed";
const STATIC_PARAMETERS = ["open", "openWhen", "openSeconds"];

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("roofStyle", "Roof", ["gable", "mono", "flat"], "gable"),
  declare.choice("gateStyle", "Gates", ["doors", "none"], "doors"),
  declare.choice("ventStyle", "Smoke vents", ["stacks", "lantern", "none"], "stacks"),
  declare.int("bayCount", "Stands", 3, { min: 1, max: 24 }),
  declare.length("bayPitch", "Stand spacing", 5500, { min: 2500, max: 15000 }),
  declare.angle("bayAngle", "Stand angle", 15, {
    min: 3,
    max: 30,
    step: 0.5,
    hint: "A whole multiple of the turntable’s own division, or the stands cannot line up with its exits — most model turntables are divided into 48, so 7.5°, 15° or 22.5°.",
  }),
  declare.length("innerRadius", "Turntable radius", 22000, {
    min: 5000,
    max: 80000,
    hint: "Turntable centre to the gate wall — clear of the PIT, which is wider than the ring of exits (16.8 m on a common H0 table), and far enough out that a stand is wide enough for a locomotive.",
  }),
  declare.length("depth", "Depth", 24000, { min: 4000, max: 80000 }),
  declare.length("wallHeight", "Wall height", 6000, { min: 3000, max: 15000 }),
  declare.length("roofHeight", "Roof height", 2200, { min: 300, max: 10000 }),
  declare.length("roofOverhang", "Roof overhang", 400, { min: 0, max: 3000 }),
  declare.length("gateWidth", "Gate width", 4400, { min: 2000, max: 8000 }),
  declare.length("gateHeight", "Gate height", 5000, { min: 2500, max: 9000 }),
  declare.bool("open", "Open", true, { hint: "Where the doors stand when no condition governs them; a click on the shed while the animation runs turns it over" }),
  { name: "openWhen", type: "s", label: "Open when", defaultValue: "", hint: "A condition such as a block name; `$` in it stands for the stand number, so `bay$` opens stand 1 on bay1, stand 2 on bay2 …" },
  declare.scalar("openSeconds", "Swing time (s)", 8, { min: 1, max: 120, step: 1 }),
  declare.bool("windows", "Windows", true),
  declare.material("wallMaterial", "Wall material", "brick_red_cross"),
  declare.material("roofMaterial", "Roof material", "tile_slate"),
  declare.material("gateMaterial", "Gate material", "wood_weathered"),
  declare.material("trimMaterial", "Trim material", "sandstone"),
  declare.material("floorMaterial", "Floor material", "concrete", { details: true }),
  declare.material("glassMaterial", "Glass", "glass_clear", { details: true }),
  declare.int("gablesAcross", "Gables across", 1, { min: 1, max: 12, details: true }),
  declare.length("wallThickness", "Wall thickness", 400, { min: 100, max: 1500, details: true }),
  declare.length("roofThickness", "Roof thickness", 200, { min: 50, max: 800, details: true }),
  declare.length("lanternHeight", "Lantern height", 900, { min: 300, max: 3000, details: true }),
  declare.length("windowWidth", "Window width", 1200, { min: 300, max: 4000, details: true }),
  declare.length("windowHeight", "Window height", 1800, { min: 300, max: 5000, details: true }),
  declare.length("sillHeight", "Sill height", 1800, { min: 0, max: 5000, details: true }),
];
/** The two kinds are told apart by their declaration lists. */
const STRAIGHT_DECLARATIONS = [...DECLARATIONS];
const RING_DECLARATIONS = [...DECLARATIONS];

function isRing(view: ParameterView): boolean {
  return view.declarations === RING_DECLARATIONS;
}

export function engineShedLayout(view: ParameterView): ShedLayout {
  return shedLayout(view, isRing(view));
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The gate handle: the gate's upper corner in the middle stand's gate frame. */
function gateHandle(): ParameterHandle {
  const middle = (layout: ShedLayout) => gateFrames(layout)[Math.floor(layout.n / 2)]!;
  return {
    axisSet: 4,
    position: (view) => {
      const layout = engineShedLayout(view);
      const { frame, centre } = middle(layout);
      return frame.applyToPoint(new Vec3(centre + layout.g / 2, 0, layout.h));
    },
    assignments: (view, point) => {
      const layout = engineShedLayout(view);
      const { frame, centre } = middle(layout);
      const local = frame.inverse()?.applyToPoint(point);
      if (local === undefined) return;
      view.setFloat("gateWidth", clamp(2 * (local.x - centre), 2000, Math.max(2000, layout.p - 800)));
      view.setFloat("gateHeight", clamp(local.z, 2500, Math.max(2500, layout.W - 300)));
    },
  };
}

function roofHandle(view: ParameterView): ParameterHandle[] {
  const layout = engineShedLayout(view);
  if (layout.roof === "flat") return [];
  const along = layout.roof === "mono" ? 0 : layout.d / 2;
  const y = layout.ring ? layout.r + along : along;
  return [{ axisSet: 1, position: (v) => new Vec3(0, y, engineShedLayout(v).W + engineShedLayout(v).R), assignments: (v, p) => void v.setFloat("roofHeight", p.z - engineShedLayout(v).W) }];
}

function straightHandles(): ParameterHandle[] {
  const corner = (view: ParameterView) => (engineShedLayout(view).n * engineShedLayout(view).p) / 2;
  return [
    { axisSet: 2, position: (view) => new Vec3(corner(view), 0, 0), assignments: (view, p) => void view.setFloat("bayPitch", (2 * p.x) / Math.max(1, engineShedLayout(view).n)) },
    { axisSet: 3, position: (view) => new Vec3(0, engineShedLayout(view).d, 0), assignments: (view, p) => void view.setFloat("depth", p.y) },
    { axisSet: 1, position: (view) => new Vec3(corner(view), 0, engineShedLayout(view).W), assignments: (view, p) => void view.setFloat("wallHeight", p.z) },
  ];
}

function ringHandles(): ParameterHandle[] {
  return [
    { axisSet: 3, position: (view) => new Vec3(0, engineShedLayout(view).r, 0), assignments: (view, p) => void view.setFloat("innerRadius", p.y) },
    { axisSet: 3, position: (view) => new Vec3(0, engineShedLayout(view).r + engineShedLayout(view).d, 0), assignments: (view, p) => void view.setFloat("depth", p.y - engineShedLayout(view).r) },
    { axisSet: 1, position: (view) => new Vec3(0, engineShedLayout(view).r, engineShedLayout(view).W), assignments: (view, p) => void view.setFloat("wallHeight", p.z) },
    {
      axisSet: 0,
      position: (view) => {
        const layout = engineShedLayout(view);
        const end = polar(radialAngle(layout, layout.n), layout.r + layout.d);
        return new Vec3(end.x, end.y, 0);
      },
      assignments: (view, p) => {
        const turn = Math.atan2(p.y, p.x) - Math.PI / 2;
        view.setFloat("bayAngle", clamp((2 * turn * 180) / Math.PI / engineShedLayout(view).n, 3, 30));
      },
    },
  ];
}

function handles(view: ParameterView): readonly ParameterHandle[] {
  return [...(isRing(view) ? ringHandles() : straightHandles()), ...roofHandle(view), gateHandle()];
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const ring = isRing(view);
  const roof = view.choice("roofStyle");
  const doors = view.choice("gateStyle") === "doors";
  switch (name) {
    case "bayPitch":
      return !ring;
    case "gablesAcross":
      return !ring && roof === "gable";
    case "bayAngle":
    case "innerRadius":
      return ring;
    case "roofHeight":
      return roof !== "flat";
    case "lanternHeight":
      return roof === "gable" && view.choice("ventStyle") === "lantern";
    case "gateMaterial":
    case "openWhen":
    case "openSeconds":
      return doors;
    case "open":
      return doors && !hasOpenCondition(view);
    case "windowWidth":
    case "windowHeight":
    case "sillHeight":
    case "glassMaterial":
      return view.bool("windows");
    default:
      return true;
  }
}

function straightPlan(layout: ShedLayout): PlanShape[] {
  const { n, p, g, t, d } = layout;
  const k = halfWidth(layout);
  const shapes: PlanShape[] = outlineBands(-k, 0, k, d, t).map((points) => ({ points, color: MID_GREY }));
  if (!layout.doors) return shapes;
  for (let j = 0; j < n; j++) {
    const x = (j - (n - 1) / 2) * p;
    shapes.push({ points: rectangle(x - g / 2, 0, x + g / 2, t), color: DARK_GREY });
  }
  return shapes;
}

/** A band t wide along the chord from a to b, on its left. */
function leftBand(a: Point2, b: Point2, t: number): Point2[] {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  const nx = length > 0 ? (-(b.y - a.y) / length) * (t / 2) : 0;
  const ny = length > 0 ? ((b.x - a.x) / length) * (t / 2) : 0;
  return band({ x: a.x + nx, y: a.y + ny }, { x: b.x + nx, y: b.y + ny }, t);
}

/** The roundhouse's wall band drawn as its walls' bands (gate and back chords, end walls), and a gate mark per stand. */
function ringPlan(layout: ShedLayout): PlanShape[] {
  const { n, r, d, t, g } = layout;
  const shapes: PlanShape[] = [];
  const wall = (points: Point2[]) => shapes.push({ points, color: MID_GREY });
  for (let j = 0; j < n; j++) {
    const [a0, a1] = [radialAngle(layout, j), radialAngle(layout, j + 1)];
    wall(leftBand(polar(a1, r), polar(a0, r), t));
    wall(leftBand(polar(a0, r + d), polar(a1, r + d), t));
  }
  wall(leftBand(polar(radialAngle(layout, 0), r), polar(radialAngle(layout, 0), r + d), t));
  if (!closesTurn(layout)) wall(leftBand(polar(radialAngle(layout, n), r + d), polar(radialAngle(layout, n), r), t));
  if (!layout.doors) return shapes;
  for (const { frame, centre } of gateFrames(layout)) {
    const corners = [
      [centre - g / 2, 0],
      [centre + g / 2, 0],
      [centre + g / 2, t],
      [centre - g / 2, t],
    ].map(([x, y]) => frame.applyToPoint(new Vec3(x!, y!, 0)));
    shapes.push({ points: corners.map((c) => ({ x: c.x, y: c.y })), color: DARK_GREY });
  }
  return shapes;
}

export const ENGINE_SHED: ParametricType = {
  typeName: ENGINE_SHED_TYPE,
  kinds: [
    { id: "straight", label: "Straight shed", icon: "M10 92V44l40-30 40 30v48ZM24 92V60h16v32m12 0V60h16v32", declarations: STRAIGHT_DECLARATIONS },
    { id: "ring", label: "Roundhouse", icon: "M50 90a34 34 0 0 1-34-34l-8-40 42 20 42-20-8 40a34 34 0 0 1-34 34ZM24 30l26 12 26-12M50 42v48", declarations: RING_DECLARATIONS },
  ],
  solid: true,
  host: true,
  mountMode: "any",
  buildsByUnion: true,
  interactive: true,
  animated: (view) => view.choice("gateStyle") === "doors",
  staticParameters: STATIC_PARAMETERS,
  buildParts: (view) => shedBodyParts(engineShedLayout(view)),
  buildMoving: (view) => {
    const layout = engineShedLayout(view);
    return { fixed: shedBodyParts(layout), moving: gateLeaves(view, layout) };
  },
  advance: (view, milliseconds, inputs) => {
    const layout = engineShedLayout(view);
    return layout.doors && advanceGates(view, layout.n, milliseconds, inputs);
  },
  stateKey: (view) => gatesStateKey(view, engineShedLayout(view).n),
  click: (view, ray) => clickGates(view, engineShedLayout(view), ray),
  handles,
  isParameterShown,
  planShapes: (view) => {
    const layout = engineShedLayout(view);
    return layout.ring ? ringPlan(layout) : straightPlan(layout);
  },
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
