// A small element kind for editor tests: a box of a given size standing on
// its pose, drawn as its top face, with its top corners as special points, its
// top as ground, and flags for the ray-cast, linking and mounting rules.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { KeptPositionedElement } from "../../document/elements/element_types";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { LinkAnchor } from "../../document/links/link_types";
import { RenderGroup } from "../../render/scene/render_object";
import { filledRectangle } from "../core/drawing_helpers";
import { ElementKind, type AttachKind } from "../core/element_kinds";

export const TEST_BOX = "TestBox";

export interface BoxOptions {
  id: string;
  at: Vec3;
  size: Vec3;
  /** Ray casts on it win over proximity picks. */
  rayPicked?: boolean;
  attach?: AttachKind;
  mounted?: boolean;
  ground?: boolean;
  /** Its corners are drawn as points of a connector-like anchor with this direction. */
  linkable?: boolean;
  /** How far above its origin it rests (0 unless given); "lowest point": it reports none. */
  resting?: number | "lowest point";
}

export function testBox(options: BoxOptions): KeptPositionedElement {
  const box = new KeptPositionedElement();
  box.type = TEST_BOX;
  box.id = options.id;
  box.setPoseParts(new Pose(options.at));
  box.setAttribute("size", `${options.size.x},${options.size.y},${options.size.z}`);
  if (options.rayPicked) box.setAttribute("rayPicked", "true");
  if (options.attach !== undefined) box.setAttribute("attach", options.attach);
  if (options.mounted) box.setAttribute("mounted", "true");
  if (options.ground) box.setAttribute("ground", "true");
  if (options.linkable) box.setAttribute("linkable", "true");
  if (options.resting !== undefined) box.setAttribute("resting", String(options.resting));
  return box;
}

function size(element: PositionedElement): Vec3 {
  const [x, y, z] = (element.getAttribute("size") ?? "10,10,10").split(",").map(Number);
  return new Vec3(x ?? 10, y ?? 10, z ?? 10);
}

function flag(element: PositionedElement, name: string): boolean {
  return element.getAttribute(name) === "true";
}

export class TestBoxKind extends ElementKind {
  override accepts(element: PlanElement): boolean {
    return element.type === TEST_BOX;
  }

  override bounds(element: PositionedElement): Box3 {
    const p = element.worldTransform(true).applyToPoint(new Vec3());
    return Box3.of([p, p.add(size(element))]);
  }

  /** The top face's point under the ray (clamped to the face). */
  override nearestToRay(element: PositionedElement, ray: Ray): Vec3 {
    const box = this.bounds(element);
    const t = ray.direction.z === 0 ? 0 : (box.upper.z - ray.origin.z) / ray.direction.z;
    const p = ray.at(Math.max(0, t));
    return new Vec3(Math.min(box.upper.x, Math.max(box.lower.x, p.x)), Math.min(box.upper.y, Math.max(box.lower.y, p.y)), box.upper.z);
  }

  override drawing(element: PositionedElement): RenderGroup {
    return new RenderGroup([filledRectangle(this.bounds(element), { r: 0.5, g: 0.5, b: 0.5, a: 1 })]);
  }

  /** The top face grown by 20 units, just above it. */
  override selectedMarker(element: PositionedElement): RenderGroup {
    const box = this.bounds(element).grow(20);
    return new RenderGroup([filledRectangle(box, { r: 1, g: 0.5, b: 0, a: 0.5 }, box.upper.z - 19)]);
  }

  override specialPoints(element: PositionedElement): LinkAnchor[] {
    const box = this.bounds(element);
    const z = box.upper.z;
    const corners = [new Vec3(box.lower.x, box.lower.y, z), new Vec3(box.upper.x, box.lower.y, z), new Vec3(box.upper.x, box.upper.y, z), new Vec3(box.lower.x, box.upper.y, z)];
    return corners.map((position) => new LinkAnchor({ position, hint: "bb-corner", sourceElement: element }));
  }

  override alwaysPickedByRay(element: PositionedElement): boolean {
    return flag(element, "rayPicked");
  }

  override attachKind(element: PositionedElement): AttachKind {
    return (element.getAttribute("attach") as AttachKind | undefined) ?? "any";
  }

  override isMounted(element: PositionedElement): boolean {
    return flag(element, "mounted");
  }

  override isLinkable(element: PositionedElement): boolean {
    return flag(element, "linkable");
  }

  override groundObject(element: PositionedElement): RenderGroup | undefined {
    return flag(element, "ground") ? this.drawing(element) : undefined;
  }

  override restingOffset(element: PositionedElement): number | undefined {
    const resting = element.getAttribute("resting");
    if (resting === "lowest point") return undefined;
    return resting === undefined ? 0 : Number(resting);
  }
}
