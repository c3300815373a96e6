// Building blocks of the WebGL test and benchmark scenes: textured boxes with
// uvs at the texture's tile size, material-program boxes, and billboard quads.
import { Vec3, type Point3Like } from "../../../platform/core/vec3";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { BuiltinMaterials } from "../../materials/builtin_materials";
import { Material } from "../../materials/material";
import { MaterialProgram, programParameter } from "../../materials/material_program";
import { boxMesh } from "../../mesh/box_builder";
import { meshToRenderBuffers } from "../../mesh/render_conversion";
import { RenderMesh, TEXTURED, TRIANGLES } from "../../scene/render_mesh";
import { addTexturedQuad } from "../../scene/render_mesh_builders";

const FACES: [Point3Like, Point3Like, Point3Like][] = [
  [new Vec3(0, 0, 1), new Vec3(1, 0, 0), new Vec3(0, 1, 0)],
  [new Vec3(0, 0, -1), new Vec3(-1, 0, 0), new Vec3(0, 1, 0)],
  [new Vec3(1, 0, 0), new Vec3(0, 1, 0), new Vec3(0, 0, 1)],
  [new Vec3(-1, 0, 0), new Vec3(0, -1, 0), new Vec3(0, 0, 1)],
  [new Vec3(0, 1, 0), new Vec3(-1, 0, 0), new Vec3(0, 0, 1)],
  [new Vec3(0, -1, 0), new Vec3(1, 0, 0), new Vec3(0, 0, 1)],
];

/** A box whose faces carry a texture repeating every `tile` model units. */
export function texturedBox(center: Point3Like, size: Point3Like, texture: string, tile: number, color: Rgba = { r: 1, g: 1, b: 1, a: 1 }): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES, TEXTURED);
  const c = Vec3.from(center);
  const half = Vec3.from(size).scale(0.5);
  for (const [normal, u, v] of FACES) {
    const n = Vec3.from(normal);
    const du = Vec3.from(u);
    const dv = Vec3.from(v);
    const extent = (d: Vec3) => Math.abs(d.x) * half.x + Math.abs(d.y) * half.y + Math.abs(d.z) * half.z;
    const middle = c.add(new Vec3(n.x * half.x, n.y * half.y, n.z * half.z));
    const eu = extent(du);
    const ev = extent(dv);
    const corner = (su: number, sv: number) => middle.addScaled(du, su * eu).addScaled(dv, sv * ev);
    const uv = (su: number, sv: number): [number, number] => [((su + 1) * eu) / tile, ((sv + 1) * ev) / tile];
    addTexturedQuad(mesh, [corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)], [uv(-1, -1), uv(1, -1), uv(1, 1), uv(-1, 1)], texture, color);
  }
  return mesh;
}

/** The render buffers of a box in a built-in material. */
export function materialBox(center: Point3Like, size: Point3Like, materialId: string): RenderMesh[] {
  return meshToRenderBuffers(boxMesh(center, size.x, size.y, size.z, BuiltinMaterials.material(materialId)!));
}

/** The render buffers of a box drawn by the wood program. */
export function woodBox(center: Point3Like, size: Point3Like): RenderMesh[] {
  const material = new Material({ r: 0.7, g: 0.55, b: 0.38, a: 1 }, undefined, 0, 0.7, 0, new MaterialProgram("wood"));
  return meshToRenderBuffers(boxMesh(center, size.x, size.y, size.z, material));
}

/**
 * A camera-facing quad of a billboard program standing up along z: corners at centre +
 * offset, the offset in the normal channel, seed, phase and scale in metalness,
 * roughness and emission.
 */
export function billboard(program: "fire" | "smoke", center: Point3Like, width: number, height: number, seed = 0.3, phase = 0, scale = 1): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  mesh.program = program;
  mesh.programParams = new Map([
    ["restRight", programParameter("vec3", [1, 0, 0])],
    ["restUp", programParameter("vec3", [0, 0, 1])],
  ]);
  mesh.transparent = true;
  mesh.noShadow = true;
  const c = Vec3.from(center);
  const corners = [
    [-1, -1],
    [1, -1],
    [1, 1],
    [-1, 1],
  ].map(([a, b]) => {
    const offset = new Vec3((a! * width) / 2, 0, (b! * height) / 2);
    const i = mesh.addColoredVertex(c.x + offset.x, c.y + offset.y, c.z + offset.z, { r: 1, g: 1, b: 1, a: 1 }, seed, phase, scale);
    mesh.setNormal(i, offset.x, offset.y, offset.z);
    return i;
  });
  mesh.indices = new Uint32Array([corners[0]!, corners[1]!, corners[2]!, corners[0]!, corners[2]!, corners[3]!, 0, 0]);
  mesh.indexCount = 6;
  return mesh;
}
