// Older plans' generated buildings: a `Building` holds the triangles a simple
// building generator made and, in its `CreatorInfo`, the values it made them
// from (sizes in model millimetres: length l along x, width w along y, wall
// height h, ridge length rl, roof height rh, texture repeat vdl; wall colour
// bc, roof colour rc; textures bf, bb, bl, br of the front, back, left and
// right walls). A building whose triangles are still exactly what those values
// generate becomes a `PropBuilding` at plan scale; one edited by hand keeps its
// triangles. The version-4 export writes a `PropBuilding` back the same way.
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { TriElement } from "../../document/elements/tri_element";
import { newMaterialData, type MaterialData } from "../../document/properties/material_value";
import { formatColor, formatNumber, parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { ParametricObject } from "../framework/parametric_object";
import { BUILDING_TYPE, buildingShape } from "./building";
import { elementInPlaceOf, legacyNumber, successorOf } from "./legacy_common";

export const LEGACY_BUILDING_TYPE = "Building";
export const CREATOR_INFO_TYPE = "CreatorInfo";
/** What a number of `CreatorInfo` reads as when absent or unparsable. */
const CREATOR_DEFAULT = 100;
/** How far a stored corner may lie from the generated one and still match. */
const MATCH_TOLERANCE = 1e-6;
const LIGHT_GREY: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
const RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };

export interface CreatorValues {
  l: number;
  w: number;
  h: number;
  rl: number;
  rh: number;
  vdl: number;
  wallColor: Rgba;
  roofColor: Rgba;
  /** Textures of the front (y = 0), back, left (x = 0) and right walls; "" for none. */
  textures: { front: string; back: string; left: string; right: string };
}

export interface GeneratedFace {
  corners: [Vec3, Vec3, Vec3];
  uvs: [Vec2, Vec2, Vec2];
  texture: string;
  color: Rgba;
}

/** The creator values of a `CreatorInfo` element; absent or unparsable numbers read as 100, colours light grey (walls) and red (roof). */
export function creatorValues(info: PlanElement): CreatorValues {
  const number = (name: string) => legacyNumber(info, name, CREATOR_DEFAULT, CREATOR_DEFAULT);
  const color = (name: string, absent: Rgba) => parseColor(info.getAttribute(name) ?? "") ?? absent;
  const texture = (name: string) => info.getAttribute(name) ?? "";
  return {
    l: number("l"),
    w: number("w"),
    h: number("h"),
    rl: number("rl"),
    rh: number("rh"),
    vdl: number("vdl"),
    wallColor: color("bc", LIGHT_GREY),
    roofColor: color("rc", RED),
    textures: { front: texture("bf"), back: texture("bb"), left: texture("bl"), right: texture("br") },
  };
}

function faceArea2(a: Vec3, b: Vec3, c: Vec3): number {
  return b.sub(a).cross(c.sub(a)).length();
}

/**
 * The faces of the simple building of these values, in model millimetres, the
 * front-left corner at the origin: four walls (their gable ends when the ridge
 * runs the whole length), then the roof (two slopes and two hips, or a flat
 * top when rh is not positive). Wall texture coordinates run along the wall and
 * up, one repeat per vdl; faces without area are left out.
 */
export function simpleBuildingFaces(values: CreatorValues): GeneratedFace[] {
  const { l, w, h, vdl } = values;
  const rl = Math.min(Math.max(values.rl, 0), l);
  const top = h + values.rh;
  const repeat = vdl > 0 ? vdl : CREATOR_DEFAULT;
  const faces: GeneratedFace[] = [];
  const add = (corners: [Vec3, Vec3, Vec3], texture: string, color: Rgba, origin?: Vec3, along?: Vec3) => {
    if (faceArea2(...corners) <= MATCH_TOLERANCE) return;
    const uv = (p: Vec3) => (origin === undefined || along === undefined || texture === "" ? new Vec2() : new Vec2(p.sub(origin).dot(along) / repeat, p.z / repeat));
    faces.push({ corners, uvs: [uv(corners[0]), uv(corners[1]), uv(corners[2])], texture, color });
  };
  const x0 = (l - rl) / 2;
  const x1 = (l + rl) / 2;
  const gable = values.rh > 0 && x0 <= MATCH_TOLERANCE;
  const walls: Array<[Vec3, Vec3, string]> = [
    [new Vec3(0, 0, 0), new Vec3(l, 0, 0), values.textures.front],
    [new Vec3(l, w, 0), new Vec3(0, w, 0), values.textures.back],
    [new Vec3(0, w, 0), new Vec3(0, 0, 0), values.textures.left],
    [new Vec3(l, 0, 0), new Vec3(l, w, 0), values.textures.right],
  ];
  const ridge = [new Vec3(x0, w / 2, top), new Vec3(x1, w / 2, top)] as const;
  walls.forEach(([p0, p1, texture], side) => {
    const along = p1.sub(p0).normalize();
    const up = new Vec3(0, 0, h);
    add([p0, p1, p1.add(up)], texture, values.wallColor, p0, along);
    add([p0, p1.add(up), p0.add(up)], texture, values.wallColor, p0, along);
    if (gable && side >= 2) add([p0.add(up), p1.add(up), side === 2 ? ridge[0] : ridge[1]], texture, values.wallColor, p0, along);
  });
  const eave = (x: number, y: number) => new Vec3(x, y, h);
  if (values.rh <= 0) {
    add([eave(0, 0), eave(l, 0), eave(l, w)], "", values.roofColor);
    add([eave(0, 0), eave(l, w), eave(0, w)], "", values.roofColor);
    return faces;
  }
  add([eave(0, 0), eave(l, 0), ridge[1]], "", values.roofColor);
  add([eave(0, 0), ridge[1], ridge[0]], "", values.roofColor);
  add([eave(l, w), eave(0, w), ridge[0]], "", values.roofColor);
  add([eave(l, w), ridge[0], ridge[1]], "", values.roofColor);
  if (!gable) {
    add([eave(0, w), eave(0, 0), ridge[0]], "", values.roofColor);
    add([eave(l, 0), eave(l, w), ridge[1]], "", values.roofColor);
  }
  return faces;
}

function triColor(tri: TriElement): Rgba | undefined {
  return tri.lineColor ?? tri.fillColor;
}

/** Colours are compared as they are written, so that a colour between two written steps still matches after a round trip. */
function sameWrittenColor(a: Rgba | undefined, b: Rgba): boolean {
  return a !== undefined && formatColor(a) === formatColor(b);
}

function sameFace(tri: TriElement, face: GeneratedFace): boolean {
  const near = (a: { x: number; y: number }, b: { x: number; y: number }) => Math.abs(a.x - b.x) <= MATCH_TOLERANCE && Math.abs(a.y - b.y) <= MATCH_TOLERANCE;
  if (tri.texture !== face.texture || !sameWrittenColor(triColor(tri), face.color)) return false;
  if (!tri.corners.every((corner, i) => near(corner, face.corners[i]!) && Math.abs(corner.z - face.corners[i]!.z) <= MATCH_TOLERANCE)) return false;
  return face.texture === "" || tri.uvs.every((uv, i) => near(uv, face.uvs[i]!));
}

/** Whether the building's triangles are, in order, the generated faces of its creator values. */
export function matchesCreatorValues(building: PlanElement, values: CreatorValues): boolean {
  const tris = (building.children ?? []).filter((child) => child.type !== CREATOR_INFO_TYPE);
  const faces = simpleBuildingFaces(values);
  return tris.length === faces.length && tris.every((tri, i) => tri instanceof TriElement && sameFace(tri, faces[i]!));
}

function material(color: Rgba, texture = ""): MaterialData {
  return { ...newMaterialData(), color: { ...color }, texture: texture === "" ? undefined : texture };
}

/**
 * The `PropBuilding` an old generated building becomes at plan scale `scale`;
 * none when it has no `CreatorInfo`, when its length, width or height is not
 * positive, when its triangles were changed after generating, or when the
 * registry makes no such element.
 */
export function buildingFromLegacy(building: PlanElement, scale: number, registry: ElementRegistry): ParametricObject | undefined {
  const info = building.children?.find((child) => child.type === CREATOR_INFO_TYPE);
  if (info === undefined) return undefined;
  const values = creatorValues(info);
  // A building without extent in some direction has no parametric form; it keeps its triangles.
  if (!(values.l > 0 && values.w > 0 && values.h > 0) || !matchesCreatorValues(building, values)) return undefined;
  const made = successorOf(BUILDING_TYPE, "simple_building", building, registry);
  if (made === undefined) return undefined;
  const set = made.parameters;
  set.set("sizeX", "f", values.l * scale);
  set.set("sizeY", "f", values.w * scale);
  set.set("sizeZ", "f", values.h * scale);
  set.set("ridgePercent", "f", values.l > 0 ? Math.min(Math.max(values.rl / values.l, 0), 1) : 1);
  set.set("roofHeight", "f", Math.max(0, values.rh) * scale);
  // The old building was a solid block.
  set.set("hollow", "b", false);
  for (const side of ["front", "back", "left", "right"] as const) set.set(side, "material", material(values.wallColor, values.textures[side]));
  set.set("roof", "material", material(values.roofColor));
  return made;
}

/** The old walls of a building whose ridge runs along y, turned by 90°: which wall of the `PropBuilding` each one is. */
const TURNED_WALLS = { front: "right", back: "left", left: "front", right: "back" } as const;
const SAME_WALLS = { front: "front", back: "back", left: "left", right: "right" } as const;

/**
 * The old `Building` of a `PropBuilding` at plan scale `scale`, for the
 * version-4 export: its creator values (the front wall's colour stands for all
 * walls; a flat roof has roof height 0) and the triangles they generate. Old
 * buildings have their ridge along x: one whose ridge runs along y is written
 * turned by 90° (length and width swapped, walls and textures following), its
 * pose turned about its up axis and moved so that it stands on the same ground.
 * Overhangs, a shed roof and the hollow interior have no old form.
 */
export function legacyBuildingOf(building: ParametricObject, scale: number, registry: ElementRegistry): PlanElement {
  const view = building.view();
  const shape = buildingShape(view);
  const turned = !shape.alongX;
  const walls = turned ? TURNED_WALLS : SAME_WALLS;
  const sizeX = view.float("sizeX");
  const [length, breadth] = turned ? [view.float("sizeY"), sizeX] : [sizeX, view.float("sizeY")];
  const front = view.material("front");
  const texture = (name: string) => view.material(name).texture ?? "";
  const values: CreatorValues = {
    l: length / scale,
    w: breadth / scale,
    h: view.float("sizeZ") / scale,
    rl: Math.min(Math.max(view.float("ridgePercent"), 0), 1) * (length / scale),
    rh: shape.roofKind === "flat" ? 0 : shape.roofHeight / scale,
    vdl: CREATOR_DEFAULT,
    wallColor: front.color,
    roofColor: view.material("roof").color,
    textures: { front: texture(walls.front), back: texture(walls.back), left: texture(walls.left), right: texture(walls.right) },
  };
  const made = elementInPlaceOf(LEGACY_BUILDING_TYPE, building, registry);
  if (turned && made instanceof PositionedElement) {
    // The old x axis along the building's y, the old y axis along its −x: the old origin is the corner (sizeX, 0).
    const pose = building.pose;
    made.setPoseParts(new Pose(pose.position.add(pose.direction.scale(sizeX)), pose.up.cross(pose.direction), pose.up));
  }
  const tris = simpleBuildingFaces(values).map((face) => {
    const tri = registry.create("Tri", building.context);
    if (!(tri instanceof TriElement)) return tri;
    tri.corners = face.corners;
    tri.uvs = face.uvs;
    tri.texture = face.texture;
    tri.lineColor = { ...face.color };
    return tri;
  });
  const info = registry.create(CREATOR_INFO_TYPE, building.context);
  info.id = "";
  for (const name of ["l", "w", "h", "rl", "rh", "vdl"] as const) info.setAttribute(name, formatNumber(values[name]));
  info.setAttribute("bc", formatColor(values.wallColor, "translucent"));
  info.setAttribute("rc", formatColor(values.roofColor, "translucent"));
  const textureNames = { bf: "front", bb: "back", bl: "left", br: "right" } as const;
  for (const [name, side] of Object.entries(textureNames)) if (values.textures[side] !== "") info.setAttribute(name, values.textures[side]);
  made.addChildren([...tris, info]);
  return made;
}
