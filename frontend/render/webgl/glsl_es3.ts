// The renderer's GLSL ES 1.00 sources rewritten for a WebGL 2 context (GLSL ES
// 3.00): the texture-lod extension and its names are core there, attributes and
// varyings become in and out, and the fragment colour is a declared output.

export type ShaderStage = "vertex" | "fragment";

const FRAGMENT_OUTPUT = "fragColor";

export function toGlslEs3(source: string, stage: ShaderStage): string {
  let text = source
    .replace(/^\s*#extension\s+GL_EXT_shader_texture_lod\s*:\s*enable\s*$/m, "")
    .replace(/\btexture2D\s*\(/g, "texture(")
    .replace(/\btextureCube\s*\(/g, "texture(")
    .replace(/\btextureCubeLodEXT\s*\(/g, "textureLod(")
    .replace(/\btexture2DLodEXT\s*\(/g, "textureLod(");
  if (stage === "vertex") {
    text = text.replace(/\battribute\b/g, "in").replace(/\bvarying\b/g, "out");
  } else {
    text = text
      .replace(/\bvarying\b/g, "in")
      .replace(/\bgl_FragColor\b/g, FRAGMENT_OUTPUT)
      .replace(/precision\s+(lowp|mediump|highp)\s+float\s*;/, (line) => `${line}\nout vec4 ${FRAGMENT_OUTPUT};`);
  }
  return `#version 300 es\n${text.replace(/^\s+/, "")}`;
}
