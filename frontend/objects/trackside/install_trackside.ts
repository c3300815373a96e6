// Joins signals, barriers and catenary poles to a window's editor: their
// kind, the anchoring of a signal, barrier, pole or track marker dropped on a
// track position, the context entry "Flip signal direction", the conditions
// evaluated every animation frame (a signal or barrier redraws only when its state changed,
// a swinging boom keeps the frames coming), and the "wires" layer with the
// overhead wire network, rebuilt after every change of the track, the poles
// or the plan scale (each pole's place kept while the track stands).
import type { PlanElement } from "../../document/elements/plan_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { parseTrackAddress } from "../../track/placed/track_address";
import { RefExt } from "../../track/placed/ref_ext";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { DragDrop } from "../../editor/interactions/element_drag";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { RenderGroup } from "../../render/scene/render_object";
import { addParametricObject } from "../framework/install_parametric";
import type { SolidEvaluator } from "../solids/solid_evaluator";
import { BARRIER_TYPE } from "./barrier";
import { POLE_TYPE, poleWiresOf } from "./pole";
import { SIGNAL_TYPE } from "./signal";
import { TracksideKind } from "./trackside_kind";
import type { PageConditions } from "../framework/parametric_animation";
import { TracksideObject } from "./trackside_object";
import { drawWires, WireDrawingCache } from "./wire_drawing";
import { wireNetwork, WireNetworkCache, type WireNetwork } from "./wire_network";
import { touchedIds, touchedTypes, type ChangeRecord } from "../../document/plan/change_record";
import { PROPERTIES_TYPE } from "../../document/plan/properties";

export const WIRES_LAYER = "wires";
export const FLIP_SIGNAL = "flip-signal";
/** Frame intervals are taken within 0..200 ms, so that a long pause does not jump a swinging boom. */
const LONGEST_FRAME = 200;

/** The insertion commands without a kind to choose: command id → the type it adds ("add-pole" asks for the mast's kind first). */
export const TRACKSIDE_COMMANDS: Readonly<Record<string, string>> = {
  "add-signal": SIGNAL_TYPE,
  "add-barrier": BARRIER_TYPE,
};


function tracksideObjects(model: PlanModel): TracksideObject[] {
  return model.allElements().filter((element): element is TracksideObject => element instanceof TracksideObject);
}

/** The wire network of the plan's poles; `cache` keeps the poles' places while the track stands. */
export function planWireNetwork(model: PlanModel, cache?: WireNetworkCache): WireNetwork {
  const poles = tracksideObjects(model).filter((element) => element.type === POLE_TYPE);
  return wireNetwork(poles, (id) => model.find(id), model.context.scale, (pole) => pole instanceof TracksideObject && poleWiresOf(pole).system !== "none", cache);
}

/** Changes of these types can change the wires: the track, the poles, the plan scale. */
const TRACK_TYPE = "RefExt";
const WIRE_TYPES = new Set([TRACK_TYPE, POLE_TYPE, PROPERTIES_TYPE]);

/**
 * Anchors a dropped signal, barrier, pole or track marker (block, speed limit,
 * tunnel, ...) that a track position took, as one undoable change.
 */
function anchorDropped(elements: readonly PlanElement[], model: PlanModel, drop: DragDrop): void {
  const target = drop.target;
  const piece = target?.sourceElement;
  const address = target?.hint === "track_pos" && target.positionId !== undefined ? parseTrackAddress(target.positionId) : undefined;
  if (elements.length !== 1 || !(piece instanceof RefExt) || address === undefined) return;
  const element = elements[0];
  const cursor = drop.point ?? target!.position;
  if (element instanceof TrackAnnotation) {
    if (element.attach(piece, target!.positionId!, cursor)) model.replace(element.id, element);
    return;
  }
  if (!(element instanceof TracksideObject) || element.behaviour.anchoring === "none") return;
  if (!element.attach(piece, address, cursor)) return;
  model.replace(element.id, element);
}

/**
 * Installs the track-side objects into a window's editor; `afterDraw` is the
 * viewer's list of hooks run after each drawn frame (a swinging boom asks for
 * the next frame there).
 */
export function installTrackside(editor: VectorEditor, evaluator: SolidEvaluator | undefined, conditions: PageConditions, afterDraw: (() => void)[]): { remove: () => void } {
  const model = editor.model;
  editor.kinds.register(new TracksideKind(evaluator, () => editor.is3d()));

  const beforeDrop = editor.callbacks.dragEnded;
  editor.callbacks.dragEnded = (elements, dropModel, drop) => {
    beforeDrop?.(elements, dropModel, drop);
    anchorDropped(elements, dropModel, drop);
  };

  const beforeMenu = editor.menuSources.element;
  editor.menuSources.element = (element): MenuTreeEntry[] => {
    const entries = beforeMenu?.(element) ?? [];
    if (!(element instanceof TracksideObject) || element.behaviour.anchoring !== "signal") return entries;
    const flip = () => {
      const find = (id: string) => model.find(id);
      model.inChangeGroup(() => {
        if (element.flip(find)) model.replace(element.id, element);
      });
    };
    return [...entries, { id: FLIP_SIGNAL, key: FLIP_SIGNAL, title: "Flip signal direction", action: flip }];
  };

  const scene = editor.scene;
  scene.createLayer(WIRES_LAYER, { notPickable: true });
  const wires = new WireNetworkCache();
  const wireDrawing = new WireDrawingCache();
  const redrawWires = () => {
    scene.clearLayer(WIRES_LAYER);
    const mesh = drawWires(planWireNetwork(model, wires), model.context.scale, wireDrawing);
    if (mesh.indexCount > 0) scene.addObject(WIRES_LAYER, new RenderGroup([mesh]));
  };
  const planChanged = (historyMove: boolean, record: ChangeRecord) => {
    const types = touchedTypes(record);
    // An undo brings the whole plan back from a stored state, which names no ids: everything is worked
    // out afresh then. A redo applies its record again, touching what the edit touched.
    if (historyMove || types.includes(TRACK_TYPE)) wires.trackChanged(touchedIds(record), (id) => model.find(id));
    if (historyMove || types.some((type) => WIRE_TYPES.has(type))) redrawWires();
  };
  const removers = [
    model.onChange(planChanged),
    model.onReset(() => {
      wires.trackChanged();
      redrawWires();
    }),
  ];
  redrawWires();

  let changedLastFrame = false;
  const beforeTick = editor.callbacks.clockTick;
  editor.callbacks.clockTick = (elapsed) => {
    beforeTick?.(elapsed);
    changedLastFrame = false;
    const objects = tracksideObjects(model).filter((element) => element.behaviour.anchoring !== "pole");
    if (objects.length === 0) return;
    conditions.refresh();
    const dt = Math.min(Math.max(elapsed, 0), LONGEST_FRAME);
    for (const object of objects) changedLastFrame = object.tick(dt, conditions.holds) || changedLastFrame;
    if (changedLastFrame) editor.rebuildScene();
  };
  // A boom between its ends moves on in the next frame.
  const keepSwinging = () => {
    if (changedLastFrame) editor.requestRedraw();
  };
  afterDraw.push(keepSwinging);

  return {
    remove: () => {
      for (const remove of removers) remove();
      editor.callbacks.clockTick = beforeTick;
      afterDraw.splice(afterDraw.indexOf(keepSwinging) >>> 0, 1);
      editor.callbacks.dragEnded = beforeDrop;
      editor.menuSources.element = beforeMenu;
      scene.deleteLayer(WIRES_LAYER);
    },
  };
}

/** The handlers of the insertion commands: a new object hangs at the pointer until it is dropped. */
export function tracksideCommandHandlers(editor: () => VectorEditor): Record<string, () => void> {
  return Object.fromEntries(Object.entries(TRACKSIDE_COMMANDS).map(([id, type]) => [id, (): void => void addParametricObject(editor(), type)]));
}
