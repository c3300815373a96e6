// What a WebGL context can do for the renderer: depth textures for the shadow
// features, enough uniforms and varyings for fog, the number of spot-light
// slots the fragment stage can hold, and the texture-lod extension (core in WebGL 2).
import type { RendererCapabilities } from "../scene/render_features";

export interface WebGlLimits {
  depthTexture: boolean;
  /** 0 when not reported. */
  fragmentUniformVectors: number;
  varyingVectors: number;
  textureLod: boolean;
  maxTextureSize: number;
}

/** A WebGL 2 context (its programs are written in GLSL ES 3.00, depth textures and texture lod are core). */
export function isWebGl2(gl: WebGLRenderingContext): gl is WebGL2RenderingContext {
  return typeof WebGL2RenderingContext !== "undefined" && gl instanceof WebGL2RenderingContext;
}

export function readLimits(gl: WebGLRenderingContext): WebGlLimits {
  const webgl2 = isWebGl2(gl);
  const depthTexture =
    webgl2 || gl.getExtension("WEBGL_depth_texture") !== null || gl.getExtension("WEBGL2_depth_texture" as "WEBGL_depth_texture") !== null;
  return {
    depthTexture,
    fragmentUniformVectors: Number(gl.getParameter(gl.MAX_FRAGMENT_UNIFORM_VECTORS)) || 0,
    varyingVectors: Number(gl.getParameter(gl.MAX_VARYING_VECTORS)) || 0,
    textureLod: webgl2 || gl.getExtension("EXT_shader_texture_lod") !== null,
    maxTextureSize: Number(gl.getParameter(gl.MAX_TEXTURE_SIZE)) || 0,
  };
}

/**
 * Shadows need depth textures; fog needs more than 16 fragment uniform vectors and more
 * than 8 varyings (a reported 0 counts as enough); clamp(floor((vectors - 32)/3), 0, 8)
 * spot lights (0 when not reported).
 */
export function capabilitiesOf(limits: WebGlLimits): RendererCapabilities {
  const enoughUniforms = limits.fragmentUniformVectors === 0 || limits.fragmentUniformVectors > 16;
  const enoughVaryings = limits.varyingVectors === 0 || limits.varyingVectors > 8;
  const maxDynamicLights =
    limits.fragmentUniformVectors === 0 ? 0 : Math.max(0, Math.min(8, Math.floor((limits.fragmentUniformVectors - 32) / 3)));
  return {
    directionalShadow: limits.depthTexture,
    pointLightShadow: limits.depthTexture,
    spotShadow: limits.depthTexture,
    fog: enoughUniforms && enoughVaryings,
    maxDynamicLights,
  };
}
