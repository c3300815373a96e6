// The editor's view in the plan's "viewCfg" form: the view kind, the 2-D zoom
// and centre, or the 3-D camera pose (the stored direction points where the
// camera looks).
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ViewKind } from "../views/view_kinds";
import { defaultViewSettings, type ViewSettings } from "../views/view_properties";
import type { ViewCamera } from "./view_camera";

export function viewSettingsOf(kind: ViewKind, camera: ViewCamera): ViewSettings {
  const pose = camera.orthographic ? camera.cameraPose() : camera.pose;
  return {
    ...defaultViewSettings(),
    mode: kind,
    ortho: { enabled: camera.orthographic, scale: camera.zoom },
    camera: new Pose(pose.position, Vec3.from(pose.direction).negate(), pose.up),
  };
}

/** The zoom, and the centre (2-D) or pose (3-D) of stored settings onto the camera. */
export function applyToCamera(settings: ViewSettings, camera: ViewCamera): void {
  if (settings.ortho.scale > 0) camera.zoom = settings.ortho.scale;
  const pose = settings.camera;
  if (pose !== undefined) {
    if (camera.orthographic) camera.center = new Vec3(pose.position.x, pose.position.y, 0);
    else camera.pose = { position: pose.position, direction: pose.direction.negate(), up: pose.up };
  }
  camera.changed();
}
