// The renderer factories of the page: the CPU back ends and WebGL.
import type { RendererFactories } from "../viewer/renderer_choice";
import { cpuRendererFactories } from "../viewer/renderer_choice";
import { WebGlRenderer } from "./webgl_renderer";

export function rendererFactories(): RendererFactories {
  return { ...cpuRendererFactories(), webgl: () => new WebGlRenderer() };
}
