// The plan's texture records as the texture manager takes them: each `Texture`
// record of a plan read (or of a pasted library) is registered under its name
// from its picture, replacing a user texture of that name whose picture
// differs; a built-in texture of that name is never replaced. Only PNG and
// JPEG data URLs of bounded length are taken: never a network address.
// Before a plan is written its records are made anew from the user textures
// its elements use; copied elements carry the records of theirs in a `Lib`
// record, and a pasted one is registered as a plan read is.
import { BillboardTree } from "../../document/elements/billboard_tree";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { TextureElement } from "../../document/elements/texture_element";
import { TriElement } from "../../document/elements/tri_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { Image2d } from "../../document/drawing/image2d";
import { LIB_TYPE, newLibContainer } from "../../document/plan/lib_container";
import type { PlanTextureHooks } from "../../document/plan/plan_document";
import type { PlanModel } from "../../document/plan/plan_model";
import { MaterialValue } from "../../document/properties/material_value";
import { ArrayValue, ParameterSet } from "../../document/properties/parameter_set";
import { TextureValue, type ParameterValue } from "../../document/properties/parameter_value";
import { notify } from "../../platform/notices";
import { LOADED, type TextureEntry } from "../../render/textures/texture_store";
import { TriangleMesh } from "../solids/triangle_mesh";

/** The longest picture a record may carry (about 36 MB of image bytes in base64). */
export const MAX_RECORD_URL_LENGTH = 48 * 1024 * 1024;

const TAKEN = /^data:image\/(png|jpeg)[;,]/i;

/** What the library asks of the texture manager. */
export interface TextureRegistrar {
  /** The source the texture of that name was loaded from; none when there is no such texture. */
  srcOf(id: string): string | undefined;
  /** Whether the name is a built-in texture (a file of the texture folder or a generated one). */
  isBuiltIn(id: string): boolean;
  remove(id: string): void;
  loadUrl(id: string, src: string): void;
  entry(id: string): TextureEntry | undefined;
  /** The texture's image as a PNG data URL; empty when it cannot be drawn. */
  drawnDataUrl(id: string): string;
}

/** The record's picture when the library takes it: a PNG or JPEG data URL within the length bound. */
export function recordPicture(record: TextureElement): string | undefined {
  const url = record.dataUrl;
  return url.length <= MAX_RECORD_URL_LENGTH && TAKEN.test(url) ? url : undefined;
}

/** Registers every texture record with the manager; answers the names registered. */
export function registerTextureRecords(textures: TextureRegistrar, records: readonly PlanElement[]): string[] {
  const registered: string[] = [];
  for (const record of records) {
    if (!(record instanceof TextureElement) || record.name === "") continue;
    const picture = recordPicture(record);
    if (picture === undefined) {
      if (record.dataUrl !== "") console.warn(`The texture "${record.name}" of the plan is not a PNG or JPEG picture and was not loaded.`);
      continue;
    }
    if (textures.isBuiltIn(record.name)) continue;
    const current = textures.srcOf(record.name);
    if (current === picture) continue;
    if (current !== undefined) textures.remove(record.name);
    textures.loadUrl(record.name, picture);
    registered.push(record.name);
  }
  return registered;
}

/** The plan's hooks for the texture manager: a plan read registers its texture records, a plan written first updates them. */
export function planTextureHooks(textures: TextureRegistrar): PlanTextureHooks {
  const updater = new TextureRecordUpdater(textures);
  return {
    registerTextures: (records) => void registerTextureRecords(textures, records),
    updateRecords: (model) => updater.update(model),
  };
}

/** Every texture name the elements use, at any depth: texture and material parameters, pictures, meshes and their materials. */
export function usedTextureNames(elements: readonly PlanElement[]): Set<string> {
  const used = new Set<string>();
  const add = (name: string | undefined) => {
    if (name !== undefined && name !== "") used.add(name);
  };
  const addValue = (value: ParameterValue) => {
    if (value instanceof TextureValue) add(value.value);
    else if (value instanceof MaterialValue) add(value.material?.texture);
    else if (value instanceof ArrayValue) value.entries.forEach(addValue);
    else if (value instanceof ParameterSet) for (const inner of value.values.values()) addValue(inner);
  };
  const visit = (element: PlanElement) => {
    if (element instanceof ParametricElement) addValue(element.parameters);
    if (element instanceof TriElement || element instanceof BillboardTree) add(element.texture);
    if (element instanceof Image2d) add(element.textureId);
    if (element instanceof TriangleMesh) element.mesh.textures().forEach(add);
    element.children?.forEach(visit);
  };
  elements.forEach(visit);
  return used;
}

/** The plan's `Texture` records in document order: at top level and inside its library containers. */
function planRecords(model: PlanModel): TextureElement[] {
  const held = model.elements.flatMap((element) => (element.type === LIB_TYPE ? (element.children ?? []) : [element]));
  return held.filter((element): element is TextureElement => element instanceof TextureElement);
}

/** A user texture the manager has loaded (not a file of the texture folder, a generated or a run-time one). */
function loadedUserTexture(textures: TextureRegistrar, name: string): TextureEntry | undefined {
  const entry = textures.entry(name);
  return entry !== undefined && entry.state === LOADED && !entry.builtIn && !entry.generated && entry.image !== undefined ? entry : undefined;
}

function sameRecord(record: TextureElement, entry: TextureEntry): boolean {
  return record.dataUrl === entry.src && record.width === entry.width && record.height === entry.height;
}

/**
 * Before a plan is written, brings its `Texture` records in line with the user
 * textures its elements use: a record stays while its name is used and its
 * picture and size are the manager's (the first such of its name); every other
 * used, loaded user texture gets a new record in `Lib` (its own PNG or JPEG
 * data URL, else its image drawn as PNG, remembered while its source stays).
 * A record whose texture the manager does not hold (not loaded or refused) is
 * kept as read. A texture that cannot be drawn keeps its earlier record, or
 * the user is told it was not saved: no record with an empty picture is
 * written. The change is one silent update, outside the undo history.
 */
export class TextureRecordUpdater {
  /** Picture made per texture, while the texture's source stays the same. */
  private readonly pictures = new Map<string, { src: string; url: string }>();
  /** Names already reported as not saved, with the source they had. */
  private readonly reported = new Map<string, string>();

  constructor(private readonly textures: TextureRegistrar) {}

  update(model: PlanModel): void {
    const used = usedTextureNames(model.elements);
    const records = planRecords(model);
    const kept = new Map<string, TextureElement>();
    const recorded = new Map<string, TextureElement>();
    for (const record of records) {
      if (!used.has(record.name) || kept.has(record.name) || this.textures.isBuiltIn(record.name)) continue;
      if (!recorded.has(record.name)) recorded.set(record.name, record);
      const entry = loadedUserTexture(this.textures, record.name);
      if (entry === undefined || sameRecord(record, entry)) kept.set(record.name, record);
    }
    const made: TextureElement[] = [];
    const lost: string[] = [];
    for (const name of used) {
      if (kept.has(name)) continue;
      const earlier = recorded.get(name);
      const entry = loadedUserTexture(this.textures, name);
      if (entry === undefined) continue;
      const url = this.picture(entry);
      if (url !== "") made.push(newRecord(name, entry, url));
      else if (earlier !== undefined) kept.set(name, earlier);
      else if (this.reported.get(name) !== entry.src) {
        this.reported.set(name, entry.src);
        lost.push(name);
      }
    }
    if (lost.length > 0) notify("warning", "These textures could not be saved with the plan", { key: "texture-library/not-saved", detail: lost.join(", ") });
    const stale = records.filter((record) => kept.get(record.name) !== record);
    if (stale.length > 0 || made.length > 0) replaceRecords(model, stale, made);
  }

  /** The texture's picture for a record (`recordPictureOf`), remembered while its source stays. */
  private picture(entry: TextureEntry): string {
    const remembered = this.pictures.get(entry.id);
    if (remembered !== undefined && remembered.src === entry.src) return remembered.url;
    const url = recordPictureOf(this.textures, entry);
    this.pictures.set(entry.id, { src: entry.src, url });
    return url;
  }
}

/** A loaded texture's picture for a record: its own PNG or JPEG data URL, else its image drawn; empty when it cannot be drawn. */
function recordPictureOf(textures: TextureRegistrar, entry: TextureEntry): string {
  if (TAKEN.test(entry.src)) return entry.src;
  const drawn = textures.drawnDataUrl(entry.id);
  return TAKEN.test(drawn) ? drawn : "";
}

/**
 * The `Lib` record copied elements carry: one `Texture` record per user texture
 * they use (its id is the texture's name), from the texture manager's picture,
 * else from the plan's record of that name; none when they use no such texture.
 */
export function copiedTextureLibrary(textures: TextureRegistrar, elements: readonly PlanElement[], model: PlanModel): DocumentNode | undefined {
  const lib = newLibContainer();
  const records = planRecords(model);
  for (const name of usedTextureNames(elements)) {
    if (textures.isBuiltIn(name)) continue;
    const entry = loadedUserTexture(textures, name);
    const url = entry === undefined ? "" : recordPictureOf(textures, entry);
    const held = records.find((record) => record.name === name && recordPicture(record) !== undefined);
    const record = url !== "" ? newRecord(name, entry!, url) : held === undefined ? undefined : newRecord(name, held, held.dataUrl);
    if (record === undefined) continue;
    record.id = name;
    record.parent = lib;
    lib.children!.push(record);
  }
  return lib.children!.length === 0 ? undefined : lib.toNode(false);
}

/**
 * Registers the `Texture` records of a pasted `Lib` element as a plan read
 * does; when that replaces user textures of the same names the user is told.
 */
export function registerPastedTextures(textures: TextureRegistrar, lib: PlanElement): void {
  const records = (lib.children ?? []).filter((child): child is TextureElement => child instanceof TextureElement);
  const before = new Map(records.map((record) => [record.name, textures.srcOf(record.name)]));
  const replaced = registerTextureRecords(textures, records).filter((name) => before.get(name) !== undefined);
  if (replaced.length > 0) notify("info", "The pasted textures replaced your textures of the same name", { key: "texture-library/replaced-by-paste", detail: replaced.join(", ") });
}

function newRecord(name: string, entry: { width?: number; height?: number }, dataUrl: string): TextureElement {
  const record = new TextureElement();
  record.name = name;
  record.width = entry.width ?? 0;
  record.height = entry.height ?? 0;
  record.dataUrl = dataUrl;
  return record;
}

/** Removes the stale records and adds the new ones to `Lib` (each with a fresh id), silently. */
function replaceRecords(model: PlanModel, stale: readonly TextureElement[], made: readonly TextureElement[]): void {
  model.beginSilentUpdate();
  try {
    const topLevel = stale.filter((record) => record.parent === undefined);
    if (topLevel.length > 0) model.delete(topLevel);
    const inLib = stale.filter((record) => record.parent !== undefined);
    if (inLib.length === 0 && made.length === 0) return;
    const lib = model.libContainer(true)!;
    const updated = lib.clone();
    const dropped = new Set(inLib.map((record) => record.id));
    const children = (updated.children ?? []).filter((child) => !(child instanceof TextureElement && dropped.has(child.id)));
    model.renumber(made);
    children.push(...made);
    for (const child of children) child.parent = updated;
    updated.children = children;
    model.replace(lib.id, updated);
  } finally {
    model.endSilentUpdate();
  }
}
