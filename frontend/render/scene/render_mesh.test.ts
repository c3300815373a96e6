import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { displayVariant } from "./display_variants";
import { sphere } from "../../mesh/testing/engine_meshes";
import { meshToRenderBuffers } from "../mesh/render_conversion";
import { addFlatQuad, addTexturedQuad } from "./render_mesh_builders";
import { LINES, RenderMesh, TEXTURED, TRIANGLES } from "./render_mesh";
import { NormalsExtendedGroup, RenderGroup } from "./render_object";

const RED = { r: 1, g: 0, b: 0, a: 1 };

function unitQuad(): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  addFlatQuad(mesh, new Vec3(0, 0, 0), new Vec3(1, 0, 0), new Vec3(1, 1, 0), new Vec3(0, 1, 0), RED);
  return mesh;
}

describe("RenderMesh", () => {
  it("grows its arrays by doubling from 32 entries, new vertices at 0.5, 0.5, 0", () => {
    const mesh = new RenderMesh();
    expect(mesh.metalness.length).toBe(32);
    for (let i = 0; i < 33; i++) mesh.addVertex(i, 0, 0);
    expect([mesh.metalness.length, mesh.positions.length, mesh.vertexCount]).toEqual([64, 192, 33]);
    expect([mesh.metalness[32], mesh.roughness[32], mesh.emission[32], mesh.colorSet[32]]).toEqual([0.5, 0.5, 0, 0]);
  });

  it.each([
    ["a line on a triangle buffer", () => new RenderMesh(TRIANGLES).addLine(0, 1), "line not supported with 0"],
    ["a first index outside", () => withVertices(LINES, 2).addLine(2, 0), "a is an illegal vertex 2"],
    ["a second index outside", () => withVertices(LINES, 2).addLine(0, -1), "b is an illegal vertex -1"],
    ["uvs on an untextured buffer", () => withVertices(TRIANGLES, 1).setTexture(0, 0, 0, "t"), "texture added to non-texture mesh"],
  ])("refuses %s", (_, act, message) => {
    expect(act).toThrow(message);
  });

  it("adds the three edges of a triangle to a line buffer and face normals to still-zero corners", () => {
    const lines = withVertices(LINES, 3);
    lines.addTriangle(0, 1, 2);
    expect(Array.from(lines.indices.subarray(0, lines.indexCount))).toEqual([0, 1, 1, 2, 2, 0]);
    const mesh = withVertices(TRIANGLES, 3);
    mesh.setNormal(0, 1, 0, 0);
    mesh.addTriangle(0, 1, 2);
    expect(Array.from(mesh.normals.subarray(0, 9))).toEqual([1, 0, 0, 0, 0, 1, 0, 0, 1]);
    const flat = new RenderMesh();
    for (let i = 0; i < 3; i++) flat.addVertex(i, i, i);
    flat.addTriangle(0, 1, 2);
    expect(Array.from(flat.normals.subarray(0, 3))).toEqual([0, 0, 1]);
  });

  it("transforms positions, normals by the inverse transpose, and composes the material transform with the inverse", () => {
    const mesh = unitQuad();
    mesh.setNormal(3, 0, 0, 0);
    const scale = Mat4.fromRows([[2, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]).multiply(Mat4.rotationX(Math.PI / 2));
    const moved = mesh.transformed(scale);
    expect(moved.position(2).sub(new Vec3(2, 0, 1)).length()).toBeLessThan(1e-6);
    expect(Math.abs(moved.normals[1]! + 1)).toBeLessThan(1e-6);
    expect(Array.from(moved.normals.subarray(9, 12))).toEqual([0, 0, 0]);
    expect(moved.materialTransform!.applyToPoint(moved.position(2)).sub(new Vec3(1, 1, 0)).length()).toBeLessThan(1e-6);
  });

  it("copies (clone, transformed) hold exactly the vertices and indices used, and still grow when added to", () => {
    const mesh = new RenderMesh(TRIANGLES, TEXTURED);
    for (let i = 0; i < 40; i++) mesh.addVertex(i, i % 3, 0);
    for (let i = 0; i + 2 < 40; i += 3) mesh.addTriangle(i, i + 1, i + 2);
    for (const copy of [mesh.clone(), mesh.transformed(Mat4.rotationX(1))]) {
      const lengths = [copy.positions, copy.normals, copy.colors, copy.colorSet, copy.metalness, copy.roughness, copy.emission, copy.uvs, copy.indices].map((a) => a.length);
      expect(lengths).toEqual([120, 120, 160, 40, 40, 40, 40, 80, 39]);
      expect(Array.from(copy.indices)).toEqual(Array.from(mesh.indices.subarray(0, mesh.indexCount)));
      copy.addTriangle(copy.addVertex(0, 0, 0), 1, 2);
      expect([copy.vertexCount, copy.indexCount, copy.metalness[40]]).toEqual([41, 42, 0.5]);
    }
  });

  it("a transformed copy shares its source's colours and indices until either changes one in place", () => {
    const mesh = unitQuad();
    const moved = mesh.transformed(Mat4.translation(5, 0, 0));
    expect([moved.colors.buffer === mesh.colors.buffer, moved.indices.buffer === mesh.indices.buffer]).toEqual([true, true]);
    expect(moved.positions.buffer === mesh.positions.buffer).toBe(false);
    moved.setColor(0, 0, 1, 0, 1);
    mesh.setColor(1, 0, 0, 1, 1);
    expect([Array.from(mesh.colors.subarray(0, 4)), Array.from(moved.colors.subarray(4, 8))]).toEqual([
      Array.from(unitQuad().colors.subarray(0, 4)),
      Array.from(unitQuad().colors.subarray(4, 8)),
    ]);
    expect([Array.from(moved.colors.subarray(0, 4)), Array.from(mesh.colors.subarray(4, 8))]).toEqual([[0, 1, 0, 1], [0, 0, 1, 1]]);
  });

  it("appends all arrays with offset indices", () => {
    const mesh = unitQuad();
    mesh.append(unitQuad());
    expect([mesh.vertexCount, mesh.triangleCount, mesh.indices[6], mesh.colorSet[7]]).toEqual([8, 4, 4, 1]);
  });

  it("a textured quad carries its uvs and texture; its normal is the face normal unless one is given", () => {
    const corners = [new Vec3(0, 0, 0), new Vec3(0, 1, 0), new Vec3(1, 1, 0), new Vec3(1, 0, 0)] as const;
    const mesh = new RenderMesh(TRIANGLES, TEXTURED);
    addTexturedQuad(mesh, corners, [[0, 0], [1, 0], [1, 1], [0, 1]], "t");
    addTexturedQuad(mesh, corners, [[0, 0], [1, 0], [1, 1], [0, 1]], "t", RED, new Vec3(0, 0, 1));
    expect([...mesh.uvs.slice(0, 8)]).toEqual([0, 0, 1, 0, 1, 1, 0, 1]);
    expect([mesh.textureIds[3], mesh.triangleCount]).toEqual(["t", 4]);
    expect([mesh.normals[2], mesh.normals[4 * 3 + 2]]).toEqual([-1, 1]);
  });

  it("a normals-extended group widens its bounds by the largest normal", () => {
    const quad = unitQuad();
    quad.setNormal(0, 0, 3, 4);
    expect(new NormalsExtendedGroup([quad]).bounds().upper.x).toBe(6);
  });
});

function withVertices(primitive: typeof TRIANGLES | typeof LINES, count: number): RenderMesh {
  const mesh = new RenderMesh(primitive);
  for (let i = 0; i < count; i++) mesh.addVertex(i, i * i, 0);
  return mesh;
}

describe("display variants", () => {
  it("faint moves colours 70 % to white; xray quarters the alpha and marks the buffer transparent", () => {
    const group = new RenderGroup([unitQuad()]);
    const faint = displayVariant(group, "faint")[0]!;
    expect([faint.colors[0], faint.colors[1], faint.colors[3]]).toEqual([1, expect.closeTo(0.7, 6), 1]);
    const xray = displayVariant(group, "xray")[0]!;
    expect([xray.colors[3], xray.transparent]).toEqual([0.25, true]);
    expect(displayVariant(group, "xray")[0]).toBe(xray);
  });

  it("mesh shows every welded edge, features only creases and open edges", () => {
    const ball = new RenderGroup(meshToRenderBuffers(sphere(6, 6)));
    const edges = displayVariant(ball, "mesh")[0]!;
    expect(edges.lineCount).toBe(6 * 6 + 5 * 6 + 4 * 6);
    const cube = new RenderGroup([unitQuad()]);
    expect(displayVariant(cube, "features")[0]!.lineCount).toBe(4);
  });

  it("a transform-only change moves the cached variant, a content change rebuilds it", () => {
    const group = new RenderGroup([unitQuad()]);
    const before = displayVariant(group, "mesh");
    group.transformBy(Mat4.translation(10, 0, 0));
    const moved = displayVariant(group, "mesh")[0]!;
    expect(moved.bounds().lower.x).toBeCloseTo(10);
    group.add(unitQuad());
    expect(displayVariant(group, "mesh")).not.toBe(before);
    expect(displayVariant(group, "mesh")).toHaveLength(2);
  });
});
