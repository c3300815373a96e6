import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { BuiltinMaterials } from "../materials/builtin_materials";
import { TEXTURED, VERTEX_COLORS } from "../scene/render_mesh";
import { boxMesh } from "./box_builder";
import { mergeMeshes } from "./mesh_combine";
import { addQuad } from "./mesh_builders";
import { meshToRenderBuffers } from "./render_conversion";
import { TriMesh } from "./tri_mesh";

const material = (id: string) => BuiltinMaterials.material(id)!;

describe("render conversion", () => {
  it("gives a positions-only mesh face normals and its material's colour and shading parameters", () => {
    const [buffer, ...rest] = meshToRenderBuffers(boxMesh(new Vec3(), 2, 2, 2, material("brass")), Mat4.translation(10, 0, 0));
    expect(rest).toHaveLength(0);
    expect([buffer!.vertexCount, buffer!.triangleCount, buffer!.transparent, buffer!.textureMode]).toEqual([36, 12, false, VERTEX_COLORS]);
    expect(Array.from(buffer!.normals.subarray(0, 3))).toEqual([0, 0, -1]);
    expect([buffer!.metalness[0], buffer!.roughness[0], buffer!.colors[0], buffer!.bounds().lower.x]).toEqual([1, expect.closeTo(0.1, 6), expect.closeTo(0xfb / 255, 6), 9]);
  });

  it("makes one buffer per program, transparency and texturing; textured uvs go through the material's scale", () => {
    const mesh = mergeMeshes([
      boxMesh(new Vec3(), 1, 1, 1, material("brass")),
      boxMesh(new Vec3(5, 0, 0), 1, 1, 1, material("glass_clear")),
      boxMesh(new Vec3(10, 0, 0), 1, 1, 1, material("steel_painted")),
      boxMesh(new Vec3(15, 0, 0), 1, 1, 1, material("water_calm")),
    ]);
    const textured = new TriMesh(false);
    addQuad(textured, new Vec3(0, 0, 0), new Vec3(0, 0, 1000), new Vec3(2000, 0, 1000), new Vec3(2000, 0, 0), textured.materials.add(material("sand")));
    const buffers = meshToRenderBuffers(mergeMeshes([mesh, textured]));
    expect(buffers.map((b) => [b.triangleCount, b.transparent, b.program, b.textureMode])).toEqual([
      [24, false, undefined, VERTEX_COLORS],
      [12, true, undefined, VERTEX_COLORS],
      [12, true, "water", VERTEX_COLORS],
      [2, false, undefined, TEXTURED],
    ]);
    const sand = buffers[3]!;
    expect([sand.uvs[4], sand.uvs[5], sand.textureIds[2]]).toEqual([5, expect.closeTo(2.5, 6), material("sand").texture]);
  });

  it("carries each shader material's parameters and the per-vertex normals of a multi-material mesh", () => {
    const source = mergeMeshes([boxMesh(new Vec3(), 1, 1, 1, material("brass")), boxMesh(new Vec3(3, 0, 0), 1, 1, 1, material("water_calm"))]);
    const buffers = meshToRenderBuffers(source);
    expect(buffers.map((b) => b.triangleCount)).toEqual([12, 12]);
    const water = buffers.find((b) => b.program === "water")!;
    expect(water.programParams?.get("waveAmp")).toEqual({ type: "float", value: 0.06 });
    expect(Array.from(buffers[0]!.normals.subarray(0, 3))).toEqual([0, 0, -1]);
    expect(buffers.every((b) => b.textureMode === VERTEX_COLORS)).toBe(true);
  });
});
