// glTF 2.0 writing: a tree of named nodes with matrices and meshes becomes the
// JSON document and one binary buffer (4-byte aligned views, one primitive
// per material, u16 or u32 indices); for ".gltf" the buffer is embedded as a
// data URI.
import { encodeBase64 } from "../../../platform/core/base64";
import { Mat4 } from "../../../platform/core/mat4";
import { materialKey, type Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { srgbToLinear } from "../../../render/shading/color_space";

export interface GltfExportNode {
  name: string;
  /** Relative to the parent; identity is left out of the document. */
  matrix?: Mat4;
  mesh?: TriMesh;
  children?: GltfExportNode[];
}

export interface GltfWriteOptions {
  /** Puts every root under a node "Y-up" that turns Z-up into Y-up. */
  yUp?: boolean;
  /** The picture of a texture as a data URI; without it the texture's name is the image URI. */
  embedTexture?(texture: string): string | undefined;
}

export interface GltfOutput {
  json: Record<string, unknown>;
  binary: Uint8Array;
}

const ARRAY_BUFFER = 34962;
const ELEMENT_ARRAY_BUFFER = 34963;
const FLOAT = 5126;
const UNSIGNED_SHORT = 5123;
const UNSIGNED_INT = 5125;
const Y_UP = Mat4.fromRows([
  [1, 0, 0, 0],
  [0, 0, 1, 0],
  [0, -1, 0, 0],
  [0, 0, 0, 1],
]);

function isIdentity(m: Mat4): boolean {
  const identity = Mat4.identity().m;
  return m.m.every((v, k) => v === identity[k]);
}

class BinaryBuilder {
  private readonly parts: Uint8Array[] = [];
  private length = 0;
  readonly views: Record<string, unknown>[] = [];

  /** Adds a 4-byte aligned view and answers its index. */
  add(bytes: Uint8Array, target: number): number {
    const offset = this.length;
    this.parts.push(bytes);
    this.length += bytes.length;
    const padding = (4 - (this.length % 4)) % 4;
    if (padding > 0) {
      this.parts.push(new Uint8Array(padding));
      this.length += padding;
    }
    this.views.push({ buffer: 0, byteOffset: offset, byteLength: bytes.length, target });
    return this.views.length - 1;
  }

  bytes(): Uint8Array {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const part of this.parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }
}

class GltfWriter {
  readonly binary = new BinaryBuilder();
  readonly accessors: Record<string, unknown>[] = [];
  readonly meshes: Record<string, unknown>[] = [];
  readonly materials: Record<string, unknown>[] = [];
  readonly textures: Record<string, unknown>[] = [];
  readonly images: Record<string, unknown>[] = [];
  private readonly materialIndex = new Map<string, number>();
  private readonly textureIndex = new Map<string, number>();

  constructor(private readonly options: GltfWriteOptions) {}

  private floatAccessor(values: Float32Array, type: "VEC2" | "VEC3", withBounds: boolean): number {
    const view = this.binary.add(new Uint8Array(values.buffer), ARRAY_BUFFER);
    const size = type === "VEC2" ? 2 : 3;
    const accessor: Record<string, unknown> = { bufferView: view, componentType: FLOAT, count: values.length / size, type };
    if (withBounds) {
      const min = [Infinity, Infinity, Infinity];
      const max = [-Infinity, -Infinity, -Infinity];
      for (let i = 0; i < values.length; i += 3) {
        for (let k = 0; k < 3; k++) {
          min[k] = Math.min(min[k]!, values[i + k]!);
          max[k] = Math.max(max[k]!, values[i + k]!);
        }
      }
      accessor["min"] = min;
      accessor["max"] = max;
    }
    this.accessors.push(accessor);
    return this.accessors.length - 1;
  }

  private indexAccessor(indices: readonly number[], wide: boolean): number {
    const array = wide ? new Uint32Array(indices) : new Uint16Array(indices);
    const view = this.binary.add(new Uint8Array(array.buffer), ELEMENT_ARRAY_BUFFER);
    this.accessors.push({ bufferView: view, componentType: wide ? UNSIGNED_INT : UNSIGNED_SHORT, count: indices.length, type: "SCALAR" });
    return this.accessors.length - 1;
  }

  private texture(name: string): number {
    let index = this.textureIndex.get(name);
    if (index === undefined) {
      this.images.push({ uri: this.options.embedTexture?.(name) ?? name });
      this.textures.push({ source: this.images.length - 1 });
      index = this.textures.length - 1;
      this.textureIndex.set(name, index);
    }
    return index;
  }

  material(material: Material): number {
    const key = materialKey(material);
    const known = this.materialIndex.get(key);
    if (known !== undefined) return known;
    const { r, g, b, a } = material.color;
    const linear = [srgbToLinear(r), srgbToLinear(g), srgbToLinear(b)];
    const pbr: Record<string, unknown> = {
      baseColorFactor: material.texture === undefined ? [...linear, a] : [1, 1, 1, 1],
      metallicFactor: material.metalness,
      roughnessFactor: material.roughness,
    };
    if (material.texture !== undefined) pbr["baseColorTexture"] = { index: this.texture(material.texture) };
    const entry: Record<string, unknown> = { pbrMetallicRoughness: pbr };
    if (material.emission > 0) entry["emissiveFactor"] = linear.map((c) => c * material.emission);
    if (a < 1 && material.texture === undefined) entry["alphaMode"] = "BLEND";
    this.materials.push(entry);
    this.materialIndex.set(key, this.materials.length - 1);
    return this.materials.length - 1;
  }

  mesh(source: TriMesh, name: string): number | undefined {
    if (source.triangleCount === 0) return undefined;
    const mesh = source.clone();
    mesh.toPerVertex();
    const vertices = mesh.vertices!;
    const positions = new Float32Array(vertices.length * 3);
    vertices.forEach((v, i) => positions.set([v.position.x, v.position.y, v.position.z], i * 3));
    const attributes: Record<string, number> = { POSITION: this.floatAccessor(positions, "VEC3", true) };
    if (mesh.hasNormals()) {
      const normals = new Float32Array(vertices.length * 3);
      vertices.forEach((v, i) => normals.set([v.normal!.x, v.normal!.y, v.normal!.z], i * 3));
      attributes["NORMAL"] = this.floatAccessor(normals, "VEC3", false);
    }
    if (vertices.some((v) => v.uv !== undefined)) {
      const uvs = new Float32Array(vertices.length * 2);
      vertices.forEach((v, i) => uvs.set([v.uv?.x ?? 0, v.uv?.y ?? 0], i * 2));
      attributes["TEXCOORD_0"] = this.floatAccessor(uvs, "VEC2", false);
    }
    const byMaterial = new Map<number, number[]>();
    for (let t = 0; t < mesh.triangleCount; t++) {
      const corners = mesh.triangles.slice(t * 3, t * 3 + 3);
      const material = mesh.vertexMaterial(corners[0]!);
      let list = byMaterial.get(material);
      if (!list) byMaterial.set(material, (list = []));
      list.push(...corners);
    }
    const wide = vertices.length > 65535;
    const primitives = [...byMaterial].map(([material, indices]) => ({
      attributes,
      indices: this.indexAccessor(indices, wide),
      material: this.material(mesh.materials.get(material) ?? mesh.materials.get(0)!),
      mode: 4,
    }));
    this.meshes.push({ name, primitives });
    return this.meshes.length - 1;
  }
}

/** The document and its binary buffer; nodes with neither a mesh nor children are left out. */
export function writeGltf(roots: readonly GltfExportNode[], options: GltfWriteOptions = {}): GltfOutput {
  const writer = new GltfWriter(options);
  const nodes: Record<string, unknown>[] = [];
  const add = (source: GltfExportNode): number | undefined => {
    const children = (source.children ?? []).map(add).filter((i): i is number => i !== undefined);
    const mesh = source.mesh ? writer.mesh(source.mesh, source.name) : undefined;
    if (mesh === undefined && children.length === 0) return undefined;
    const node: Record<string, unknown> = { name: source.name };
    if (source.matrix && !isIdentity(source.matrix)) node["matrix"] = [...source.matrix.m];
    if (mesh !== undefined) node["mesh"] = mesh;
    if (children.length > 0) node["children"] = children;
    nodes.push(node);
    return nodes.length - 1;
  };
  let rootIndices = roots.map(add).filter((i): i is number => i !== undefined);
  if (options.yUp && rootIndices.length > 0) {
    nodes.push({ name: "Y-up", matrix: [...Y_UP.m], children: rootIndices });
    rootIndices = [nodes.length - 1];
  }
  const binary = writer.binary.bytes();
  const json: Record<string, unknown> = {
    asset: { version: "2.0", generator: "vector-editor-gltf-exporter" },
    scene: 0,
    scenes: [{ nodes: rootIndices }],
    nodes,
  };
  if (writer.meshes.length > 0) json["meshes"] = writer.meshes;
  if (writer.materials.length > 0) json["materials"] = writer.materials;
  if (writer.textures.length > 0) {
    json["textures"] = writer.textures;
    json["images"] = writer.images;
  }
  if (writer.accessors.length > 0) {
    json["accessors"] = writer.accessors;
    json["bufferViews"] = writer.binary.views;
    json["buffers"] = [{ byteLength: binary.length }];
  }
  return { json, binary };
}

/** The ".gltf" text: the binary buffer embedded as an "application/octet-stream" data URI. */
export function gltfText(output: GltfOutput): string {
  const json = { ...output.json };
  if (Array.isArray(json["buffers"])) json["buffers"] = [{ byteLength: output.binary.length, uri: `data:application/octet-stream;base64,${encodeBase64(output.binary)}` }];
  return JSON.stringify(json);
}
