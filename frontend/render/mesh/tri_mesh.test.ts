import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { writeDocument } from "../../document/syntax/layout_writer";
import type { DocumentNode } from "../../document/syntax/document_node";
import { BuiltinMaterials } from "../materials/builtin_materials";
import { materialsEqual, noneMaterial } from "../materials/material";
import { appendMesh, mergeMeshes, splitByMaterial } from "./mesh_combine";
import { addMaterialQuad, addOrientedTriangle, addQuad } from "./mesh_builders";
import { ghostColored, mergeMaterialTables, representativeMaterial } from "./material_merge";
import { fromPlainMesh, toPlainMesh } from "./plain_mesh";
import { readMeshAttributes, writeMeshAttributes } from "./mesh_text";
import { TriMesh } from "./tri_mesh";

const brick = () => BuiltinMaterials.material("brick_red")!;
const oak = () => BuiltinMaterials.material("oak")!;

function singleTriangle(material = brick()): TriMesh {
  const mesh = new TriMesh(true);
  mesh.setMaterial(material);
  mesh.addTriangle(mesh.addVertex(new Vec3(0, 0, 0)), mesh.addVertex(new Vec3(1, 0, 0)), mesh.addVertex(new Vec3(0, 1, 0)));
  return mesh;
}

function meshElement(mesh: TriMesh): string {
  const node: DocumentNode = { _type: "Mesh" };
  writeMeshAttributes(mesh, node);
  return writeDocument(node, true);
}

const read = (text: string) => readMeshAttributes(readDocumentText(text)!);

describe("TriMesh modes and vertices", () => {
  it("single-material meshes start as paper_white; per-vertex meshes add it with the first bare vertex", () => {
    const single = new TriMesh(true);
    expect(single.material()?.id).toBe("paper_white");
    const perVertex = new TriMesh(false);
    expect(perVertex.materials.length).toBe(0);
    perVertex.addVertex(new Vec3());
    expect([perVertex.materials.length, perVertex.vertices![0]!.material]).toEqual([1, 0]);
    perVertex.setMaterial(oak());
    perVertex.addVertex(new Vec3(1, 0, 0));
    expect(perVertex.vertices![1]!.material).toBe(1);
  });

  it("keeps the cached bounds until the next change", () => {
    const mesh = singleTriangle();
    expect(mesh.bounds().upper).toEqual(new Vec3(1, 1, 0));
    mesh.addVertex(new Vec3(5, 5, 5));
    expect(mesh.bounds().upper).toEqual(new Vec3(5, 5, 5));
  });

  it("changes mode both ways", () => {
    const mesh = singleTriangle(oak());
    mesh.toPerVertex();
    expect([mesh.isSingleMaterial(), mesh.vertices!.length, mesh.vertices![2]!.material]).toEqual([false, 3, 0]);
    mesh.toSingleMaterial();
    expect([mesh.isSingleMaterial(), mesh.material()?.id]).toEqual([true, "oak"]);
  });

  it("a triangle's material follows the majority of its corners", () => {
    const mesh = new TriMesh(false);
    const corners = (materials: number[]) => materials.map((m, k) => mesh.addVertex(new Vec3(k, k * k, 0), m));
    mesh.materials.add(brick());
    mesh.materials.add(oak());
    mesh.triangles.push(...corners([0, 1, 1]), ...corners([1, 0, 1]), ...corners([0, 0, 1]));
    expect([0, 1, 2].map((t) => mesh.triangleMaterial(t))).toEqual([1, 1, 0]);
  });
});

describe("triangle helpers", () => {
  it("an oriented triangle follows the given normal", () => {
    const mesh = new TriMesh(false);
    addOrientedTriangle(mesh, new Vec3(0, 0, 0), new Vec3(1, 0, 0), new Vec3(0, 1, 0), undefined, new Vec3(0, 0, -1));
    const [a, b, c] = mesh.triangles.map((i) => mesh.position(i));
    expect(b!.sub(a!).cross(c!.sub(a!)).z).toBeLessThan(0);
    expect(mesh.vertices![0]!.normal).toEqual(new Vec3(0, 0, -1));
  });

  it("repeat textures tile by absolute position: x = 1000 and 2000 give u = 1 and 2", () => {
    const mesh = new TriMesh(false);
    const index = mesh.materials.add(oak());
    addQuad(mesh, new Vec3(1000, 0, 0), new Vec3(1000, 0, 500), new Vec3(2000, 0, 500), new Vec3(2000, 0, 0), index);
    expect(mesh.vertices!.map((v) => v.uv!.x)).toEqual([1, 1, 2, 2]);
    expect(mesh.vertices!.map((v) => v.uv!.y)).toEqual([0, 0.5, 0.5, 0]);
  });

  it("stretched textures span 0..1 once per quad; single-material quads take the material's colour", () => {
    const stretched = BuiltinMaterials.material("paving_concrete")!;
    stretched.repeat = false;
    const mesh = new TriMesh(false);
    addMaterialQuad(mesh, new Vec3(), new Vec3(0, 1, 0), new Vec3(1, 1, 0), new Vec3(1, 0, 0), stretched);
    expect(mesh.vertices!.map((v) => [v.uv!.x, v.uv!.y])).toEqual([[0, 0], [0, 1], [1, 1], [1, 0]]);
    const single = new TriMesh(true);
    addMaterialQuad(single, new Vec3(), new Vec3(0, 1, 0), new Vec3(1, 1, 0), new Vec3(1, 0, 0), oak());
    expect(single.material()!.color).toEqual(oak().color);
    expect(single.triangles).toEqual([0, 1, 2, 0, 2, 3]);
  });
});

describe("transforms, append, merge and split", () => {
  it("a mirror transform swaps b and c and keeps normals pointing outwards", () => {
    const mesh = new TriMesh(false);
    addQuad(mesh, new Vec3(1, 0, 0), new Vec3(1, 1, 0), new Vec3(1, 1, 1), new Vec3(1, 0, 1), undefined, new Vec3(1, 0, 0));
    const mirrored = mesh.transformed(Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]));
    expect(mirrored.triangles).toEqual([0, 2, 1, 0, 3, 2]);
    expect(mirrored.vertices![0]!.normal).toEqual(new Vec3(-1, 0, 0));
    const [a, b, c] = mirrored.triangles.slice(0, 3).map((i) => mirrored.position(i));
    expect(b!.sub(a!).cross(c!.sub(a!)).x).toBeLessThan(0);
    expect(mesh.triangles).toEqual([0, 1, 2, 0, 2, 3]);
  });

  it("appending brick_red to an empty mesh stays single-material; appending oak switches to per-vertex", () => {
    const target = new TriMesh(true);
    appendMesh(target, singleTriangle(brick()));
    expect([target.isSingleMaterial(), target.material()?.id]).toEqual([true, "brick_red"]);
    appendMesh(target, singleTriangle(brick()), Mat4.translation(5, 0, 0));
    expect([target.isSingleMaterial(), target.vertexCount, target.triangles.slice(3)]).toEqual([true, 6, [3, 4, 5]]);
    appendMesh(target, singleTriangle(oak()));
    expect([target.isSingleMaterial(), target.materials.length]).toEqual([false, 2]);
    expect(target.vertices!.map((v) => v.material)).toEqual([0, 0, 0, 0, 0, 0, 1, 1, 1]);
    expect(target.position(3)).toEqual(new Vec3(5, 0, 0));
  });

  it("merges non-empty meshes and splits them again by material", () => {
    const merged = mergeMeshes([singleTriangle(brick()), new TriMesh(true), undefined, singleTriangle(oak()), singleTriangle(brick())]);
    expect([merged.triangleCount, merged.materials.length]).toEqual([3, 2]);
    const parts = splitByMaterial(merged);
    expect(parts.map((p) => [p.triangleCount, p.vertexCount, p.materials.get(0)!.id])).toEqual([
      [2, 6, "brick_red"],
      [1, 3, "oak"],
    ]);
    expect(splitByMaterial(new TriMesh(false))).toEqual([]);
    expect(splitByMaterial(singleTriangle())).toHaveLength(1);
  });
});

describe("document text form", () => {
  it("writes a per-vertex mesh with normals, uvs for textured tables and diff-form materials", () => {
    const mesh = new TriMesh(false);
    addQuad(mesh, new Vec3(0, 0, 0), new Vec3(0, 1000, 0), new Vec3(1000, 1000, 0), new Vec3(1000, 0, 0), mesh.materials.add(oak()));
    expect(meshElement(mesh)).toBe(
      '<Mesh triangles="0,1,2,0,2,3" positions="0,0,0,0,1000,0,1000,1000,0,1000,0,0" materials="0,0,0,0" ' +
        'normals="0.000,0.000,-1.000,0.000,0.000,-1.000,0.000,0.000,-1.000,0.000,0.000,-1.000" ' +
        'uvs="0.00000,0.00000,0.00000,1.00000,1.00000,1.00000,1.00000,0.00000">\n\t<material m="oak"/>\n</Mesh>',
    );
  });

  it("leaves out normals when one vertex lacks one and uvs when no material is textured", () => {
    const mesh = new TriMesh(false);
    mesh.addVertex(new Vec3(0.1, NaN, 2), undefined, new Vec3(0, 0, 1));
    mesh.addVertex(new Vec3(1, 0, 0));
    mesh.setUv(0, new Vec2(0.5, 0.5));
    expect(meshElement(mesh)).toBe(
      '<Mesh triangles="" positions="0.1,,2,1,0,0" materials="0,0">\n\t<material m="paper_white"/>\n</Mesh>',
    );
  });

  it.each([
    ["an incomplete triple", '<Mesh triangles="0,1,2,3,4" positions="0,0,0,1,0,0,0,1,0"/>', 1, "paper_white"],
    ["a colour without materials", '<Mesh triangles="0,1,2" positions="0,0,0,1,0,0,0,1,0" color="ff0000"/>', 1, undefined],
    ["material children", '<Mesh triangles="0,1,2" positions="0,0,0,1,0,0,0,1,0"><material m="oak"/></Mesh>', 1, "oak"],
  ])("reads a single-material mesh with %s", (_, text, triangles, id) => {
    const mesh = read(text);
    expect([mesh.isSingleMaterial(), mesh.triangleCount, mesh.material()?.id]).toEqual([true, triangles, id]);
    if (text.includes("ff0000")) expect(mesh.material()!.color).toEqual({ r: 1, g: 0, b: 0, a: 1 });
  });

  it("reads a per-vertex mesh back as written", () => {
    const mesh = mergeMeshes([singleTriangle(brick()), singleTriangle(oak())]);
    mesh.vertices!.forEach((v, i) => (v.uv = new Vec2(i / 8, 1 - i / 8)));
    const again = read(meshElement(mesh));
    expect([again.isSingleMaterial(), again.vertices!.map((v) => v.material), again.materials.length]).toEqual([false, [0, 0, 0, 1, 1, 1], 2]);
    expect(again.vertices![5]!.uv).toEqual(new Vec2(0.625, 0.375));
    expect(materialsEqual(again.materials.get(1)!, oak())).toBe(true);
    expect(read('<Mesh triangles="0,1,2"/>').triangles).toEqual([0, 1, 2]);
  });
});

describe("array form", () => {
  it("round-trips both modes with full-form materials", () => {
    const single = toPlainMesh(singleTriangle());
    expect([single.materials, single.mats[0]!["texture"], single.mats[0]!["color"]]).toEqual([undefined, "gen:brick:bond=stretcher,age=new,brick=964A37,mortar=C9C5BB", "9f614fff"]);
    expect(fromPlainMesh(single).material()!.id).toBe("brick_red");
    const perVertex = mergeMeshes([singleTriangle(brick()), singleTriangle(oak())]);
    const plain = toPlainMesh(perVertex);
    expect([Array.from(plain.materials!), plain.normals, plain.uvs!.length]).toEqual([[0, 0, 0, 1, 1, 1], undefined, 12]);
    const back = fromPlainMesh(plain);
    expect([back.vertexCount, back.triangles, back.vertices![4]!.position]).toEqual([6, [0, 1, 2, 3, 4, 5], new Vec3(1, 0, 0)]);
  });
});

describe("material tables of boolean operands", () => {
  it("representative materials ignore none and fall back to paper_white", () => {
    const mixed = mergeMeshes([singleTriangle(brick()), singleTriangle(noneMaterial())]);
    expect(representativeMaterial(mixed).id).toBe("brick_red");
    expect(representativeMaterial(mergeMeshes([singleTriangle(brick()), singleTriangle(oak())])).id).toBe("paper_white");
  });

  it("none takes the other operand's material and the second table maps onto the first", () => {
    const a = mergeMeshes([singleTriangle(brick()), singleTriangle(oak())]);
    const b = mergeMeshes([singleTriangle(noneMaterial()), singleTriangle(oak()), singleTriangle(brick())]);
    const { materials, mapA, mapB } = mergeMaterialTables(a, b);
    expect([mapA, mapB, materials.entries.map((m) => m.id)]).toEqual([[0, 1], [2, 1, 0], ["brick_red", "oak", "paper_white"]]);
  });

  it("ghost colouring drops textures and emission", () => {
    const ghost = ghostColored(mergeMeshes([singleTriangle(brick()), singleTriangle(oak())]));
    expect(ghost.materials.entries.map((m) => [m.color.b, m.texture])).toEqual([[0.85, undefined], [0.85, undefined]]);
  });
});

describe("typed corner storage", () => {
  /** A per-vertex mesh of two materials with normals and uvs on every vertex, mirrored triangles included. */
  function perVertexMesh(): TriMesh {
    const mesh = new TriMesh(false);
    const [a, b] = [mesh.materials.add(brick()), mesh.materials.add(oak())];
    [[0, 0, 0], [2, 0, 0], [0, 3, 0], [0, 0, 4]].forEach(([x, y, z], i) => {
      mesh.addVertex(new Vec3(x, y, z), i % 2 === 0 ? a : b, new Vec3(x, y, z + 1).normalize());
      mesh.setUv(i, new Vec2(i / 4, 1 - i / 4));
    });
    mesh.triangles.push(0, 2, 1, 0, 1, 3, 1, 2, 3);
    return mesh;
  }

  function singleMesh(): TriMesh {
    const mesh = singleTriangle(oak());
    mesh.addTriangle(mesh.addVertex(new Vec3(-1, 5, 2)), 0, 2);
    return mesh;
  }

  /** The same mesh holding its corners in typed arrays. */
  function typedCopy(mesh: TriMesh): TriMesh {
    const copy = mesh.clone();
    const count = mesh.vertexCount;
    const positions = new Float64Array(count * 3);
    for (let i = 0; i < count; i++) positions.set([mesh.position(i).x, mesh.position(i).y, mesh.position(i).z], i * 3);
    if (mesh.isSingleMaterial()) copy.setTyped({ positions }, Uint32Array.from(mesh.triangles));
    else {
      const vertices = mesh.vertices!;
      copy.setTyped(
        {
          positions,
          materials: Uint32Array.from(vertices, (v) => v.material),
          normals: Float64Array.from(vertices.flatMap((v) => [v.normal!.x, v.normal!.y, v.normal!.z])),
          uvs: Float64Array.from(vertices.flatMap((v) => [v.uv!.x, v.uv!.y])),
        },
        Uint32Array.from(mesh.triangles),
      );
    }
    expect(copy.typedVertices()).toBeDefined();
    return copy;
  }

  /** What callers see of a mesh, through the accessors first (they must not need the object lists), then through the lists. */
  function seen(mesh: TriMesh) {
    const count = mesh.vertexCount;
    const corners = Array.from({ length: count }, (_, i) => [mesh.position(i).toString(), mesh.vertexMaterial(i), mesh.normal(i)?.toString(), mesh.uv(i)?.toString()]);
    const accessors = {
      single: mesh.isSingleMaterial(),
      normals: mesh.hasNormals(),
      triangles: Array.from(mesh.readTriangles()),
      materials: Array.from({ length: mesh.triangleCount }, (_, t) => mesh.triangleMaterial(t)),
      bounds: [mesh.bounds().lower.toString(), mesh.bounds().upper.toString()],
      table: mesh.materials.entries.map((m) => m.id),
      material: mesh.material()?.id,
      corners,
      plain: toPlainMesh(mesh),
    };
    const lists = { positions: mesh.positions?.map(String), vertices: mesh.vertices?.map((v) => [String(v.position), v.material, String(v.normal), String(v.uv)]), triangles: mesh.triangles.slice() };
    return { accessors, lists };
  }

  const mirrorScale = Mat4.fromRows([[-2, 0, 0, 1], [0, 1, 0.3, 2], [0, 0, 0.5, 3], [0, 0, 0, 1]]);
  it.each<[string, () => TriMesh, (mesh: TriMesh) => TriMesh]>([
    ["per-vertex as it is", perVertexMesh, (m) => m],
    ["single-material as it is", singleMesh, (m) => m],
    ["per-vertex clone", perVertexMesh, (m) => m.clone()],
    ["per-vertex under a mirroring scale", perVertexMesh, (m) => m.transformed(mirrorScale)],
    ["per-vertex under a translation", perVertexMesh, (m) => m.transformed(Mat4.translation(5, 0, 0))],
    ["single-material under a mirroring scale", singleMesh, (m) => m.transformed(mirrorScale)],
    ["per-vertex transformed in place under a mirroring scale", perVertexMesh, (m) => (m.transform(mirrorScale), m)],
    ["single-material transformed in place under a translation", singleMesh, (m) => (m.transform(Mat4.translation(5, 0, 0)), m)],
    ["single-material to per-vertex", singleMesh, (m) => (m.toPerVertex(), m)],
    ["per-vertex to single-material", perVertexMesh, (m) => (m.toSingleMaterial(), m)],
    ["per-vertex with a vertex added", perVertexMesh, (m) => (m.addTriangle(m.addVertex(new Vec3(9, 9, 9), 0), 0, 1), m)],
    ["single-material with its positions replaced", singleMesh, (m) => ((m.positions = m.positions!.map((p) => p.add(new Vec3(0, 0, 1)))), m.changed(), m)],
  ])("%s: the typed form behaves as the object lists", (_name, make, operate) => {
    const expected = seen(operate(make()));
    expect(seen(operate(typedCopy(make())))).toEqual(expected);
  });

  it("copies share the typed arrays, yet an edit through one copy's lists reaches no other", () => {
    const original = typedCopy(perVertexMesh());
    const copy = original.clone();
    expect(copy.typedVertices()).toBe(original.typedVertices());
    copy.vertices![0]!.position = new Vec3(7, 7, 7);
    copy.triangles[0] = 3;
    copy.changed();
    expect([original.position(0).toString(), original.readTriangles()[0], original.bounds().upper.x]).toEqual([new Vec3().toString(), 0, 2]);
    expect([copy.position(0).toString(), copy.readTriangles()[0], copy.bounds().upper.x]).toEqual([new Vec3(7, 7, 7).toString(), 3, 7]);
    expect(copy.typedVertices()).toBeUndefined();
  });

  it("a transform in place gives the transformed copy's numbers and leaves the copies sharing its arrays as they were", () => {
    for (const transform of [mirrorScale, Mat4.translation(5, -1, 0), Mat4.fromRows([[0, -1, 0, 0], [1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])]) {
      const mesh = typedCopy(perVertexMesh());
      const before = seen(mesh.clone());
      const sharing = mesh.clone();
      const expected = seen(mesh.transformed(transform));
      mesh.transform(transform);
      expect(seen(mesh)).toEqual(expected);
      expect(seen(sharing)).toEqual(before);
    }
    const parts = [typedCopy(perVertexMesh()), typedCopy(singleMesh())];
    const shear = Mat4.fromRows([[1 / 87, 0, 0.2, 0], [0, 1 / 87, 0, -4], [0, 0, 1 / 87, 0], [0, 0, 0, 1]]);
    for (const transform of [mirrorScale, shear]) expect(seen(mergeMeshes(parts, transform))).toEqual(seen(mergeMeshes(parts).transformed(transform)));
  });

  it("plain meshes become typed meshes whose plain form is the same arrays again", () => {
    const plain = toPlainMesh(perVertexMesh());
    const mesh = fromPlainMesh(plain);
    expect(mesh.typedVertices()).toBeDefined();
    const again = toPlainMesh(mesh);
    expect(again).toEqual(plain);
    expect(again.positions).not.toBe(mesh.typedVertices()!.positions);
  });
});

describe("growing typed stores", () => {
  /** The mesh moved to its object lists (the form every mesh took before it had stores). */
  const inLists = (mesh: TriMesh): TriMesh => (void mesh.positions, void mesh.triangles, mesh);

  function withNormals(form: (mesh: TriMesh) => TriMesh, material = brick()): TriMesh {
    const mesh = form(new TriMesh(false));
    const m = mesh.materials.add(material);
    const corners = [new Vec3(0, 0, 0), new Vec3(3, 0, 0), new Vec3(0, 2, 1)].map((p, i) => mesh.addVertex(p, m, new Vec3(0, i, 1).normalize(), new Vec2(i, 1 - i)));
    mesh.addTriangle(corners[0]!, corners[1]!, corners[2]!);
    return mesh;
  }

  function bare(form: (mesh: TriMesh) => TriMesh): TriMesh {
    const mesh = form(new TriMesh(false));
    mesh.addTriangle(mesh.addVertex(new Vec3(1, 1, 1)), mesh.addVertex(new Vec3(2, 1, 1)), mesh.addVertex(new Vec3(1, 2, 1)));
    return mesh;
  }

  /** What callers see: accessors, the plain form and then the object lists. */
  function seen(mesh: TriMesh) {
    const count = mesh.vertexCount;
    return {
      single: mesh.isSingleMaterial(),
      normals: mesh.hasNormals(),
      corners: Array.from({ length: count }, (_, i) => [String(mesh.position(i)), mesh.vertexMaterial(i), mesh.normal(i)?.toString(), mesh.uv(i)?.toString()]),
      triangles: Array.from(mesh.readTriangles()),
      table: mesh.materials.entries.map((m) => m.id),
      bounds: [String(mesh.bounds().lower), String(mesh.bounds().upper)],
      plain: toPlainMesh(mesh),
      lists: [mesh.positions?.map(String), mesh.vertices?.map((v) => [String(v.position), v.material, String(v.normal), String(v.uv)])],
    };
  }

  it.each<[string, (form: (mesh: TriMesh) => TriMesh) => TriMesh[]]>([
    [
      "vertices with and without normals and uvs, a uv set afterwards",
      (form) => {
        const mesh = withNormals(form);
        mesh.addTriangle(mesh.addVertex(new Vec3(5, 5, 5)), 0, mesh.addVertex(new Vec3(6, 5, 5), 0, new Vec3(1, 0, 0)));
        mesh.setUv(3, new Vec2(0.25, 0.75));
        return [mesh];
      },
    ],
    [
      "a clone and its original growing apart, one uv changed in the clone",
      (form) => {
        const original = withNormals(form);
        const copy = original.clone();
        original.addTriangle(original.addVertex(new Vec3(9, 0, 0), 0, new Vec3(0, 0, 1), new Vec2(1, 1)), 0, 1);
        copy.addTriangle(copy.addVertex(new Vec3(0, 9, 0), 0, new Vec3(0, 1, 0)), 1, 2);
        copy.setUv(0, new Vec2(7, 7));
        return [original, copy];
      },
    ],
    [
      "merging parts with normals, bare parts and single-material ones",
      (form) => {
        const single = form(singleTriangle(oak()));
        return [mergeMeshes([withNormals(form), bare(form), single, withNormals(form, oak()), bare(form)])];
      },
    ],
    [
      "appending to a single-material mesh, moved, then moving the whole in place",
      (form) => {
        const target = form(singleTriangle(brick()));
        appendMesh(target, form(singleTriangle(brick())), Mat4.translation(0, 0, 2));
        appendMesh(target, withNormals(form, oak()), Mat4.fromRows([[0, -2, 0, 1], [1, 0, 0, 0], [0, 0, -1, 0], [0, 0, 0, 1]]));
        target.translate(0, 0, 10);
        return [target, target.transformed(Mat4.translation(1, 1, 1))];
      },
    ],
    [
      "quads in a mesh sized by its builder, then a vertex without a normal, more quads and room grown",
      (form) => {
        const mesh = form(new TriMesh(false));
        mesh.reserve(4, 2);
        const m = mesh.materials.add(brick());
        const uvs = [0, 0, 1, 0, 1, 1, 0, 1];
        const quad = (z: number) => mesh.addQuad(new Vec3(0, 0, z), new Vec3(1, 0, z), new Vec3(1, 1, z), new Vec3(0, 1, z), m, new Vec3(0, 0, 1), uvs);
        quad(0);
        quad(1);
        mesh.addTriangle(mesh.addVertex(new Vec3(5, 5, 5)), 0, 1);
        quad(2);
        return [mesh];
      },
    ],
    [
      "merging parts moved by a scale as they are copied",
      (form) => [mergeMeshes([withNormals(form), bare(form), form(singleTriangle(oak())), withNormals(form, oak())], Mat4.fromRows([[1 / 87, 0, 0, 3], [0, 1 / 87, 0, 0], [0, 0, 1 / 87, -1], [0, 0, 0, 1]]))],
    ],
    [
      "a clone of a part grows after its original was moved in place",
      (form) => {
        const original = withNormals(form);
        const copy = original.clone();
        original.translate(5, 0, 0);
        copy.addTriangle(copy.addVertex(new Vec3(4, 4, 4), 0, new Vec3(0, 0, 1), new Vec2(0, 0)), 0, 1);
        return [original, copy];
      },
    ],
  ])("%s: the stores give what the object lists give", (_name, operate) => {
    expect(operate((mesh) => mesh).map(seen)).toEqual(operate(inLists).map(seen));
  });

  it("a placed copy of a mesh sized by its builder keeps no array of the original's alive", () => {
    const original = new TriMesh(false);
    original.reserve(4, 2);
    original.addQuad(new Vec3(0, 0, 0), new Vec3(1, 0, 0), new Vec3(1, 1, 0), new Vec3(0, 1, 0), original.materials.add(brick()), new Vec3(0, 0, 1), [0, 0, 1, 0, 1, 1, 0, 1]);
    const placed = original.transformed(Mat4.translation(0, 0, 5));
    const buffers = (mesh: TriMesh) => Object.values(mesh.typedVertices()!).map((array: ArrayLike<number> & { buffer: ArrayBufferLike }) => array.buffer);
    expect(buffers(placed).filter((buffer) => buffers(original).includes(buffer))).toEqual([]);
    expect(Array.from(placed.typedVertices()!.uvs!)).toEqual(Array.from(original.typedVertices()!.uvs!));
  });

  it("a store of many vertices keeps them all, and the typed arrays are cut to the count", () => {
    const mesh = new TriMesh(false);
    for (let i = 0; i < 1000; i++) mesh.addVertex(new Vec3(i, -i, 0.5 * i), undefined, new Vec3(0, 0, 1), new Vec2(i, 0));
    for (let i = 0; i + 2 < 1000; i += 3) mesh.addTriangle(i, i + 1, i + 2);
    const typed = mesh.typedVertices()!;
    expect([typed.positions.length, typed.normals!.length, typed.uvs!.length, typed.materials!.length, mesh.readTriangles().length]).toEqual([3000, 3000, 2000, 1000, 999]);
    expect([String(mesh.position(999)), mesh.bounds().lower.y, mesh.triangleMaterial(332)]).toEqual([String(new Vec3(999, -999, 499.5)), -999, 0]);
  });
});

describe("32-bit positions of read meshes", () => {
  /** A per-vertex grid of 0.1 mm steps, as a file reader's typed result, moved by `offset` on x. */
  function readGrid(offset: number): TriMesh {
    const mesh = new TriMesh(false);
    const positions = new Float64Array(3 * 100);
    for (let i = 0; i < 100; i++) positions.set([offset + (i % 10) * 0.1, Math.floor(i / 10) * 0.1, (i % 7) * 0.3], 3 * i);
    const triangles = new Uint32Array(3 * 81);
    for (let t = 0; t < 81; t++) triangles.set([t, t + 1, t + 10], 3 * t);
    mesh.setTyped({ positions, materials: new Uint32Array(100) }, triangles);
    return mesh;
  }

  it("a mesh near the origin holds 32-bit positions within the tolerance; far from it, it keeps 64 bits", () => {
    const near = readGrid(0);
    const read = Array.from(near.typedVertices()!.positions);
    expect(near.compactPositions()).toBe(true);
    const held = near.typedVertices()!.positions;
    expect(held).toBeInstanceOf(Float32Array);
    const diagonal = near.bounds().upper.sub(near.bounds().lower).length();
    expect(Math.max(...read.map((v, k) => Math.abs(v - held[k]!)))).toBeLessThanOrEqual(1e-7 * diagonal);
    const far = readGrid(1e6);
    expect(far.compactPositions()).toBe(false);
    expect(far.typedVertices()!.positions).toBeInstanceOf(Float64Array);
    expect(far.position(1).x).toBe(1e6 + 0.1);
  });

  it.each<[string, (mesh: TriMesh) => TriMesh]>([
    ["an added vertex", (mesh) => (mesh.addVertex(new Vec3(0.1, 0.2, 0.3), 0), mesh)],
    ["a move in place", (mesh) => (mesh.translate(0.1, 0, 0), mesh)],
    ["a placement", (mesh) => mesh.transformed(Mat4.translation(1e6, 0.1, 0))],
    ["an appended mesh", (mesh) => (mesh.appendVerticesOf(readGrid(0.05), (m) => m), mesh)],
  ])("%s makes 64-bit positions again, leaving the compacted original as it was", (_name, edit) => {
    const original = readGrid(0);
    original.compactPositions();
    const copy = original.clone();
    const before = Array.from(original.typedVertices()!.positions);
    const edited = edit(copy);
    expect(edited.hasCompactPositions()).toBe(false);
    expect(edited.typedVertices()!.positions).toBeInstanceOf(Float64Array);
    expect(Array.from(original.typedVertices()!.positions)).toEqual(before);
    expect(original.hasCompactPositions()).toBe(true);
  });

  it("the array form widens exactly, and the text form writes the digits a 32-bit float needs", () => {
    const mesh = readGrid(0);
    mesh.compactPositions();
    const plain = toPlainMesh(mesh);
    expect(plain.positions).toBeInstanceOf(Float64Array);
    expect(Array.from(plain.positions)).toEqual(Array.from(mesh.typedVertices()!.positions));
    const node: DocumentNode = { _type: "Mesh" };
    writeMeshAttributes(mesh, node);
    expect(String(node["positions"]).split(",").slice(0, 6)).toEqual(["0", "0", "0", "0.1", "0", "0.3"]);
    const back = readMeshAttributes(node);
    for (let i = 0; i < mesh.vertexCount; i++) expect(Math.fround(back.position(i).x)).toBe(mesh.position(i).x);
  });
});
