// The scene of the WebGL benchmark: a plan of 2,000 H0 track pieces on twenty
// concentric ovals (each 76 straights and 24 curves of 15°), every piece one
// render object with its ballast bed, two rails and 28 textured sleepers, on a
// baseboard, lit by a low sun with shadows.
import { Vec3 } from "../../../platform/core/vec3";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { BuiltinMaterials } from "../../materials/builtin_materials";
import type { CameraPose } from "../../scene/camera";
import { AMBIENT, DIRECTIONAL, LightSet } from "../../scene/lights";
import { RenderMesh, TEXTURED, TRIANGLES } from "../../scene/render_mesh";
import { addFlatQuad, addTexturedQuad } from "../../scene/render_mesh_builders";
import { RenderGroup } from "../../scene/render_object";
import { Scene } from "../../scene/scene";
import { texturedBox } from "./scene_parts";

const STRAIGHT = 230;
const OVALS = 20;
const STRAIGHTS_PER_SIDE = 38;
const CURVE_PIECES = 12;
const SLEEPERS = 28;
const GAUGE = 16.5;

/** A piece's centre line: position and heading at t = 0..1. */
type CentreLine = (t: number) => { p: Vec3; heading: number };

function material(id: string): { color: Rgba; metalness: number; roughness: number } {
  const m = BuiltinMaterials.material(id)!;
  return { color: m.color, metalness: m.metalness, roughness: m.roughness };
}

const BALLAST = material("ballast_granite");
const RAIL = material("nickel_silver");
const SLEEPER_TEXTURE = BuiltinMaterials.material("wood_creosote")!.texture!;

function at(line: CentreLine, t: number, side: number, z: number): Vec3 {
  const { p, heading } = line(t);
  return new Vec3(p.x - Math.sin(heading) * side, p.y + Math.cos(heading) * side, z);
}

/** The buffers of one piece: ballast and rails (vertex colours), sleepers (textured). */
function pieceMeshes(line: CentreLine, segments: number, length: number): RenderMesh[] {
  const solid = new RenderMesh(TRIANGLES);
  const quad = (a: Vec3, b: Vec3, c: Vec3, d: Vec3, m: typeof BALLAST) => {
    const corners = addFlatQuad(solid, a, b, c, d, m.color);
    for (const i of corners) {
      solid.metalness[i] = m.metalness;
      solid.roughness[i] = m.roughness;
    }
  };
  for (let s = 0; s < segments; s++) {
    const t0 = s / segments;
    const t1 = (s + 1) / segments;
    quad(at(line, t0, -14, 5), at(line, t1, -14, 5), at(line, t1, 14, 5), at(line, t0, 14, 5), BALLAST);
    quad(at(line, t0, -22, 0), at(line, t1, -22, 0), at(line, t1, -14, 5), at(line, t0, -14, 5), BALLAST);
    quad(at(line, t0, 14, 5), at(line, t1, 14, 5), at(line, t1, 22, 0), at(line, t0, 22, 0), BALLAST);
    for (const side of [-GAUGE / 2, GAUGE / 2]) {
      quad(at(line, t0, side - 0.5, 8.5), at(line, t1, side - 0.5, 8.5), at(line, t1, side + 0.5, 8.5), at(line, t0, side + 0.5, 8.5), RAIL);
      quad(at(line, t0, side + 0.5, 8.5), at(line, t1, side + 0.5, 8.5), at(line, t1, side + 0.5, 6), at(line, t0, side + 0.5, 6), RAIL);
      quad(at(line, t0, side - 0.5, 6), at(line, t1, side - 0.5, 6), at(line, t1, side - 0.5, 8.5), at(line, t0, side - 0.5, 8.5), RAIL);
    }
  }
  const sleepers = new RenderMesh(TRIANGLES, TEXTURED);
  const pitch = 1 / SLEEPERS;
  for (let k = 0; k < SLEEPERS; k++) {
    const t0 = (k + 0.2) * pitch;
    const t1 = (k + 0.8) * pitch;
    const top = 6;
    const corners = [at(line, t0, -13, top), at(line, t1, -13, top), at(line, t1, 13, top), at(line, t0, 13, top)] as const;
    const u = (length * pitch * 0.6) / 20;
    addTexturedQuad(sleepers, corners, [[0, 0], [u, 0], [u, 1.3], [0, 1.3]], SLEEPER_TEXTURE);
    for (const [a, b] of [
      [0, 1],
      [1, 2],
      [2, 3],
      [3, 0],
    ] as const) {
      const p = corners[a]!;
      const q = corners[b]!;
      addTexturedQuad(sleepers, [new Vec3(p.x, p.y, top - 1.5), new Vec3(q.x, q.y, top - 1.5), q, p], [[0, 0], [1, 0], [1, 0.1], [0, 0.1]], SLEEPER_TEXTURE);
    }
  }
  return [solid, sleepers];
}

function straight(from: Vec3, heading: number): CentreLine {
  return (t) => ({ p: from.add(new Vec3(Math.cos(heading), Math.sin(heading), 0).scale(t * STRAIGHT)), heading });
}

function curve(centre: Vec3, radius: number, start: number, sweep: number): CentreLine {
  return (t) => {
    const angle = start + sweep * t;
    return { p: centre.add(new Vec3(Math.cos(angle), Math.sin(angle), 0).scale(radius)), heading: angle + Math.PI / 2 };
  };
}

/** 2,000 pieces as render objects of the "plan" layer, on a baseboard. */
export function trackPlanScene(): { scene: Scene; pieces: number; triangles: number } {
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: true });
  let pieces = 0;
  let triangles = 0;
  const add = (meshes: RenderMesh[]) => {
    scene.addObject("plan", new RenderGroup(meshes));
    pieces++;
    triangles += meshes.reduce((n, m) => n + m.triangleCount, 0);
  };
  const half = (STRAIGHTS_PER_SIDE * STRAIGHT) / 2;
  for (let o = 0; o < OVALS; o++) {
    const radius = 700 + o * 60;
    const step = Math.PI / CURVE_PIECES;
    for (let k = 0; k < STRAIGHTS_PER_SIDE; k++) {
      add(pieceMeshes(straight(new Vec3(-half + k * STRAIGHT, -radius, 0), 0), 1, STRAIGHT));
      add(pieceMeshes(straight(new Vec3(half - k * STRAIGHT, radius, 0), Math.PI), 1, STRAIGHT));
    }
    for (let k = 0; k < CURVE_PIECES; k++) {
      add(pieceMeshes(curve(new Vec3(half, 0, 0), radius, -Math.PI / 2 + k * step, step), 4, radius * step));
      add(pieceMeshes(curve(new Vec3(-half, 0, 0), radius, Math.PI / 2 + k * step, step), 4, radius * step));
    }
  }
  const board = texturedBox(new Vec3(0, 0, -10), new Vec3(2 * half + 4200, 4200, 20), "gen:surface:kind=earth,colour=6B5334,wear=0.3", 800 / 87);
  scene.addObject("plan", new RenderGroup([board]));
  return { scene, pieces, triangles: triangles + board.triangleCount };
}

export function trackPlanLights(): LightSet {
  return new LightSet([
    { type: AMBIENT, intensity: 0.5, color: { r: 1, g: 1, b: 1, a: 1 } },
    { type: DIRECTIONAL, intensity: 2.5, color: { r: 1, g: 0.96, b: 0.9, a: 1 }, direction: new Vec3(-0.6, -0.5, -0.62).normalize() },
  ]);
}

/** An orbit view over the whole plan, 30° up. */
export function trackPlanPose(): CameraPose {
  const eye = new Vec3(6500, -9000, 6300);
  return { position: eye, direction: eye.normalize(), up: new Vec3(0, 0, 1) };
}
