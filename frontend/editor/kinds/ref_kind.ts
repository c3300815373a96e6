// The editor's view of references (`Ref`): the target's drawing (with its
// descendants), its drawing for copies and exports, and its bounds, moved by
// the placement transform. A carve-only
// reference draws nothing. The drawing is rebuilt on every scene rebuild, so
// that an edited target shows at once in all its references.
import { Box3 } from "../../platform/core/box";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import type { LayerDisplay } from "../../document/plan/layers";
import type { RenderMesh } from "../../render/scene/render_mesh";
import { RenderObject } from "../../render/scene/render_object";
import type { DrawingTarget } from "../clipboard/drawing_target";
import { DrawingWithUnselectedPart, ElementKind, type ElementKinds } from "../core/element_kinds";
import { placedDrawingTarget } from "./placed_drawing_target";

/**
 * Buffers drawn as they are, already placed: what a reference draws of its
 * target, or a host cut through references. Not a group, so the scene never
 * keeps it across rebuilds.
 */
export class PlacedDrawing extends RenderObject {
  constructor(private readonly buffers: readonly RenderMesh[]) {
    super();
  }

  meshes(): readonly RenderMesh[] {
    return this.buffers;
  }
}

function boxCorners(box: Box3, transform: Mat4): Box3 {
  const placed = new Box3();
  if (box.isEmpty()) return placed;
  for (let k = 0; k < 8; k++) {
    placed.addPoint(transform.applyToPoint(new Vec3(k & 1 ? box.upper.x : box.lower.x, k & 2 ? box.upper.y : box.lower.y, k & 4 ? box.upper.z : box.lower.z)));
  }
  return placed;
}

export class RefKind extends ElementKind {
  /** The target's bounds each reference's cached box was made from. */
  private readonly boxSources = new WeakMap<RefElement, Box3>();

  constructor(private readonly kinds: ElementKinds) {
    super();
  }

  override accepts(element: PlanElement): boolean {
    return element instanceof RefElement;
  }

  /** The target's buffers with those of its descendants its kind does not draw itself. */
  private treeBuffers(element: PositionedElement, into: RenderMesh[]): void {
    const kind = this.kinds.of(element);
    const drawing = kind.drawing(element, "normal");
    if (drawing !== undefined) into.push(...drawing.meshes());
    // A reference shows its target's unselected-only part (a terrain outline) whatever is selected.
    if (drawing instanceof DrawingWithUnselectedPart) into.push(...drawing.unselectedPart.meshes());
    if (kind.drawsOwnChildren(element)) return;
    for (const child of element.children ?? []) if (child instanceof PositionedElement) this.treeBuffers(child, into);
  }

  override drawing(element: PositionedElement, _display: LayerDisplay): RenderObject | undefined {
    const ref = element as RefElement;
    if (ref.carveOnly) return undefined;
    // A changed target makes the reference's cached box stale.
    const source = ref.throughTarget("bounds", undefined, (target) => this.kinds.bounds(target));
    if (this.boxSources.get(ref) !== source) ref.caches.boundingBox = undefined;
    return ref.throughTarget("drawing", undefined, (target, placement) => {
      const buffers: RenderMesh[] = [];
      this.treeBuffers(target, buffers);
      return buffers.length === 0 ? undefined : new PlacedDrawing(buffers.map((buffer) => buffer.transformed(placement)));
    });
  }

  /** The target's drawing for copies and exports (with its descendants), placed at the reference; a carve-only reference draws nothing. */
  override drawTo(element: PositionedElement, target: DrawingTarget): void {
    const ref = element as RefElement;
    if (ref.carveOnly) return;
    ref.throughTarget("export", undefined, (shown, placement) => {
      // As the exporters do for any element: the element and each of its descendants.
      const placed = placedDrawingTarget(target, placement);
      for (const e of shown.walk()) if (e instanceof PositionedElement) this.kinds.of(e).drawTo(e, placed);
    });
  }

  override bounds(element: PositionedElement): Box3 {
    const ref = element as RefElement;
    const placed = ref.carveOnly
      ? undefined
      : ref.throughTarget("bounds", undefined, (target, placement) => {
          const source = this.kinds.bounds(target);
          this.boxSources.set(ref, source);
          return boxCorners(source, placement);
        });
    return placed === undefined || placed.isEmpty() ? super.bounds(element) : placed;
  }
}

/** Registers the reference kind over the kinds of the editor. */
export function registerRefKind(kinds: ElementKinds): RefKind {
  const kind = new RefKind(kinds);
  kinds.register(kind);
  return kind;
}
