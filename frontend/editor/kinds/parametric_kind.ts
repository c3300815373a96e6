// The editor's view of parametric objects: their mesh in the world frame
// (drawn with the preview styling until the final mesh is current), bounds
// from the mesh, a box marker for the selection, the type's mount mode, and
// the drawing of other solid hosts (a primitive solid) with the holes their
// carving children cut (a host cut through references, and a primitive
// host's draft while its cut is pending, are drawn anew at each rebuild). In
// the plan view a type's plan shapes (filled,
// dashed or open as each says) stand in for its projected mesh. Both offer
// the face under a pick ray as a surface that surface-mounted objects land
// on. The 3-D lines a type draws with its body go into the drawing, those
// meant only for an unselected element (a terrain outline) into its
// unselected part. Drawing asks the solid evaluator for the final mesh.
// Elements with moving parts are drawn from buffers of their bodies that an
// animation step only moves.
import { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { LinkAnchor } from "../../document/links/link_types";
import { faceAnchor } from "../../document/links/drawing_anchors";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { boxEdges } from "../../render/mesh/box_builder";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { RenderGroup, type RenderObject } from "../../render/scene/render_object";
import type { LayerDisplay } from "../../document/plan/layers";
import { RefElement } from "../../document/elements/ref_element";
import { carvingChildren, ParametricObject, type CarvingChild } from "../../objects/framework/parametric_object";
import type { PlanShape } from "../../objects/framework/parametric_type";
import type { SolidEvaluator } from "../../objects/solids/solid_evaluator";
import { SolidPrimitive } from "../../objects/solids/solid_primitive";
import { DrawingWithUnselectedPart, ElementKind, type AttachKind, type ElementKinds } from "../core/element_kinds";
import { planShapeDrawing } from "./plan_shape_drawing";
import { PlacedDrawing } from "./ref_kind";
import { SolidKind, seeThrough } from "./solid_kinds";

const MARKER: Rgba = { r: 1, g: 0.45, b: 0.1, a: 1 };
/** A faded element (its own editor is open on it) is drawn at this share of its opacity. */
const FADED_OPACITY = 0.25;

function worldBounds(mesh: TriMesh, element: PositionedElement): Box3 {
  const box = new Box3();
  const world = element.worldTransform(true);
  for (let i = 0; i < mesh.vertexCount; i++) box.addPoint(world.applyToPoint(mesh.position(i)));
  return box;
}

/** The face of the mesh nearest along the ray, as a target surface in world space; none when the ray misses. */
export function meshFaceAnchor(mesh: TriMesh, element: PositionedElement, ray: Ray | undefined): LinkAnchor[] {
  if (ray === undefined) return [];
  const world = element.worldTransform(true);
  const inverse = world.inverse();
  if (inverse === null) return [];
  const local = new Ray(inverse.applyToPoint(ray.origin), inverse.applyToDirection(ray.direction));
  let best: { t: number; triangle: number } | undefined;
  for (let i = 0; i < mesh.triangleCount; i++) {
    const t = mesh.triangleGeometry(mesh.triangles[3 * i]!, mesh.triangles[3 * i + 1]!, mesh.triangles[3 * i + 2]!).intersectRay(local);
    if (t !== null && (best === undefined || t < best.t)) best = { t, triangle: i };
  }
  if (best === undefined) return [];
  const face = mesh.triangleGeometry(mesh.triangles[3 * best.triangle]!, mesh.triangles[3 * best.triangle + 1]!, mesh.triangles[3 * best.triangle + 2]!);
  const normal = world.applyToDirection(face.normal()).normalize();
  return [faceAnchor(world.applyToPoint(local.at(best.t)), normal, element)];
}

/** The buffers of an element's fixed and moving bodies in its own frame, kept while its bodies stay the same. */
interface MovingBuffers {
  key: string;
  fixed: RenderMesh[];
  moving: RenderMesh[][];
}

/** Which view the kind draws for. */
export type ParametricView = "2d" | "3d";

/** The plan shapes in world space, level with the top of the mesh so that nothing below hides them. */
export function planShapeMeshes(shapes: readonly PlanShape[], element: ParametricObject): RenderMesh[] {
  const frame = element.worldTransform(true).multiply(element.toPlan());
  const top = element.mesh().bounds();
  return planShapeDrawing(shapes, frame, top.isEmpty() ? 0 : top.upper.z * element.planScale());
}

/**
 * Drawings the scene does not keep, so that they are asked again at every
 * rebuild: a host cut through references (its look changes with elements
 * elsewhere in the plan, whose edits never reach its cached drawing), a
 * primitive host's draft while its cut is not in (nothing else drops it when
 * the cut becomes ready) and a joint whose socket shows by its parent and
 * the edit container. Their buffers are made again only for another mesh,
 * look or placement.
 */
class UnkeptDrawings {
  private readonly made = new WeakMap<TriMesh, { key: string; buffers: RenderMesh[] }>();

  drawing(mesh: TriMesh, look: string, world: Mat4, shown: (mesh: TriMesh) => TriMesh[]): PlacedDrawing {
    const key = `${look}:${world.m.join(",")}`;
    let made = this.made.get(mesh);
    if (made?.key !== key) this.made.set(mesh, (made = { key, buffers: shown(mesh).flatMap((m) => meshToRenderBuffers(m, world)) }));
    return new PlacedDrawing(made.buffers);
  }
}

/** Whether a carving child reaches its cutter through a reference. */
function cutsThroughReference(carvers: readonly CarvingChild[]): boolean {
  return carvers.some((child) => child instanceof RefElement);
}

/** The object's 3-D lines (outlines, contour lines) in the world, one buffer each of those always drawn and of those drawn only while it is not selected. */
function sceneLineMeshes(object: ParametricObject, world: Mat4): { always: RenderMesh[]; unselected: RenderMesh[] } {
  const meshes = { always: new RenderMesh(LINES), unselected: new RenderMesh(LINES) };
  for (const line of object.sceneLines()) {
    const mesh = line.unselectedOnly === true ? meshes.unselected : meshes.always;
    const at = line.points.map((p) => {
      const w = world.applyToPoint(p);
      return mesh.addColoredVertex(w.x, w.y, w.z, line.color);
    });
    for (let i = 0; i + 1 < at.length; i++) mesh.addLine(at[i]!, at[i + 1]!);
  }
  const used = (mesh: RenderMesh) => (mesh.vertexCount === 0 ? [] : [mesh]);
  return { always: used(meshes.always), unselected: used(meshes.unselected) };
}

export class ParametricKind extends ElementKind {
  private readonly movingBuffers = new WeakMap<ParametricObject, MovingBuffers>();
  private readonly unkept = new UnkeptDrawings();

  constructor(
    private readonly evaluator: SolidEvaluator | undefined,
    private readonly view: () => ParametricView = () => "3d",
    private readonly editContainer: () => PlanElement | undefined = () => undefined,
  ) {
    super();
  }

  /**
   * An element with moving parts is drawn from its bodies' buffers, built
   * once per parts key and only moved for each opening fraction, so that an
   * animation step converts no mesh.
   */
  private movingDrawing(object: ParametricObject): RenderGroup {
    const preview = !object.bodiesSettled();
    const container = this.editContainer();
    const key = `${object.bodiesKey()}:${preview}${object.showsCarveBodiesIn(container) ? "|socket" : ""}`;
    let buffers = this.movingBuffers.get(object);
    if (buffers?.key !== key) {
      const bodies = object.movingBodies();
      const convert = (mesh: TriMesh) => meshToRenderBuffers(preview ? seeThrough(mesh) : mesh);
      const cuts = object.shownCarveBodies(container).flatMap((mesh) => meshToRenderBuffers(mesh));
      buffers = { key, fixed: [...convert(bodies.fixed), ...cuts], moving: bodies.moving.map(({ body }) => convert(body)) };
      this.movingBuffers.set(object, buffers);
    }
    const world = object.worldTransform(true);
    const fraction = object.openingFraction();
    const parts = object.movingBodies().moving;
    const placed = buffers.moving.flatMap((meshes, i) => {
      const at = world.multiply(object.movingPlacement(parts[i]!.part, fraction));
      return meshes.map((mesh) => mesh.transformed(at));
    });
    return new RenderGroup([...buffers.fixed.map((mesh) => mesh.transformed(world)), ...placed]);
  }

  override accepts(element: PlanElement): boolean {
    return element instanceof ParametricObject;
  }

  override bounds(element: PositionedElement): Box3 {
    const box = worldBounds((element as ParametricObject).mesh(), element);
    return box.isEmpty() ? super.bounds(element) : box;
  }

  override drawing(element: PositionedElement): RenderObject {
    const object = element as ParametricObject;
    // The final mesh is asked for in every view: the plan stores it and the 3-D views draw it.
    this.evaluator?.request(object, "self");
    const shapes = this.view() === "2d" ? object.planShapes() : undefined;
    if (shapes !== undefined && shapes.length > 0) return new RenderGroup(planShapeMeshes(shapes, object));
    const carvers = object.carvers();
    if (object.hasMovingParts() && carvers.length === 0) return this.movingDrawing(object);
    const mesh = object.mesh();
    const look = object.faded ? "faded" : object.status !== "complete" ? "draft" : "final";
    const cuts = object.shownCarveBodies(this.editContainer());
    const shown = (shownMesh: TriMesh) => [look === "faded" ? seeThrough(shownMesh, FADED_OPACITY) : look === "draft" ? seeThrough(shownMesh) : shownMesh, ...cuts];
    const world = element.worldTransform(true);
    // Whether a joint or a V-cut shows its cut body changes with its parent (and for a joint the edit container),
    // which leave its cached drawing alone: it is asked at each rebuild.
    const shows = object.descriptor.showsCarveBodies;
    const byParent = shows === "edited-parent" || shows === true;
    if (cutsThroughReference(carvers) || byParent) return this.unkept.drawing(mesh, cuts.length > 0 ? `${look}|socket` : look, world, shown);
    const lines = sceneLineMeshes(object, world);
    const buffers = [...shown(mesh).flatMap((m) => meshToRenderBuffers(m, world)), ...lines.always];
    return lines.unselected.length === 0 ? new RenderGroup(buffers) : new DrawingWithUnselectedPart(buffers, lines.unselected);
  }

  /** An element that reaches below its origin rests that much higher on a surface. */
  override restingOffset(element: PositionedElement): number {
    return (element as ParametricObject).depthBelowPlacement();
  }

  override selectedMarker(element: PositionedElement): RenderGroup {
    const box = this.bounds(element);
    const size = box.size();
    return new RenderGroup([boxEdges(box.center(), size.x, size.y, size.z, MARKER)]);
  }

  override isAnimated(element: PositionedElement): boolean {
    return (element as ParametricObject).isAnimated();
  }

  override attachKind(element: PositionedElement): AttachKind {
    return (element as ParametricObject).mountMode();
  }

  /** An object offering named frames (moving parts or the type's own) keeps the children riding on them selectable. */
  override hasMovingPartFrame(element: PositionedElement): boolean {
    return (element as ParametricObject).frameNames().length > 0;
  }

  /** Surface-mounted objects take part in snapping so that they land on faces. */
  override isLinkable(element: PositionedElement): boolean {
    return this.attachKind(element) === "surface";
  }

  override specialPoints(element: PositionedElement, ray?: Ray, kinds: "any" | "surface" | "point" = "any"): LinkAnchor[] {
    const object = element as ParametricObject;
    const faces = object.isSolid() && kinds !== "point" ? meshFaceAnchor(object.mesh(), element, ray) : [];
    return [...super.specialPoints(element, ray, kinds), ...faces];
  }
}

/**
 * A primitive solid as a host: its faces are surfaces to mount on, and with
 * carving children it is drawn as its mesh minus their carve bodies,
 * see-through until that result is in.
 */
export class PrimitiveHostKind extends ElementKind {
  private readonly unkept = new UnkeptDrawings();

  constructor(
    private readonly evaluator: SolidEvaluator | undefined,
    private readonly plain: ElementKind,
  ) {
    super();
  }

  override accepts(element: PlanElement): boolean {
    return element instanceof SolidPrimitive;
  }

  /** The carved mesh (the host's solid result) when it is in, else none after asking the evaluator for it. */
  private carved(host: SolidPrimitive): TriMesh | undefined {
    const carved = host.carvedMesh();
    if (carved === undefined) this.evaluator?.request(host, "self");
    return carved ?? host.carvedMesh();
  }

  override bounds(element: PositionedElement): Box3 {
    return this.plain.bounds(element);
  }

  override drawing(element: PositionedElement, display: LayerDisplay): RenderObject | undefined {
    const host = element as SolidPrimitive;
    const carvers = carvingChildren(host);
    if (carvers.length === 0) return this.plain.drawing(element, display);
    const carved = this.carved(host);
    const world = element.worldTransform(true);
    if (carved === undefined) return this.unkept.drawing(host.mesh(), "draft", world, (mesh) => [seeThrough(mesh)]);
    if (cutsThroughReference(carvers)) return this.unkept.drawing(carved, "final", world, (mesh) => [mesh]);
    return new RenderGroup(meshToRenderBuffers(carved, world));
  }

  override selectedMarker(element: PositionedElement): RenderObject | undefined {
    return this.plain.selectedMarker(element);
  }

  override specialPoints(element: PositionedElement, ray?: Ray, kinds: "any" | "surface" | "point" = "any"): LinkAnchor[] {
    const faces = kinds !== "point" ? meshFaceAnchor((element as SolidPrimitive).mesh(), element, ray) : [];
    return [...this.plain.specialPoints(element, ray, kinds), ...faces];
  }

  override restingOffset(element: PositionedElement): number | undefined {
    return this.plain.restingOffset(element);
  }

  override attachKind(element: PositionedElement): AttachKind {
    return this.plain.attachKind(element);
  }
}

/** Registers the parametric kind and the carved drawing of primitive hosts (asked before the plain solid kind). */
export function registerParametricKinds(
  kinds: ElementKinds,
  evaluator: SolidEvaluator | undefined,
  view: () => ParametricView = () => "3d",
  editContainer: () => PlanElement | undefined = () => undefined,
): ParametricKind {
  const kind = new ParametricKind(evaluator, view, editContainer);
  kinds.register(kind);
  kinds.register(new PrimitiveHostKind(evaluator, new SolidKind(evaluator, view)));
  return kind;
}
