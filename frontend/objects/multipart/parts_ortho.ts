// What the multipart editor's ortho views ("Parts") show: every part's
// wireframe outline (a parametric type's own, else the part's box) in the
// container's frame, the current part drawn stronger and last, and a
// round move marker at the centre of the current part's box; dragging the
// marker shifts the part in the view's plane (one undo step when released,
// the offset applied in its parent's frame), and a click inside a part's box
// outline (the current part first, then the others from the last drawn)
// makes it current.
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { PlanModel } from "../../document/plan/plan_model";
import type { OutlineLine } from "../framework/parametric_type";
import { ParametricObject } from "../framework/parametric_object";
import { projected, type OrthoLine, type OrthoSource, type OrthoViewName } from "../framework/ortho_views";
import { shiftPart } from "./part_operations";
import { partAt, partEntries } from "./parts_tree";

/** The current part is drawn stronger in the selection colour, the others fainter. */
const CURRENT_LOOK = { strong: true, width: 2.2, alpha: 0.95 };
const OTHER_LOOK = { strong: false, width: 1, alpha: 0.5 };

export interface PartsOrthoHost {
  model: PlanModel;
  container(): PositionedElement | undefined;
  currentPath(): readonly number[];
  /** The world bounds of a part. */
  worldBounds(part: PositionedElement): Box3;
  choose(path: readonly number[]): void;
  /** After a drag was stored. */
  moved(): void;
}

/** The part's world box as a box in the container's frame. */
function frameBox(host: PartsOrthoHost, container: PositionedElement, part: PositionedElement): Box3 {
  const inverse = container.worldTransform(true).inverse();
  const { lower, upper } = host.worldBounds(part);
  const box = new Box3();
  if (inverse === null || !(lower.x <= upper.x)) return box;
  for (let i = 0; i < 8; i++) box.addPoint(inverse.applyToPoint(new Vec3(i & 1 ? upper.x : lower.x, i & 2 ? upper.y : lower.y, i & 4 ? upper.z : lower.z)));
  return box;
}

/** A parametric part's own wireframe outline in the container's frame; none for a part without one. */
function frameWireframe(container: PositionedElement, part: PositionedElement): OutlineLine[] | undefined {
  const lines = part instanceof ParametricObject ? part.wireframe() : undefined;
  const inverse = container.worldTransform(true).inverse();
  if (lines === undefined || lines.length === 0 || inverse === null) return undefined;
  const toFrame = inverse.multiply(part.worldTransform(true));
  return lines.map((line) => ({ points: line.points.map((p) => toFrame.applyToPoint(p)), closed: line.closed }));
}

function rectangle(view: OrthoViewName, box: Box3): Vec2[] {
  const low = projected(view, box.lower);
  const high = projected(view, box.upper);
  return [low, new Vec2(high.x, low.y), high, new Vec2(low.x, high.y)];
}

export function partsOrthoSource(host: PartsOrthoHost): OrthoSource {
  /** The frame offset of a marker drag under way. */
  let offset: Vec3 | undefined;
  const boxes = () => {
    const container = host.container();
    if (container === undefined) return [];
    const current = JSON.stringify(host.currentPath());
    const entries = partEntries(container).filter((entry) => entry.path.length > 0);
    const listed = entries.flatMap((entry) => {
      const part = partAt(container, entry.path);
      if (part === undefined) return [];
      return [{ path: entry.path, box: frameBox(host, container, part), wireframe: frameWireframe(container, part), current: JSON.stringify(entry.path) === current }];
    });
    // The current part is drawn last, moved by the drag under way.
    const others = listed.filter((entry) => !entry.current);
    const chosen = listed.filter((entry) => entry.current).map((entry) => {
      const shift = offset;
      if (shift === undefined || entry.box.isEmpty()) return entry;
      const box = new Box3().addPoint(entry.box.lower.add(shift)).addPoint(entry.box.upper.add(shift));
      const wireframe = entry.wireframe?.map((line) => ({ points: line.points.map((p) => p.add(shift)), closed: line.closed }));
      return { ...entry, box, wireframe };
    });
    return [...others, ...chosen];
  };
  const currentCentre = () => boxes().find((entry) => entry.current)?.box.center();
  return {
    lines: (view): OrthoLine[] =>
      boxes()
        .filter((entry) => !entry.box.isEmpty())
        .flatMap((entry) => {
          const look = entry.current ? CURRENT_LOOK : OTHER_LOOK;
          if (entry.wireframe === undefined) return [{ points: rectangle(view, entry.box), closed: true, ...look }];
          return entry.wireframe.map((line) => ({ points: line.points.map((p) => projected(view, p)), closed: line.closed, ...look }));
        }),
    markers: () => {
      const centre = currentCentre();
      return centre === undefined ? [] : [{ at: centre, shape: "round" }];
    },
    beginDrag: () => {
      offset = new Vec3(0, 0, 0);
    },
    drag: (_marker, to) => {
      const centre = currentCentre();
      if (centre === undefined || offset === undefined) return;
      offset = offset.add(to.sub(centre));
    },
    endDrag: () => {
      const shift = offset;
      offset = undefined;
      const container = host.container();
      const part = container === undefined ? undefined : partAt(container, host.currentPath());
      if (shift === undefined || container === undefined || part === undefined || shift.lengthSquared() === 0) return;
      const world = container.worldTransform(true).applyToDirection(shift);
      let moved = false;
      host.model.inChangeGroup(() => (moved = shiftPart(host.model, part, world)));
      if (moved) host.moved();
    },
    click: (view, at) => {
      const hit = [...boxes()].reverse().find((entry) => {
        if (entry.box.isEmpty()) return false;
        const [low, , high] = rectangle(view, entry.box);
        return at.x >= low!.x && at.x <= high!.x && at.y >= low!.y && at.y <= high!.y;
      });
      if (hit === undefined) return false;
      host.choose(hit.path);
      return true;
    },
  };
}
