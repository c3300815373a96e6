// `TrackAnnotation`: a marker placed on the track. Its `track_anchor` link
// names a placed piece and a track position address there; the marker's pose
// follows that position (turned by its facing sign). The kind decides its
// label, parameters and how markers group into regions (by `regionId`, or by
// placement); the products built from the regions are another layer's work.
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { defaultLineStyle, type LineStyle } from "../../document/properties/line_style";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RefExt } from "../placed/ref_ext";
import { formatTrackAddress, parseTrackAddress, reversedAddress } from "../placed/track_address";

export type AnnotationKind = "highlight2d" | "tunnel" | "vcut" | "board" | "viaduct" | "block" | "speedLimit";

export interface AnnotationKindInfo {
  label: string;
  color: Rgba;
  grouping: "id" | "placement";
  defaultRegionId: string;
  /** Offered only in developer mode or when already chosen. */
  developerOnly?: boolean;
  /** The kind's own parameter that changes sign when the marker is mirrored. */
  mirroredSign?: string;
}

export const ANNOTATION_KINDS: Readonly<Record<AnnotationKind, AnnotationKindInfo>> = {
  highlight2d: { label: "Highlight", color: { r: 0.1, g: 0.7, b: 1, a: 1 }, grouping: "id", defaultRegionId: "" },
  tunnel: { label: "Tunnel", color: { r: 0.45, g: 0.35, b: 0.25, a: 1 }, grouping: "placement", defaultRegionId: "", mirroredSign: "offsetX" },
  vcut: { label: "Cut & fill", color: { r: 0.55, g: 0.45, b: 0.2, a: 1 }, grouping: "placement", defaultRegionId: "" },
  board: { label: "Board", color: { r: 0.6, g: 0.5, b: 0.35, a: 1 }, grouping: "placement", defaultRegionId: "", developerOnly: true },
  viaduct: { label: "Viaduct", color: { r: 0.6, g: 0.6, b: 0.6, a: 1 }, grouping: "placement", defaultRegionId: "", mirroredSign: "lateralOffset" },
  block: { label: "Block", color: { r: 0.9, g: 0.6, b: 0.1, a: 1 }, grouping: "id", defaultRegionId: "block" },
  speedLimit: { label: "Speed limit", color: { r: 0.9, g: 0.15, b: 0.15, a: 1 }, grouping: "id", defaultRegionId: "speed" },
};

export const TRACK_ANCHOR = "track_anchor";
const FACING = "facing";

function isKind(text: string | undefined): text is AnnotationKind {
  return text !== undefined && Object.prototype.hasOwnProperty.call(ANNOTATION_KINDS, text);
}

function styleWithFill(fill: Rgba | undefined): LineStyle {
  return { ...defaultLineStyle(), styleFillColor: fill };
}

export class TrackAnnotation extends ParametricElement {
  override type = "TrackAnnotation";

  protected override resetState(): void {
    super.resetState();
    this.kind = "highlight2d";
  }

  get annotationKind(): AnnotationKind {
    return isKind(this.kind) ? this.kind : "highlight2d";
  }

  kindInfo(): AnnotationKindInfo {
    return ANNOTATION_KINDS[this.annotationKind];
  }

  /** Fills the parameters of the kind that are not set yet. */
  ensureDefaults(): void {
    const p = this.parameters;
    const kind = this.annotationKind;
    const info = ANNOTATION_KINDS[kind];
    const missing = (name: string) => !p.has(name);
    if (missing("regionId")) p.silentSet("regionId", "s", info.defaultRegionId);
    if (missing("productLayer")) p.silentSet("productLayer", "s", "");
    if (kind === "highlight2d") {
      if (missing("regionWidth")) p.silentSet("regionWidth", "f", 30);
      if (missing("lineStyle2d")) p.silentSet("lineStyle2d", "linestyle", styleWithFill({ r: 0.1, g: 0.7, b: 1, a: 0.6 }));
    }
    if (kind === "block" || kind === "speedLimit") {
      if (missing("regionWidth")) p.silentSet("regionWidth", "f", 40);
      if (missing("lineStyle2d")) p.silentSet("lineStyle2d", "linestyle", styleWithFill({ r: 0, g: 0, b: 0, a: 0 }));
    }
    if (kind === "speedLimit") {
      if (missing("speedKmh")) p.silentSet("speedKmh", "f", 40);
      if (missing("mandatedSpeed")) p.silentSet("mandatedSpeed", "b", false);
    }
    if (missing(FACING)) p.silentSet(FACING, "f", 1);
    if (missing(TRACK_ANCHOR)) p.silentSet(TRACK_ANCHOR, "linkedPose", { pose: undefined, elementId: undefined, linkId: undefined });
  }

  /** A mirrored marker keeps its frame; the kind's sideways offset changes sign. */
  protected override mirrorFix(): Mat4 | undefined {
    const name = this.kindInfo().mirroredSign;
    const value = name === undefined ? undefined : this.parameters.get(name, "f");
    if (name !== undefined && value !== undefined) this.parameters.silentSet(name, "f", -value);
    return Mat4.identity();
  }

  /** The speed of a speed limit, clamped to 1..400. */
  speedKmh(): number {
    return Math.min(400, Math.max(1, this.parameters.get("speedKmh", "f") ?? 40));
  }

  facing(): number {
    return (this.parameters.get(FACING, "f") ?? 1) < 0 ? -1 : 1;
  }

  /** The anchored piece's id and the track position address. */
  anchor(): { elementId: string; address: string } | undefined {
    const value = this.parameters.get(TRACK_ANCHOR, "linkedPose");
    if (value?.elementId === undefined || value.elementId === "") return undefined;
    return { elementId: value.elementId, address: value.linkId ?? "" };
  }

  setAnchor(elementId: string | undefined, address: string | undefined): void {
    this.parameters.set(TRACK_ANCHOR, "linkedPose", { pose: undefined, elementId, linkId: address });
  }

  /**
   * Takes the pose of its track position. An anchor that is only a connector
   * name becomes the first route at that connector with distance 0, or the
   * link is cleared when there is none.
   */
  follow(find: (id: string) => PlanElement | undefined): boolean {
    const anchor = this.anchor();
    if (anchor === undefined) return false;
    const piece = find(anchor.elementId);
    if (!(piece instanceof RefExt)) return false;
    let address = anchor.address;
    if (parseTrackAddress(address) === undefined) {
      const route = piece.placedRoutes().find((r) => r.from === address || r.to === address);
      if (route === undefined) {
        this.setAnchor(undefined, undefined);
        return false;
      }
      address = route.from === address ? formatTrackAddress(route.from, route.to, 0) : formatTrackAddress(route.to, route.from, 0);
      this.setAnchor(anchor.elementId, address);
    }
    const pose = piece.resolveAddress(address);
    if (pose === undefined) return false;
    const direction = pose.direction.scale(this.facing());
    this.setPoseParts(new Pose(pose.position, direction, pose.up));
    this.markModified(false);
    return true;
  }

  /** When the anchored piece moved or changed, the marker takes the new pose. */
  override followMovedElements(moved: ReadonlySet<string>): boolean {
    const anchor = this.anchor();
    const context = this.context;
    if (anchor === undefined || context === undefined || !moved.has(anchor.elementId)) return false;
    const before = this.pose.toString();
    return this.follow((id) => context.findElement(id)) && this.pose.toString() !== before;
  }

  /**
   * Attaches the marker at a track position: the facing sign comes from the
   * side the drag came from, and the address is reversed when the marker's
   * direction opposes the track there.
   */
  attach(piece: RefExt, address: string, dragPoint: Vec3): boolean {
    const pose = piece.resolveAddress(address);
    const parsed = parseTrackAddress(address);
    if (pose === undefined || parsed === undefined) return false;
    const side = pose.direction.cross(dragPoint.sub(pose.position)).z;
    this.parameters.silentSet(FACING, "f", side < 0 ? -1 : 1);
    let chosen = address;
    if (this.direction.dot(pose.direction) < 0) {
      const route = piece.routeBetween(parsed.from, parsed.to);
      const reversed = reversedAddress(parsed, route?.polyline.length ?? parsed.distance);
      chosen = formatTrackAddress(reversed.from, reversed.to, reversed.distance);
    }
    this.setAnchor(piece.id, chosen);
    return this.follow((id) => (id === piece.id ? piece : undefined));
  }

  /** "Flip direction": the anchor replaced by the reversed address. */
  flipDirection(find: (id: string) => PlanElement | undefined): boolean {
    const anchor = this.anchor();
    const parsed = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
    const piece = anchor === undefined ? undefined : find(anchor.elementId);
    if (anchor === undefined || parsed === undefined || !(piece instanceof RefExt)) return false;
    const route = piece.routeBetween(parsed.from, parsed.to);
    const reversed = reversedAddress(parsed, route?.polyline.length ?? parsed.distance);
    this.setAnchor(anchor.elementId, formatTrackAddress(reversed.from, reversed.to, reversed.distance));
    return this.follow(find);
  }

  /** Its own position for attaching ("track_anchor") and as a usage target ("annotation_pos"). */
  annotationSnapPoints(): { hint: "track_anchor" | "annotation_pos"; pose: Pose }[] {
    const pose = new Pose(this.worldTransform(true).applyToPoint(new Vec3()), this.worldTransform(true).applyToDirection(new Vec3(1, 0, 0)));
    return [
      { hint: "track_anchor", pose },
      { hint: "annotation_pos", pose },
    ];
  }
}

/** Registers the marker type. */
export function registerTrackAnnotation(registry: ElementRegistry): void {
  registry.register("TrackAnnotation", () => {
    const annotation = new TrackAnnotation();
    annotation.ensureDefaults();
    return annotation;
  });
}
