// The editor's view of the solids (`SolidPrimitive`, `TriangleMesh`,
// `CsgNode`): their meshes drawn in the world frame, bounds from the mesh, a
// box marker for the selection, and the resting offset of primitives that
// reach below their origin. Drawing a boolean node asks the solid evaluator
// for its result; until it is final the draft is drawn see-through and the
// operands are not drawn apart. In the plan view the mesh's outline seen from
// above (silhouette and creases) is drawn over it.
import { Box3 } from "../../platform/core/box";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { boxEdges } from "../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { planOutline } from "../../mesh/engine/outline/plan_outline";
import { CsgNode } from "../../objects/solids/csg_node";
import type { SolidEvaluator } from "../../objects/solids/solid_evaluator";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { TriangleMesh } from "../../objects/solids/triangle_mesh";
import { ElementKind, type ElementKinds } from "../core/element_kinds";
import type { ParametricView } from "./parametric_kind";
import { PLAN_SHAPE_LIFT } from "./plan_shape_drawing";
import { TriKind } from "./tri_kind";

const MARKER: Rgba = { r: 1, g: 0.45, b: 0.1, a: 1 };
const OUTLINE: Rgba = { r: 0.12, g: 0.12, b: 0.12, a: 1 };
export const SEE_THROUGH_OPACITY = 0.15;

type Solid = SolidPrimitive | TriangleMesh | CsgNode;

function isSolidElement(element: PlanElement): element is Solid {
  return element instanceof SolidPrimitive || element instanceof TriangleMesh || element instanceof CsgNode;
}

/** The see-through look: every material's opacity times 0.15 (or the factor given), without textures, emission or programs. */
export function seeThrough(mesh: TriMesh, opacity = SEE_THROUGH_OPACITY): TriMesh {
  const copy = mesh.clone();
  for (const material of copy.materials.entries) {
    material.color = { ...material.color, a: material.color.a * opacity };
    material.texture = undefined;
    material.emission = 0;
    material.program = undefined;
  }
  return copy;
}

/** The plan outline of a mesh already in the world frame, as lines just above its top. */
export function planOutlineLines(world: TriMesh): RenderMesh {
  const lines = new RenderMesh(LINES);
  const z = world.bounds().upper.z + PLAN_SHAPE_LIFT;
  for (const line of planOutline(world)) {
    const at = line.map((p) => lines.addColoredVertex(p.x, p.y, z, OUTLINE));
    for (let i = 0; i + 1 < at.length; i++) lines.addLine(at[i]!, at[i + 1]!);
  }
  return lines;
}

export class SolidKind extends ElementKind {
  constructor(
    private readonly evaluator: SolidEvaluator | undefined,
    private readonly view: () => ParametricView = () => "3d",
  ) {
    super();
  }

  override accepts(element: PlanElement): boolean {
    return isSolidElement(element);
  }

  /** The mesh shown now, in the element frame. */
  private shownMesh(element: Solid): TriMesh {
    if (element instanceof CsgNode) return element.shownMesh();
    return element instanceof SolidPrimitive ? element.mesh() : element.mesh;
  }

  override bounds(element: PositionedElement): Box3 {
    const mesh = this.shownMesh(element as Solid);
    const box = new Box3();
    const world = element.worldTransform(true);
    for (let i = 0; i < mesh.vertexCount; i++) box.addPoint(world.applyToPoint(mesh.position(i)));
    return box.isEmpty() ? super.bounds(element) : box;
  }

  override drawing(element: PositionedElement): RenderGroup {
    const solid = element as Solid;
    if (solid instanceof CsgNode) this.evaluator?.request(solid, "self");
    let mesh = this.shownMesh(solid);
    if (solid instanceof CsgNode && solid.status !== "complete") mesh = seeThrough(mesh);
    const world = element.worldTransform(true);
    const buffers = meshToRenderBuffers(mesh, world);
    if (this.view() !== "2d" || mesh.triangleCount === 0) return new RenderGroup(buffers);
    const outline = planOutlineLines(mesh.transformed(world));
    return new RenderGroup(outline.indexCount > 0 ? [...buffers, outline] : buffers);
  }

  override selectedMarker(element: PositionedElement): RenderGroup {
    const box = this.bounds(element);
    const size = box.size();
    return new RenderGroup([boxEdges(box.center(), size.x, size.y, size.z, MARKER)]);
  }

  override drawsOwnChildren(element: PositionedElement): boolean {
    return element instanceof CsgNode;
  }

  override restingOffset(element: PositionedElement): number | undefined {
    return element instanceof SolidPrimitive ? element.reachBelowOrigin() : undefined;
  }

  override attachKind(): "surface" {
    return "surface";
  }
}

/** Registers the solid kinds (a boolean node's operands are drawn only through it) and the single triangle's. */
export function registerSolidKinds(kinds: ElementKinds, evaluator: SolidEvaluator | undefined, view: () => ParametricView = () => "3d"): SolidKind {
  const kind = new SolidKind(evaluator, view);
  kinds.register(kind);
  kinds.register(new TriKind());
  return kind;
}
