// glTF 2.0 writing: a tree of named nodes with matrices and meshes becomes the
// JSON document and one binary buffer (4-byte aligned views, one primitive
// per material, u16 or u32 indices), with an optional camera and punctual
// lights; for ".gltf" the buffer is embedded as a data URI, for ".glb" it is
// the container's binary chunk.
import { encodeBase64 } from "../../../platform/core/base64";
import { Mat4 } from "../../../platform/core/mat4";
import { Vec3 } from "../../../platform/core/vec3";
import { materialKey, type Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { cameraAxes, type CameraPose } from "../../../render/scene/camera";
import { AMBIENT, DIRECTIONAL, POINT, type Light } from "../../../render/scene/lights";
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
  /** Materials without their textures (colour only). */
  withoutTextures?: boolean;
  /** The picture of a texture as a data URI; without it the texture's name is the image URI. */
  embedTexture?(texture: string): string | undefined;
  /** A node "ExportCamera" with a perspective camera at this pose (direction points back from the view). */
  camera?: CameraPose;
  /** Point, directional and spot lights (ambient ones are left out) as KHR_lights_punctual. */
  lights?: readonly Light[];
  /** Directional intensities times 683, as lux for programs that read them so. */
  sunInLux?: boolean;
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
const CAMERA_FOV_DEGREES = 50;
const CAMERA_NEAR = 10;
const CAMERA_FAR = 10_000_000;
const LUX_PER_WATT = 683;
const DEFAULT_RANGE = 5000;
const LIGHTS_EXTENSION = "KHR_lights_punctual";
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

/** The node matrix of a frame at the pose's position whose local -Z looks against the pose's (backward) direction, +Y up. */
function frameMatrix(pose: CameraPose): Mat4 {
  const { eye, right, up, back } = cameraAxes(pose);
  return new Mat4([right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, back.x, back.y, back.z, 0, eye.x, eye.y, eye.z, 1]);
}

const radians = (degrees: number) => (degrees * Math.PI) / 180;

/** The light entry of the extension and the node that places and turns it. */
function lightEntry(light: Light, index: number, sunInLux: boolean): { entry: Record<string, unknown>; node: Record<string, unknown> } {
  const type = light.type === DIRECTIONAL ? "directional" : light.type === POINT ? "point" : "spot";
  const entry: Record<string, unknown> = {
    type,
    color: [srgbToLinear(light.color.r), srgbToLinear(light.color.g), srgbToLinear(light.color.b)],
  };
  if (light.type === DIRECTIONAL) {
    entry["intensity"] = light.intensity * (sunInLux ? LUX_PER_WATT : 1);
  } else {
    const hasRange = light.range !== undefined && light.range > 0;
    entry["intensity"] = light.intensity * ((hasRange ? light.range! : DEFAULT_RANGE) / 2) ** 2;
    if (hasRange) entry["range"] = light.range;
  }
  if (type === "spot") {
    // The cone angles must keep 0 <= inner < outer <= 90 degrees.
    const outer = Math.min(90, Math.max(1e-3, light.outerAngle ?? 25));
    const inner = Math.min(outer * 0.999, Math.max(0, light.innerAngle ?? 12));
    entry["spot"] = { innerConeAngle: radians(inner), outerConeAngle: radians(outer) };
  }
  const direction = (light.direction ?? new Vec3(0, 0, -1)).normalize();
  const matrix = frameMatrix({ position: light.position ?? new Vec3(), direction: direction.scale(-1), up: new Vec3(0, 0, 1) });
  const node: Record<string, unknown> = { name: `${type}-light`, extensions: { [LIGHTS_EXTENSION]: { light: index } } };
  if (!isIdentity(matrix)) node["matrix"] = [...matrix.m];
  return { entry, node };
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
    const texture = this.options.withoutTextures ? undefined : material.texture;
    const linear = [srgbToLinear(r), srgbToLinear(g), srgbToLinear(b)];
    const pbr: Record<string, unknown> = {
      baseColorFactor: texture === undefined ? [...linear, a] : [1, 1, 1, 1],
      metallicFactor: material.metalness,
      roughnessFactor: material.roughness,
    };
    if (texture !== undefined) pbr["baseColorTexture"] = { index: this.texture(texture) };
    const entry: Record<string, unknown> = { pbrMetallicRoughness: pbr };
    if (material.emission > 0) entry["emissiveFactor"] = linear.map((c) => c * material.emission);
    if (a < 1 && texture === undefined) entry["alphaMode"] = "BLEND";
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
  const extras: Record<string, unknown> = {};
  if (options.camera) {
    nodes.push({ name: "ExportCamera", camera: 0, matrix: [...frameMatrix(options.camera).m] });
    rootIndices.push(nodes.length - 1);
    extras["cameras"] = [{ type: "perspective", perspective: { yfov: radians(CAMERA_FOV_DEGREES), znear: CAMERA_NEAR, zfar: CAMERA_FAR } }];
  }
  const lights = (options.lights ?? []).filter((light) => light.type !== AMBIENT);
  if (lights.length > 0) {
    const entries = lights.map((light, index) => {
      const { entry, node } = lightEntry(light, index, options.sunInLux === true);
      nodes.push(node);
      rootIndices.push(nodes.length - 1);
      return entry;
    });
    extras["extensionsUsed"] = [LIGHTS_EXTENSION];
    extras["extensions"] = { [LIGHTS_EXTENSION]: { lights: entries } };
  }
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
    ...extras,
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

/** The ".gltf" text, indented by 2: the binary buffer embedded as an "application/octet-stream" data URI. */
export function gltfText(output: GltfOutput): string {
  const json = { ...output.json };
  if (Array.isArray(json["buffers"])) json["buffers"] = [{ byteLength: output.binary.length, uri: `data:application/octet-stream;base64,${encodeBase64(output.binary)}` }];
  return JSON.stringify(json, null, 2);
}

const GLB_MAGIC = 0x46546c67;
const GLB_JSON = 0x4e4f534a;
const GLB_BIN = 0x004e4942;

/** The ".glb" container: a 12-byte header, the JSON chunk padded with blanks and, with binary data, the BIN chunk padded with zeros. */
export function glbBytes(output: GltfOutput): Uint8Array {
  const json = { ...output.json };
  const hasBinary = output.binary.length > 0;
  if (hasBinary) json["buffers"] = [{ byteLength: output.binary.length }];
  else delete json["buffers"];
  const text = new TextEncoder().encode(JSON.stringify(json));
  const jsonLength = Math.ceil(text.length / 4) * 4;
  const binLength = Math.ceil(output.binary.length / 4) * 4;
  const total = 12 + 8 + jsonLength + (hasBinary ? 8 + binLength : 0);
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  view.setUint32(0, GLB_MAGIC, true);
  view.setUint32(4, 2, true);
  view.setUint32(8, total, true);
  view.setUint32(12, jsonLength, true);
  view.setUint32(16, GLB_JSON, true);
  out.fill(0x20, 20, 20 + jsonLength);
  out.set(text, 20);
  if (hasBinary) {
    const at = 20 + jsonLength;
    view.setUint32(at, binLength, true);
    view.setUint32(at + 4, GLB_BIN, true);
    out.set(output.binary, at + 8);
  }
  return out;
}
