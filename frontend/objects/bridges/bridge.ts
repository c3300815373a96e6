// `ParamBridge`: one parametric type with nine kinds. The kind's builder
// works in the builders' frame (deck top at z = 0); the structure is then
// raised by the deck height so that the element origin lies on the ground.
// Movable kinds hand their moving parts to the element (frames "span" + i,
// united bodies ":move" + i, placed by the opening fraction). Also here: the
// handles, editor visibility, mirroring and the plan shapes.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { BRIDGE_KINDS, BRIDGE_STATIC_PARAMETERS, BRIDGE_TYPE, MOVABLE_KINDS, PLAN_COLOR } from "./bridge_declarations";
import { bridgeLayout, type BridgeLayout } from "./bridge_layout";
import { advanceOpening, hasCondition, openingFraction } from "./bridge_opening";
import { buildConcreteBeam, buildPlateGirder, buildSteelArch, buildTruss, concreteGirderDepth, plateGirderLayout, trussExtent } from "./girder_kinds";
import { buildMasonryArch, buildTimberTrestle, masonryCrown, masonryOpenings } from "./masonry_and_trestle";
import { buildBascule, buildLift, buildSwing, liftTower, swingDeckOutline, SWING_DEGREES } from "./movable_kinds";

export { BRIDGE_TYPE };

/** The element's kind id as the view's declarations tell it (each kind has its own list). */
export function kindOf(view: ParameterView): string {
  return BRIDGE_KINDS.find((kind) => kind.declarations === view.declarations)?.id ?? BRIDGE_KINDS[0]!.id;
}

function structure(view: ParameterView): MovingStructure {
  const kind = kindOf(view);
  const layout = bridgeLayout(view, kind);
  let built: MovingStructure;
  switch (kind) {
    case "timber_trestle":
      built = { fixed: buildTimberTrestle(view, layout), moving: [] };
      break;
    case "truss":
      built = { fixed: buildTruss(view, layout), moving: [] };
      break;
    case "plate_girder":
      built = { fixed: buildPlateGirder(view, layout), moving: [] };
      break;
    case "steel_arch":
      built = { fixed: buildSteelArch(view, layout), moving: [] };
      break;
    case "concrete_beam":
      built = { fixed: buildConcreteBeam(view, layout), moving: [] };
      break;
    case "bascule":
      built = buildBascule(view, layout);
      break;
    case "swing":
      built = buildSwing(view, layout);
      break;
    case "lift":
      built = buildLift(view, layout);
      break;
    default:
      built = { fixed: buildMasonryArch(view, layout), moving: [] };
  }
  return raised(built, layout.H);
}

/** The structure lifted from the builders' frame so that the ground is at z = 0. */
function raised(built: MovingStructure, height: number): MovingStructure {
  const up = Mat4.translation(0, 0, height);
  const down = Mat4.translation(0, 0, -height);
  // The builders' meshes are new and not shared: they are moved in place.
  const lift = (meshes: TriMesh[]) =>
    meshes.filter((mesh) => mesh.triangleCount > 0).map((mesh) => (mesh.translate(0, 0, height), mesh));
  return {
    fixed: lift(built.fixed),
    moving: built.moving.map((part): MovingPart => ({ label: part.label, meshes: lift(part.meshes), placement: (u) => up.multiply(part.placement(u)).multiply(down) })),
  };
}

/** The fraction the moving parts stand at; a swing towards the right turns the other way. */
function signedFraction(view: ParameterView): number {
  const kind = kindOf(view);
  const fraction = openingFraction(view, kind);
  return kind === "swing" && view.choice("swingsTowards") === "right" ? -fraction : fraction;
}

// ---- handles ----

function layoutOf(view: ParameterView): BridgeLayout {
  return bridgeLayout(view, kindOf(view));
}

function handle(axisSet: ParameterHandle["axisSet"], position: (view: ParameterView, layout: BridgeLayout) => Vec3, assign: (view: ParameterView, point: Vec3, layout: BridgeLayout) => void, size = false): ParameterHandle {
  return {
    axisSet,
    position: (view) => position(view, layoutOf(view)),
    assignments: (view, point) => assign(view, point, layoutOf(view)),
    ...(size ? { size: true } : {}),
  };
}

const DECK_WIDTH = handle(2, (_v, l) => new Vec3(l.b, l.L / 2, l.H), (view, p) => void view.setFloat("deckWidth", Math.max(1, 2 * p.x)), true);
const SPAN_LENGTH = handle(
  3,
  (_v, l) => new Vec3(0, l.L, l.H),
  (view, p, l) => void view.setFloat("spanLength", Math.max(1, (p.y - l.piers.length * l.P) / l.n)),
  true,
);
const HEIGHT = handle(1, (_v, l) => new Vec3(0, l.L / 2, l.H), (view, p) => void view.setFloat("deckHeight", Math.max(0, p.z)), true);
const PARAPET_HEIGHT = handle(
  1,
  (view, l) => new Vec3(l.b, l.L / 4, l.H + view.boundedFloat("parapetHeight")),
  (view, p, l) => void view.setFloat("parapetHeight", Math.max(1, p.z - l.H)),
);

/** The first pier's face: with abutments its inner face (y = P), without it the end of the first span. */
const FIRST_PIER = handle(
  3,
  (_v, l) => new Vec3(0, l.abutments ? l.P : l.S, 0.18 * l.H),
  (view, p, l) => {
    const gaps = l.piers.length;
    if (l.abutments) {
      view.setFloat("pierThickness", Math.max(1, p.y));
      const P = Math.max(1, view.boundedFloat("pierThickness"));
      view.setFloat("spanLength", Math.max(1, (l.L - gaps * P) / l.n));
    } else {
      view.setFloat("spanLength", Math.max(1, p.y));
      const S = Math.max(1, view.boundedFloat("spanLength"));
      view.setFloat("pierThickness", Math.max(1, (l.L - l.n * S) / gaps));
    }
  },
);

const PIER_WIDTH = handle(
  2,
  (view, l) => {
    const first = l.piers[0]!;
    const width = view.boundedFloat("pierWidth") > 0 ? view.boundedFloat("pierWidth") : 2 * l.b;
    return new Vec3(width / 2, (first.y0 + first.y1) / 2, 0.18 * l.H);
  },
  (view, p) => void view.setFloat("pierWidth", Math.max(1, 2 * p.x)),
);

function kindHandles(view: ParameterView, kind: string, l: BridgeLayout): ParameterHandle[] {
  const first = l.spans[0]!;
  const middle = (first.y0 + first.y1) / 2;
  switch (kind) {
    case "masonry_arch": {
      const out = [handle(1, (v) => new Vec3(0, middle, l.H + masonryCrown(v, l)), (v, p) => void v.setFloat("ringThickness", Math.max(1, l.H - l.D - p.z)))];
      const opening = masonryOpenings(view, l)[0];
      if (view.choice("archShape") !== "round" && opening !== undefined) {
        const y = opening.a + 0.15 * (opening.b - opening.a);
        out.push(
          handle(
            1,
            (v) => {
              const top = masonryOpenings(v, l)[0]?.top ?? [];
              const near = top.reduce((best, q) => (Math.abs(q.y - y) < Math.abs(best.y - y) ? q : best), top[0] ?? { y, z: 0 });
              return new Vec3(0, y, l.H + near.z);
            },
            (v, p) => void v.setFloat("riseRatio", Math.min(1, Math.max(0.05, (l.H + masonryCrown(v, l) - p.z) / (opening.b - opening.a)))),
          ),
        );
      }
      return out;
    }
    case "truss":
    case "plate_girder": {
      const name = kind === "truss" ? "trussDepth" : "girderDepth";
      const through = kind === "truss" ? trussExtent(view, l).through : plateGirderLayout(view, l).through;
      return [
        handle(
          1,
          (v) => new Vec3(0, middle, through ? l.H + v.boundedFloat(name) : l.H - l.D - v.boundedFloat(name)),
          (v, p) => void v.setFloat(name, Math.max(1, through ? p.z - l.H : l.H - l.D - p.z)),
        ),
      ];
    }
    case "steel_arch": {
      const tied = view.choice("archForm") === "tied";
      return [handle(1, (v) => new Vec3(0, middle, (tied ? l.H : 0) + v.boundedFloat("archRise")), (v, p) => void v.setFloat("archRise", Math.max(1, tied ? p.z - l.H : p.z)))];
    }
    case "concrete_beam":
      return [handle(1, (v) => new Vec3(0, middle, l.H - l.D - concreteGirderDepth(v)), (v, p) => void v.setFloat("girderDepth", Math.max(1, l.H - l.D - p.z)))];
    case "lift": {
      const trussTop = (v: ParameterView) => l.H - l.D + Math.max(1, v.boundedFloat("trussDepth"));
      return [handle(1, (v) => new Vec3(0, 0, trussTop(v) + liftTower(v, l).rise), (v, p) => void v.setFloat("towerHeight", Math.max(1, p.z - trussTop(v))))];
    }
    default:
      return [];
  }
}

function handles(view: ParameterView): readonly ParameterHandle[] {
  const kind = kindOf(view);
  const layout = bridgeLayout(view, kind);
  const out = [DECK_WIDTH, SPAN_LENGTH, HEIGHT];
  if (layout.parapet !== "none") out.push(PARAPET_HEIGHT);
  out.push(...kindHandles(view, kind, layout));
  if (layout.piers.length > 0) {
    out.push(FIRST_PIER);
    if (kind !== "masonry_arch") out.push(PIER_WIDTH);
  }
  return out;
}

// ---- editor visibility ----

const HIDDEN_WHEN_MOVABLE = new Set(["spanCount", "abutments", "pierBatter", "parapet", "parapetHeight", "parapetThickness"]);

function isParameterShown(name: string, view: ParameterView): boolean {
  const kind = kindOf(view);
  if (MOVABLE_KINDS.has(kind) && HIDDEN_WHEN_MOVABLE.has(name)) return false;
  switch (name) {
    case "pierWidth":
    case "pierBatter":
      if (kind === "masonry_arch" || kind === "timber_trestle") return false;
      return !(kind === "lift" && name === "pierWidth");
    case "pierThickness":
      return kind !== "lift";
    case "openSeconds":
      return hasCondition(view);
    case "openPercent":
      return !hasCondition(view);
    case "swingsTowards":
      return hasCondition(view) || view.float("openPercent") > 0;
    case "haunch":
      return view.int("spanCount") > 1;
    case "riseRatio":
      return view.choice("archShape") !== "round";
    case "girderCount":
      return view.choice("position") === "deck";
    default:
      return true;
  }
}

// ---- plan shapes and mirroring ----

function rectangle(x0: number, x1: number, y0: number, y1: number): { x: number; y: number }[] {
  return [
    { x: x0, y: y0 },
    { x: x1, y: y0 },
    { x: x1, y: y1 },
    { x: x0, y: y1 },
  ];
}

function planShapes(view: ParameterView): PlanShape[] {
  const kind = kindOf(view);
  const layout = bridgeLayout(view, kind);
  let deck = rectangle(-layout.b, layout.b, 0, layout.L);
  if (kind === "swing") {
    const angle = (signedFraction(view) * SWING_DEGREES * Math.PI) / 180;
    const centre = layout.S / 2;
    const c = Math.cos(angle);
    const s = Math.sin(angle);
    deck = swingDeckOutline(layout, layout.b).map((p) => ({ x: c * p.x - s * (p.y - centre), y: centre + s * p.x + c * (p.y - centre) }));
  }
  const shapes: PlanShape[] = [{ points: deck, color: PLAN_COLOR }];
  for (const pier of layout.piers) shapes.push({ points: rectangle(-layout.b, layout.b, pier.y0, pier.y1), color: PLAN_COLOR });
  return shapes;
}

const REFLECT_X = Mat4.fromRows([
  [-1, 0, 0, 0],
  [0, 1, 0, 0],
  [0, 0, 1, 0],
  [0, 0, 0, 1],
]);

/** The bridge is symmetric about its centre line; a swing bridge swings the other way. */
function mirrorFix(view: ParameterView): Mat4 {
  if (kindOf(view) === "swing") view.parameters.set("swingsTowards", "s", view.choice("swingsTowards") === "left" ? "right" : "left");
  return REFLECT_X;
}

export const BRIDGE: ParametricType = {
  typeName: BRIDGE_TYPE,
  kinds: BRIDGE_KINDS,
  solid: true,
  buildsByUnion: true,
  staticParameters: BRIDGE_STATIC_PARAMETERS,
  animated: (view) => MOVABLE_KINDS.has(kindOf(view)) && hasCondition(view),
  buildParts: (view) => {
    const built = structure(view);
    const fraction = signedFraction(view);
    return [...built.fixed, ...built.moving.flatMap((part) => part.meshes.map((mesh) => mesh.transformed(part.placement(fraction))))];
  },
  buildMoving: structure,
  openingFraction: signedFraction,
  advance: (view, milliseconds, inputs) => advanceOpening(view, kindOf(view), milliseconds, inputs),
  stateKey: (view) => (MOVABLE_KINDS.has(kindOf(view)) ? signedFraction(view).toFixed(4) : ""),
  handles,
  isParameterShown,
  planShapes,
  mirrorFix,
};
