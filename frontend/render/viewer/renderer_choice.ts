// Which back ends a renderer kind tries, in order, and the factories that make them.
import { CanvasWireframeRenderer } from "../cpu/canvas_wireframe_renderer";
import { Software2DRenderer } from "../cpu/software_2d_renderer";
import { SoftwareRenderer } from "../cpu/software_renderer";
import { RayTraceRenderer } from "../cpu/ray_trace_renderer";
import type { Renderer } from "../scene/renderer";

/** Values of the settings "renderer3dKind" and "renderer2dKind". */
export type RendererKind = "auto-3d" | "auto-2d" | "webgpu" | "webgl" | "software-3d" | "software-2d" | "canvas-wireframe";
export type BackEnd = "webgpu" | "webgl" | "software-3d" | "software-2d" | "canvas-wireframe" | "ray-trace";

export type RendererFactories = Partial<Record<BackEnd, () => Renderer>>;

const ORDERS: Record<RendererKind, readonly BackEnd[]> = {
  "auto-3d": ["webgpu", "webgl", "software-3d"],
  "auto-2d": ["webgpu", "webgl", "software-2d"],
  webgpu: ["webgpu", "webgl", "software-3d"],
  webgl: ["webgl", "software-3d"],
  "software-3d": ["software-3d"],
  "software-2d": ["software-2d", "software-3d"],
  "canvas-wireframe": ["canvas-wireframe", "software-3d"],
};

/** The candidates of a kind; an unknown kind tries what "auto-3d" tries, a given renderer is tried before software 3-D. */
export function rendererCandidates(kind: string | Renderer): (BackEnd | Renderer)[] {
  if (typeof kind !== "string") return [kind, "software-3d"];
  return [...(ORDERS[kind as RendererKind] ?? ORDERS["auto-3d"])];
}

/** The back ends that need no graphics API; the GPU back ends add their own factories. */
export function cpuRendererFactories(): RendererFactories {
  return {
    "software-3d": () => new SoftwareRenderer(),
    "software-2d": () => new Software2DRenderer(),
    "canvas-wireframe": () => new CanvasWireframeRenderer(),
    "ray-trace": () => new RayTraceRenderer(),
  };
}
