// `importFiles`: a batch of files, dropped, chosen or named on the command
// line, processed one after another in rank order; each file fails alone
// with its message, and the elements made are added together at the end.
import { encodeBase64 } from "../../platform/core/base64";
import { Mat4 } from "../../platform/core/mat4";
import { baseName, contentTypeFor, nameWithoutExtension } from "../../platform/core/paths";
import { sha256, toHex } from "../../platform/sha256";
import type { PlanElement } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { readDocument } from "../../document/syntax/layout_reader";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { readGlb, readGltf, type GltfReadOptions, type GltfReadResult } from "../formats/mesh/gltf_read";
import { readMtl, readObj, type MtlMaterial } from "../formats/mesh/obj";
import { pngDataUrl } from "../formats/mesh/png_write";
import { readR16 } from "../formats/mesh/r16";
import { readStl, stlToMesh, type StlReadResult } from "../formats/mesh/stl";
import { readTds } from "../formats/mesh/tds_read";
import { readThreeMf } from "../formats/mesh/threemf_read";
import { dxfToGroup } from "../formats/vector/dxf_convert";
import { readDxf } from "../formats/vector/dxf_read";
import { readHpgl } from "../formats/vector/hpgl";
import { readSvg } from "../formats/vector/svg_read";
import { fileExtension, IMAGE_EXTENSIONS, inImportOrder } from "./import_rank";
import { fillIn, importText } from "./import_texts";
import { groupNode, imageNode, meshNode, textureNode } from "./import_elements";

export interface DroppedFile {
  name: string;
  bytes: Uint8Array;
}

/** What a plan document file does to the open plan. */
export type PlanAction = "cancel" | "insert" | "replace" | "new-tab";

export type UpAxis = "y" | "z";

/** What the batch needs of the window it imports into. */
export interface ImportServices {
  canEdit(): boolean;
  report(kind: "info" | "warning" | "error", text: string): void;
  /** The pixel size of a picture, none when it cannot be decoded. */
  pictureSize(bytes: Uint8Array, mimeType: string): Promise<{ width: number; height: number } | undefined>;
  /** Makes the picture (a data URL) the texture of that id. */
  registerPicture(id: string, dataUrl: string): void;
  askPlanAction(question: "plan" | "legacy"): Promise<PlanAction>;
  replacePlan(file: DroppedFile): Promise<void>;
  openInNewTab(file: DroppedFile): Promise<void>;
  /** The plan elements of a plan document's root items. */
  planElements(root: DocumentNode): PlanElement[];
  /** A track-system library document: loaded for the session, and installed when the user wants. */
  importModule(root: DocumentNode, name: string): Promise<void>;
  /** The "Import STL" dialog; true on OK. */
  stlDialog(result: StlReadResult, mesh: TriMesh, name: string): Promise<boolean>;
  /** The "Import mesh" dialog: the meshes to add, none when cancelled. */
  meshDialog(mesh: TriMesh, title: string): Promise<TriMesh[] | undefined>;
  /** The "Import" placement dialog: the transform, none when cancelled. */
  placementDialog(preview: readonly TriMesh[], summary: string, up: UpAxis): Promise<Mat4 | undefined>;
  /** Makes an element of a document node in the plan's context. */
  build(node: DocumentNode): PlanElement;
  /** Adds the elements in one undo step; selects them when there is more than one. */
  addElements(elements: PlanElement[]): void;
  refreshView(): void;
}

/** A batch being processed: its files by name, the MTL materials and picture ids seen so far, the elements made. */
class ImportBatch {
  readonly collected: PlanElement[] = [];
  readonly materials = new Map<string, MtlMaterial>();
  readonly pictures = new Map<string, string>();

  constructor(
    readonly files: readonly DroppedFile[],
    readonly services: ImportServices,
  ) {}

  /** A file of the batch by its full name, else by its bare file name. */
  file(name: string): Uint8Array | undefined {
    const full = this.files.find((f) => f.name === name);
    if (full) return full.bytes;
    const bare = baseName(name.replace(/\\/g, "/"));
    return this.files.find((f) => baseName(f.name.replace(/\\/g, "/")) === bare)?.bytes;
  }

  add(nodes: readonly DocumentNode[]): void {
    for (const node of nodes) this.collected.push(this.services.build(node));
  }
}

function pictureId(name: string, bytes: Uint8Array): string {
  return `${name === "" ? "clipboard" : name}-${toHex(sha256(bytes)).slice(0, 16)}`;
}

async function importImage(batch: ImportBatch, file: DroppedFile): Promise<void> {
  const { services } = batch;
  try {
    const mimeType = contentTypeFor(file.name);
    const size = await services.pictureSize(file.bytes, mimeType);
    if (size === undefined && file.bytes.length === 0) throw new Error("the file is empty");
    const id = pictureId(file.name, file.bytes);
    const dataUrl = `data:${mimeType};base64,${encodeBase64(file.bytes)}`;
    services.registerPicture(id, dataUrl);
    batch.pictures.set(baseName(file.name), id);
    const width = size?.width ?? 100;
    const height = size?.height ?? 100;
    batch.add([textureNode(id, width, height, dataUrl), imageNode(id, width, height)]);
    services.report("info", fillIn(importText("image-inserted", "Inserted image: {0}"), file.name));
  } catch (error) {
    console.error("Failed to load image:", error);
    services.report("error", fillIn(importText("image-failed", "Failed to load image: {0}"), file.name));
  }
}

async function importPlanDocument(batch: ImportBatch, file: DroppedFile): Promise<void> {
  const { services } = batch;
  const root = readDocument(file.bytes);
  if (root === undefined) throw new Error(`${file.name} is not a layout document`);
  if (root._type === "Module") {
    await services.importModule(root, file.name);
    return;
  }
  const action = await services.askPlanAction("plan");
  if (action === "replace") await services.replacePlan(file);
  else if (action === "new-tab") await services.openInNewTab(file);
  else if (action === "insert" && services.canEdit()) batch.collected.push(...services.planElements(root));
}

async function importLegacyPlan(batch: ImportBatch, file: DroppedFile): Promise<void> {
  const action = await batch.services.askPlanAction("legacy");
  if (action === "replace") await batch.services.replacePlan(file);
  else if (action === "new-tab") await batch.services.openInNewTab(file);
}

async function importStl(batch: ImportBatch, file: DroppedFile): Promise<void> {
  const result = readStl(file.bytes);
  if (!result.ok) throw new Error(result.message);
  if (result.message !== "") batch.services.report("warning", `${file.name}: ${result.message}`);
  const mesh = stlToMesh(result);
  if (!(await batch.services.stlDialog(result, mesh, file.name))) return;
  const meshes = await batch.services.meshDialog(mesh, file.name);
  batch.add((meshes ?? []).map((m) => meshNode(m)));
}

function importMtl(batch: ImportBatch, file: DroppedFile): void {
  const materials = readMtl(new TextDecoder().decode(file.bytes));
  for (const [name, material] of materials) batch.materials.set(name, material);
  batch.services.report("info", fillIn(importText("materials-added", "Materials added: {0}"), [...materials.keys()].join(", ")));
}

function importObj(batch: ImportBatch, file: DroppedFile): void {
  const result = readObj(new TextDecoder().decode(file.bytes), batch.materials, (map) => batch.pictures.get(map));
  for (const warning of result.warnings) console.warn(`${file.name}: ${warning}`);
  if (result.parts.length === 0) throw new Error("no faces");
  batch.add(result.parts.map((part) => meshNode(part.mesh)));
}

/** The glTF reader's options for a file of the batch. */
function gltfOptions(batch: ImportBatch, file: DroppedFile, transform?: Mat4): { json: unknown; options: GltfReadOptions } {
  const options: GltfReadOptions = {
    externalFile: (uri) => batch.file(uri),
    registerTexture: (id, dataUri) => {
      batch.services.registerPicture(id, dataUri);
      batch.add([textureNode(id, 0, 0, dataUri)]);
      return id;
    },
    fileName: file.name,
  };
  if (transform) options.transform = transform;
  if (fileExtension(file.name) === "glb") {
    const parts = readGlb(file.bytes);
    if (parts.binary) options.binaryChunk = parts.binary;
    return { json: parts.json, options };
  }
  return { json: JSON.parse(new TextDecoder().decode(file.bytes)), options };
}

function gltfSummary(result: GltfReadResult): string {
  const parts = [fillIn(importText("summary-meshes", "{0} meshes"), String(result.meshCount))];
  if (result.lampCount > 0) parts.push(fillIn(importText("summary-lamps", "{0} lamps"), String(result.lampCount)));
  if (result.cameraCount > 0) parts.push(fillIn(importText("summary-cameras", "{0} cameras"), String(result.cameraCount)));
  return parts.join(", ");
}

function allMeshes(result: GltfReadResult): TriMesh[] {
  const out: TriMesh[] = [];
  const walk = (groups: GltfReadResult["roots"], parent: Mat4) => {
    for (const group of groups) {
      const world = parent.multiply(group.pose);
      for (const mesh of group.meshes) out.push(mesh.transformed(world));
      walk(group.children, world);
    }
  };
  walk(result.roots, Mat4.identity());
  return out;
}

async function importGltf(batch: ImportBatch, file: DroppedFile): Promise<void> {
  try {
    // Read once for the preview without registering pictures, then again with the chosen transform.
    const first = gltfOptions(batch, file);
    delete first.options.registerTexture;
    const preview = readGltf(first.json, first.options);
    const transform = await batch.services.placementDialog(allMeshes(preview), gltfSummary(preview), "y");
    if (transform === undefined) return;
    const { json, options } = gltfOptions(batch, file, transform);
    const result = readGltf(json, options);
    batch.add([groupNode(nameWithoutExtension(file.name), result.roots)]);
  } catch (error) {
    console.error("Failed to import glTF", error);
    batch.services.report("error", fillIn(importText("gltf-failed", "Failed to import glTF: {0}"), error instanceof Error ? error.message : String(error)));
  }
}

async function importThreeMf(batch: ImportBatch, file: DroppedFile): Promise<void> {
  try {
    // Read once for the preview without registering pictures, then again with the chosen transform.
    const preview = await readThreeMf(file.bytes, { fileName: file.name });
    const meshes = preview.roots.flatMap((group) => group.meshes);
    const summary = fillIn(importText("summary-meshes", "{0} meshes"), String(preview.meshCount));
    const transform = await batch.services.placementDialog(meshes, summary, "z");
    if (transform === undefined) return;
    const result = await readThreeMf(file.bytes, {
      fileName: file.name,
      transform,
      registerTexture: (id, dataUrl) => {
        batch.services.registerPicture(id, dataUrl);
        batch.add([textureNode(id, 0, 0, dataUrl)]);
        return id;
      },
    });
    batch.add([groupNode(nameWithoutExtension(file.name), result.roots)]);
  } catch (error) {
    console.error("Failed to import 3MF", error);
    batch.services.report("error", fillIn(importText("3mf-failed", "Failed to import 3MF: {0}"), error instanceof Error ? error.message : String(error)));
  }
}

/** The per-format import of a file that is neither a picture nor a plan. */
async function importByFormat(batch: ImportBatch, file: DroppedFile, extension: string): Promise<void> {
  switch (extension) {
    case "stl":
      return importStl(batch, file);
    case "mtl":
      return importMtl(batch, file);
    case "obj":
      return importObj(batch, file);
    case "gltf":
    case "glb":
      return importGltf(batch, file);
    case "3mf":
      return importThreeMf(batch, file);
    case "3ds": {
      const meshes = readTds(file.bytes, (map) => batch.pictures.get(map));
      if (meshes.length === 0) throw new Error("no faces");
      batch.add(meshes.map((part) => meshNode(part.mesh)));
      return;
    }
    case "r16": {
      // The picture becomes a texture named by the file, for materials that name it.
      const picture = readR16(file.bytes);
      const dataUrl = pngDataUrl(picture.width, picture.height, picture.rgba);
      batch.services.registerPicture(file.name, dataUrl);
      batch.add([textureNode(file.name, picture.width, picture.height, dataUrl)]);
      return;
    }
    case "dxf": {
      const drawing = readDxf(new TextDecoder().decode(file.bytes));
      const { group, log } = dxfToGroup(drawing, nameWithoutExtension(file.name));
      for (const line of [...drawing.warnings, ...log]) console.warn(`${file.name}: ${line}`);
      batch.add([group]);
      return;
    }
    case "plt":
    case "hpgl": {
      const { group, log } = readHpgl(file.bytes, nameWithoutExtension(file.name));
      for (const line of log) console.info(`${file.name}: ${line}`);
      batch.add([group]);
      return;
    }
    case "svg": {
      const { group, log } = readSvg(new TextDecoder().decode(file.bytes), nameWithoutExtension(file.name));
      for (const line of log) console.warn(`${file.name}: ${line}`);
      if (group === undefined) {
        batch.services.report("error", fillIn(importText("svg-failed", "Failed to import SVG: {0}"), log.at(-1) ?? file.name));
        return;
      }
      batch.add([group]);
      return;
    }
    case "bin":
      // The buffers of glTF files; they are read when a glTF file of the batch names them.
      return;
    default:
      throw new Error(fillIn(importText("unknown-type", "{0} cannot be imported: unknown file type"), file.name));
  }
}

async function importOne(batch: ImportBatch, file: DroppedFile): Promise<void> {
  const { services } = batch;
  const extension = fileExtension(file.name);
  if (IMAGE_EXTENSIONS.has(extension)) {
    if (services.canEdit()) await importImage(batch, file);
    return;
  }
  if (extension === "qzf") {
    try {
      await importPlanDocument(batch, file);
    } catch (error) {
      services.report("error", fillIn(importText("qzf-failed", "Failed to import QZF: {0}"), error instanceof Error ? error.message : String(error)));
    }
    return;
  }
  if (extension === "inv") {
    services.report("warning", fillIn(importText("inventory-file", "{0} is an inventory file: load it in the inventory dialog"), file.name));
    return;
  }
  if (extension !== "qln" && !services.canEdit()) return;
  try {
    if (extension === "qln") await importLegacyPlan(batch, file);
    else await importByFormat(batch, file, extension);
  } catch (error) {
    console.error(`Failed to import ${file.name}:`, error);
    services.report("error", fillIn(importText("file-failed", "Failed to import {0}: {1}"), file.name, error instanceof Error ? error.message : String(error)));
  }
}

/** Processes the batch in rank order, then adds the elements made. */
export async function importFiles(files: readonly DroppedFile[], services: ImportServices): Promise<void> {
  const batch = new ImportBatch(files, services);
  for (const file of inImportOrder(files)) await importOne(batch, file);
  if (batch.collected.length > 0) services.addElements(batch.collected);
  services.refreshView();
}
