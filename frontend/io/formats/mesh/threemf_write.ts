// 3MF writing: the model XML (vertices shared by their written coordinates,
// per-triangle properties as base materials, a colour group or texture
// coordinate groups, filament numbers for slicers that paint or split by
// part) and the package around it (relationships, content types, the
// textures, the slicer's part settings).
import { decodeBase64 } from "../../../platform/core/base64";
import { ZipArchive } from "../../../platform/archive/zip_archive";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { colorHex, type Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";

export type ThreeMfColorMode = "materials" | "parts" | "paint";

export interface ThreeMfPicture {
  bytes: Uint8Array;
  /** "png" or "jpg". */
  extension: "png" | "jpg";
}

export interface ThreeMfWriteOptions {
  unit: string;
  decimals: number;
  title: string;
  application: string;
  /** The picture of a texture id, none when it is not available. */
  picture(texture: string): ThreeMfPicture | undefined;
  colorGroups: boolean;
  colorMode: ThreeMfColorMode;
}

export const DEFAULT_3MF_OPTIONS: ThreeMfWriteOptions = {
  unit: "millimeter",
  decimals: 6,
  title: "",
  application: "Quarn 5",
  picture: () => undefined,
  colorGroups: true,
  colorMode: "materials",
};

export interface ThreeMfObject {
  name: string;
  mesh: TriMesh;
}

const CORE_NS = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
const MATERIAL_NS = "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
const MODEL_REL = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";
const TEXTURE_REL = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dtexture";
const IDENTITY = "1 0 0 0 1 0 0 0 1 0 0 0";

function escapeXml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** A number with at most `decimals` decimals, trailing zeros dropped, never "-0". */
function formatNumber(value: number, decimals: number): string {
  const text = String(Number(value.toFixed(decimals)));
  return text === "-0" ? "0" : text;
}

function colorText(color: Rgba): string {
  return `#${colorHex(color).toUpperCase()}`;
}

/** Values in order of first use, each with its index. */
class Table<T> {
  readonly values: T[] = [];
  private readonly index = new Map<string, number>();

  add(key: string, value: T): number {
    let at = this.index.get(key);
    if (at === undefined) {
      at = this.values.length;
      this.values.push(value);
      this.index.set(key, at);
    }
    return at;
  }
}

type TriangleProperty =
  | { kind: "base"; index: number }
  | { kind: "colors"; indices: [number, number, number] }
  | { kind: "texture"; texture: string; coords: [number, number, number] };

interface WrittenObject {
  name: string;
  vertices: string[];
  triangles: { v: [number, number, number]; property: TriangleProperty; filament: number }[];
}

interface TextureRecord {
  id: string;
  fileName: string;
  picture: ThreeMfPicture;
  coords: Table<string>;
}

/** The texture's file name under "3D/": safe characters, at most 40, numbered when taken. */
function textureFileName(texture: string, extension: string, taken: Set<string>): string {
  const stem = texture.replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 40) || "texture";
  let name = `${stem}.${extension}`;
  for (let n = 2; taken.has(name); n++) name = `${stem}-${n}.${extension}`;
  taken.add(name);
  return name;
}

/** The model and its resources, gathered before ids are given out. */
class ModelBuilder {
  readonly baseColors = new Table<Rgba>();
  readonly groupColors = new Table<Rgba>();
  readonly textures = new Map<string, TextureRecord>();
  readonly filaments = new Table<string>();
  readonly objects: WrittenObject[] = [];
  private readonly takenNames = new Set<string>();

  constructor(private readonly options: ThreeMfWriteOptions) {}

  private texture(id: string): TextureRecord | undefined {
    let record = this.textures.get(id);
    if (record === undefined) {
      const picture = this.options.picture(id);
      if (picture === undefined) return undefined;
      record = { id, fileName: textureFileName(id, picture.extension, this.takenNames), picture, coords: new Table<string>() };
      this.textures.set(id, record);
    }
    return record;
  }

  private filament(material: Material | undefined): number {
    const color = material?.color ?? { r: 1, g: 1, b: 1, a: 1 };
    const name = material?.id ?? `#${colorHex(color).slice(0, 6)}`;
    return this.filaments.add(name, name) + 1;
  }

  add(object: ThreeMfObject): void {
    const { mesh } = object;
    const decimals = this.options.decimals;
    const vertexIndex = new Table<string>();
    const written: WrittenObject = { name: object.name, vertices: [], triangles: [] };
    const t = mesh.triangles;
    for (let i = 0; i + 2 < t.length; i += 3) {
      const corners = [t[i]!, t[i + 1]!, t[i + 2]!] as const;
      const v = corners.map((c) => {
        const p = mesh.position(c);
        const text = `${formatNumber(p.x, decimals)} ${formatNumber(p.y, decimals)} ${formatNumber(p.z, decimals)}`;
        return vertexIndex.add(text, text);
      }) as [number, number, number];
      if (v[0] === v[1] || v[1] === v[2] || v[0] === v[2]) continue;
      const materials = corners.map((c) => mesh.materials.get(mesh.vertexMaterial(c)));
      written.triangles.push({ v, property: this.property(mesh, corners, materials), filament: this.filament(mesh.materials.get(mesh.triangleMaterial(i / 3))) });
    }
    written.vertices = vertexIndex.values;
    this.objects.push(written);
  }

  private property(mesh: TriMesh, corners: readonly number[], materials: readonly (Material | undefined)[]): TriangleProperty {
    const colorOf = (k: number): Rgba => materials[k]?.color ?? { r: 1, g: 1, b: 1, a: 1 };
    const base = (k: number): TriangleProperty => ({ kind: "base", index: this.baseColors.add(colorHex(colorOf(k)), colorOf(k)) });
    if (mesh.isSingleMaterial()) return base(0);
    const textures = materials.map((m) => m?.texture);
    const first = textures[0];
    const record = first === undefined || textures.some((x) => x !== first) ? undefined : this.texture(first);
    if (record) {
      const coords = corners.map((c) => {
        const uv = mesh.vertices![c]!.uv;
        const text = `u="${formatNumber(uv?.x ?? 0, this.options.decimals)}" v="${formatNumber(1 - (uv?.y ?? 0), this.options.decimals)}"`;
        return record.coords.add(text, text);
      }) as [number, number, number];
      return { kind: "texture", texture: record.id, coords };
    }
    const keys = [0, 1, 2].map((k) => colorHex(colorOf(k)));
    const textured = textures.some((x) => x !== undefined);
    if ((keys[0] === keys[1] && keys[1] === keys[2] && !textured) || !this.options.colorGroups || textured) return base(0);
    return { kind: "colors", indices: [0, 1, 2].map((k) => this.groupColors.add(keys[k]!, colorOf(k))) as [number, number, number] };
  }
}

/** "4", "8" for the first two filaments, then "0C", "1C", ... */
export function paintColor(filament: number): string {
  return filament < 3 ? (filament * 4).toString(16).toUpperCase() : `${(filament - 3).toString(16).toUpperCase()}C`;
}

interface ResourceIds {
  base: number | undefined;
  colors: number | undefined;
  texture: Map<string, number>;
  textureGroup: Map<string, number>;
  objects: number[];
  assembly: number | undefined;
}

function assignIds(model: ModelBuilder, mode: ThreeMfColorMode): ResourceIds {
  let next = 1;
  const ids: ResourceIds = { base: undefined, colors: undefined, texture: new Map(), textureGroup: new Map(), objects: [], assembly: undefined };
  if (model.baseColors.values.length > 0) ids.base = next++;
  if (model.groupColors.values.length > 0) ids.colors = next++;
  for (const id of model.textures.keys()) ids.texture.set(id, next++);
  for (const id of model.textures.keys()) ids.textureGroup.set(id, next++);
  ids.objects = model.objects.map(() => next++);
  if (mode !== "materials" && model.objects.length > 0) ids.assembly = next++;
  return ids;
}

function propertyAttributes(property: TriangleProperty, ids: ResourceIds): string {
  switch (property.kind) {
    case "base":
      return ids.base === undefined ? "" : ` pid="${ids.base}" p1="${property.index}"`;
    case "colors":
      return ids.colors === undefined ? "" : ` pid="${ids.colors}" p1="${property.indices[0]}" p2="${property.indices[1]}" p3="${property.indices[2]}"`;
    case "texture": {
      const group = ids.textureGroup.get(property.texture);
      return group === undefined ? "" : ` pid="${group}" p1="${property.coords[0]}" p2="${property.coords[1]}" p3="${property.coords[2]}"`;
    }
  }
}

function modelXml(model: ModelBuilder, ids: ResourceIds, options: ThreeMfWriteOptions): string {
  const lines: string[] = ['<?xml version="1.0" encoding="UTF-8"?>'];
  lines.push(`<model unit="${escapeXml(options.unit)}" xml:lang="en-US" xmlns="${CORE_NS}" xmlns:m="${MATERIAL_NS}">`);
  lines.push(` <metadata name="Title">${escapeXml(options.title)}</metadata>`);
  lines.push(` <metadata name="Application">${escapeXml(options.application)}</metadata>`);
  lines.push(" <resources>");
  if (ids.base !== undefined) {
    lines.push(`  <basematerials id="${ids.base}">`);
    model.baseColors.values.forEach((color, i) => lines.push(`   <base name="mat${i}" displaycolor="${colorText(color)}"/>`));
    lines.push("  </basematerials>");
  }
  if (ids.colors !== undefined) {
    lines.push(`  <m:colorgroup id="${ids.colors}">`);
    for (const color of model.groupColors.values) lines.push(`   <m:color color="${colorText(color)}"/>`);
    lines.push("  </m:colorgroup>");
  }
  for (const record of model.textures.values()) {
    const type = record.picture.extension === "png" ? "image/png" : "image/jpeg";
    lines.push(`  <m:texture2d id="${ids.texture.get(record.id)}" path="/3D/${escapeXml(record.fileName)}" contenttype="${type}"/>`);
  }
  for (const record of model.textures.values()) {
    lines.push(`  <m:texture2dgroup id="${ids.textureGroup.get(record.id)}" texid="${ids.texture.get(record.id)}">`);
    for (const coord of record.coords.values) lines.push(`   <m:tex2coord ${coord}/>`);
    lines.push("  </m:texture2dgroup>");
  }
  model.objects.forEach((object, i) => {
    lines.push(`  <object id="${ids.objects[i]}" name="${escapeXml(object.name)}" type="model">`);
    lines.push("   <mesh>");
    lines.push("    <vertices>");
    for (const vertex of object.vertices) {
      const [x, y, z] = vertex.split(" ");
      lines.push(`     <vertex x="${x}" y="${y}" z="${z}"/>`);
    }
    lines.push("    </vertices>");
    lines.push("    <triangles>");
    for (const triangle of object.triangles) {
      const paint = options.colorMode === "paint" ? ` paint_color="${paintColor(triangle.filament)}"` : "";
      lines.push(`     <triangle v1="${triangle.v[0]}" v2="${triangle.v[1]}" v3="${triangle.v[2]}"${propertyAttributes(triangle.property, ids)}${paint}/>`);
    }
    lines.push("    </triangles>");
    lines.push("   </mesh>");
    lines.push("  </object>");
  });
  if (ids.assembly !== undefined) {
    lines.push(`  <object id="${ids.assembly}" name="${escapeXml(options.title)}" type="model">`);
    lines.push("   <components>");
    for (const id of ids.objects) lines.push(`    <component objectid="${id}" transform="${IDENTITY}"/>`);
    lines.push("   </components>");
    lines.push("  </object>");
  }
  lines.push(" </resources>");
  lines.push(" <build>");
  if (ids.assembly !== undefined) lines.push(`  <item objectid="${ids.assembly}" transform="${IDENTITY}" printable="1"/>`);
  else for (const id of ids.objects) lines.push(`  <item objectid="${id}" transform="${IDENTITY}" printable="1"/>`);
  lines.push(" </build>");
  lines.push("</model>");
  return lines.join("\n") + "\n";
}

function relationships(entries: readonly [target: string, id: string, type: string][]): string {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'];
  for (const [target, id, type] of entries) lines.push(` <Relationship Target="${escapeXml(target)}" Id="${id}" Type="${type}"/>`);
  lines.push("</Relationships>");
  return lines.join("\n") + "\n";
}

function contentTypes(model: ModelBuilder, mode: ThreeMfColorMode): string {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'];
  lines.push(' <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>');
  lines.push(' <Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>');
  if (mode === "parts") lines.push(' <Default Extension="config" ContentType="text/xml"/>');
  const used = new Set([...model.textures.values()].map((record) => record.picture.extension));
  if (used.has("png")) lines.push(' <Default Extension="png" ContentType="image/png"/>');
  if (used.has("jpg")) lines.push(' <Default Extension="jpg" ContentType="image/jpeg"/>');
  lines.push("</Types>");
  return lines.join("\n") + "\n";
}

/** The slicer's part settings: the assembly and per part its name and its most used filament. */
function modelSettings(model: ModelBuilder, ids: ResourceIds, title: string): string {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<config>", ` <object id="${ids.assembly}">`, `  <metadata key="name" value="${escapeXml(title)}"/>`];
  model.objects.forEach((object, i) => {
    const counts = new Map<number, number>();
    for (const triangle of object.triangles) counts.set(triangle.filament, (counts.get(triangle.filament) ?? 0) + 1);
    let extruder = 1;
    let most = 0;
    for (const [filament, count] of counts) {
      if (count > most) [extruder, most] = [filament, count];
    }
    lines.push(`  <part id="${ids.objects[i]}" subtype="normal_part">`);
    lines.push(`   <metadata key="name" value="${escapeXml(object.name)}"/>`);
    lines.push(`   <metadata key="extruder" value="${extruder}"/>`);
    lines.push("  </part>");
  });
  lines.push(" </object>", "</config>");
  return lines.join("\n") + "\n";
}

/** The model XML alone (the package's "3D/3dmodel.model"). */
export function writeThreeMfModel(objects: readonly ThreeMfObject[], options: ThreeMfWriteOptions = DEFAULT_3MF_OPTIONS): string {
  return buildModel(objects, options).xml;
}

function buildModel(objects: readonly ThreeMfObject[], options: ThreeMfWriteOptions): { model: ModelBuilder; ids: ResourceIds; xml: string } {
  const model = new ModelBuilder(options);
  for (const object of objects) model.add(object);
  const ids = assignIds(model, options.colorMode);
  return { model, ids, xml: modelXml(model, ids, options) };
}

/** The 3MF package: every entry deflated. */
export async function writeThreeMf(objects: readonly ThreeMfObject[], options: ThreeMfWriteOptions = DEFAULT_3MF_OPTIONS): Promise<Uint8Array> {
  const { model, ids, xml } = buildModel(objects, options);
  const text = new TextEncoder();
  const archive = ZipArchive.create();
  const entries: [string, Uint8Array][] = [
    ["[Content_Types].xml", text.encode(contentTypes(model, options.colorMode))],
    ["_rels/.rels", text.encode(relationships([["/3D/3dmodel.model", "rel-3dmodel", MODEL_REL]]))],
    ["3D/3dmodel.model", text.encode(xml)],
  ];
  if (model.textures.size > 0) {
    const rels = [...model.textures.values()].map((r) => [`/3D/${r.fileName}`, `rel-tex${ids.texture.get(r.id)}`, TEXTURE_REL] as [string, string, string]);
    entries.push(["3D/_rels/3dmodel.model.rels", text.encode(relationships(rels))]);
    for (const record of model.textures.values()) entries.push([`3D/${record.fileName}`, record.picture.bytes]);
  }
  if (options.colorMode === "parts" && ids.assembly !== undefined) entries.push(["Metadata/model_settings.config", text.encode(modelSettings(model, ids, options.title))]);
  for (const [name, bytes] of entries) {
    const added = await archive.add(name, bytes);
    if (!added.ok) throw new Error(`3MF: ${added.error}`);
  }
  const written = archive.write();
  if (!written.ok) throw new Error(`3MF: ${written.error}`);
  return written.value;
}

/** The picture of a data URL when it is a PNG or a JPEG. */
export function pictureOfDataUrl(dataUrl: string | undefined): ThreeMfPicture | undefined {
  const match = /^data:image\/(png|jpeg|jpg);base64,(.*)$/s.exec(dataUrl ?? "");
  if (!match) return undefined;
  return { bytes: decodeBase64(match[2]!), extension: match[1] === "png" ? "png" : "jpg" };
}
