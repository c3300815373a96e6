// `PropTree`: a tree in three kinds. A bubble tree is a stem cylinder up to
// the middle of an ellipsoid crown; a rotation tree a stepped cone turned
// about its axis over a stem; a billboard tree crossed vertical quads in a
// colour and an optional texture. Stem and crown are united into one body.
// In the plan it is a circle, a zigzag outline or a filled circle with
// branch strokes (path data in a 100 x 100 box, scaled by radius / 50 and
// centred on the tree).
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { parseSvgPath } from "../../document/drawing/svg_path";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh } from "../builders/builder_mesh";
import { cylinder, sphere } from "../builders/revolved_solids";
import { lathe } from "../builders/sweep/lathe";
import { declare, type KindDescriptor, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { OutlineLine, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { REFLECT_Y } from "../trackside/pole";

export const TREE_TYPE = "PropTree";
export const FAILED_SHAPE_PATH = "Failed to create shape path from svg";

const GREEN: Rgba = { r: 0, g: 0.5, b: 0, a: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
const BARK = { color: { r: 0.45, g: 0.26, b: 0.13, a: 1 }, metalness: 0, roughness: 1 };
const ELLIPSE_POINTS = 32;

/** The plan outlines, in a 100 x 100 box. */
export const ZIGZAG_PATH =
  "m21 27 2-15 11 2 6-8 6 3 12-4 5 7h12l2 11 9 1-1 11 8 3-8 15 6 10-10 3v17l-10-2-15 13-8-6-16 4-6-13-12-2V66L3 50l7-6-2-17h8l-1-12h18l2-11 21 6 8-4 7 10h10v14h10v24l-6 9 5 9-12 6-6 9-13-1-18 8-5-8-10-1-8-11-9-3 2-18-6-11 8-8-3-11Z";
export const BRANCHES_PATH =
  "m80 57 19-7m-27 7h8l9 6 7 3m0-34-7 3-4 5H75l-5 11-11-6-10 4 10 1v3l13 4v17l17 6M27 93l-5-9 12-9-2-10 15-17 4 8-5 12 10 4-5 13 13 12M28 42l-9 5-7-2-9 17v0l9 10v9m7-46L3 36m44 12-19-6-9-8-9-13M37 3l3 9 1 12 8 25 9-9 12-8V5l-8 3-6-7";

const shape2d = declare.choice("shape2d", "2D shape", ["circle", "zigzag", "branches"], "branches");
const lineColor: ParameterDeclaration = { name: "lineColor2d", type: "color", label: "Line color (2D)", defaultValue: BLACK, role: "linecolor" };
const stemPercentage = declare.scalar("stemPercentage", "Stem percentage", 0.3, { min: 0, max: 0.9, role: "percent" });
const stemRadius = declare.length("stemRadius", "Stem radius", 200, { min: 10, max: 5000 });
const stemSegments = declare.int("stemSegments", "Stem segments", 8, { min: 3, max: 64 });
const foliage = (roughness: number) => declare.material("foliageMaterial", "Foliage material", { color: GREEN, metalness: 0, roughness }, { role: "fillcolor" });

export const TREE_KINDS: readonly KindDescriptor[] = [
  {
    id: "bubble_tree",
    label: "Bubble tree",
    declarations: [
      declare.length("totalHeight", "Total height", 10000, { min: 100, max: 200000 }),
      declare.length("radius", "Radius", 3000, { min: 50, max: 50000 }),
      shape2d,
      stemRadius,
      stemPercentage,
      declare.int("bubbleSegments", "Foliage segments", 8, { min: 3, max: 64 }),
      stemSegments,
      foliage(0.9),
      declare.material("stemMaterial", "Stem material", BARK),
      lineColor,
    ],
  },
  {
    id: "rotation_tree",
    label: "Rotation tree",
    declarations: [
      declare.length("height", "Height", 10000, { min: 500, max: 200000 }),
      declare.length("radius", "Radius", 4000, { min: 100, max: 30000 }),
      shape2d,
      declare.int("zigzag", "Zigzag steps", 3, { min: 1, max: 32 }),
      declare.int("rotSegments", "Rotation segments", 8, { min: 3, max: 64 }),
      stemPercentage,
      stemRadius,
      stemSegments,
      foliage(0.85),
      declare.material("stemMaterial", "Stem material", BARK, { role: "fillcolor" }),
      lineColor,
    ],
  },
  {
    id: "billboard_tree",
    label: "Billboard tree",
    declarations: [
      declare.length("height", "Height", 10000, { min: 10, max: 150000 }),
      declare.length("radius", "Radius", 4000, { min: 10, max: 20000 }),
      shape2d,
      declare.int("segments", "Segments", 3, { min: 1, max: 24 }),
      { name: "color", type: "color", label: "Color", defaultValue: GREEN },
      { name: "texture", type: "texture", label: "Texture", defaultValue: "" },
      lineColor,
    ],
  },
];

function kindOf(view: ParameterView): string {
  return TREE_KINDS.find((kind) => kind.declarations === view.declarations)?.id ?? "bubble_tree";
}

/** The tree's total height: `totalHeight` for a bubble tree, else `height`. */
function treeHeight(view: ParameterView): number {
  return view.boundedFloat(kindOf(view) === "bubble_tree" ? "totalHeight" : "height");
}

interface Crown {
  /** Lowest and highest point of the crown. */
  bottom: number;
  top: number;
  radius: number;
}

function crownOf(view: ParameterView): Crown {
  const height = treeHeight(view);
  const radius = view.boundedFloat("radius");
  if (kindOf(view) === "billboard_tree") return { bottom: 0, top: height, radius };
  return { bottom: height * view.boundedFloat("stemPercentage"), top: height, radius };
}

function stem(view: ParameterView, height: number): TriMesh[] {
  if (!(height > 0)) return [];
  return [cylinder(view.boundedFloat("stemRadius"), height, view.boundedInt("stemSegments"), undefined, view.material("stemMaterial"))];
}

function bubbleTree(view: ParameterView): TriMesh[] {
  const crown = crownOf(view);
  const half = (crown.top - crown.bottom) / 2;
  const segments = view.boundedInt("bubbleSegments");
  const ball = sphere(crown.radius, segments, 2 * segments, view.material("foliageMaterial"));
  const placed = ball.transformed(Mat4.translation(0, 0, crown.bottom + half).multiply(scaleMatrix(1, 1, half / crown.radius)));
  return [...stem(view, crown.bottom + half), placed];
}

/** The stepped cone's profile (x the radius, y the height): out by radius / steps at each step, back in to half of it. */
export function rotationProfile(height: number, bottom: number, radius: number, steps: number): Vec2[] {
  const profile = [new Vec2(0, height)];
  for (let i = 1; i <= steps; i++) {
    const z = height - ((height - bottom) * i) / steps;
    const reach = (radius * i) / steps;
    profile.push(new Vec2(reach, z), new Vec2(reach, z));
    if (i < steps) profile.push(new Vec2(reach / 2, z), new Vec2(reach / 2, z));
  }
  profile.push(new Vec2(0, bottom));
  return profile;
}

function rotationTree(view: ParameterView): TriMesh[] {
  const crown = crownOf(view);
  const profile = rotationProfile(crown.top, crown.bottom, crown.radius, view.boundedInt("zigzag"));
  const cone = lathe([{ outer: profile }], { segments: view.boundedInt("rotSegments"), material: view.material("foliageMaterial") });
  return [...stem(view, 1.03 * crown.bottom), ...(cone.ok ? [cone.mesh] : [])];
}

/** `segments` vertical quads through the axis over half a turn, seen from both sides, in one mesh. */
function billboardTree(view: ParameterView): TriMesh[] {
  const height = view.boundedFloat("height");
  const radius = view.boundedFloat("radius");
  const count = view.boundedInt("segments");
  const texture = view.texture("texture");
  const out = new BuilderMesh(new Material(view.color("color"), texture === "" ? undefined : texture, 0, 0.9));
  for (let i = 0; i < count; i++) {
    const angle = (Math.PI * i) / count;
    const across = new Vec3(Math.cos(angle) * radius, Math.sin(angle) * radius, 0);
    const normal = new Vec3(-Math.sin(angle), Math.cos(angle), 0);
    const corners = [across.scale(-1), across, across.add(new Vec3(0, 0, height)), across.scale(-1).add(new Vec3(0, 0, height))];
    const uvs = [new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 1), new Vec2(0, 1)];
    const front = corners.map((p, n) => out.vertex(p, normal, uvs[n]));
    out.triangle(front[0]!, front[1]!, front[2]!);
    out.triangle(front[0]!, front[2]!, front[3]!);
    const back = corners.map((p, n) => out.vertex(p, normal.scale(-1), uvs[n]));
    out.triangle(back[0]!, back[2]!, back[1]!);
    out.triangle(back[0]!, back[3]!, back[2]!);
  }
  return [out.mesh];
}

function buildParts(view: ParameterView): TriMesh[] {
  const kind = kindOf(view);
  if (kind === "rotation_tree") return rotationTree(view);
  if (kind === "billboard_tree") return billboardTree(view);
  return bubbleTree(view);
}

/** The crown's colour in the plan: the foliage material's, or a billboard's colour. */
function crownColor(view: ParameterView): Rgba {
  return kindOf(view) === "billboard_tree" ? view.color("color") : view.material("foliageMaterial").color;
}

/** Path data in the 100 x 100 box placed on a tree of the radius; a text naming the fault when it cannot be read. */
export function placedPath(data: string, radius: number): { points: { x: number; y: number }[]; closed: boolean }[] | string {
  const parsed = parseSvgPath(data);
  if (typeof parsed === "string") return parsed;
  const scale = radius / 50;
  return parsed.map((sub) => ({ points: sub.points.map((p) => ({ x: p.x * scale - radius, y: p.y * scale - radius })), closed: sub.closed }));
}

function planShapes(view: ParameterView): PlanShape[] {
  const radius = view.boundedFloat("radius");
  const fill = crownColor(view);
  const line = view.color("lineColor2d");
  const shape = view.choice("shape2d");
  const circle = circleOutline(0, 0, radius);
  const outlined = (points: { x: number; y: number }[]): PlanShape[] => [
    { points, color: fill },
    { points: [...points, points[0]!], color: line, open: true },
  ];
  if (shape === "circle") return outlined(circle);
  const paths = placedPath(shape === "zigzag" ? ZIGZAG_PATH : BRANCHES_PATH, radius);
  if (typeof paths === "string") {
    console.error(FAILED_SHAPE_PATH, paths);
    return [];
  }
  if (shape === "zigzag") return paths.flatMap((path) => outlined(path.points));
  return [...outlined(circle), ...paths.map((path) => ({ points: path.closed ? [...path.points, path.points[0]!] : path.points, color: line, open: true }))];
}

function ellipse(centre: Vec3, a: Vec3, b: Vec3): OutlineLine {
  const points = Array.from({ length: ELLIPSE_POINTS }, (_, i) => {
    const angle = (2 * Math.PI * i) / ELLIPSE_POINTS;
    return centre.add(a.scale(Math.cos(angle))).add(b.scale(Math.sin(angle)));
  });
  return { points, closed: true };
}

/** The stem as a line and the crown as two vertical ellipses and a horizontal one. */
function wireframe(view: ParameterView): OutlineLine[] {
  const crown = crownOf(view);
  const half = (crown.top - crown.bottom) / 2;
  const centre = new Vec3(0, 0, crown.bottom + half);
  const up = new Vec3(0, 0, half);
  const lines: OutlineLine[] = [];
  if (crown.bottom > 0) lines.push({ points: [new Vec3(0, 0, 0), new Vec3(0, 0, crown.bottom)], closed: false });
  lines.push(ellipse(centre, new Vec3(crown.radius, 0, 0), up), ellipse(centre, new Vec3(0, crown.radius, 0), up), ellipse(centre, new Vec3(crown.radius, 0, 0), new Vec3(0, crown.radius, 0)));
  return lines;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function handles(view: ParameterView): ParameterHandle[] {
  const heightName = kindOf(view) === "bubble_tree" ? "totalHeight" : "height";
  const crownHandle: ParameterHandle = {
    axisSet: 1,
    position: (v) => new Vec3(0, 0, v.float(heightName)),
    assignments: (v, point) => void v.setFloat(heightName, point.z),
  };
  if (kindOf(view) === "billboard_tree") return [crownHandle];
  const stemTop = (v: ParameterView) => v.float(heightName) * v.float("stemPercentage");
  return [
    crownHandle,
    {
      axisSet: 1,
      position: (v) => new Vec3(0, -v.float("stemRadius"), stemTop(v)),
      assignments: (v, point) => void v.setFloat("stemPercentage", clamp(point.z / v.float(heightName), 0, 0.9)),
    },
    {
      axisSet: 0,
      position: (v) => new Vec3(v.float("stemRadius"), 0, stemTop(v) / 2),
      assignments: (v, point) => void v.setFloat("stemRadius", point.x),
      size: true,
    },
  ];
}

export const TREE: ParametricType = {
  typeName: TREE_TYPE,
  kinds: TREE_KINDS,
  solid: true,
  host: false,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  planShapes,
  wireframe,
  handles,
  // A tree is symmetric enough about its x-z plane: the mirrored frame is reflected back across y.
  mirrorFix: () => REFLECT_Y,
};
