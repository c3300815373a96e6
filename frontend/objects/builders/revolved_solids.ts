// Solids of revolution about z from the lathe: frustum and cone, cylinders,
// the ring (torus), the sphere and the teardrop.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Point3Like } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import type { MeshOutput } from "./builder_mesh";
import { lathe, type LatheOptions } from "./sweep/lathe";

export const DEFAULT_SEGMENTS = 16;

/** At least 3; 16 when not given or not a number. */
function segmentCount(n: number | undefined): number {
  return n === undefined || !Number.isFinite(n) ? DEFAULT_SEGMENTS : Math.max(3, Math.floor(n));
}

/** The lathe of a profile that always has loops. */
function revolve(profile: Vec2[], options: LatheOptions): TriMesh {
  const result = lathe([{ outer: profile }], options);
  return result.ok ? result.mesh : new TriMesh(options.output === "geometric");
}

/**
 * The frustum of bottom radius r0, height h and top radius r1 about z from
 * z = 0: corner points doubled so its rims stay sharp; a cone when one radius
 * is 0, empty when both are.
 */
export function frustum(r0: number, h: number, r1: number, segments?: number, material?: Material, output?: MeshOutput): TriMesh {
  const bottom = Math.abs(r0);
  const top = Math.abs(r1);
  if (bottom === 0 && top === 0) return new TriMesh(output === "geometric");
  const profile = [new Vec2(0, 0)];
  if (bottom > 0) profile.push(new Vec2(bottom, 0), new Vec2(bottom, 0));
  if (top > 0) profile.push(new Vec2(top, h), new Vec2(top, h));
  profile.push(new Vec2(0, h));
  return revolve(profile, { segments: segmentCount(segments), material, output });
}

/** The cylinder of radius r and height h about z, moved by the offset. */
export function cylinder(r: number, h: number, segments?: number, offset?: Point3Like, material?: Material, output?: MeshOutput): TriMesh {
  const mesh = frustum(r, h, r, segments, material, output);
  return offset ? mesh.transformed(Mat4.translation(offset.x, offset.y, offset.z)) : mesh;
}

/** The cylinder turned by -90 degrees about x: from the origin along +y. */
export function lyingCylinder(r: number, length: number, segments?: number, offset?: Point3Like, material?: Material, output?: MeshOutput): TriMesh {
  const turned = cylinder(r, length, segments, undefined, material, output).transformed(Mat4.rotationX(-Math.PI / 2));
  return offset ? turned.transformed(Mat4.translation(offset.x, offset.y, offset.z)) : turned;
}

/** The torus of a circle of radius r whose centre lies at distance R from z, with point counts on the circle and around the axis. */
export function ring(R: number, r: number, circlePoints?: number, axisPoints?: number, material?: Material, output?: MeshOutput): TriMesh {
  const n = segmentCount(circlePoints);
  const circle = Array.from({ length: n }, (_, i) => new Vec2(R + r * Math.cos((2 * Math.PI * i) / n), r * Math.sin((2 * Math.PI * i) / n)));
  return revolve(circle, { segments: segmentCount(axisPoints), material, output });
}

/** The sphere of radius r about the origin: a half circle of n steps revolved (2n segments unless given); v runs along the meridian. */
export function sphere(r: number, steps?: number, segments?: number, material?: Material, output?: MeshOutput): TriMesh {
  const n = segmentCount(steps);
  const profile = Array.from({ length: n + 1 }, (_, i) => new Vec2(r * Math.sin((i * Math.PI) / n), -r * Math.cos((i * Math.PI) / n)));
  profile[0] = new Vec2(0, -r);
  profile[n] = new Vec2(0, r);
  return revolve(profile, { segments: segments === undefined ? 2 * n : segmentCount(segments), material, output, v: [profile.map((_, i) => i / n)] });
}

const TEARDROP_STEPS = 64;

function teardropWidth(k: number): number {
  return (3 * Math.sqrt(Math.max(0, 16 - k * k))) / Math.sqrt(2 * k + 17);
}

/** The teardrop of height h and largest radius r, standing on z = 0. */
export function teardrop(h: number, r: number, segments?: number, material?: Material, output?: MeshOutput): TriMesh {
  const ks = Array.from({ length: TEARDROP_STEPS + 1 }, (_, i) => -4 + (8 * i) / TEARDROP_STEPS);
  const widest = Math.max(...ks.map(teardropWidth));
  const profile = ks.map((k, i) => new Vec2((r * teardropWidth(k)) / widest, (h * i) / TEARDROP_STEPS));
  profile[0] = new Vec2(0, 0);
  profile[TEARDROP_STEPS] = new Vec2(0, h);
  return revolve(profile, { segments: segmentCount(segments), material, output });
}
