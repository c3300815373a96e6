// `Scene` and `RenderLayer`: render objects in named layers, placed instances of
// shared objects with their slot table and generations, the scene extent and
// scene-level picking (a hierarchy over the candidates after repeated picks).
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { materialProgramDefinition } from "../materials/material_program";
import { BoxTree } from "../../platform/core/box_tree";
import { PICK_ALL, PICK_NORMAL, PICK_SOLID, type PickHit, type PickMode, type PickRay } from "./pick";
import { RenderGroup, RenderInstance, type RenderObject } from "./render_object";

export interface LayerFlags {
  /** Its objects cast no shadow. */
  noShadow?: boolean;
  /** Left out of the scene extent unless all layers are asked for. */
  notInExtent?: boolean;
  notPickable?: boolean;
  /** Its lines stand in the world and take fog. */
  fogLines?: boolean;
}

/** Whether a mesh of the object is drawn by a material program that changes with time. */
function usesAnimatedMaterial(object: RenderObject): boolean {
  return object.meshes().some((mesh) => mesh.program !== undefined && materialProgramDefinition(mesh.program)?.animated === true);
}

export class RenderLayer {
  readonly id: string;
  visible: boolean;
  readonly objects: RenderObject[] = [];
  noShadow: boolean;
  notInExtent: boolean;
  notPickable: boolean;
  fogLines: boolean;
  /** Rises whenever an object is added to or removed from the layer. */
  revision = 0;
  /** The bounds of the objects, whether one is drawn by an animated program, and the content both were taken at (see `content`). */
  private summary: { content: string; box: Box3; animated: boolean } | undefined;

  constructor(id: string, flags: LayerFlags = {}, hidden = false) {
    this.id = id;
    this.visible = !hidden;
    this.noShadow = flags.noShadow ?? false;
    this.notInExtent = flags.notInExtent ?? false;
    this.notPickable = flags.notPickable ?? false;
    this.fogLines = flags.fogLines ?? false;
  }

  /** What the layer holds now: its revision and the change counts of its objects (which only rise). */
  content(): string {
    let changes = 0;
    for (const object of this.objects) changes += object.changeCounter;
    return `${this.revision}:${changes}`;
  }

  /** The bounds of the layer's objects, kept while its content stays (an object changed in place counts as a change). */
  objectBounds(): Box3 {
    return this.summarised().box;
  }

  /** Whether one of the layer's objects uses a material program that changes with time; kept like the bounds. */
  showsAnimatedMaterial(): boolean {
    return this.summarised().animated;
  }

  private summarised(): { content: string; box: Box3; animated: boolean } {
    const content = this.content();
    if (this.summary?.content === content) return this.summary;
    const box = new Box3();
    for (const object of this.objects) box.addBox(object.bounds());
    this.summary = { content, box, animated: this.objects.some(usesAnimatedMaterial) };
    return this.summary;
  }
}

/** The overlay layers of 2-D painter order, drawn after all other layers and the instances. */
export const OVERLAY_LAYERS: readonly string[] = ["hints_below", "selection", "hints", "handles", "dynamic", "guidelines", "presence"];

const PICKS_BEFORE_TREE = 8;
const PICK_ALL_RANGE = 10;
const PICK_ALL_SAME_DISTANCE = 0.5;

/** An empty object standing in a freed slot. */
class EmptyObject extends RenderGroup {}

export class Scene {
  readonly layers = new Map<string, RenderLayer>();
  readonly instances: RenderInstance[] = [];
  /** Shared object per slot. */
  readonly slots: RenderObject[] = [];
  readonly slotOf = new Map<RenderObject, number>();
  readonly freeSlots: number[] = [];
  /** Generation per slot: renderers rebuild a slot's buffers when it changed. */
  readonly slotGenerations: number[] = [];
  /** Rises with every new slot generation. */
  generation = 0;
  private pickTree: BoxTree<RenderObject> | undefined;
  private pickCount = 0;
  private candidates = new Map<PickMode, { list: RenderObject[]; set: Set<RenderObject> }>();

  constructor() {
    this.createLayer("static");
    this.createLayer("dynamic");
  }

  /** Drops the pick caches; every change of content calls it (the extent checks each layer's content itself). */
  contentChanged(): void {
    this.pickTree = undefined;
    this.pickCount = 0;
    this.candidates.clear();
  }

  /** Whether a visible object or instance uses a material program that changes with time (a view showing it redraws every frame). */
  showsAnimatedMaterial(): boolean {
    const visible = (id: string | undefined) => this.layers.get(id ?? "")?.visible === true;
    return (
      [...this.layers.values()].some((layer) => layer.visible && layer.showsAnimatedMaterial()) ||
      this.instances.some((instance) => visible(instance.layerId) && usesAnimatedMaterial(instance.object))
    );
  }

  createLayer(id: string, flags: LayerFlags = {}, hidden = false): RenderLayer {
    let layer = this.layers.get(id);
    if (!layer) {
      layer = new RenderLayer(id, flags, hidden);
      this.layers.set(id, layer);
      this.contentChanged();
    }
    return layer;
  }

  deleteLayer(id: string): void {
    if (this.layers.delete(id)) this.contentChanged();
  }

  layer(id: string): RenderLayer {
    const layer = this.layers.get(id);
    if (!layer) throw new Error(`no layer '${id}`);
    return layer;
  }

  isLayerVisible(id: string): boolean {
    return this.layer(id).visible;
  }

  setLayerVisible(id: string, visible: boolean): void {
    this.layer(id).visible = visible;
    this.contentChanged();
  }

  addObject(layerId: string, object: RenderObject): void {
    const layer = this.layer(layerId);
    object.layerId = layerId;
    layer.objects.push(object);
    layer.revision += 1;
    this.contentChanged();
  }

  addStatic(object: RenderObject): void {
    this.addObject("static", object);
  }

  removeObject(layerId: string, object: RenderObject): void {
    const layer = this.layer(layerId);
    const index = layer.objects.indexOf(object);
    if (index >= 0) {
      layer.objects.splice(index, 1);
      layer.revision += 1;
    }
    this.contentChanged();
  }

  removeFromHandles(object: RenderObject): void {
    if (this.layers.has("handles")) this.removeObject("handles", object);
  }

  /** Clears the layer's objects and the instances that obey it. */
  clearLayer(id: string): void {
    const layer = this.layers.get(id);
    if (!layer) return;
    if (layer.objects.length > 0) layer.revision += 1;
    layer.objects.length = 0;
    this.removeInstances(this.instances.filter((i) => i.layerId === id));
    this.contentChanged();
  }

  clearStaticAndDynamic(): void {
    this.clearLayer("static");
    this.clearLayer("dynamic");
  }

  private newGeneration(slot: number): void {
    this.generation += 1;
    this.slotGenerations[slot] = this.generation;
  }

  /** Gives each object seen the first time a slot (a freed one when there is one). */
  registerSharedObjects(objects: Iterable<RenderObject>): void {
    for (const object of objects) this.slotFor(object);
  }

  private slotFor(object: RenderObject): number {
    let slot = this.slotOf.get(object);
    if (slot !== undefined) return slot;
    slot = this.freeSlots.length > 0 ? this.freeSlots.pop()! : this.slots.length;
    this.slots[slot] = object;
    this.slotOf.set(object, slot);
    this.newGeneration(slot);
    return slot;
  }

  addInstance(object: RenderObject, transform: Mat4, data?: unknown, noShadow = false, layerId = "static"): RenderInstance {
    this.layer(layerId);
    const instance = new RenderInstance(object, transform);
    instance.data = data;
    instance.noShadow = noShadow;
    instance.layerId = layerId;
    instance.slot = this.slotFor(object);
    this.instances.push(instance);
    this.contentChanged();
    return instance;
  }

  removeInstances(instances: Iterable<RenderInstance>): void {
    const gone = new Set(instances);
    if (gone.size === 0) return;
    for (let i = this.instances.length - 1; i >= 0; i--) if (gone.has(this.instances[i]!)) this.instances.splice(i, 1);
    this.contentChanged();
  }

  /** Frees the slots of objects no instance uses any more; each freed slot gets a placeholder and a new generation. */
  releaseSharedObjects(objects: Iterable<RenderObject>): void {
    const used = new Set(this.instances.map((i) => i.object));
    for (const object of objects) {
      const slot = this.slotOf.get(object);
      if (slot === undefined || used.has(object)) continue;
      this.slotOf.delete(object);
      this.slots[slot] = new EmptyObject();
      this.freeSlots.push(slot);
      this.newGeneration(slot);
    }
    this.contentChanged();
  }

  markSharedObjectChanged(object: RenderObject): void {
    const slot = this.slotOf.get(object);
    if (slot === undefined) return;
    object.changed();
    this.newGeneration(slot);
    this.contentChanged();
  }

  clearInstancesAndSharedObjects(): void {
    this.instances.length = 0;
    this.slots.length = 0;
    this.slotOf.clear();
    this.freeSlots.length = 0;
    this.slotGenerations.length = 0;
    this.generation += 1;
    this.contentChanged();
  }

  /**
   * The bounds of the visible layers' objects and instances; notInExtent layers only when `all`.
   * Each layer keeps its objects' bounds while its content stays, so that an overlay redrawn every
   * frame (the handles) does not make every frame walk the whole plan.
   */
  extent(all = false): Box3 {
    const box = new Box3();
    const counts = (layer: RenderLayer | undefined) => layer !== undefined && layer.visible && (all || !layer.notInExtent);
    for (const layer of this.layers.values()) if (counts(layer)) box.addBox(layer.objectBounds());
    for (const instance of this.instances) if (counts(this.layers.get(instance.layerId ?? ""))) box.addBox(instance.bounds());
    return box;
  }

  /** Instances and objects that picking in that mode considers. */
  pickCandidates(mode: PickMode): RenderObject[] {
    return this.candidateSet(mode).list;
  }

  private candidateSet(mode: PickMode): { list: RenderObject[]; set: Set<RenderObject> } {
    let cached = this.candidates.get(mode);
    if (!cached) {
      const list = this.collectCandidates(mode);
      this.candidates.set(mode, (cached = { list, set: new Set(list) }));
    }
    return cached;
  }

  private collectCandidates(mode: PickMode): RenderObject[] {
    const pickable = (layer: RenderLayer | undefined) => layer !== undefined && layer.visible && !layer.notPickable;
    const out: RenderObject[] = [];
    for (const instance of this.instances) {
      if (!pickable(this.layers.get(instance.layerId ?? ""))) continue;
      if (mode === PICK_SOLID && instance.noShadow) continue;
      if (mode === PICK_NORMAL && instance.hiddenFromCamera) continue;
      out.push(instance);
    }
    for (const layer of this.layers.values()) if (pickable(layer)) out.push(...layer.objects.filter((o) => o.pickable));
    return out;
  }

  /** Builds the hierarchy over the candidates' bounds now (the ray tracer's preparation). */
  preparePicking(): void {
    this.pickTree ??= new BoxTree((o) => o.bounds(), this.pickCandidates(PICK_ALL));
  }

  /** The nearest hit in the scene, or none. */
  pick(ray: PickRay, detail = false, mode: PickMode = PICK_NORMAL): PickHit | undefined {
    this.pickCount += 1;
    if (!this.pickTree && this.pickCount > PICKS_BEFORE_TREE) this.preparePicking();
    let best: PickHit | undefined;
    const consider = (object: RenderObject) => {
      const hit = object.pick(ray, false, mode);
      if (hit && (!best || hit.distance < best.distance)) best = hit;
    };
    if (this.pickTree) {
      const allowed = this.candidateSet(mode).set;
      for (const visit of this.pickTree.rayWalk(ray)) {
        if (best !== undefined && visit.entry > best.distance) break;
        for (const o of visit.items) if (allowed.has(o)) consider(o);
      }
    } else {
      for (const object of this.pickCandidates(mode)) consider(object);
    }
    if (best && detail) return best.object.pick(ray, true, mode);
    return best;
  }

  /**
   * Every candidate's hit within 10 model units of the nearest, by distance where they
   * differ by more than 0.5, else smaller objects first.
   */
  pickAll(ray: PickRay, detail = false, mode: PickMode = PICK_NORMAL): PickHit[] {
    const hits = this.pickCandidates(mode)
      .map((o) => o.pick(ray, detail, mode))
      .filter((h): h is PickHit => h !== undefined)
      .sort((a, b) => a.distance - b.distance);
    if (hits.length === 0) return hits;
    const nearest = hits[0]!.distance;
    const size = (o: RenderObject) => {
      const box = o.bounds();
      if (box.isEmpty()) return Infinity;
      const s = box.size();
      return s.x * s.y + s.y * s.z + s.z * s.x;
    };
    return hits
      .filter((h) => h.distance - nearest <= PICK_ALL_RANGE)
      .sort((a, b) => (Math.abs(a.distance - b.distance) > PICK_ALL_SAME_DISTANCE ? a.distance - b.distance : size(a.object) - size(b.object)));
  }
}
