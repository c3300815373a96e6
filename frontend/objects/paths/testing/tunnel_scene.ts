// The tunnel scene of the golden picture: a straight arched tunnel at its
// defaults running through a 16 x 20 x 10 m box at 1:1, longer than the box
// so that its lining stands out of both faces; the box is cut by the tunnel's
// carve body, so the portal opens into it. Drawn once both final meshes are
// in (the lining, the box minus the carve body), by the software 3-D renderer.
// The mesh operations come from the caller: the WebAssembly module in node,
// the shell's native `mesh_op` in the window.
import { Vec3 } from "../../../platform/core/vec3";
import type { CameraPose } from "../../../render/scene/camera";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { ParametricObject } from "../../framework/parametric_object";
import type { SolidJobs } from "../../solids/solid_source";
import type { SolidPrimitive } from "../../solids/solid_primitive";
import { boxHosting, carvedHostDrawing } from "../../solids/testing/carved_host_picture";
import { encodePaths } from "../paths_codec";
import { TUNNEL } from "../tunnel";

export const TUNNEL_GOLDEN = "objects/paths/testdata/tunnel_in_box_software_3d.png";

const BOX = { sizeX: 16000, sizeY: 20000, sizeZ: 10000 };

/** The box and the tunnel along x through its middle, 2 m out of each face, installed into it. */
export function tunnelInBox(): { box: SolidPrimitive; tunnel: ParametricObject } {
  const tunnel = new ParametricObject(TUNNEL);
  tunnel.id = "tunnel";
  const half = BOX.sizeX / 2 + 2000;
  tunnel.parameters.set("paths", "s", encodePaths([Polyline3d.of([new Vec3(-half, 0, 0), new Vec3(half, 0, 0)])]));
  const box = boxHosting(BOX, tunnel);
  return { box, tunnel };
}

/** Looking into the portal from the front right, a little above it. */
export function tunnelCameraPose(): CameraPose {
  const target = new Vec3(6000, 0, 3500);
  const eye = target.add(new Vec3(22000, -15000, 9000));
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}

/**
 * Draws the scene until both final meshes are in (or the time is up): the
 * tunnel's statuses on the way, whether the box was cut, and the picture, RGBA.
 */
export async function tunnelPicture(jobs: SolidJobs, timeoutMs = 30000): Promise<{ statuses: string[]; carved: boolean; data: Uint8ClampedArray }> {
  const { box, tunnel } = tunnelInBox();
  const drawing = carvedHostDrawing(box, tunnel, jobs);
  const statuses = [tunnel.status];
  await drawing.settle(performance.now() + timeoutMs);
  statuses.push(tunnel.status);
  return { statuses, carved: drawing.carved(), data: await drawing.picture(tunnelCameraPose()) };
}
