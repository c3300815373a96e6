// `ParamTunnel`: a tunnel lining along each path that carves its cavity out
// of the terrain or solid it is placed in. Three outlines of one arch shape
// share the profile offset: the inner one (the cavity), the outer one (the
// lining's outside) and the middle one, to which the terrain is cut. The
// lining is a closed ring with `closedBottom`, else a U open below; with two
// or more paths each path's cavity is taken out of the united linings so
// that branching or crossing tunnels open into each other. Plan units.
import { Vec2 } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { sweep, type SweepOptions } from "../builders/sweep/sweep";
import { declare } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { familySweep, isPathFamilyParameterShown, lineStyleOf, pathMirrorFix, planLength, readPaths, withPathFamily } from "./path_family";
import { PathAxis, stripOutline } from "./path_geometry";
import { isClosedPath } from "./paths_codec";

export const TUNNEL_TYPE = "ParamTunnel";

const LIGHT_GREY = { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0, roughness: 0.9 };

export const TUNNEL_DECLARATIONS = withPathFamily([
  declare.length("innerWidth", "Inner width", 4500, { min: 1, max: 1e7 }),
  declare.length("height", "Inner height", 6000, { min: 1, max: 1e7 }),
  declare.length("wallThickness", "Wall thickness", 500, { min: 1, max: 1e7 }),
  declare.choice("archShape", "Arch shape", ["arch", "round", "rect"], "arch"),
  declare.bool("closedBottom", "Closed bottom", false),
  declare.length("offsetX", "Sideways offset", 0, { min: -1e7, max: 1e7 }),
  declare.length("offsetY", "Height offset", 0, { min: -1e7, max: 1e7 }),
  declare.length("floorBelowTrack", "Floor below track", 0, { min: 0, max: 1e7 }),
  declare.int("samples", "Subdivisions", 100, { min: 2, max: 5000 }),
  declare.bool("sharpCorners", "Sharp corners", true),
  declare.material("cavityMaterial", "Inner material", LIGHT_GREY),
  declare.material("liningMaterial", "Wall material", LIGHT_GREY),
  declare.bool("ground", "Ground", false, { details: true }),
]);

/** The derived sizes, plan units. */
export interface Tunnel {
  innerHalf: number;
  innerHeight: number;
  wall: number;
  shape: "arch" | "round" | "rect";
  offset: Vec2;
  floorDrop: number;
  closedBottom: boolean;
  sharp: boolean;
}

export function tunnelOf(view: ParameterView, scale = 1): Tunnel {
  const length = (name: string) => planLength(view, name, scale);
  const shape = view.choice("archShape");
  return {
    innerHalf: Math.max(1 / scale, length("innerWidth")) / 2,
    innerHeight: Math.max(1 / scale, length("height")),
    wall: Math.max(1 / scale, length("wallThickness")),
    shape: shape === "round" || shape === "rect" ? shape : "arch",
    offset: new Vec2(length("offsetX"), length("offsetY")),
    floorDrop: Math.max(0, length("floorBelowTrack")),
    closedBottom: view.bool("closedBottom"),
    sharp: view.bool("sharpCorners"),
  };
}

const HALF_CIRCLE_POINTS = 13;

/**
 * The outline of half-width a and height h over the bottom z0, from the
 * bottom left up, over and down to the bottom right; sharp corners are
 * doubled so that sweeps crease there.
 */
export function tunnelOutline(a: number, h: number, z0: number, shape: Tunnel["shape"], sharp: boolean): Vec2[] {
  const corner = (p: Vec2) => (sharp ? [p, p] : [p]);
  const arc = (cy: number) => Array.from({ length: HALF_CIRCLE_POINTS }, (_, i) => {
    const angle = Math.PI - (Math.PI * i) / (HALF_CIRCLE_POINTS - 1);
    return new Vec2(a * Math.cos(angle), cy + a * Math.sin(angle));
  });
  if (shape === "rect") return [...corner(new Vec2(-a, z0)), ...corner(new Vec2(-a, h)), ...corner(new Vec2(a, h)), ...corner(new Vec2(a, z0))];
  const spring = shape === "round" ? 0 : h - a;
  return [...corner(new Vec2(-a, z0)), ...arc(spring), ...corner(new Vec2(a, z0))];
}

function bottoms(t: Tunnel): { outer: number; inner: number; carve: number } {
  const f = t.floorDrop;
  return {
    outer: t.closedBottom ? -t.wall - f : -f,
    inner: t.closedBottom ? -f : -t.wall - f,
    carve: -Math.max(2, 0.05 * t.innerHalf) - f,
  };
}

function outerOutline(t: Tunnel): Vec2[] {
  return tunnelOutline(t.innerHalf + t.wall, t.innerHeight + t.wall, bottoms(t).outer, t.shape, t.sharp);
}

function innerOutline(t: Tunnel): Vec2[] {
  return tunnelOutline(t.innerHalf, t.innerHeight, bottoms(t).inner, t.shape, t.sharp);
}

function sweepAll(paths: readonly Polyline3d[], regions: Parameters<typeof sweep>[1], options: SweepOptions): TriMesh[] {
  return paths.flatMap((path) => {
    const result = sweep(path, regions, options);
    return result.ok ? [result.mesh] : [];
  });
}

function options(view: ParameterView, t: Tunnel, material: Material, scale: number): SweepOptions {
  return { ...familySweep(material, scale, view.boundedInt("samples")), profileOffset: t.offset };
}

function buildParts(view: ParameterView, scale = 1): TriMesh[] {
  const t = tunnelOf(view, scale);
  const outer = outerOutline(t);
  const inner = innerOutline(t);
  const sweepOptions = options(view, t, view.material("liningMaterial"), scale);
  const paths = readPaths(view);
  if (!t.closedBottom) return sweepAll(paths, [{ outer: [...outer, ...[...inner].reverse()] }], sweepOptions);
  // The closed ring as two simple polygons that the union joins: the ring without the floor under the cavity, and that floor.
  const { outer: low, inner: high } = bottoms(t);
  const c = t.innerHalf;
  const walls = [...outer, new Vec2(c, low), ...[...inner].reverse(), new Vec2(-c, low)];
  const floor = [new Vec2(-c - t.wall / 2, low), new Vec2(c + t.wall / 2, low), new Vec2(c + t.wall / 2, high), new Vec2(-c - t.wall / 2, high)];
  return [...sweepAll(paths, [{ outer: walls }], sweepOptions), ...sweepAll(paths, [{ outer: floor }], sweepOptions)];
}

/** With two or more paths, every path's cavity (reaching a little past the lining's ends) comes out of the united linings. */
function bodySubtrahends(view: ParameterView, scale = 1): TriMesh[] {
  const paths = readPaths(view);
  if (paths.length < 2) return [];
  const t = tunnelOf(view, scale);
  const cavity = tunnelOutline(t.innerHalf, t.innerHeight, bottoms(t).inner - t.wall, t.shape, t.sharp);
  return sweepAll(paths.map((path) => extended(path, t.wall)), [{ outer: cavity }], options(view, t, view.material("cavityMaterial"), scale));
}

/** An open path lengthened at both ends along its end directions. */
function extended(path: Polyline3d, by: number): Polyline3d {
  if (isClosedPath(path)) return path;
  const n = path.points.length;
  const out = new Polyline3d();
  out.defaultUp = path.defaultUp;
  path.points.forEach((p, i) => {
    const moved = i === 0 ? p.addScaled(path.poseAt(0).direction, -by) : i === n - 1 ? p.addScaled(path.poseAt(path.length).direction, by) : p;
    out.addPoint(moved, path.ups?.[i]);
  });
  out.startDirection = path.startDirection;
  out.endDirection = path.endDirection;
  return out;
}

function carveBodies(view: ParameterView, scale = 1): TriMesh[] {
  const t = tunnelOf(view, scale);
  const middle = tunnelOutline(t.innerHalf + t.wall / 2, t.innerHeight + t.wall / 2, bottoms(t).carve, t.shape, t.sharp);
  return sweepAll(readPaths(view), [{ outer: middle }], options(view, t, view.material("cavityMaterial"), scale));
}

/** Whether a plan point lies inside the outer outline's strip of another path. */
function insideOtherStrip(point: { x: number; y: number }, others: readonly Polyline3d[], half: number): boolean {
  return others.some((path) => {
    const axis = new PathAxis(path);
    const d = axis.vertexDistances();
    for (let i = 0; i + 1 < d.length; i++) {
      const a = axis.position(d[i]!);
      const b = axis.position(d[i + 1]!);
      const abx = b.x - a.x;
      const aby = b.y - a.y;
      const lengthSquared = abx * abx + aby * aby;
      const f = lengthSquared > 0 ? Math.min(1, Math.max(0, ((point.x - a.x) * abx + (point.y - a.y) * aby) / lengthSquared)) : 0;
      if (Math.hypot(point.x - a.x - f * abx, point.y - a.y - f * aby) < half) return true;
    }
    return false;
  });
}

function planShapes(view: ParameterView, scale = 1): PlanShape[] {
  const t = tunnelOf(view, scale);
  const paths = readPaths(view);
  const o = t.innerHalf + t.wall;
  const style = lineStyleOf(view);
  const color = style.styleLineColor ?? { r: 0.25, g: 0.25, b: 0.25, a: 1 };
  const shapes: PlanShape[] = paths.flatMap((path) => stripOutline(path, o).map((points) => ({ points, color, dash: style.dash ?? [1.2 * o, 0.6 * o] })));
  paths.forEach((path, index) => {
    if (isClosedPath(path)) return;
    const axis = new PathAxis(path);
    const others = paths.filter((_, i) => i !== index);
    for (const s of [0, axis.length]) {
      const centre = axis.position(s);
      if (insideOtherStrip(centre, others, o)) continue;
      const left = axis.beside(s, -o, 0);
      const right = axis.beside(s, o, 0);
      shapes.push({ points: [{ x: left.x, y: left.y }, { x: right.x, y: right.y }], color, open: true });
    }
  });
  return shapes;
}

export const TUNNEL: ParametricType = {
  typeName: TUNNEL_TYPE,
  kinds: [{ id: "tunnel", label: "Tunnel", declarations: TUNNEL_DECLARATIONS }],
  solid: true,
  carver: true,
  planUnits: true,
  buildsByUnion: true,
  buildParts,
  bodySubtrahends,
  carveBodies,
  affectsCarve: (name) => name !== "liningMaterial",
  isParameterShown: (name) => isPathFamilyParameterShown(name),
  planShapes,
  mirrorFix: (view) => pathMirrorFix(view, (v) => v.parameters.set("offsetX", "f", -v.float("offsetX"))),
};
