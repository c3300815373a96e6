// The chimney scene of the golden picture: a chimney at its defaults (two
// pots, corbels, flashing, a 3 m embedded foot) installed into a 3 x 3 x 4 m
// box at 1:1, both drawn by the editor's kinds once their final meshes are in
// (the chimney's united body, the box minus the chimney's carve body), by the
// software 3-D renderer. The mesh operations come from the caller: the
// WebAssembly module in node, the shell's native `mesh_op` in the window.
import { Pose } from "../../../platform/core/pose";
import { Vec3 } from "../../../platform/core/vec3";
import type { CameraPose } from "../../../render/scene/camera";
import { HandleEditor } from "../../framework/handle_editor";
import { ParametricObject } from "../../framework/parametric_object";
import type { SolidJobs } from "../../solids/solid_source";
import { boxHosting, carvedHostDrawing } from "../../solids/testing/carved_host_picture";
import type { SolidPrimitive } from "../../solids/solid_primitive";
import { CHIMNEY } from "../chimney";

export const CHIMNEY_GOLDEN = "objects/types/testdata/chimney_in_box_software_3d.png";

const BOX = { sizeX: 3000, sizeY: 3000, sizeZ: 4000 };

export interface ChimneyInBox {
  box: SolidPrimitive;
  chimney: ParametricObject;
}

/** The box and the chimney standing in the middle of its top, installed into it. */
export function chimneyInBox(): ChimneyInBox {
  const chimney = new ParametricObject(CHIMNEY);
  chimney.id = "chimney";
  // The default stack is 900 x 600: its centre on the box's axis.
  chimney.setPoseParts(new Pose(new Vec3(-450, -300, BOX.sizeZ)));
  const box = boxHosting(BOX, chimney);
  return { box, chimney };
}

/** Looking down at the chimney from the front right. */
export function chimneyCameraPose(): CameraPose {
  const target = new Vec3(0, 0, 4300);
  const eye = target.add(new Vec3(4600, -5800, 3400));
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}

/** Drags the chimney's height handle `by` millimetres up, as the handle mode does with a pointer drag. */
export function dragHeightHandle(chimney: ParametricObject, by: number): void {
  const view = chimney.view();
  const editor = new HandleEditor(chimney.worldTransform(true).multiply(chimney.toPlan()), chimney.descriptor.handles?.(view) ?? [], view);
  const handle = editor.handles.find((candidate) => typeof candidate.assignments !== "function" && candidate.assignments.some(([name]) => name === "height"));
  if (handle === undefined) throw new Error("drag height handle: the chimney has no height handle");
  editor.drag(handle, editor.worldPosition(handle).add(new Vec3(0, 0, by)));
}

/** What a handle drag after the picture did: the statuses on the way and how much higher the final mesh reaches. */
export interface ChimneyDrag {
  statuses: string[];
  raisedBy: number;
}

/**
 * Draws the scene until both final meshes are in (or the time is up): the
 * statuses seen on the way, each drawing's status "complete" once the box's
 * carved mesh and the chimney's body have arrived, and the picture, RGBA.
 * With `dragBy`, the height handle is then dragged that far up and the scene
 * drawn again until the new final mesh is in.
 */
export async function chimneyPicture(
  jobs: SolidJobs,
  timeoutMs = 30000,
  dragBy?: number,
): Promise<{ statuses: string[]; carved: boolean; data: Uint8ClampedArray; drag?: ChimneyDrag }> {
  const { box, chimney } = chimneyInBox();
  const drawing = carvedHostDrawing(box, chimney, jobs);
  const statuses = [chimney.status];
  await drawing.settle(performance.now() + timeoutMs);
  statuses.push(chimney.status);
  const data = await drawing.picture(chimneyCameraPose());
  const carved = drawing.carved;
  if (dragBy === undefined) return { statuses, carved: carved(), data };
  const top = () => chimney.mesh().bounds().upper.z;
  const before = top();
  dragHeightHandle(chimney, dragBy);
  const dragStatuses = [chimney.status];
  await drawing.settle(performance.now() + timeoutMs);
  dragStatuses.push(chimney.status);
  return { statuses, carved: carved(), data, drag: { statuses: dragStatuses, raisedBy: top() - before } };
}
