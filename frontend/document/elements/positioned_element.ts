// `PositionedElement`: the base of everything that has a place — a pose in the
// frame of its nearest positioned ancestor, label, frame, layer and colours,
// its link slots and link references, revision counters and cached drawings.
import type { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3, X_AXIS, Z_AXIS } from "../../platform/core/vec3";
import type { DocumentNode } from "../syntax/document_node";
import { formatColor, formatVec3, parseColor, type Rgba } from "../syntax/attribute_texts";
import { LinkRef } from "../links/link_ref";
import { ProviderSlot } from "../links/provider_slot";
import type { LinkAnchor, LinkDescriptor, LinkEndpoint, LinkPair, OpenFilter } from "../links/link_types";
import * as links from "../links/element_links";
import { PlanElement, type WriteOptions } from "./plan_element";
import { linearDeterminant, poseFromMatrix, poseMatrix, scaleMatrix } from "./pose_matrix";
import { PartInstanceCache } from "./part_instance_cache";
import { applyPoseAttribute } from "./pose_attributes";

/** A cached drawing that can follow a move instead of being rebuilt. */
export interface CachedDrawing {
  transformBy(delta: Mat4): void;
}

export interface DrawingCaches {
  drawing3d: CachedDrawing | undefined;
  drawing2d: CachedDrawing | undefined;
  pickMesh: CachedDrawing | undefined;
  boundingBox: Box3 | undefined;
  lastWorldTransform: Mat4 | undefined;
}

/** A line to pick anchors with, in world space. */
export interface PickLine {
  origin: Vec3;
  direction: Vec3;
}

const DEFAULT_POSITION = new Vec3();
const POSE_ATTRIBUTES = ["pos", "dir", "up"];
const DEFAULT_TEXTS = [DEFAULT_POSITION, X_AXIS, Z_AXIS].map((v) => formatVec3(v, false));
const LEGACY_DEFAULT_TEXTS = [DEFAULT_POSITION, X_AXIS, Z_AXIS].map((v) => formatVec3(v, true));
const REFLECT_X = scaleMatrix(-1, 1, 1);
const REFLECT_Y = scaleMatrix(1, -1, 1);

function emptyCaches(): DrawingCaches {
  return { drawing3d: undefined, drawing2d: undefined, pickMesh: undefined, boundingBox: undefined, lastWorldTransform: undefined };
}

/** How an element takes a scaling transform. */
export type ScalingMode = "none" | "uniform" | "non-uniform";

export class PositionedElement extends PlanElement {
  /** Pose parts as read or set; `pose` is their orthonormal form. */
  declare position: Vec3;
  declare direction: Vec3;
  declare up: Vec3;
  declare label: string;
  /** Name of a frame offered by the nearest positioned ancestor; "" = its own frame. */
  declare frame: string;
  declare layer: string | undefined;
  declare lineColor: Rgba | undefined;
  declare fillColor: Rgba | undefined;
  /** The link maps are made on first use: most elements have no links, and plans hold many thousands of elements. */
  private declare slotMap: Map<string, ProviderSlot> | undefined;
  private declare linkRefMap: Map<string, LinkRef> | undefined;
  declare revision: number;
  declare geometryRevision: number;
  /** Made on first use, like the link maps. */
  private declare cacheRecord: DrawingCaches | undefined;
  /** Made on first use: most elements never repeat parts, and plans hold many thousands of elements. */
  private declare partInstanceCache: PartInstanceCache<unknown> | undefined;

  protected override resetState(): void {
    super.resetState();
    this.position = DEFAULT_POSITION;
    this.direction = X_AXIS;
    this.up = Z_AXIS;
    this.label = "";
    this.frame = "";
    this.layer = undefined;
    this.lineColor = undefined;
    this.fillColor = undefined;
    this.slotMap = undefined;
    this.linkRefMap = undefined;
    this.revision = 1;
    this.geometryRevision = 1;
    this.cacheRecord = undefined;
    this.partInstanceCache = undefined;
  }

  /** The cached drawings, bounding box and last world transform. */
  get caches(): DrawingCaches {
    return (this.cacheRecord ??= emptyCaches());
  }

  set caches(caches: DrawingCaches) {
    this.cacheRecord = caches;
  }

  /** Link id -> `ProviderSlot` child. */
  get slots(): Map<string, ProviderSlot> {
    return (this.slotMap ??= new Map());
  }

  /** Link id -> `LinkRef` child. */
  get linkRefs(): Map<string, LinkRef> {
    return (this.linkRefMap ??= new Map());
  }

  /** The meshes of the element's animated or repeated parts, kept across frames. */
  get partInstances(): PartInstanceCache<unknown> {
    return (this.partInstanceCache ??= new PartInstanceCache());
  }

  get pose(): Pose {
    return new Pose(this.position, this.direction, this.up);
  }

  protected override isQuietlyKept(_name: string): boolean {
    return false;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (applyPoseAttribute(this, name, text, legacy)) return true;
    switch (name) {
      case "label":
        this.label = text;
        return true;
      case "frame":
        this.frame = text;
        return true;
      case "layer":
        this.layer = text;
        return true;
      case "color":
        this.lineColor = parseColor(text);
        return true;
      case "fillcolor":
        this.fillColor = parseColor(text);
        return true;
      default:
        return false;
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "pos":
        return formatVec3(this.position);
      case "dir":
        return formatVec3(this.direction);
      case "up":
        return formatVec3(this.up);
      case "label":
        return this.label;
      case "frame":
        return this.frame;
      case "layer":
        return this.layer;
      case "color":
        return this.lineColor && formatColor(this.lineColor, "translucent");
      case "fillcolor":
        return this.fillColor && formatColor(this.fillColor, "translucent");
      default:
        return undefined;
    }
  }

  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    this.indexLinkChildren();
    links.followShape(this);
  }

  /** Rebuilds the slot and link maps from the children. */
  protected indexLinkChildren(): void {
    this.slotMap = undefined;
    this.linkRefMap = undefined;
    for (const child of this.children ?? []) {
      if (child instanceof ProviderSlot) this.slots.set(child.linkId, child);
      else if (child instanceof LinkRef) this.linkRefs.set(child.linkId, child);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.label !== "") node["label"] = this.label;
    if (this.layer !== undefined) node["layer"] = this.layer;
    if (this.frame !== "") node["frame"] = this.frame;
    // Each part is written only when its text differs from the default's text in the same form.
    const defaults = legacy ? LEGACY_DEFAULT_TEXTS : DEFAULT_TEXTS;
    const parts = [this.position, this.direction, this.up];
    for (let i = 0; i < 3; i++) {
      const text = formatVec3(parts[i]!, legacy);
      if (text !== defaults[i]) node[POSE_ATTRIBUTES[i]!] = text;
    }
    if (this.fillColor !== undefined) node["fillcolor"] = formatColor(this.fillColor, "translucent");
    if (this.lineColor !== undefined) node["color"] = formatColor(this.lineColor, "translucent");
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof PositionedElement)) throw new Error("assignFrom must be instance of PositionedElement");
    super.assignFrom(source);
    this.position = source.position;
    this.direction = source.direction;
    this.up = source.up;
    this.label = source.label;
    this.frame = source.frame;
    this.layer = source.layer;
    this.lineColor = source.lineColor && { ...source.lineColor };
    this.fillColor = source.fillColor && { ...source.fillColor };
    this.revision = source.revision;
    this.geometryRevision = source.geometryRevision;
    this.indexLinkChildren();
  }

  override typeDisplayName(): string {
    return this.type;
  }

  override displayName(): string {
    return this.label !== "" ? this.label : this.typeDisplayName();
  }

  /** The nearest positioned ancestor, walking up through parents that are not positioned. */
  positionedParent(): PositionedElement | undefined {
    for (let p = this.parent; p !== undefined; p = p.parent) if (p instanceof PositionedElement) return p;
    return undefined;
  }

  /** The world transform of a named frame this type offers to its children; undefined when it offers none of that name. */
  namedFrameTransform(_name: string): Mat4 | undefined {
    return undefined;
  }

  /** The element's frame in world space, with or without its own pose. */
  worldTransform(withPose = true): Mat4 {
    const own = withPose ? poseMatrix(this.pose) : undefined;
    const ancestor = this.positionedParent();
    if (ancestor === undefined) return own ?? Mat4.identity();
    const base = (this.frame !== "" ? ancestor.namedFrameTransform(this.frame) : undefined) ?? ancestor.worldTransform(true);
    return own === undefined ? base : base.multiply(own);
  }

  // ---- changes and caches ----

  /** Whether this element keeps a solid state of its own that a parametric parent must not invalidate. */
  carriesOwnSolidState(): boolean {
    return false;
  }

  /** Counts a change; with geometry all cached drawings go, else only the bounding box. */
  override markModified(geometry = true): void {
    this.invalidate(geometry);
    if (geometry) this.positionedParent()?.dropCachedDrawings();
  }

  /** The change of `markModified` without telling the parent; children follow. */
  protected invalidate(geometry: boolean): void {
    this.modified = true;
    this.revision++;
    if (geometry) {
      this.geometryRevision++;
      this.clearDrawings();
    } else if (this.cacheRecord !== undefined) {
      this.cacheRecord.boundingBox = undefined;
    }
    for (const child of this.children ?? []) {
      if (child instanceof PositionedElement) this.invalidateChild(child, geometry);
    }
  }

  /** How a change reaches a positioned child; parametric elements spare children with a solid state of their own. */
  protected invalidateChild(child: PositionedElement, geometry: boolean): void {
    child.invalidate(geometry);
  }

  private clearDrawings(): void {
    if (this.cacheRecord !== undefined) this.cacheRecord = { ...emptyCaches(), lastWorldTransform: this.cacheRecord.lastWorldTransform };
  }

  /** Drops the cached drawings here and in every positioned ancestor, whose drawings include this one. */
  dropCachedDrawings(): void {
    for (let e: PositionedElement | undefined = this; e !== undefined; e = e.positionedParent()) e.clearDrawings();
  }

  /** Moves the cached drawings by a world-space delta. */
  protected moveCaches(delta: Mat4): void {
    const caches = this.cacheRecord;
    if (caches === undefined) return;
    caches.drawing3d?.transformBy(delta);
    caches.drawing2d?.transformBy(delta);
    caches.pickMesh?.transformBy(delta);
    caches.boundingBox = undefined;
    if (caches.lastWorldTransform !== undefined) caches.lastWorldTransform = delta.multiply(caches.lastWorldTransform);
  }

  /** Moves the cached drawings of the element and its positioned descendants by a world-space delta (moves into another parent). */
  moveCachedDrawings(delta: Mat4): void {
    for (const element of this.walk()) if (element instanceof PositionedElement) element.moveCaches(delta);
  }

  /** Sets the pose parts without any change handling (reading, copies). */
  setPoseParts(pose: Pose): void {
    this.position = pose.position;
    this.direction = pose.direction;
    this.up = pose.up;
  }

  /** A new pose: cached drawings move by the world-space delta instead of being rebuilt. */
  setPose(pose: Pose): void {
    const before = this.worldTransform(true);
    this.setPoseParts(pose);
    const inverse = before.inverse();
    if (inverse === null) {
      this.markModified(true);
      return;
    }
    const delta = this.worldTransform(true).multiply(inverse);
    this.moveCaches(delta);
    this.markModified(false);
    for (const element of this.walk()) {
      if (element !== this && element instanceof PositionedElement) element.moveCaches(delta);
    }
    this.positionedParent()?.dropCachedDrawings();
  }

  // ---- transformed copies ----

  /**
   * How the element takes a scaling transform: "none" when it cannot scale,
   * "uniform" when only equal factors on every axis keep its geometry, else
   * "non-uniform". Most types keep lengths or sizes that scale by one factor.
   */
  scalingMode(): ScalingMode {
    return "uniform";
  }

  /**
   * Applies the local transform that remains after the new pose was chosen to
   * the element's own geometry; false when the type cannot take it (a mirror
   * of a type that cannot be mirrored). Elements without geometry of their own take anything.
   */
  protected applyLocalTransform(_local: Mat4): boolean {
    return true;
  }

  /**
   * A copy mapped by a transform of the parent frame (copy, paste, mirror,
   * the version-4 export); none when the element or one of its children cannot be mirrored.
   */
  transformedCopy(transform: Mat4): PositionedElement | undefined {
    const copy = this.clone() as PositionedElement;
    const mapped = transform.multiply(poseMatrix(this.pose));
    let frame = mapped;
    if (linearDeterminant(transform) < 0) {
      const mappedDirection = transform.applyToDirection(this.pose.direction).normalize();
      let best = -Infinity;
      for (const correction of [REFLECT_X, REFLECT_Y]) {
        const candidate = mapped.multiply(correction);
        const direction = new Vec3(candidate.m[0], candidate.m[1], candidate.m[2]).normalize();
        const closeness = direction.dot(mappedDirection);
        if (closeness > best) {
          best = closeness;
          frame = candidate;
        }
      }
    }
    const pose = poseFromMatrix(frame);
    const inverse = poseMatrix(pose).inverse();
    if (inverse === null) return undefined;
    const local = inverse.multiply(mapped);
    copy.setPoseParts(pose);
    if (!copy.applyLocalTransform(local)) return undefined;
    const children = copy.children;
    if (children !== undefined) {
      for (let i = 0; i < children.length; i++) {
        const child = children[i]!;
        if (child instanceof PositionedElement) {
          const mappedChild = child.transformedCopy(local);
          if (mappedChild === undefined) return undefined;
          mappedChild.parent = copy;
          children[i] = mappedChild;
        } else if (child instanceof ProviderSlot) {
          child.transformBy(local);
        }
      }
      copy.indexLinkChildren();
    }
    copy.dropCachedDrawings();
    return copy;
  }

  // ---- links ----

  /** The anchors this element offers to links, in world space; a pick line adds anchors found under it. */
  anchors(_pickLine?: PickLine): LinkAnchor[] {
    return [];
  }

  /** Descriptors of links this type keeps outside slots and link references (linked poses). */
  ownLinkDescriptors(_filter: OpenFilter): LinkDescriptor[] {
    return [];
  }

  /** Connects a link id the type keeps itself; false when the id is not one of those. */
  connectOwnLink(_linkId: string, _target: LinkEndpoint | undefined): boolean {
    return false;
  }

  /** The link id under which a link is stored (types may accept other spellings). */
  normalizeLinkId(linkId: string): string {
    return linkId;
  }

  /** Targets of links this type keeps itself, for outside-link and detach lookups. */
  ownLinkTargets(): { linkId: string; target: LinkEndpoint; linkType: "hard" | "soft" }[] {
    return [];
  }

  /** The position id a type derives from an anchor in its own frame. */
  derivePositionId(_local: LinkAnchor): string | undefined {
    return undefined;
  }

  /** The anchor (in the element's own frame) that a position id names, near the previous position. */
  resolvePositionId(_positionId: string, _previous: Vec3 | undefined): LinkAnchor | undefined {
    return undefined;
  }

  /** Updates the element after linked elements moved; true when something changed. */
  followMovedElements(_moved: ReadonlySet<string>): boolean {
    return false;
  }

  linkDescriptors(filter: OpenFilter = "any"): LinkDescriptor[] {
    return links.linkDescriptors(this, filter);
  }

  linkDescriptor(linkId: string): LinkDescriptor | undefined {
    return links.linkDescriptors(this, "any").find((d) => d.own.lid === linkId);
  }

  connect(linkId: string, target: LinkEndpoint | undefined): void {
    links.connect(this, linkId, target);
  }

  linkedElementIds(): string[] {
    return [...this.linkRefs.values()].flatMap((ref) => (ref.target === undefined ? [] : [ref.target.eid]));
  }

  outsideLinks(ids: ReadonlySet<string>): LinkPair[] {
    return links.outsideLinks(this, ids, false).map((entry) => entry.pair);
  }

  addSlot(anchor: LinkAnchor, linkId: string, positionId?: string): ProviderSlot {
    return links.addSlot(this, anchor, linkId, positionId);
  }

  nextLinkId(): string {
    return links.nextLinkId(this);
  }

  /** Every link id of the element: slots, link references and its own. */
  linkIds(): Set<string> {
    return new Set([
      ...this.slots.keys(),
      ...this.linkRefs.keys(),
      ...this.ownLinkDescriptors("any").map((descriptor) => descriptor.own.lid),
    ]);
  }

  /** Kinds the type offers ({id, label}); none by default. */
  kinds(): { id: string; label: string }[] {
    return [];
  }
}
