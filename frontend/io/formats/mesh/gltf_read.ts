// glTF 2.0 reading, JSON and binary container: buffers (data URIs, the GLB
// chunk, external files of the batch), accessors checked against their views
// and buffers before anything is copied, materials, triangle primitives and
// the node tree, turned into groups with rigid poses whose meshes carry the
// remaining scale and shear.
import { encodeBase64, decodeBase64 } from "../../../platform/core/base64";
import { Mat4 } from "../../../platform/core/mat4";
import { Quaternion } from "../../../platform/core/quaternion";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { sha256, toHex } from "../../../platform/sha256";
import { Material } from "../../../render/materials/material";
import { linearDeterminant, TriMesh } from "../../../render/mesh/tri_mesh";
import { linearToSrgb } from "../../../render/shading/color_space";

const GLB_MAGIC = 0x46546c67;
const JSON_CHUNK = 0x4e4f534a;
const BIN_CHUNK = 0x004e4942;

/** A group of the import: a rigid pose relative to its parent group, its meshes in its own frame. */
export interface GltfGroup {
  name: string;
  pose: Mat4;
  meshes: TriMesh[];
  children: GltfGroup[];
}

export interface GltfReadResult {
  roots: GltfGroup[];
  meshCount: number;
  lampCount: number;
  cameraCount: number;
}

export interface GltfReadOptions {
  /** An external file of the batch by the URI that names it. */
  externalFile?(uri: string): Uint8Array | undefined;
  /** The binary chunk of a GLB container. */
  binaryChunk?: Uint8Array;
  /** Registers a picture given as a data URI under the id and answers the id the mesh materials use. */
  registerTexture?(id: string, dataUri: string): string;
  /** The file's name; its base name starts the texture ids. */
  fileName?: string;
  /** Applied above the scene's root nodes (scale, up axis). */
  transform?: Mat4;
}

export interface GlbParts {
  json: unknown;
  binary: Uint8Array | undefined;
}

/** The JSON document and the binary chunk of a GLB file. */
export function readGlb(bytes: Uint8Array): GlbParts {
  if (bytes.length < 12) throw new Error("Not a GLB file (invalid magic)");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(0, true) !== GLB_MAGIC) throw new Error("Not a GLB file (invalid magic)");
  const version = view.getUint32(4, true);
  if (version !== 2) throw new Error(`Unsupported GLB version: ${version}`);
  const end = Math.min(view.getUint32(8, true), bytes.length);
  let json: unknown;
  let binary: Uint8Array | undefined;
  for (let at = 12; at + 8 <= end; ) {
    const length = view.getUint32(at, true);
    const type = view.getUint32(at + 4, true);
    const start = at + 8;
    if (length > end - start) throw new Error(`GLB chunk at ${at} is longer than the file`);
    const data = bytes.subarray(start, start + length);
    if (type === JSON_CHUNK && json === undefined) json = JSON.parse(new TextDecoder().decode(data));
    else if (type === BIN_CHUNK && binary === undefined) binary = data;
    at = start + length + ((4 - (length % 4)) % 4);
  }
  if (json === undefined) throw new Error("GLB missing JSON chunk");
  return { json, binary };
}

// The parts of the document this reader uses.
interface GltfDocument {
  scene?: number;
  scenes?: { nodes?: number[] }[];
  nodes?: GltfNode[];
  meshes?: { name?: string; primitives?: GltfPrimitive[] }[];
  accessors?: GltfAccessor[];
  bufferViews?: { buffer?: number; byteOffset?: number; byteLength?: number; byteStride?: number }[];
  buffers?: { uri?: string; byteLength?: number }[];
  materials?: GltfMaterial[];
  textures?: { source?: number }[];
  images?: { uri?: string; bufferView?: number; mimeType?: string }[];
  extensions?: { KHR_lights_punctual?: { lights?: { type?: string }[] } };
}

interface GltfNode {
  name?: string;
  children?: number[];
  mesh?: number;
  camera?: number;
  matrix?: number[];
  translation?: number[];
  rotation?: number[];
  scale?: number[];
  extensions?: { KHR_lights_punctual?: { light?: number } };
}

interface GltfPrimitive {
  attributes?: Record<string, number>;
  indices?: number;
  material?: number;
  mode?: number;
}

interface GltfAccessor {
  bufferView?: number;
  byteOffset?: number;
  componentType?: number;
  count?: number;
  type?: string;
  normalized?: boolean;
}

interface GltfMaterial {
  pbrMetallicRoughness?: { baseColorFactor?: number[]; metallicFactor?: number; roughnessFactor?: number; baseColorTexture?: { index?: number } };
  emissiveFactor?: number[];
}

const COMPONENTS: Record<string, number> = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4 };
const COMPONENT_BYTES: Record<number, number> = { 5126: 4, 5125: 4, 5123: 2, 5121: 1 };

const isCount = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 0;

class GltfReader {
  private readonly buffers: Uint8Array[] = [];
  private readonly materials = new Map<number, Material>();
  private readonly meshes = new Map<number, TriMesh[]>();
  private readonly baseName: string;

  constructor(
    private readonly doc: GltfDocument,
    private readonly options: GltfReadOptions,
  ) {
    const file = options.fileName ?? "gltf";
    this.baseName = file.replace(/^.*[\\/]/, "").replace(/\.[^.]*$/, "");
    let nextExternal = options.binaryChunk;
    for (const buffer of doc.buffers ?? []) {
      const uri = buffer.uri;
      if (uri === undefined) {
        if (nextExternal === undefined) throw new Error("Buffer without uri and no external buffer supplied.");
        this.buffers.push(nextExternal);
        nextExternal = undefined;
      } else if (uri.startsWith("data:")) {
        const comma = uri.indexOf(",");
        if (comma < 0 || !uri.slice(0, comma).endsWith(";base64")) throw new Error(`Unsupported buffer URI (expected base64 data URI): ${uri.slice(0, 40)}`);
        this.buffers.push(decodeBase64(uri.slice(comma + 1)));
      } else if (/^[a-z][a-z0-9+.-]*:/i.test(uri)) {
        throw new Error(`Unsupported buffer URI (expected base64 data URI): ${uri}`);
      } else {
        const data = options.externalFile?.(decodeURIComponent(uri));
        if (data === undefined) throw new Error(`External buffer URI provided but no external buffer data passed: ${uri}`);
        this.buffers.push(data);
      }
    }
  }

  /** The accessor's values as numbers, every read inside its view and buffer. */
  accessor(index: number | undefined): { values: number[]; size: number; count: number } {
    const accessor = index === undefined ? undefined : this.doc.accessors?.[index];
    if (!accessor) throw new Error(`Accessor ${index} does not exist`);
    const size = COMPONENTS[accessor.type ?? ""];
    if (size === undefined) throw new Error(`Unsupported accessor type: ${accessor.type}`);
    const componentType = accessor.componentType ?? 0;
    const componentBytes = COMPONENT_BYTES[componentType];
    if (componentBytes === undefined) throw new Error(`Unsupported component type: ${componentType}`);
    const count = accessor.count;
    if (!isCount(count)) throw new Error(`Accessor ${index} has no valid count`);
    const view = accessor.bufferView === undefined ? undefined : this.doc.bufferViews?.[accessor.bufferView];
    if (!view) return { values: new Array<number>(0), size, count: 0 };
    const buffer = this.buffers[view.buffer ?? -1];
    if (!buffer) throw new Error(`Buffer view of accessor ${index} names a missing buffer`);
    const viewOffset = view.byteOffset ?? 0;
    const viewLength = view.byteLength ?? 0;
    if (!isCount(viewOffset) || !isCount(viewLength) || viewOffset + viewLength > buffer.length) throw new Error(`Buffer view of accessor ${index} lies past its buffer`);
    const elementBytes = size * componentBytes;
    const stride = view.byteStride ?? elementBytes;
    if (!isCount(stride) || stride < elementBytes) throw new Error(`Buffer view of accessor ${index} has a stride below its element size`);
    const offset = accessor.byteOffset ?? 0;
    if (!isCount(offset) || (count > 0 && offset + (count - 1) * stride + elementBytes > viewLength)) throw new Error(`Accessor ${index} lies past its buffer view`);
    const data = new DataView(buffer.buffer, buffer.byteOffset + viewOffset, viewLength);
    const values = new Array<number>(count * size);
    for (let i = 0; i < count; i++) {
      for (let k = 0; k < size; k++) {
        const at = offset + i * stride + k * componentBytes;
        values[i * size + k] =
          componentType === 5126 ? data.getFloat32(at, true) : componentType === 5125 ? data.getUint32(at, true) : componentType === 5123 ? data.getUint16(at, true) : data.getUint8(at);
      }
    }
    return { values, size, count };
  }

  private textureOf(index: number | undefined): string | undefined {
    const register = this.options.registerTexture;
    if (index === undefined || register === undefined) return undefined;
    const image = this.doc.images?.[this.doc.textures?.[index]?.source ?? -1];
    if (!image) return undefined;
    let uri: string | undefined;
    if (image.uri?.startsWith("data:")) uri = image.uri;
    else if (image.uri !== undefined) {
      const bytes = this.options.externalFile?.(decodeURIComponent(image.uri));
      if (bytes) uri = `data:${image.mimeType ?? "image/png"};base64,${encodeBase64(bytes)}`;
    } else if (image.bufferView !== undefined) {
      const view = this.doc.bufferViews?.[image.bufferView];
      const buffer = this.buffers[view?.buffer ?? -1];
      const start = view?.byteOffset ?? 0;
      const length = view?.byteLength ?? 0;
      if (buffer && start + length <= buffer.length) uri = `data:${image.mimeType ?? "image/png"};base64,${encodeBase64(buffer.subarray(start, start + length))}`;
    }
    if (uri === undefined) return undefined;
    return register(`${this.baseName}-${toHex(sha256(uri)).slice(0, 16)}`, uri);
  }

  material(index: number | undefined): Material {
    if (index === undefined) return new Material({ r: 1, g: 1, b: 1, a: 1 });
    const known = this.materials.get(index);
    if (known) return known;
    const source = this.doc.materials?.[index] ?? {};
    const pbr = source.pbrMetallicRoughness ?? {};
    const [r = 1, g = 1, b = 1, a = 1] = pbr.baseColorFactor ?? [];
    const material = new Material({ r: linearToSrgb(r), g: linearToSrgb(g), b: linearToSrgb(b), a }, this.textureOf(pbr.baseColorTexture?.index), pbr.metallicFactor ?? 0, pbr.roughnessFactor ?? 1);
    const emissive = source.emissiveFactor ?? [0, 0, 0];
    const strongest = Math.max(...emissive.slice(0, 3));
    if (strongest > 1e-6) {
      material.color = { r: (emissive[0] ?? 0) / strongest, g: (emissive[1] ?? 0) / strongest, b: (emissive[2] ?? 0) / strongest, a };
      material.emission = strongest;
    }
    this.materials.set(index, material);
    return material;
  }

  mesh(index: number): TriMesh[] {
    const known = this.meshes.get(index);
    if (known) return known;
    const source = this.doc.meshes?.[index];
    if (!source) throw new Error(`Mesh ${index} does not exist`);
    const meshes: TriMesh[] = [];
    for (const primitive of source.primitives ?? []) {
      if ((primitive.mode ?? 4) !== 4) continue;
      const attributes = primitive.attributes ?? {};
      if (attributes["POSITION"] === undefined) throw new Error(`Mesh ${index} has a primitive without POSITION`);
      const positions = this.accessor(attributes["POSITION"]);
      if (positions.size !== 3) throw new Error(`POSITION of mesh ${index} is not VEC3`);
      const normals = attributes["NORMAL"] === undefined ? undefined : this.accessor(attributes["NORMAL"]);
      const uvs = attributes["TEXCOORD_0"] === undefined ? undefined : this.accessor(attributes["TEXCOORD_0"]);
      const mesh = new TriMesh(false);
      const material = mesh.materials.add(this.material(primitive.material));
      for (let i = 0; i < positions.count; i++) {
        const p = positions.values;
        const n = normals && normals.size === 3 && i < normals.count ? new Vec3(normals.values[i * 3]!, normals.values[i * 3 + 1]!, normals.values[i * 3 + 2]!) : undefined;
        const v = mesh.addVertex(new Vec3(p[i * 3]!, p[i * 3 + 1]!, p[i * 3 + 2]!), material, n);
        if (uvs && uvs.size === 2 && i < uvs.count) mesh.setUv(v, new Vec2(uvs.values[i * 2]!, uvs.values[i * 2 + 1]!));
      }
      const indices = primitive.indices === undefined ? undefined : this.accessor(primitive.indices).values;
      const corners = indices ?? Array.from({ length: positions.count }, (_, i) => i);
      for (const corner of corners) {
        if (!Number.isInteger(corner) || corner >= positions.count) throw new Error(`Mesh ${index}: index ${corner} is past the ${positions.count} vertices`);
      }
      for (let k = 0; k + 2 < corners.length; k += 3) mesh.addTriangle(corners[k]!, corners[k + 1]!, corners[k + 2]!);
      meshes.push(mesh);
    }
    this.meshes.set(index, meshes);
    return meshes;
  }
}

/** The node's matrix, else translation × rotation × scale. */
function nodeMatrix(node: GltfNode): Mat4 {
  if (Array.isArray(node.matrix) && node.matrix.length === 16) return new Mat4(node.matrix);
  const [tx = 0, ty = 0, tz = 0] = node.translation ?? [];
  const [qx = 0, qy = 0, qz = 0, qw = 1] = node.rotation ?? [];
  const [sx = 1, sy = 1, sz = 1] = node.scale ?? [];
  const scale = Mat4.fromRows([
    [sx, 0, 0, 0],
    [0, sy, 0, 0],
    [0, 0, sz, 0],
    [0, 0, 0, 1],
  ]);
  return Mat4.translation(tx, ty, tz).multiply(new Quaternion(qx, qy, qz, qw).toMat4()).multiply(scale);
}

const column = (m: Mat4, c: number) => new Vec3(m.m[c * 4]!, m.m[c * 4 + 1]!, m.m[c * 4 + 2]!);

function isRigid(m: Mat4): boolean {
  const axes = [column(m, 0), column(m, 1), column(m, 2)];
  const unit = axes.every((a) => Math.abs(a.length() - 1) <= 1e-6);
  const orthogonal = Math.abs(axes[0]!.dot(axes[1]!)) <= 1e-6 && Math.abs(axes[0]!.dot(axes[2]!)) <= 1e-6 && Math.abs(axes[1]!.dot(axes[2]!)) <= 1e-6;
  return unit && orthogonal && linearDeterminant(m) > 0.9999;
}

/** The rotation nearest to the matrix's linear part (polar decomposition by averaging with the inverse transpose), with its translation. */
function nearestRigid(m: Mat4): Mat4 {
  let q = new Mat4(m.m);
  q.m[12] = q.m[13] = q.m[14] = 0;
  for (let i = 0; i < 30; i++) {
    const inverse = q.inverse();
    if (inverse === null) return Mat4.translation(m.m[12]!, m.m[13]!, m.m[14]!);
    const it = inverse.transpose();
    const next = new Mat4(q.m.map((v, k) => (v + it.m[k]!) / 2));
    const change = next.m.reduce((sum, v, k) => sum + Math.abs(v - q.m[k]!), 0);
    q = next;
    if (change < 1e-12) break;
  }
  if (linearDeterminant(q) < 0) {
    // A mirroring node: the frame stays a rotation, the mirror goes to the meshes.
    for (const k of [0, 1, 2]) q.m[k] = -q.m[k]!;
  }
  q.m[12] = m.m[12]!;
  q.m[13] = m.m[13]!;
  q.m[14] = m.m[14]!;
  q.m[15] = 1;
  return q;
}

/** Reads a glTF document (parsed JSON) into groups. Throws with a text naming what is at fault. */
export function readGltf(json: unknown, options: GltfReadOptions = {}): GltfReadResult {
  if (typeof json !== "object" || json === null) throw new Error("glTF document is not a JSON object");
  const doc = json as GltfDocument;
  const reader = new GltfReader(doc, options);
  const nodes = doc.nodes ?? [];
  const result: GltfReadResult = { roots: [], meshCount: 0, lampCount: 0, cameraCount: 0 };
  const visit = (index: number, parentWorld: Mat4, parentFrame: Mat4, path: Set<number>): GltfGroup | undefined => {
    const node = nodes[index];
    if (!node || path.has(index)) return undefined;
    path.add(index);
    const world = parentWorld.multiply(nodeMatrix(node));
    const frame = isRigid(world) ? world : nearestRigid(world);
    const parentInverse = parentFrame.inverse() ?? Mat4.identity();
    const group: GltfGroup = { name: node.name ?? `node${index}`, pose: parentInverse.multiply(frame), meshes: [], children: [] };
    if (node.mesh !== undefined) {
      const remainder = (frame.inverse() ?? Mat4.identity()).multiply(world);
      const identity = isRigid(remainder) && remainder.m.every((v, k) => Math.abs(v - Mat4.identity().m[k]!) < 1e-9);
      for (const mesh of reader.mesh(node.mesh)) {
        group.meshes.push(identity ? mesh.clone() : mesh.transformed(remainder));
        result.meshCount++;
      }
    }
    if (node.camera !== undefined) result.cameraCount++;
    if (node.extensions?.KHR_lights_punctual?.light !== undefined) {
      const light = doc.extensions?.KHR_lights_punctual?.lights?.[node.extensions.KHR_lights_punctual.light];
      if (light?.type === "point" || light?.type === "spot") result.lampCount++;
    }
    for (const child of node.children ?? []) {
      const built = visit(child, world, frame, path);
      if (built) group.children.push(built);
    }
    path.delete(index);
    return group;
  };
  const top = options.transform ?? Mat4.identity();
  const sceneIndex = doc.scene ?? 0;
  let roots = doc.scenes?.[sceneIndex]?.nodes;
  if (roots === undefined) {
    const used = new Set(nodes.flatMap((n) => n.children ?? []));
    roots = nodes.map((_, i) => i).filter((i) => !used.has(i));
  }
  for (const root of roots) {
    const group = visit(root, top, Mat4.identity(), new Set());
    if (group) result.roots.push(group);
  }
  return result;
}
