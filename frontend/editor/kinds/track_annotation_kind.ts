// The editor's view of track annotations: the flag symbol as drawing, mounted
// on a track position (it snaps to "track_pos" targets, which are line
// targets, so it attaches to any kind), and its own snap points for attaching
// and as a usage target.
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { LinkAnchor } from "../../document/links/link_types";
import type { RenderGroup } from "../../render/scene/render_object";
import { annotationSymbol } from "../../track/drawing/annotation_symbol";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import { ElementKind, type AttachKind } from "../core/element_kinds";

const PARTNERS = ["track_pos"] as const;

export class TrackAnnotationKind extends ElementKind {
  override accepts(element: PlanElement): boolean {
    return element instanceof TrackAnnotation;
  }

  override drawing(element: PositionedElement): RenderGroup {
    return annotationSymbol(element as TrackAnnotation);
  }

  override isMounted(): boolean {
    return true;
  }

  override partnerHints(): readonly string[] {
    return PARTNERS;
  }

  /** Takes part in connector snapping, onto track positions only. */
  override isLinkable(): boolean {
    return true;
  }

  /** Any kind of target, so that the track positions (line targets) its partner hints ask for are offered. */
  override attachKind(): AttachKind {
    return "any";
  }

  override specialPoints(element: PositionedElement): LinkAnchor[] {
    return (element as TrackAnnotation).annotationSnapPoints().map(
      (point) => new LinkAnchor({ position: point.pose.position, direction: point.pose.direction, up: point.pose.up, hint: point.hint, sourceElement: element, kind: "point", usage: point.hint === "annotation_pos" ? "target" : "source" }),
    );
  }
}
