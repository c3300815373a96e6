// 3MF reading: the package's model part (bounded by its declared size and a
// total cap, so a zip bomb stops before it fills memory), its resources
// (colour groups, base materials, 2-D textures and their coordinate groups),
// mesh objects with per-triangle properties, components with their
// transforms (cycles cut) and the build items, as one group per item.
import { encodeBase64 } from "../../../platform/core/base64";
import { Mat4 } from "../../../platform/core/mat4";
import { Vec2 } from "../../../platform/core/vec2";
import { baseName, contentTypeFor, nameWithoutExtension } from "../../../platform/core/paths";
import { ZipArchive } from "../../../platform/archive/zip_archive";
import { sha256, toHex } from "../../../platform/sha256";
import { parseColor, type Rgba } from "../../../document/syntax/attribute_texts";
import { XmlReader, type XmlNode } from "../../../document/syntax/xml_reader";
import { Material } from "../../../render/materials/material";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import { decodeUtf8 } from "../../../document/syntax/encodings";
import { floatList, uintList } from "./typed_lists";
import { extractMeshLists, indexValue, LIST_ATTRIBUTE, NO_INDEX, numberValue, type MeshList, type TriangleList } from "./threemf_lists";

/** The largest part of a package that is inflated, and the sum of all parts read. */
export const MAX_3MF_ENTRY_BYTES = 512 * 1024 * 1024;
export const MAX_3MF_TOTAL_BYTES = 1024 * 1024 * 1024;

export interface ThreeMfReadOptions {
  /** Registers a picture (a data URL) under the id; answers the id the materials use. */
  registerTexture?(id: string, dataUrl: string): string;
  fileName?: string;
  /** Applied to every build item (scale, up axis). */
  transform?: Mat4;
  /** Lower caps for tests. */
  maxEntryBytes?: number;
  maxTotalBytes?: number;
}

/** A build item: its meshes in plan space (the group's pose stays the identity). */
export interface ThreeMfGroup {
  name: string;
  pose: Mat4;
  meshes: TriMesh[];
  children: ThreeMfGroup[];
}

export interface ThreeMfReadResult {
  roots: ThreeMfGroup[];
  meshCount: number;
}

const DEFAULT_BASE_COLOR: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

function localName(tag: string): string {
  const colon = tag.indexOf(":");
  return colon < 0 ? tag : tag.slice(colon + 1);
}

function children(node: XmlNode, name?: string): XmlNode[] {
  const out: XmlNode[] = [];
  for (const item of node.content) if (typeof item !== "string" && (name === undefined || localName(item.tag) === name)) out.push(item);
  return out;
}

function child(node: XmlNode, name: string): XmlNode | undefined {
  return children(node, name)[0];
}

function attribute(node: XmlNode, name: string): string | undefined {
  const direct = node.attributes.get(name);
  if (direct !== undefined) return direct;
  for (const [key, value] of node.attributes) if (localName(key) === name) return value;
  return undefined;
}

function numberAttribute(node: XmlNode, name: string): number | undefined {
  return numberValue(attribute(node, name));
}

function indexAttribute(node: XmlNode, name: string): number | undefined {
  return indexValue(attribute(node, name));
}

/** A 3MF transform: three axis columns and the translation, 12 numbers. */
export function parseTransform(text: string | undefined): Mat4 {
  if (text === undefined) return Mat4.identity();
  const v = text.trim().split(/\s+/).map(Number);
  if (v.length !== 12 || v.some((n) => !Number.isFinite(n))) throw new Error(`3MF: bad transform "${text}"`);
  return new Mat4([v[0]!, v[1]!, v[2]!, 0, v[3]!, v[4]!, v[5]!, 0, v[6]!, v[7]!, v[8]!, 0, v[9]!, v[10]!, v[11]!, 1]);
}

function colorOf(text: string | undefined, fallback: Rgba): Rgba {
  return (text === undefined ? undefined : parseColor(text.trim())) ?? fallback;
}

type PropertyGroup = { kind: "colors"; colors: Rgba[] } | { kind: "texture"; texture: string | undefined; coords: Vec2[] };

interface ObjectRecord {
  id: string;
  node: XmlNode;
  name: string;
}

/** The package's model part: under "3D/" first, then anywhere. */
function modelEntry(names: readonly string[]): string {
  const isModel = (name: string) => name.toLowerCase().endsWith(".model");
  const found = names.find((name) => name.toLowerCase().startsWith("3d/") && isModel(name)) ?? names.find(isModel);
  if (found === undefined) throw new Error("3MF: no .model file found");
  return found;
}

class PackageReader {
  private readBytes = 0;

  constructor(
    private readonly archive: ZipArchive,
    private readonly maxEntry: number,
    private readonly maxTotal: number,
  ) {}

  async read(name: string): Promise<Uint8Array> {
    const entry = this.archive.entry(name);
    if (entry && this.readBytes + entry.uncompressedSize > this.maxTotal) throw new Error(`3MF: the package unpacks to more than ${this.maxTotal} bytes`);
    const result = await this.archive.read(name, { maxEntryBytes: this.maxEntry });
    if (!result.ok) throw new Error(`3MF: ${result.error}`);
    this.readBytes += result.value.length;
    return result.value;
  }

  /** A part by exact path, then case-insensitively, then by suffix. */
  find(path: string): string | undefined {
    const wanted = path.replace(/^\/+/, "");
    const names = this.archive.names();
    const lower = wanted.toLowerCase();
    return names.find((n) => n === wanted) ?? names.find((n) => n.toLowerCase() === lower) ?? names.find((n) => n.toLowerCase().endsWith(lower) || lower.endsWith(n.toLowerCase()));
  }
}

class ModelReader {
  private readonly objects = new Map<string, ObjectRecord>();
  private readonly groups = new Map<string, PropertyGroup>();
  private readonly baseName: string;
  meshCount = 0;

  constructor(
    private readonly pkg: PackageReader,
    private readonly options: ThreeMfReadOptions,
    private readonly lists: readonly MeshList[],
  ) {
    this.baseName = nameWithoutExtension(baseName(options.fileName ?? "model.3mf"));
  }

  async readResources(resources: XmlNode): Promise<void> {
    const textures = new Map<string, string | undefined>();
    for (const node of children(resources)) {
      const id = attribute(node, "id");
      if (id === undefined) continue;
      switch (localName(node.tag)) {
        case "object":
          this.objects.set(id, { id, node, name: attribute(node, "name") ?? `Object ${id}` });
          break;
        case "colorgroup":
          this.groups.set(id, { kind: "colors", colors: children(node, "color").map((c) => colorOf(attribute(c, "color"), WHITE)) });
          break;
        case "basematerials":
          this.groups.set(id, { kind: "colors", colors: children(node, "base").map((b) => colorOf(attribute(b, "displaycolor"), DEFAULT_BASE_COLOR)) });
          break;
        case "texture2d":
          textures.set(id, await this.texture(id, attribute(node, "path") ?? ""));
          break;
        case "texture2dgroup": {
          const texid = attribute(node, "texid") ?? attribute(node, "textureid") ?? "";
          const coords = children(node, "tex2coord").map((c) => new Vec2(numberAttribute(c, "u") ?? 0, 1 - (numberAttribute(c, "v") ?? 0)));
          this.groups.set(id, { kind: "texture", texture: textures.get(texid), coords });
          break;
        }
      }
    }
  }

  private async texture(id: string, path: string): Promise<string | undefined> {
    const register = this.options.registerTexture;
    if (register === undefined) return undefined;
    const entry = this.pkg.find(path);
    if (entry === undefined) return `${this.baseName}_3mf_tex${id}`;
    const bytes = await this.pkg.read(entry);
    const dataUrl = `data:${contentTypeFor(entry)};base64,${encodeBase64(bytes)}`;
    return register(`${this.baseName}-${toHex(sha256(bytes)).slice(0, 16)}`, dataUrl);
  }

  /** The object's meshes in the frame given, components followed; an object already on the stack is cut. */
  meshesOf(id: string, transform: Mat4, stack: string[] = []): TriMesh[] {
    const record = this.objects.get(id);
    if (record === undefined || stack.includes(id)) return [];
    const out: TriMesh[] = [];
    const mesh = child(record.node, "mesh");
    if (mesh) {
      const built = this.mesh(mesh, record);
      if (built.triangleCount > 0) out.push(built.transformed(transform));
    }
    const components = child(record.node, "components");
    if (components) {
      for (const component of children(components, "component")) {
        const target = attribute(component, "objectid");
        if (target !== undefined) out.push(...this.meshesOf(target, transform.multiply(parseTransform(attribute(component, "transform"))), [...stack, id]));
      }
    }
    return out;
  }

  /** The list a placeholder element names; an empty list for an empty element. */
  private list(node: XmlNode | undefined): MeshList | undefined {
    const index = node === undefined ? undefined : indexAttribute(node, LIST_ATTRIBUTE);
    return index === undefined ? undefined : this.lists[index];
  }

  private mesh(node: XmlNode, record: ObjectRecord): TriMesh {
    const vertexList = this.list(child(node, "vertices"));
    const positions = vertexList?.kind === "vertices" ? vertexList.positions : new Float64Array(0);
    const positionCount = positions.length / 3;
    const triangleList = this.list(child(node, "triangles"));
    const triangles: TriangleList = triangleList?.kind === "triangles" ? triangleList.triangles : { count: 0, vertices: new Int32Array(0), properties: new Int32Array(0), pids: [] };
    const objectPid = attribute(record.node, "pid");
    const objectIndex = indexAttribute(record.node, "pindex");
    const mesh = new TriMesh(false);
    // The mesh's vertices go straight into typed arrays: x, y, z, the material and u, v of each.
    const outPositions = floatList(Math.min(positions.length, 3 * 1024 * 1024));
    const outMaterials = uintList(Math.min(positionCount, 1024 * 1024));
    // Made at the first textured corner, the vertices before it at (0, 0).
    let outUvs: ReturnType<typeof floatList> | undefined;
    let vertexCount = 0;
    const addVertex = (vertex: number, material: number, uv: Vec2 | undefined): number => {
      outPositions.push3(positions[3 * vertex]!, positions[3 * vertex + 1]!, positions[3 * vertex + 2]!);
      outMaterials.push(material);
      if (uv !== undefined && outUvs === undefined) {
        outUvs = floatList(Math.max(1024, 2 * (vertexCount + 1)));
        outUvs.length = 2 * vertexCount;
      }
      outUvs?.push2(uv?.x ?? 0, uv?.y ?? 0);
      return vertexCount++;
    };
    // Corners are shared by vertex, material and uv: the first plain corner of each vertex sits in an array,
    // other combinations in a map.
    const firstCorner = new Int32Array(positionCount).fill(NO_INDEX);
    const firstMaterial = new Int32Array(positionCount);
    const corners = new Map<string, number>();
    const corner = (vertex: number, material: number, uv: Vec2 | undefined): number => {
      if (uv === undefined) {
        const known = firstCorner[vertex]!;
        if (known === NO_INDEX) {
          const index = addVertex(vertex, material, undefined);
          firstCorner[vertex] = index;
          firstMaterial[vertex] = material;
          return index;
        }
        if (firstMaterial[vertex] === material) return known;
      }
      const key = uv ? `${vertex}/${material}/${uv.x}/${uv.y}` : `${vertex}/${material}`;
      let index = corners.get(key);
      if (index === undefined) {
        index = addVertex(vertex, material, uv);
        corners.set(key, index);
      }
      return index;
    };
    // Material indices are looked up once per colour, texture and for the default.
    let defaultMaterial: number | undefined;
    const defaultIndex = () => (defaultMaterial ??= mesh.materials.add(new Material()));
    const colorIndices = new Map<Rgba, number>();
    const colorIndex = (color: Rgba) => {
      let index = colorIndices.get(color);
      if (index === undefined) colorIndices.set(color, (index = mesh.materials.addColor(color)));
      return index;
    };
    const textureIndices = new Map<string, number>();
    const textureIndex = (texture: string) => {
      let index = textureIndices.get(texture);
      if (index === undefined) textureIndices.set(texture, (index = mesh.materials.add(new Material(WHITE, texture))));
      return index;
    };
    const given = (value: number) => (value === NO_INDEX ? undefined : value);
    const out = uintList(Math.min(3 * triangles.count, 3 * 1024 * 1024));
    for (let t = 0; t < triangles.count; t++) {
      const v = [given(triangles.vertices[3 * t]!), given(triangles.vertices[3 * t + 1]!), given(triangles.vertices[3 * t + 2]!)];
      if (v.some((i) => i === undefined || i >= positionCount)) {
        throw new Error(`3MF: object ${record.id} has a triangle index past its ${positionCount} vertices`);
      }
      const pid = triangles.pids[t] ?? objectPid;
      const p1 = given(triangles.properties[3 * t]!) ?? objectIndex;
      const p2 = given(triangles.properties[3 * t + 1]!);
      const p3 = given(triangles.properties[3 * t + 2]!);
      const perCorner = p2 !== undefined && p3 !== undefined ? [p1, p2, p3] : [p1, p1, p1];
      const group = pid === undefined ? undefined : this.groups.get(pid);
      const ids: number[] = [];
      if (group?.kind === "colors") {
        const colors = perCorner.map((p) => (p === undefined ? undefined : group.colors[p]));
        if (colors.every((c) => c !== undefined && c.a === 0)) continue;
        for (let k = 0; k < 3; k++) {
          const color = colors[k];
          ids.push(corner(v[k]!, color ? colorIndex(color) : defaultIndex(), undefined));
        }
      } else if (group?.kind === "texture" && group.texture !== undefined) {
        const material = textureIndex(group.texture);
        for (let k = 0; k < 3; k++) {
          const p = perCorner[k];
          ids.push(corner(v[k]!, material, (p === undefined ? undefined : group.coords[p]) ?? new Vec2(0, 0)));
        }
      } else {
        const material = defaultIndex();
        for (let k = 0; k < 3; k++) ids.push(corner(v[k]!, material, undefined));
      }
      out.push3(ids[0]!, ids[1]!, ids[2]!);
    }
    mesh.setTyped({ positions: outPositions.done(), materials: outMaterials.done(), ...(outUvs !== undefined ? { uvs: outUvs.done() } : {}) }, out.done());
    if (mesh.materials.length <= 1 && !mesh.materials.hasTexture()) mesh.toSingleMaterial();
    return mesh;
  }

  /** One group per build item; without a build, one per object no component uses. */
  items(build: XmlNode | undefined): ThreeMfGroup[] {
    const top = this.options.transform ?? Mat4.identity();
    const placed: [string, Mat4][] = [];
    if (build) {
      for (const item of children(build, "item")) {
        const id = attribute(item, "objectid");
        if (id !== undefined) placed.push([id, top.multiply(parseTransform(attribute(item, "transform")))]);
      }
    } else {
      const used = new Set<string>();
      for (const record of this.objects.values()) {
        for (const component of children(child(record.node, "components") ?? record.node, "component")) used.add(attribute(component, "objectid") ?? "");
      }
      for (const id of this.objects.keys()) if (!used.has(id)) placed.push([id, top]);
    }
    const groups: ThreeMfGroup[] = [];
    for (const [id, transform] of placed) {
      const meshes = this.meshesOf(id, transform);
      if (meshes.length === 0) continue;
      // The file's text numbers are held in 32 bits where that rounds within the weld tolerance (the result's largest part).
      for (const mesh of meshes) mesh.compactPositions();
      this.meshCount += meshes.length;
      groups.push({ name: this.objects.get(id)!.name, pose: Mat4.identity(), meshes, children: [] });
    }
    return groups;
  }
}

/** Reads a 3MF package into one group per build item, meshes in plan space. */
export async function readThreeMf(bytes: Uint8Array, options: ThreeMfReadOptions = {}): Promise<ThreeMfReadResult> {
  const opened = ZipArchive.open(bytes);
  if (!opened.ok) throw new Error(`3MF: ${opened.error}`);
  const pkg = new PackageReader(opened.value, options.maxEntryBytes ?? MAX_3MF_ENTRY_BYTES, options.maxTotalBytes ?? MAX_3MF_TOTAL_BYTES);
  // The vertex and triangle lists are read into arrays first; the XML reader builds the tree of the rest.
  const { text, lists } = extractMeshLists(decodeUtf8(await pkg.read(modelEntry(opened.value.names()))));
  const xml = new XmlReader({ warn: () => undefined, error: (message) => console.warn(`3MF: ${message}`) }).readText(text);
  if (xml === undefined || localName(xml.root.tag) !== "model") throw new Error("3MF: XML parse failed");
  const reader = new ModelReader(pkg, options, lists);
  const resources = child(xml.root, "resources");
  if (resources) await reader.readResources(resources);
  const roots = reader.items(child(xml.root, "build"));
  if (roots.length === 0) throw new Error("3MF: the model holds no triangles");
  return { roots, meshCount: reader.meshCount };
}
