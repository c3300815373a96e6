// Small ready-made render objects: spheres, arrows and the grid drawn on a work plane.
import type { Plane3 } from "../../platform/core/geometry3";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { addRingSweep } from "./render_mesh_builders";
import { LINES, RenderMesh, TEXTURED, TRIANGLES, VERTEX_COLORS } from "./render_mesh";
import { RenderGroup } from "./render_object";

export interface SphereLook {
  segments?: number;
  color?: Rgba;
  texture?: string;
  emission?: number;
  metalness?: number;
  roughness?: number;
}

/** A sphere built as a half circle revolved about the z axis. */
export class SphereObject extends RenderGroup {
  readonly center: Vec3;
  readonly radius: number;
  readonly segments: number;
  readonly look: SphereLook;

  constructor(center: Point3Like, radius: number, look: SphereLook = {}) {
    super();
    this.center = Vec3.from(center);
    this.radius = radius;
    this.segments = look.segments ?? 25;
    this.look = look;
    const mesh = new RenderMesh(TRIANGLES, look.texture === undefined ? VERTEX_COLORS : TEXTURED);
    const profile: Vec3[] = [];
    const normals: Vec3[] = [];
    for (let k = 0; k <= this.segments; k++) {
      const angle = (k / this.segments) * Math.PI;
      const n = new Vec3(Math.sin(angle), 0, Math.cos(angle));
      normals.push(n);
      profile.push(this.center.addScaled(n, radius));
    }
    addRingSweep(mesh, profile, this.segments, {
      origin: this.center,
      normals,
      color: look.color,
      emission: look.emission,
      metalness: look.metalness,
      roughness: look.roughness,
      texture: look.texture,
    });
    this.add(mesh);
  }
}

export interface ArrowShape {
  shaftRadius?: number;
  shaftLength?: number;
  headRadius?: number;
  headLength?: number;
  color?: Rgba;
  emission?: number;
}

/** An arrow along +x revolved in 10 steps; never picked. */
export class ArrowObject extends RenderGroup {
  constructor(shape: ArrowShape = {}) {
    super();
    this.pickable = false;
    const shaftRadius = shape.shaftRadius ?? 1;
    const shaftLength = shape.shaftLength ?? 1;
    const headRadius = shape.headRadius ?? 2;
    const tip = shaftLength + (shape.headLength ?? 2);
    const mesh = new RenderMesh(TRIANGLES);
    const profile = [
      new Vec3(tip, 0, 0),
      new Vec3(shaftLength, 0, headRadius),
      new Vec3(shaftLength, 0, shaftRadius),
      new Vec3(0, 0, shaftRadius),
      new Vec3(0, 0, 0),
    ];
    addRingSweep(mesh, profile, 10, { axis: new Vec3(1, 0, 0), color: shape.color, emission: shape.emission });
    this.add(mesh);
  }
}

const GRID_COLOR = { r: 0.8, g: 0.8, b: 0.8, a: 1 };

/** 11 + 11 lines, 100 model units square in 10 divisions, centred on the point's projection onto the plane. */
export function planeGrid(plane: Plane3, point: Point3Like = new Vec3()): RenderMesh {
  const n = plane.normal;
  const first = (Math.abs(n.x) < Math.abs(n.y) ? n.cross(new Vec3(1, 0, 0)) : new Vec3(0, 1, 0).cross(n)).normalize();
  const second = n.cross(first).normalize();
  const center = plane.projectPoint(point);
  const mesh = new RenderMesh(LINES);
  const corner = (s: number, t: number) => {
    const p = center.addScaled(first, s).addScaled(second, t);
    return mesh.addColoredVertex(p.x, p.y, p.z, GRID_COLOR);
  };
  for (let k = 0; k <= 10; k++) {
    const offset = -50 + k * 10;
    mesh.addLine(corner(offset, -50), corner(offset, 50));
    mesh.addLine(corner(-50, offset), corner(50, offset));
  }
  return mesh;
}
