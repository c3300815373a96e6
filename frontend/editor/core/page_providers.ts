// The two page-wide providers a main editor installs while it lives: the used
// colours of the plan (read by the colour dialog) and the plan probe (ray
// casts into the plan's solids, its bounds, the ground height below a point).
// Each install answers the remover that puts back what was there before.
import type { Box3 } from "../../platform/core/box";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { ParametricElement } from "../../document/elements/parametric_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { RenderObject } from "../../render/scene/render_object";
import type { ElementKinds } from "./element_kinds";

export interface UsedColourLists {
  stroke: string[];
  fill: string[];
}

export type UsedColoursProvider = () => UsedColourLists;

export interface PlanProbe {
  /** The nearest hit of the ray on the plan's solids within the distance. */
  rayCast(ray: Ray, maxDistance: number): { point: Vec3; distance: number; elementId: string | undefined } | undefined;
  bounds(): Box3;
  /** The height below a point (a ray straight down); 0 when nothing is hit. */
  groundHeight(x: number, y: number): number;
}

export type PlanProbeProvider = () => PlanProbe;

let usedColours: UsedColoursProvider | undefined;
let planProbe: PlanProbeProvider | undefined;

export function currentUsedColoursProvider(): UsedColoursProvider | undefined {
  return usedColours;
}

export function currentPlanProbeProvider(): PlanProbeProvider | undefined {
  return planProbe;
}

export function installUsedColoursProvider(provider: UsedColoursProvider): () => void {
  const previous = usedColours;
  usedColours = provider;
  return () => {
    if (usedColours === provider) usedColours = previous;
  };
}

export function installPlanProbeProvider(provider: PlanProbeProvider): () => void {
  const previous = planProbe;
  planProbe = provider;
  return () => {
    if (planProbe === provider) planProbe = previous;
  };
}

/** "#" and six lower-case hex digits; alpha ignored. */
export function colourText(color: Rgba): string {
  const hex = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return `#${hex(color.r)}${hex(color.g)}${hex(color.b)}`;
}

function countInto(counts: Map<string, number>, color: Rgba | undefined): void {
  if (color === undefined || color.a === 0) return;
  const text = colourText(color);
  counts.set(text, (counts.get(text) ?? 0) + 1);
}

function byUse(counts: Map<string, number>): string[] {
  return [...counts].sort((a, b) => b[1] - a[1]).map(([text]) => text);
}

/**
 * The stroke and fill colours of the plan, most used first: every drawing
 * kind's colours, and of parametric elements each colour parameter and the
 * colour of each material parameter ("linecolor" roles go to the strokes).
 */
export function usedColoursOf(elements: readonly PlanElement[], kinds: ElementKinds): UsedColourLists {
  const stroke = new Map<string, number>();
  const fill = new Map<string, number>();
  for (const top of elements) {
    for (const element of top.walk()) {
      if (!(element instanceof PositionedElement)) continue;
      const used = kinds.of(element).usedColours(element);
      for (const c of used.stroke) countInto(stroke, c);
      for (const c of used.fill) countInto(fill, c);
      if (!(element instanceof ParametricElement)) continue;
      for (const declaration of element.declarations()) {
        const into = declaration.role === "linecolor" ? stroke : fill;
        if (declaration.type === "color") countInto(into, element.parameters.get(declaration.name, "color"));
        else if (declaration.type === "material") countInto(into, element.parameters.get(declaration.name, "material")?.color);
      }
    }
  }
  return { stroke: byUse(stroke), fill: byUse(fill) };
}

/** A probe over the plan's ground surfaces, made on first use. */
export function planProbeOf(objects: () => readonly RenderObject[], bounds: () => Box3): PlanProbe {
  const rayCast = (ray: Ray, maxDistance: number) => {
    let best: { point: Vec3; distance: number; elementId: string | undefined } | undefined;
    for (const object of objects()) {
      const hit = object.pick(ray);
      if (hit === undefined || hit.distance > maxDistance || (best !== undefined && hit.distance >= best.distance)) continue;
      best = { point: hit.position, distance: hit.distance, elementId: typeof object.data === "string" ? object.data : undefined };
    }
    return best;
  };
  return {
    rayCast,
    bounds,
    groundHeight: (x, y) => {
      const box = bounds();
      const top = box.isEmpty() ? 1e5 : box.upper.z + 1000;
      const hit = rayCast(new Ray(new Vec3(x, y, top), new Vec3(0, 0, -1)), Infinity);
      return hit?.point.z ?? 0;
    },
  };
}
