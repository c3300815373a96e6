// `Ref`: shows another element (its target, usually kept in the plan's `Lib`
// container) at the reference's own place. Queries go to the target with the
// placement transform applied (revisions, anchors, drawings, the solid
// queries); a query already running on this reference for
// the same purpose answers the neutral value, so references that point at
// each other never loop.
import { Mat4 } from "../../platform/core/mat4";
import type { LinkAnchor } from "../links/link_types";
import type { DocumentNode } from "../syntax/document_node";
import { ParametricElement } from "./parametric_element";
import type { PlanElement, WriteOptions } from "./plan_element";
import { linearDeterminant, poseMatrix } from "./pose_matrix";
import { PositionedElement, type PickLine, type ScalingMode } from "./positioned_element";

/** A transform whose scale factor is within this of 1 does not scale. */
const SCALE_TOLERANCE = 1e-9;

/** An element's revision, and its parameter revision when it is parametric. */
function ownRevision(element: PositionedElement): string {
  return element instanceof ParametricElement ? `${element.revision}.${element.parameterRevision}` : `${element.revision}`;
}

/**
 * The revision of an element as a reference shows it: its own (a
 * reference's shown revision), then those of its positioned descendants,
 * which are drawn with it and cut it (a host's carving children).
 */
function treeRevision(element: PositionedElement): string {
  const own = element instanceof RefElement ? element.shownRevision() : ownRevision(element);
  const children = (element.children ?? []).filter((child): child is PositionedElement => child instanceof PositionedElement);
  return children.length === 0 ? own : `${own}(${children.map(treeRevision).join(",")})`;
}

export class RefElement extends PositionedElement {
  override type = "Ref";
  declare target: string;
  /** The target is shown where it is; the reference adds no placement. */
  declare track: boolean;
  /** Only carve requests pass through: the reference draws nothing and is not a solid. */
  declare carveOnly: boolean;
  private declare running: Set<string>;

  protected override resetState(): void {
    super.resetState();
    this.target = "";
    this.track = false;
    this.carveOnly = false;
    this.running = new Set();
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "target":
        this.target = text;
        return true;
      case "track":
        this.track = text === "true";
        return true;
      case "carveonly":
        this.carveOnly = text === "true";
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "target":
        return this.target === "" ? undefined : this.target;
      case "track":
        return this.track ? "true" : undefined;
      case "carveonly":
        return this.carveOnly ? "true" : undefined;
      default:
        return super.ownAttribute(name);
    }
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.target !== "") node["target"] = this.target;
    if (this.track) node["track"] = "true";
    if (this.carveOnly) node["carveonly"] = "true";
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof RefElement)) throw new Error("assignFrom must be instance of RefElement");
    super.assignFrom(source);
    this.target = source.target;
    this.track = source.track;
    this.carveOnly = source.carveOnly;
  }

  override remapIds(ids: ReadonlyMap<string, string>): void {
    super.remapIds(ids);
    this.target = ids.get(this.target) ?? this.target;
  }

  /** The element the reference points at; none when it does not exist or is the reference itself. */
  targetElement(): PositionedElement | undefined {
    if (this.target === "" || this.target === this.id || this.context === undefined) return undefined;
    const found = this.context.findElement(this.target);
    return found instanceof PositionedElement ? found : undefined;
  }

  /** The end of the chain of references: the first element that is not a `Ref`; none at a repeated id. */
  finalTarget(): PositionedElement | undefined {
    const seen = new Set<string>([this.id]);
    let element = this.targetElement();
    while (element instanceof RefElement) {
      if (seen.has(element.id)) return undefined;
      seen.add(element.id);
      element = element.targetElement();
    }
    return element;
  }

  /** World transform of the target's drawing: identity with `track`, else this world transform times the inverse of the target's. */
  placement(target: PositionedElement): Mat4 {
    if (this.track) return Mat4.identity();
    return this.worldTransform(true).multiply(target.worldTransform(true).inverse() ?? Mat4.identity());
  }

  /**
   * Answers a query through the target with the placement; the neutral value
   * when the target is missing or the same purpose is already running here.
   */
  throughTarget<T>(purpose: string, neutral: T, query: (target: PositionedElement, placement: Mat4) => T): T {
    const target = this.targetElement();
    if (target === undefined || this.running.has(purpose)) return neutral;
    this.running.add(purpose);
    try {
      return query(target, this.placement(target));
    } finally {
      this.running.delete(purpose);
    }
  }

  /**
   * The revision of what the reference shows: its own, then its target's
   * (with a parametric target's parameter revision and its descendants'
   * revisions), along the chain; a chain that comes back here ends.
   */
  shownRevision(): string {
    return `${this.revision}${this.throughTarget("revision", "", (target) => `>${treeRevision(target)}`)}`;
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    if (this.carveOnly) return [];
    return this.throughTarget("anchors", [] as LinkAnchor[], (target, placement) => {
      const inverse = placement.inverse();
      const line = pickLine === undefined || inverse === null ? undefined : { origin: inverse.applyToPoint(pickLine.origin), direction: inverse.applyToDirection(pickLine.direction) };
      return target.anchors(line).map((anchor) => {
        const placed = anchor.transformed(placement);
        placed.sourceElement = this;
        return placed;
      });
    });
  }

  /** A moved target (or a target further down the chain) moves what the reference shows. */
  override followMovedElements(moved: ReadonlySet<string>): boolean {
    const seen = new Set<string>([this.id]);
    for (let element = this.targetElement(); element !== undefined && !seen.has(element.id); element = element instanceof RefElement ? element.targetElement() : undefined) {
      seen.add(element.id);
      if (moved.has(element.id)) {
        this.dropCachedDrawings();
        return true;
      }
    }
    return false;
  }

  override scalingMode(): ScalingMode {
    return "none";
  }

  /**
   * No scaling transforms. A track reference keeps its pose (it adds none);
   * any other asks the target for its copy placed at the mapped reference and
   * takes that copy's pose, or refuses when the target cannot be mapped so.
   */
  override transformedCopy(transform: Mat4): PositionedElement | undefined {
    if (Math.abs(Math.cbrt(Math.abs(linearDeterminant(transform))) - 1) > SCALE_TOLERANCE) return undefined;
    if (this.track) return super.transformedCopy(Mat4.identity());
    const target = this.targetElement();
    const targetInverse = target === undefined ? null : poseMatrix(target.pose).inverse();
    if (target === undefined || targetInverse === null || linearDeterminant(transform) > 0) return super.transformedCopy(transform);
    const placedTarget = this.throughTarget("mirror", undefined, (t) => t.transformedCopy(transform.multiply(poseMatrix(this.pose)).multiply(targetInverse)));
    if (placedTarget === undefined) return undefined;
    const copy = this.clone() as RefElement;
    copy.setPoseParts(placedTarget.pose);
    copy.dropCachedDrawings();
    return copy;
  }
}
