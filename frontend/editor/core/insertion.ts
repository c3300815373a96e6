// Placing a new element from a tool, a dialog or the quick-pick bar: at the
// view centre on the work plane (in 3-D at a third or two thirds of the
// height, depending on whether the camera looks down on the plane), turned
// into the plane and lifted by its resting height.
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "./vector_editor";

const MOSTLY_VERTICAL = 0.7;

/** The pose a new element gets. */
export function insertionPose(editor: VectorEditor, element: PositionedElement): Pose {
  const camera = editor.camera;
  const plane = editor.workPlane();
  const screen = editor.is3d()
    ? new Vec2(camera.width / 2, camera.height * (camera.state().eye.z > plane.offset ? 2 / 3 : 1 / 3))
    : new Vec2(camera.width / 2, camera.height / 2);
  const point = editor.workPlanePoint(camera.ray(screen)) ?? new Vec3();
  const up = plane.normal;
  const along = element.direction.sub(up.scale(element.direction.dot(up)));
  const placeOnSurface = !editor.settings.isRegisteredAs("placeOnSurface", "BOOLEAN") || editor.settings.getBoolean("placeOnSurface");
  const lift = placeOnSurface && Math.abs(up.z) > MOSTLY_VERTICAL ? (editor.kinds.of(element).restingOffset(element) ?? 0) : 0;
  return new Pose(point.add(up.scale(lift)), along.lengthSquared() > 1e-12 ? along : new Vec3(1, 0, 0), up);
}
