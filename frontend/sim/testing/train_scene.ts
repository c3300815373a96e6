// The train scene of the golden pictures: the shipped tank locomotive with a
// coach behind it on the flexible straight of the H0 library at 1:87, its
// headlights on, run forward for 1.6 s so that its front lamps are lit white
// and steam puffs rise from the chimney; on a grey slab. Shared by the software 3-D golden test and the WebGL browser
// check, which hand in the libraries (read from files, or from bytes the
// browser test passes).
import { createElementContext } from "../../document/elements/element_context";
import type { PlanElement } from "../../document/elements/plan_element";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { Material } from "../../render/materials/material";
import { boxMesh } from "../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import type { CameraPose } from "../../render/scene/camera";
import { RenderGroup } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { RefExt } from "../../track/placed/ref_ext";
import { drawTrains } from "../drawing/train_drawing";
import { smokeAndFire, SmokeLooks } from "../drawing/smoke_drawing";
import { RunningTrain } from "../trains/running_train";
import { RunningVehicle } from "../trains/running_vehicle";
import { shippedVehicle } from "../vehicles/vehicle_definitions";

const H0 = "Quillmore H0";
const FLEXIBLE = "QH 2901 Flexible track 690 mm";
const GAUGE = 16.5;
const SLAB = new Material({ r: 0.55, g: 0.55, b: 0.5, a: 1 }, undefined, 0, 0.9);

/** The train after its run, on a piece of track of the libraries (H0 loaded). */
export function trainAfterRun(modules: ModuleRegistry): RunningTrain {
  const elements = new Map<string, PlanElement>();
  const find = (id: string) => elements.get(id);
  const piece = new RefExt();
  piece.id = "1";
  piece.context = createElementContext({ scale: 87, findElement: find, data: new Map([["modules", modules]]) });
  piece.moduleName = H0;
  piece.railName = FLEXIBLE;
  piece.setPoseParts(new Pose(new Vec3(-345, 0, 0), new Vec3(1, 0, 0)));
  elements.set(piece.id, piece);
  const vehicles = ["quarn.tankLocomotive", "quarn.coach"].map((key, i) => new RunningVehicle(shippedVehicle(key)!, GAUGE, `w${i + 1}`, false, false));
  const train = new RunningTrain("Golden", vehicles, find);
  train.headlight = true;
  train.attached = true;
  if (!train.rerail({ elementId: piece.id, from: "c0", to: "c1", distance: 520 })) throw new Error("the golden train found no track");
  train.speed = 0.05;
  for (let i = 0; i < 80; i++) train.step(20);
  return train;
}

export function trainScene(modules: ModuleRegistry): Scene {
  const scene = new Scene();
  scene.createLayer("plan");
  const train = trainAfterRun(modules);
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(boxMesh(new Vec3(0, 0, -2), 760, 60, 4, SLAB))));
  scene.addObject("plan", drawTrains([train]));
  for (const look of smokeAndFire([train], new SmokeLooks())) scene.addInstance(look.object, look.transform, undefined, true, "plan");
  return scene;
}

/** From ahead and to the right of the locomotive, a little above its chimney. */
export function trainPose(): CameraPose {
  const eye = new Vec3(345, -95, 62);
  const target = new Vec3(215, 0, 28);
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}
