// The editor's view of track-side objects: signals and poles are mounted on
// track positions (they snap to "track_pos" targets); in the plan view a
// signal or barrier is drawn as its plan symbol in the colour of its state,
// in 3-D as its mesh with the state's parts; a selected signal shows a blue
// marker on its track point. Anchored kinds drag by their track anchor.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { poseFromMatrix, poseMatrix } from "../../document/elements/pose_matrix";
import { parseTrackAddress } from "../../track/placed/track_address";
import { RefExt } from "../../track/placed/ref_ext";
import type { Ray } from "../../platform/core/geometry3";
import type { PlanElement } from "../../document/elements/plan_element";
import { LinkAnchor } from "../../document/links/link_types";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderGroup, type RenderObject } from "../../render/scene/render_object";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { filledPolygon, overlayGroup, rectangleCorners } from "../../editor/core/drawing_helpers";
import { ParametricKind } from "../../editor/kinds/parametric_kind";
import { Box3 } from "../../platform/core/box";
import type { SolidEvaluator } from "../solids/solid_evaluator";
import { circleOutline } from "./plan_outlines";
import { TRACK_ANCHOR } from "./track_anchoring";
import { TracksideObject } from "./trackside_object";

const TRACK_POSITION = "track_pos";
const PARTNERS = [TRACK_POSITION] as const;
const SELECTED_SIGNAL: Rgba = { r: 0.15, g: 0.6, b: 1, a: 0.85 };
/** The smallest selection marker of a signal, prototype millimetres. */
const MARKER_SIZE = 400;
const ANCHOR_DISC: Rgba = { r: 1, g: 0.75, b: 0.1, a: 0.45 };

/** A selected mast's translucent disc on the track where it is anchored: radius max(400, anchorDistance / 4), prototype millimetres. */
export function poleAnchorDisc(pole: TracksideObject): RenderMesh {
  const distance = pole.view().boundedFloat("anchorDistance");
  const radius = Math.max(MARKER_SIZE, distance / 4) / pole.planScale();
  const world = pole.worldTransform(true);
  const centre = world.applyToPoint(new Vec3(distance / pole.planScale(), 0, 0));
  return filledPolygon(circleOutline(centre.x, centre.y, radius).map((p) => new Vec3(p.x, p.y, centre.z + 0.01)), ANCHOR_DISC);
}

export class TracksideKind extends ParametricKind {
  constructor(
    evaluator: SolidEvaluator | undefined,
    private readonly is3d: () => boolean,
  ) {
    super(evaluator);
  }

  override accepts(element: PlanElement): boolean {
    return element instanceof TracksideObject;
  }

  private anchored(element: PositionedElement): boolean {
    return (element as TracksideObject).behaviour.anchoring !== "none";
  }

  override drawing(element: PositionedElement): RenderObject {
    const object = element as TracksideObject;
    const shapes = this.is3d() ? [] : object.planSymbol();
    if (shapes.length === 0) return super.drawing(element);
    const frame = element.worldTransform(true).multiply(object.toPlan());
    const upper = object.mesh().bounds().upper.z;
    const top = Number.isFinite(upper) ? upper * object.planScale() : 0;
    const mesh = new RenderMesh(TRIANGLES);
    shapes.forEach((shape, i) => {
      // Later shapes lie a little higher, so that they stay in front of earlier ones in the plan view.
      const points = shape.points.map((p) => frame.applyToPoint(new Vec3(p.x, p.y, top + i)));
      filledPolygon(points, shape.color, mesh);
    });
    return new RenderGroup([mesh]);
  }

  override selectedMarker(element: PositionedElement): RenderGroup {
    const object = element as TracksideObject;
    if (object.behaviour.anchoring === "pole") return overlayGroup(super.selectedMarker(element).meshes()[0]!, poleAnchorDisc(object));
    if (object.behaviour.anchoring !== "signal") return super.selectedMarker(element);
    const half = Math.max(MARKER_SIZE, 0.12 * object.view().boundedFloat("height")) / object.planScale() / 2;
    const centre = element.worldTransform(true).applyToPoint(new Vec3());
    const box = new Box3().addPoint(centre.sub(new Vec3(half, half, 0))).addPoint(centre.add(new Vec3(half, half, 0)));
    return overlayGroup(filledPolygon(rectangleCorners(box, centre.z + 0.01), SELECTED_SIGNAL));
  }

  /** An anchored kind drags by its track anchor: the origin, pointing along −y, onto "track_pos" targets. */
  override specialPoints(element: PositionedElement, ray?: Ray, kinds: "any" | "surface" | "point" = "any"): LinkAnchor[] {
    if (!this.anchored(element)) return super.specialPoints(element, ray, kinds);
    const world = element.worldTransform(true);
    const position = world.applyToPoint(new Vec3());
    const direction = world.applyToDirection(new Vec3(0, -1, 0)).normalize();
    return [new LinkAnchor({ position, direction, up: world.applyToDirection(new Vec3(0, 0, 1)).normalize(), hint: TRACK_ANCHOR, sourceElement: element, kind: "point", usage: "source" })];
  }

  /** Anchored kinds take part in connector snapping, onto track positions only. */
  override isLinkable(element: PositionedElement): boolean {
    return this.anchored(element) || super.isLinkable(element);
  }

  /** A signal dragged over a track point turns at once to the side the pointer is on, as it will stand when dropped. */
  override snappedOnto(element: PositionedElement, target: LinkAnchor, pointer: Vec3 | undefined): void {
    const piece = target.sourceElement;
    const address = target.hint === TRACK_POSITION && target.positionId !== undefined ? parseTrackAddress(target.positionId) : undefined;
    if (!(element instanceof TracksideObject) || element.behaviour.anchoring !== "signal" || pointer === undefined) return;
    if (!(piece instanceof RefExt) || address === undefined) return;
    const pose = element.signalPoseAt(piece, address, pointer);
    if (pose === undefined) return;
    const parent = element.worldTransform(false).inverse() ?? Mat4.identity();
    element.setPose(poseFromMatrix(parent.multiply(poseMatrix(pose))));
  }

  override isMounted(element: PositionedElement): boolean {
    return this.anchored(element);
  }

  override partnerHints(element: PositionedElement): readonly string[] | undefined {
    return this.anchored(element) ? PARTNERS : undefined;
  }
}
