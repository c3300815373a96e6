// The sources of every WebGL program: the attribute and varying declarations,
// the shading library compiled for the enabled terms, and each program's main,
// with the uniforms each stage reads.
import {
  DISPLAY_UNIFORMS,
  fragmentHeader,
  GLSL_DEPTH_PACKING,
  GLSL_DISPLAY,
  GLSL_LIGHTING,
  GLSL_SHADOW_VARYINGS,
  lightingUniforms,
  NO_FEATURES,
  flagDefines,
  type ShadingFlags,
} from "../shading/glsl_library";
import { MATERIAL_SHADERS, type MaterialProgramName } from "../shading/glsl_materials";
import type { ProgramSource } from "./shader_program";

export type StandardProgramName = "lit" | "textured" | "line" | "plain" | "plainTextured" | "depth" | "depthTextured";

const SURFACE_ATTRIBUTES = ["aVertexPosition", "aVertexNormal", "aVertexColor", "aMetalness", "aRoughness", "aEmission"];
const OBJECT_UNIFORMS = ["mvpMatrix", "transform", "uObjectMatrix"];

const OBJECT_DECLARATIONS = `
uniform mat4 mvpMatrix;
uniform bool transform;
uniform mat4 uObjectMatrix;
`;

const SURFACE_VARYINGS = `
varying vec3 vWorld;
varying vec3 vNormal;
varying vec4 vColor;
varying vec3 vSurface;
`;

const SURFACE_ATTRIBUTE_DECLARATIONS = `
attribute vec3 aVertexPosition;
attribute vec3 aVertexNormal;
attribute vec4 aVertexColor;
attribute float aMetalness;
attribute float aRoughness;
attribute float aEmission;
`;

/** The two halves of every lit vertex stage: the vertex into world space, and the world-space vertex handed on. */
const SURFACE_VERTEX_STEPS = `
void vertexToWorld(out vec4 world, out vec3 normal) {
  world = vec4(aVertexPosition, 1.0);
  normal = aVertexNormal;
  if (transform) {
    world = uObjectMatrix * world;
    normal = (uObjectMatrix * vec4(normal, 0.0)).xyz;
  }
}
void passSurface(vec4 world, vec3 normal) {
  vWorld = world.xyz;
  vNormal = normal;
  vColor = aVertexColor;
  vSurface = vec3(aMetalness, aRoughness, aEmission);
  passShadowCoordinates(world);
  gl_Position = mvpMatrix * world;
}
`;

function surfaceVertexHeader(flags: ShadingFlags, textured: boolean): string {
  return `precision highp float;
${flagDefines(flags)}
${SURFACE_ATTRIBUTE_DECLARATIONS}
${textured ? "attribute vec2 aTextureCoord;\nvarying vec2 vUv;" : ""}
${OBJECT_DECLARATIONS}
${SURFACE_VARYINGS}
${GLSL_SHADOW_VARYINGS}
${SURFACE_VERTEX_STEPS}
`;
}

const STANDARD_VERTEX_MAIN = (textured: boolean) => `
void main() {
  vec4 world;
  vec3 normal;
  vertexToWorld(world, normal);
  ${textured ? "vUv = aTextureCoord;" : ""}
  passSurface(world, normal);
}
`;

const TEXTURE_LOOKUP = `
uniform sampler2D uSampler;
uniform vec4 uTint;
uniform vec2 uUvOffset;
vec4 texel(vec2 uv) {
  vec2 at = uv + uUvOffset;
  return texture2D(uSampler, vec2(at.x, 1.0 - at.y)) * uTint;
}
`;

function litFragment(flags: ShadingFlags, textured: boolean): string {
  return `${fragmentHeader(flags)}
${SURFACE_VARYINGS}
${textured ? "varying vec2 vUv;\nuniform float uAlphaCutoff;" + TEXTURE_LOOKUP : ""}
${GLSL_DISPLAY}
${GLSL_LIGHTING}
void main() {
  vec4 base = vColor;
${textured ? "  base = texel(vUv);\n  if (base.a < uAlphaCutoff) discard;" : ""}
  vec3 color = srgbToLinear(base.rgb);
  vec3 N = surfaceNormal(vNormal, vWorld);
  vec3 light = shadeSurface(vWorld, N, color, vSurface.x, vSurface.y, vSurface.z);
  gl_FragColor = vec4(displayColor(applyFog(light, vWorld)), base.a);
}
`;
}

function surfaceProgram(flags: ShadingFlags, textured: boolean): ProgramSource {
  const lighting = lightingUniforms(flags);
  return {
    vertex: surfaceVertexHeader(flags, textured) + STANDARD_VERTEX_MAIN(textured),
    fragment: litFragment(flags, textured),
    attributes: textured ? [...SURFACE_ATTRIBUTES, "aTextureCoord"] : SURFACE_ATTRIBUTES,
    vertexUniforms: [...OBJECT_UNIFORMS, ...lighting.vertex],
    fragmentUniforms: [...DISPLAY_UNIFORMS, ...lighting.fragment, ...(textured ? ["uSampler", "uTint", "uUvOffset", "uAlphaCutoff"] : [])],
  };
}

function lineProgram(flags: ShadingFlags): ProgramSource {
  const fog = flags.fog;
  return {
    vertex: `precision highp float;
attribute vec3 aVertexPosition;
attribute vec4 aVertexColor;
${OBJECT_DECLARATIONS}
varying vec3 vWorld;
varying vec4 vColor;
void main() {
  vec4 world = transform ? uObjectMatrix * vec4(aVertexPosition, 1.0) : vec4(aVertexPosition, 1.0);
  vWorld = world.xyz;
  vColor = aVertexColor;
  gl_Position = mvpMatrix * world;
}
`,
    fragment: `precision highp float;
varying vec3 vWorld;
varying vec4 vColor;
${fog ? "uniform vec3 uFogColor;\nuniform vec2 uFogRange;\nuniform vec3 uCameraPosition;\nuniform bool uFogLines;" : ""}
vec3 linearToSrgb(vec3 c) {
  c = max(c, vec3(0.0));
  return mix(12.92 * c, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
  vec4 color = vColor;
${
  fog
    ? `  if (uFogLines && uFogRange.y > uFogRange.x) {
    float amount = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    color.rgb = mix(color.rgb, linearToSrgb(uFogColor), amount);
  }`
    : ""
}
  gl_FragColor = color;
}
`,
    attributes: ["aVertexPosition", "aVertexColor"],
    vertexUniforms: OBJECT_UNIFORMS,
    fragmentUniforms: fog ? ["uFogColor", "uFogRange", "uCameraPosition", "uFogLines"] : [],
  };
}

function plainProgram(textured: boolean): ProgramSource {
  return {
    vertex: `precision highp float;
attribute vec3 aVertexPosition;
attribute vec4 aVertexColor;
${textured ? "attribute vec2 aTextureCoord;\nvarying vec2 vUv;" : ""}
uniform mat4 mvpMatrix;
varying vec4 vColor;
void main() {
  vColor = aVertexColor;
  ${textured ? "vUv = aTextureCoord;" : ""}
  gl_Position = mvpMatrix * vec4(aVertexPosition, 1.0);
}
`,
    fragment: `precision highp float;
varying vec4 vColor;
${textured ? "varying vec2 vUv;" + TEXTURE_LOOKUP : ""}
void main() {
  gl_FragColor = ${textured ? "texel(vUv)" : "vColor"};
}
`,
    attributes: textured ? ["aVertexPosition", "aVertexColor", "aTextureCoord"] : ["aVertexPosition", "aVertexColor"],
    vertexUniforms: ["mvpMatrix"],
    fragmentUniforms: textured ? ["uSampler", "uTint", "uUvOffset"] : [],
  };
}

function depthProgram(textured: boolean): ProgramSource {
  return {
    vertex: `precision highp float;
attribute vec3 aVertexPosition;
${textured ? "attribute vec2 aTextureCoord;\nvarying vec2 vUv;" : ""}
${OBJECT_DECLARATIONS}
void main() {
  vec4 world = transform ? uObjectMatrix * vec4(aVertexPosition, 1.0) : vec4(aVertexPosition, 1.0);
  ${textured ? "vUv = aTextureCoord;" : ""}
  gl_Position = mvpMatrix * world;
}
`,
    fragment: `precision highp float;
${GLSL_DEPTH_PACKING}
${textured ? "varying vec2 vUv;\nuniform sampler2D uSampler;\nuniform float uAlphaCutoff;" : ""}
void main() {
  ${textured ? "if (texture2D(uSampler, vec2(vUv.x, 1.0 - vUv.y)).a < uAlphaCutoff) discard;" : ""}
  gl_FragColor = packDepth(gl_FragCoord.z);
}
`,
    attributes: textured ? ["aVertexPosition", "aTextureCoord"] : ["aVertexPosition"],
    vertexUniforms: OBJECT_UNIFORMS,
    fragmentUniforms: textured ? ["uSampler", "uAlphaCutoff"] : [],
  };
}

export function standardProgramSource(name: StandardProgramName, flags: ShadingFlags): ProgramSource {
  switch (name) {
    case "lit":
      return surfaceProgram(flags, false);
    case "textured":
      return surfaceProgram(flags, true);
    case "line":
      return lineProgram(flags);
    case "plain":
      return plainProgram(false);
    case "plainTextured":
      return plainProgram(true);
    case "depth":
      return depthProgram(false);
    case "depthTextured":
      return depthProgram(true);
  }
}

/** A material program: lit ones with the whole library, billboards with their own light terms only. */
export function materialProgramSource(name: MaterialProgramName, flags: ShadingFlags): ProgramSource {
  const shader = MATERIAL_SHADERS[name];
  const own = shader.lit ? flags : NO_FEATURES;
  const lighting = shader.lit ? lightingUniforms(own) : { vertex: [], fragment: [] };
  const vertex = shader.lit
    ? surfaceVertexHeader(own, false) + shader.vertex
    : `precision highp float;
${SURFACE_ATTRIBUTE_DECLARATIONS}
${OBJECT_DECLARATIONS}
varying vec4 vColor;
${shader.vertex}`;
  const fragment = shader.lit
    ? `${fragmentHeader(own)}${SURFACE_VARYINGS}${GLSL_DISPLAY}${GLSL_LIGHTING}${shader.fragment}`
    : `${fragmentHeader(own)}varying vec4 vColor;\n${shader.fragment}`;
  return {
    vertex,
    fragment,
    attributes: SURFACE_ATTRIBUTES,
    vertexUniforms: [...OBJECT_UNIFORMS, ...lighting.vertex, ...shader.vertexUniforms],
    fragmentUniforms: [...(shader.lit ? DISPLAY_UNIFORMS : []), ...lighting.fragment, ...shader.fragmentUniforms],
  };
}
