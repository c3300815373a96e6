// The editor's scene: the render layers in their order, and the rebuild that
// draws every visible element into "plan" (or "animations", or the end of
// "plan"), its markers, the selection and its related set split out into
// "selection" during drags and modes, display-style variants per layer, and
// the outlines of the selection and the edit-container chain, and into
// "unselected" the parts of drawings shown only while their element is not
// selected (redrawn with the selection, the plan left as it is).
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { LayerDisplay, LayerSet } from "../../document/plan/layers";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { displayVariant, type DisplayVariant } from "../../render/scene/display_variants";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import { RenderGroup, RenderObject } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import { linePath, overlayGroup } from "./drawing_helpers";
import { DrawingWithUnselectedPart, type ElementKinds } from "./element_kinds";

/** The editor's layers in the order they are created. */
export const EDITOR_LAYERS: readonly string[] = [
  "grid",
  "plan",
  "unselected",
  "animations",
  "animation_stamps",
  "markers",
  "hints_below",
  "selection",
  "guidelines",
  "hints",
  "handles",
  "debug",
  "dynamic",
  "presence",
];

const OVERLAYS = new Set(["grid", "hints_below", "guidelines", "hints", "handles", "debug", "dynamic", "presence"]);
const OUTLINE_GROWTH = 3;
const AXIS_RED: Rgba = { r: 1, g: 0, b: 0, a: 1 };
const AXIS_GREEN: Rgba = { r: 0, g: 1, b: 0, a: 1 };
const AXIS_BLUE: Rgba = { r: 0, g: 0, b: 1, a: 1 };
const OUTLINE: Rgba = { r: 0.2, g: 0.4, b: 1, a: 1 };
const CONTAINER_OUTLINE: Rgba = { r: 0.6, g: 0.6, b: 0.6, a: 1 };

const VARIANTS: Record<Exclude<LayerDisplay, "normal">, DisplayVariant> = { faint: "faint", wireframe: "features", mesh: "mesh", xray: "xray" };

export function createEditorScene(): Scene {
  const scene = new Scene();
  for (const id of EDITOR_LAYERS) scene.createLayer(id, OVERLAYS.has(id) ? { notInExtent: true, notPickable: true, noShadow: true } : {});
  return scene;
}

/** The axis-arrow length of an outline: 0.35 × the smallest box size, within 10 to 50. */
export function axisArrowLength(box: Box3): number {
  const size = box.size();
  return Math.min(50, Math.max(10, 0.35 * Math.min(size.x, size.y, size.z)));
}

/** The box grown by 3 with the x, y and z arrows from its lower corner. */
export function outlineDrawing(box: Box3, color: Rgba = OUTLINE, arrows = true): RenderGroup {
  const mesh = new RenderMesh(LINES);
  const b = box.grow(OUTLINE_GROWTH);
  const corner = (k: number) => new Vec3(k & 1 ? b.upper.x : b.lower.x, k & 2 ? b.upper.y : b.lower.y, k & 4 ? b.upper.z : b.lower.z);
  for (const [i, j] of [[0, 1], [1, 3], [3, 2], [2, 0], [4, 5], [5, 7], [7, 6], [6, 4], [0, 4], [1, 5], [2, 6], [3, 7]] as const) {
    linePath([corner(i), corner(j)], color, false, mesh);
  }
  if (arrows) {
    const length = axisArrowLength(box);
    const o = b.lower;
    linePath([o, o.add(new Vec3(length, 0, 0))], AXIS_RED, false, mesh);
    linePath([o, o.add(new Vec3(0, length, 0))], AXIS_GREEN, false, mesh);
    linePath([o, o.add(new Vec3(0, 0, length))], AXIS_BLUE, false, mesh);
  }
  return overlayGroup(mesh);
}

/** What one rebuild needs to know of the editor. */
export interface SceneInputs {
  scene: Scene;
  kinds: ElementKinds;
  layers: LayerSet | undefined;
  /** The elements of the plan, top level first. */
  elements: readonly PlanElement[];
  find(id: string): PlanElement | undefined;
  selected: readonly PlanElement[];
  related: ReadonlySet<string>;
  /** Draw the selection and its related set apart (drags, modes). */
  split: boolean;
  editContainerChain: readonly PlanElement[];
  is3d: boolean;
  /** Extra drawings of the active mode for the "selection" layer. */
  overlays: readonly RenderObject[];
}

/** An object standing for another drawn in a display style. */
class VariantObject extends RenderGroup {}

/** A drawing's part shown only while its element is not selected. */
interface UnselectedPart {
  id: string;
  object: RenderObject;
}

export class SceneBuilder {
  /** How many full and selection rebuilds ran (diagnostics). */
  fullRebuilds = 0;
  selectionRebuilds = 0;
  private selectionSplit = false;
  /** The ids drawn apart by the last full rebuild. */
  private apartIds = "";
  /** The unselected-only parts of the drawings the last full rebuild put into the plan. */
  private planParts: UnselectedPart[] = [];

  get isSelectionSplit(): boolean {
    return this.selectionSplit;
  }

  private layerOf(element: PlanElement, layers: LayerSet | undefined): { visible: boolean; display: LayerDisplay } {
    let display: LayerDisplay = "normal";
    for (let e: PlanElement | undefined = element; e !== undefined; e = e.parent) {
      if (!(e instanceof PositionedElement) || e.layer === undefined) continue;
      const layer = layers?.get(e.layer);
      if (layer === undefined) continue;
      if (!layer.visible) return { visible: false, display };
      if (display === "normal") display = layer.display;
    }
    return { visible: true, display };
  }

  /** The element's drawing (its cached one when there is one) and its unselected-only part, both in a display style. */
  private drawingOf(element: PositionedElement, kinds: ElementKinds, display: LayerDisplay): { drawing: RenderObject; part: RenderObject | undefined } | undefined {
    const cached: unknown = element.caches.drawing2d;
    let drawing: RenderObject | undefined = cached instanceof RenderObject ? cached : undefined;
    if (drawing === undefined) {
      drawing = kinds.of(element).drawing(element, "normal");
      if (drawing instanceof RenderGroup) element.caches.drawing2d = drawing;
      if (drawing !== undefined) drawing.data = element.id;
    }
    if (drawing === undefined) return undefined;
    const part = drawing instanceof DrawingWithUnselectedPart ? drawing.unselectedPart : undefined;
    if (part !== undefined) part.data = element.id;
    if (display === "normal") return { drawing, part };
    const styled = (object: RenderObject) => {
      const variant = new VariantObject(displayVariant(object, VARIANTS[display]));
      variant.data = element.id;
      return variant;
    };
    return { drawing: styled(drawing), part: part === undefined ? undefined : styled(part) };
  }

  /** The element and its visible descendants, each element's drawing with its own layer style (unselected-only parts into `parts`). */
  private drawTree(element: PlanElement, inputs: SceneInputs, into: RenderObject[], parts: UnselectedPart[], skip: ReadonlySet<string> = new Set()): void {
    if (skip.has(element.id)) return;
    const { visible, display } = this.layerOf(element, inputs.layers);
    if (!visible) return;
    if (element instanceof PositionedElement) {
      const drawn = this.drawingOf(element, inputs.kinds, display);
      if (drawn !== undefined) into.push(drawn.drawing);
      if (drawn?.part !== undefined) parts.push({ id: element.id, object: drawn.part });
      if (inputs.kinds.of(element).drawsOwnChildren(element)) return;
    }
    for (const child of element.children ?? []) if (child instanceof PositionedElement) this.drawTree(child, inputs, into, parts, skip);
  }

  private clear(inputs: SceneInputs, ids: readonly string[]): void {
    for (const id of ids) inputs.scene.clearLayer(id);
  }

  rebuild(inputs: SceneInputs): void {
    this.fullRebuilds++;
    const scene = inputs.scene;
    this.clear(inputs, ["plan", "animations", "markers"]);
    const apart = this.apartOf(inputs);
    this.apartIds = [...apart].join(",");
    this.planParts = [];
    const last: RenderObject[] = [];
    for (const element of inputs.elements) {
      if (!(element instanceof PositionedElement) || apart.has(element.id)) continue;
      const kind = inputs.kinds.of(element);
      const objects: RenderObject[] = [];
      this.drawTree(element, inputs, objects, this.planParts, apart);
      const target = kind.isAnimated(element) ? "animations" : !inputs.is3d && kind.drawsLast(element) ? last : "plan";
      for (const object of objects) {
        if (target === last) last.push(object);
        else scene.addObject(target as string, object);
      }
      const marker = kind.alwaysMarker(element);
      if (marker !== undefined && this.layerOf(element, inputs.layers).visible) scene.addObject("markers", marker);
    }
    for (const object of last) scene.addObject("plan", object);
    this.selectionSplit = inputs.split;
    this.drawSelection(inputs, apart);
  }

  private apartOf(inputs: SceneInputs): Set<string> {
    const apart = new Set<string>();
    if (inputs.split) {
      for (const element of inputs.selected) apart.add(element.id);
      for (const id of inputs.related) apart.add(id);
    }
    return apart;
  }

  /**
   * Redraws only "unselected", "selection" and "dynamic"; answers false when that is not
   * enough (the elements drawn apart from the plan changed), so that a full
   * rebuild is needed.
   */
  rebuildSelection(inputs: SceneInputs): boolean {
    const apart = this.apartOf(inputs);
    if (inputs.split !== this.selectionSplit || [...apart].join(",") !== this.apartIds) return false;
    this.selectionRebuilds++;
    this.drawSelection(inputs, apart);
    return true;
  }

  /** Draws "unselected", "selection" and "dynamic" anew. */
  private drawSelection(inputs: SceneInputs, apart: ReadonlySet<string>): void {
    const scene = inputs.scene;
    this.clear(inputs, ["unselected", "selection", "dynamic"]);
    const parts = [...this.planParts];
    if (inputs.split) {
      for (const id of apart) {
        const element = inputs.find(id);
        if (element === undefined) continue;
        const objects: RenderObject[] = [];
        this.drawTree(element, inputs, objects, parts);
        for (const object of objects) scene.addObject("selection", object);
      }
    }
    const selected = new Set(inputs.selected.map((element) => element.id));
    for (const part of parts) if (!selected.has(part.id)) scene.addObject("unselected", part.object);
    const single = inputs.selected.length === 1 && !inputs.split ? inputs.selected[0] : undefined;
    if (single instanceof PositionedElement) {
      const marker = inputs.kinds.of(single).selectedMarker(single);
      if (marker !== undefined) {
        marker.data = single.id;
        scene.addObject("selection", marker);
      }
    }
    for (const overlay of inputs.overlays) scene.addObject("selection", overlay);
    for (const element of inputs.selected) {
      if (element instanceof PositionedElement) scene.addObject("dynamic", outlineDrawing(inputs.kinds.bounds(element)));
    }
    for (const container of inputs.editContainerChain) {
      if (container instanceof PositionedElement) scene.addObject("dynamic", outlineDrawing(inputs.kinds.bounds(container), CONTAINER_OUTLINE, false));
    }
  }
}

/** The bounds of the visible elements' drawings and boxes. */
export function elementsBounds(elements: readonly PlanElement[], kinds: ElementKinds): Box3 {
  const box = new Box3();
  for (const element of elements) if (element instanceof PositionedElement) box.addBox(kinds.bounds(element));
  return box;
}
