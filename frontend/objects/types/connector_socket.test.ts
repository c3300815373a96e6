// @vitest-environment happy-dom
// A connector's socket preview in the editor: drawn translucent while the
// connector stands on its own or its parametric part is the edit container,
// hidden while that part is edited from outside. A V-cut's cut body shows
// only while it stands on its own.
import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { ElementKinds } from "../../editor/core/element_kinds";
import { registerParametricKinds } from "../../editor/kinds/parametric_kind";
import { EditorDriver } from "../../editor/testing/editor_driver";
import type { RenderGroup } from "../../render/scene/render_object";
import type { RenderMesh } from "../../render/scene/render_mesh";
import { ParametricObject } from "../framework/parametric_object";
import { CONNECTOR } from "./connector";
import { pathObject, straightPath } from "../paths/testing/path_objects";
import { VCUT } from "../paths/vcut";
import { TOWER } from "./tower";

/** A tower holding a connector, in an editor whose parametric kind knows its edit container. */
function towerWithJoint(make: () => ParametricObject = () => new ParametricObject(CONNECTOR)): { d: EditorDriver; tower: ParametricObject; joint: ParametricObject } {
  const kinds = new ElementKinds();
  const holder: { d?: EditorDriver } = {};
  registerParametricKinds(kinds, undefined, () => "3d", () => holder.d?.editor.containers.current());
  const d = (holder.d = new EditorDriver({ kinds, container: document.createElement("div") }));
  const context = createElementContext({ scale: 1 });
  const tower = new ParametricObject(TOWER);
  Object.assign(tower, { id: "tower", context });
  const joint = make();
  Object.assign(joint, { id: "joint", context });
  joint.setPoseParts(new Pose(new Vec3(2000, 0, 8000)));
  tower.addChildren([joint]);
  d.add([tower]);
  d.view(new Vec3(2250, 2250, 0), 0.05);
  return { d, tower, joint };
}

/** The meshes drawn for the joint in the plan layer whose material is the socket's translucent light blue. */
function socketMeshes(d: EditorDriver): RenderMesh[] {
  const drawn = d.editor.scene.layer("plan").objects.filter((object) => object.data === "joint") as RenderGroup[];
  const lightBlue = (mesh: RenderMesh) => Math.abs(mesh.colors[3]! - 0.25) < 1e-6 && mesh.colors[2] === 1 && Math.abs(mesh.colors[1]! - 0.8) < 1e-6;
  return drawn.flatMap((group) => group.meshes()).filter((mesh) => mesh.transparent && mesh.vertexCount > 0 && lightBlue(mesh));
}

describe("the connector's socket preview", () => {
  it("shows on its own, hides inside a parametric part, and shows while that part is the edit container (i) until it is left (Escape)", () => {
    const alone = new ParametricObject(CONNECTOR);
    alone.context = createElementContext({ scale: 1 });
    expect(alone.shownCarveBodies().length).toBe(1);

    const { d, tower, joint } = towerWithJoint();
    expect(joint.shownCarveBodies()).toEqual([]);
    d.editor.rebuildScene();
    expect(socketMeshes(d)).toEqual([]);

    d.editor.select([tower], true);
    d.keyDown("i");
    expect(d.editor.containers.current()).toBe(tower);
    expect(joint.shownCarveBodies(tower).length).toBe(1);
    expect(socketMeshes(d).length).toBeGreaterThan(0);

    d.keyDown("Escape", { code: "Escape" });
    expect(d.editor.containers.current()).toBeUndefined();
    expect(socketMeshes(d)).toEqual([]);
  });

  it.each<[string, () => ParametricObject]>([
    ["a connector", () => new ParametricObject(CONNECTOR)],
    ["a V-cut", () => pathObject(VCUT, [straightPath(4000, 500)])],
  ])("drawn with its cut body on its own, %s installed into a part draws none, and taken out again draws it", (_name, make) => {
    const { d, tower, joint } = towerWithJoint(make);
    d.model.move([joint], undefined);
    d.editor.rebuildScene();
    expect(socketMeshes(d).length).toBeGreaterThan(0);
    d.model.move([joint], tower);
    d.editor.rebuildScene();
    expect(socketMeshes(d)).toEqual([]);
    d.model.move([joint], undefined);
    d.editor.rebuildScene();
    expect(socketMeshes(d).length).toBeGreaterThan(0);
  });
});
