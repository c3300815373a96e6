// The plan's driveables: its walkers, cars and drones in plan order, each with its
// viewpoint for the riding views (one per element id, following the object an
// edit or an undo puts under it), stepped together once per animation frame
// of a 3-D view before the riding camera reads where they are. Storing one's
// start puts its start copy in its element's place.
import type { PlanElement } from "../../document/elements/plan_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { tr } from "../../platform/i18n/page_translator";
import { labelKeys } from "../../objects/framework/label_keys";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { KeyboardManager } from "../../editor/commands/keyboard_manager";
import { ElementViewpoints } from "../../editor/views/camera_viewpoints";
import type { FollowTarget } from "../../editor/views/follow_camera";
import type { ParametricObject } from "../../objects/framework/parametric_object";
import { DroneViewpoint, isDrone } from "../flyers/drone";
import type { SceneRays } from "./scene_in_frame";
import { CarViewpoint, isCar } from "./car_driving";
import { isWalker, WalkerViewpoint } from "./walker_driving";

/** What the riding views drive: a viewpoint of an element that moves by itself each frame. */
export type Driven = WalkerViewpoint | CarViewpoint | DroneViewpoint;

const isDriven = (element: PlanElement): element is ParametricObject => isWalker(element) || isCar(element) || isDrone(element);

/** A driven element's name: its label, else its variant's name in the page language ("Car/variant.bus": "PostBus"). */
export function drivenName(element: ParametricObject): string {
  if (element.label !== "") return element.label;
  const kind = element.currentKind();
  return tr(labelKeys.kind(element.descriptor.typeName, kind.id), kind.label);
}

/** The plan's walkers, cars and flyers in plan order, one viewpoint each per element id; `find` looks an element up by id. */
export class PlanDriveables extends ElementViewpoints<Driven> {
  constructor(elements: () => readonly PlanElement[], scene: () => SceneRays | undefined, find?: (id: string) => PlanElement | undefined) {
    super(
      elements,
      isDriven,
      (current) => (isWalker(current()) ? new WalkerViewpoint(current, scene) : isCar(current()) ? new CarViewpoint(current, scene) : new DroneViewpoint(current, scene)),
      find,
    );
  }

  /** Steps every one by `dt` ms; the ones that changed have their drawings dropped and are answered. */
  step(dt: number): ParametricObject[] {
    const moved = this.list().filter((driven) => driven.step(dt));
    for (const driven of moved) driven.element.dropCachedDrawings();
    return moved.map((driven) => driven.element);
  }

  /** Puts one back to its start at once, standing there. */
  respawn(driven: Driven): void {
    driven.respawn();
    this.step(0);
  }

  /**
   * Stores where each one is now as its start: its element replaced by its
   * start copy, in the model's open change group or as one undo step of its
   * own; they are placed at their new starts at once (where they stand).
   */
  storeStarts(model: PlanModel, driven: readonly Driven[]): void {
    model.inChangeGroup(() => {
      for (const one of driven) model.replace(one.element.id, one.startCopy());
    });
    this.step(0);
  }
}

/** The longest frame interval a driveable moves by; longer pauses count as this. */
const LONGEST_STEP_MS = 100;

/**
 * Walks the editor's walkers, drives its cars and flies its drones with its frames while a
 * 3-D view is shown, before the riding camera reads their viewpoints; after
 * a frame in which one moved the scene is rebuilt and `afterDraw` asks for
 * the next frame.
 */
export function installDriving(editor: VectorEditor, scene: () => SceneRays | undefined, afterDraw: (() => void)[]): PlanDriveables {
  const driveables = new PlanDriveables(() => editor.model.allElements(), scene, (id) => editor.model.find(id));
  const before = editor.callbacks.clockTick;
  let moved = false;
  editor.callbacks.clockTick = (elapsed) => {
    moved = editor.kind !== "2d" && driveables.step(Math.min(elapsed, LONGEST_STEP_MS)).length > 0;
    if (moved) editor.rebuildScene();
    before?.(elapsed);
  };
  const keepMoving = () => {
    if (moved) editor.requestRedraw();
  };
  afterDraw.push(keepMoving);
  editor.untilDestroyed(() => {
    afterDraw.splice(afterDraw.indexOf(keepMoving) >>> 0, 1);
  });
  return driveables;
}

/**
 * "respawnRidden" (B) puts the ridden walker or drone back to its start;
 * riding anything else, the command's earlier action (the trains') runs.
 */
export function chainRespawn(keyboard: KeyboardManager, ridden: () => FollowTarget | undefined, driveables: PlanDriveables): void {
  const command = keyboard.find("respawnRidden");
  if (command === undefined) return;
  const before = command.action;
  command.action = () => {
    const target = ridden();
    const driven = target === undefined ? undefined : driveables.list().find((candidate) => candidate === target);
    if (driven !== undefined) driveables.respawn(driven);
    else before?.();
  };
}
