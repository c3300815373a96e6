// The shading model in GLSL ES 1.0, shared by the WebGL programs: colour spaces,
// tone mapping, depth packing for the shadow maps, the GGX surface with its
// lights, shadows, environment light and fog. Which terms are compiled in is
// decided by `ShadingFlags`; the uniforms each flag brings are listed beside it
// so that the programs look up exactly the uniforms they use.

export interface ShadingFlags {
  /** The sun shadow map is sampled. */
  sunShadow: boolean;
  /** The 4 x 4 filter instead of a single tap. */
  shadowFilter: boolean;
  /** The cone shadow map (point light or leading spot light) is sampled. */
  coneShadow: boolean;
  /** Spot-light slots, 0 to 8. */
  spotLights: number;
  /** The spot light in slot 0 may be shadowed by the cone map. */
  spotShadow: boolean;
  environment: boolean;
  /** The environment is sampled with a level of detail (GL_EXT_shader_texture_lod). */
  environmentLod: boolean;
  fog: boolean;
}

export const NO_FEATURES: Readonly<ShadingFlags> = Object.freeze({
  sunShadow: false,
  shadowFilter: false,
  coneShadow: false,
  spotLights: 0,
  spotShadow: false,
  environment: false,
  environmentLod: false,
  fog: false,
});

/** The #define lines of the flags. */
export function flagDefines(flags: ShadingFlags): string {
  const lines = [`#define SPOT_COUNT ${flags.spotLights}`];
  if (flags.sunShadow) lines.push("#define SUN_SHADOW");
  if (flags.shadowFilter) lines.push("#define SHADOW_FILTER");
  if (flags.coneShadow) lines.push("#define CONE_SHADOW");
  if (flags.spotShadow && flags.coneShadow && flags.spotLights > 0) lines.push("#define SPOT_SHADOW");
  if (flags.environment) lines.push("#define ENVIRONMENT");
  if (flags.environment && flags.environmentLod) lines.push("#define ENVIRONMENT_LOD");
  if (flags.fog) lines.push("#define FOG");
  return lines.join("\n");
}

/** The fragment header: the texture-lod extension when used, then the precision. */
export function fragmentHeader(flags: ShadingFlags): string {
  const extension = flags.environment && flags.environmentLod ? "#extension GL_EXT_shader_texture_lod : enable\n" : "";
  return `${extension}precision highp float;\n${flagDefines(flags)}\n`;
}

/** Colour spaces, tone mapping and the display step (exposure, operator, sRGB). */
export const GLSL_DISPLAY = `
vec3 srgbToLinear(vec3 c) {
  c = max(c, vec3(0.0));
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 linearToSrgb(vec3 c) {
  c = max(c, vec3(0.0));
  return mix(12.92 * c, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
float luminanceOf(vec3 c) {
  return dot(c, vec3(0.2126, 0.7152, 0.0722));
}
vec3 pbrNeutral(vec3 c) {
  float darkest = min(c.r, min(c.g, c.b));
  float offset = darkest < 0.08 ? darkest - 6.25 * darkest * darkest : 0.04;
  c -= offset;
  float peak = max(c.r, max(c.g, c.b));
  if (peak < 0.76) return c;
  float d = 0.24;
  float newPeak = 1.0 - d * d / (peak + d - 0.76);
  c *= newPeak / peak;
  float g = 1.0 - 1.0 / (0.15 * (peak - newPeak) + 1.0);
  return mix(c, vec3(newPeak), g);
}
uniform float uExposure;
uniform int uToneOperator;
vec3 displayColor(vec3 light) {
  vec3 c = max(light * uExposure, vec3(0.0));
  if (uToneOperator == 1) c = pbrNeutral(c);
  else if (uToneOperator == 2) c = c / (1.0 + c);
  return linearToSrgb(clamp(c, 0.0, 1.0));
}
`;
export const DISPLAY_UNIFORMS = ["uExposure", "uToneOperator"];

/** 1 - depth packed into RGBA8; a cleared texel (0, 0, 0, 0) decodes as 1 (nothing drawn). */
export const GLSL_DEPTH_PACKING = `
vec4 packDepth(float depth) {
  vec4 enc = fract((1.0 - depth) * vec4(1.0, 255.0, 65025.0, 16581375.0));
  return enc - enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
float unpackDepth(vec4 rgba) {
  return 1.0 - dot(rgba, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
`;

/** Shadow lookups: lit outside the map and where nothing was drawn; bias 0.0005; one tap or 4 x 4. */
const GLSL_SHADOW_TEST = `
float shadowTap(sampler2D map, vec2 uv, float depth) {
  float stored = unpackDepth(texture2D(map, uv));
  return (stored >= 1.0 || depth - 0.0005 <= stored) ? 1.0 : 0.0;
}
float shadowLookup(sampler2D map, vec4 coord) {
  vec3 p = coord.xyz / coord.w * 0.5 + 0.5;
  if (coord.w <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z < 0.0 || p.z > 1.0) return 1.0;
#ifdef SHADOW_FILTER
  float sum = 0.0;
  for (int x = 0; x < 4; x++) {
    for (int y = 0; y < 4; y++) sum += shadowTap(map, p.xy + vec2(float(x) - 2.0, float(y) - 2.0) / 5000.0, p.z);
  }
  return sum / 16.0;
#else
  return shadowTap(map, p.xy, p.z);
#endif
}
`;

/** The lighting uniforms and the GGX surface; `shadeSurface` is the standard shading (steps 2 to 7 without fog). */
export const GLSL_LIGHTING = `
#define PI 3.14159265
uniform vec3 uCameraPosition;
uniform vec4 uAmbient;
uniform vec3 uSunDirection;
uniform vec4 uSunColor;
uniform vec3 uPointPosition;
uniform vec4 uPointColor;
#if SPOT_COUNT > 0
uniform int uSpotCount;
uniform vec4 uSpotLights[SPOT_COUNT * 3];
#endif
#ifdef SUN_SHADOW
uniform sampler2D uSunShadowMap;
uniform vec2 uShadowFade;
varying vec4 vSunCoord;
#endif
#ifdef CONE_SHADOW
uniform sampler2D uConeShadowMap;
uniform vec2 uConeHolds;
varying vec4 vConeCoord;
#endif
#ifdef ENVIRONMENT
uniform samplerCube uEnvironmentMap;
uniform float uEnvironmentIntensity;
#endif
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#endif
${GLSL_DEPTH_PACKING}
${GLSL_SHADOW_TEST}
vec3 ggx(vec3 N, vec3 V, vec3 L, vec3 color, float metal, float rough) {
  vec3 H = normalize(V + L);
  float NL = clamp(dot(N, L), 0.0, 1.0);
  float NV = clamp(dot(N, V), 0.0, 1.0);
  float NH = clamp(dot(N, H), 0.0, 1.0);
  float VH = clamp(dot(V, H), 0.0, 1.0);
  float alpha = max(rough * rough, 0.001);
  float a2 = alpha * alpha;
  vec3 F0 = mix(vec3(0.04), color, metal);
  vec3 F = F0 + (1.0 - F0) * pow(1.0 - VH, 5.0);
  float d = NH * NH * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * d * d + 1e-7);
  float k = alpha / 2.0;
  float G = NL / (NL * (1.0 - k) + k) * (NV / (NV * (1.0 - k) + k));
  vec3 specular = D * G * F / max(4.0 * NL * NV, 1e-4);
  vec3 diffuse = (1.0 - F) * (1.0 - metal) * color / PI;
  return (diffuse + specular) * NL;
}
float sunVisibility(vec3 world) {
#ifdef SUN_SHADOW
  float lit = shadowLookup(uSunShadowMap, vSunCoord);
  if (uShadowFade.y > uShadowFade.x) lit = mix(lit, 1.0, smoothstep(uShadowFade.x, uShadowFade.y, distance(world, uCameraPosition)));
  return lit;
#else
  return 1.0;
#endif
}
float coneVisibility(float holds) {
#ifdef CONE_SHADOW
  return holds > 0.5 ? shadowLookup(uConeShadowMap, vConeCoord) : 1.0;
#else
  return 1.0;
#endif
}
vec3 envBrdf(vec3 F0, float rough, float NV) {
  vec4 r = rough * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a = min(r.x * r.x, exp2(-9.28 * NV)) * r.x + r.y;
  vec2 AB = vec2(-1.04, 1.04) * a + r.zw;
  vec3 single = F0 * AB.x + AB.y;
  float lost = 1.0 - (AB.x + AB.y);
  vec3 Favg = F0 + (1.0 - F0) / 21.0;
  return single + single * Favg / (1.0 - lost * Favg) * lost;
}
vec3 environmentAt(vec3 R, float lod) {
#ifdef ENVIRONMENT
#ifdef ENVIRONMENT_LOD
  return srgbToLinear(textureCubeLodEXT(uEnvironmentMap, R, lod).rgb);
#else
  return srgbToLinear(textureCube(uEnvironmentMap, R).rgb);
#endif
#else
  return vec3(0.0);
#endif
}
float environmentIntensity() {
#ifdef ENVIRONMENT
  return uEnvironmentIntensity;
#else
  return 0.0;
#endif
}
/** Every light's GGX term; the sun, the point light and the spot lights. */
vec3 directLight(vec3 world, vec3 N, vec3 V, vec3 color, float metal, float rough) {
  vec3 light = ggx(N, V, -uSunDirection, color, metal, rough) * uSunColor.rgb * uSunColor.a * sunVisibility(world);
  if (uPointColor.a > 0.0) {
    vec3 L = normalize(uPointPosition - world);
#ifdef CONE_SHADOW
    float pointLit = coneVisibility(uConeHolds.x);
#else
    float pointLit = 1.0;
#endif
    light += ggx(N, V, L, color, metal, rough) * uPointColor.rgb * uPointColor.a * pointLit;
  }
#if SPOT_COUNT > 0
  for (int i = 0; i < SPOT_COUNT; i++) {
    if (i >= uSpotCount) break;
    vec4 place = uSpotLights[i * 3];
    vec4 tone = uSpotLights[i * 3 + 1];
    vec4 axis = uSpotLights[i * 3 + 2];
    vec3 toLight = place.xyz - world;
    float dist = length(toLight);
    vec3 L = toLight / max(dist, 1e-6);
    float reach = clamp(1.0 - dist / max(place.w, 1e-4), 0.0, 1.0);
    float cone = clamp((dot(axis.xyz, -L) - axis.w) * tone.w, 0.0, 1.0);
    float lit = 1.0;
#ifdef SPOT_SHADOW
    if (i == 0) lit = coneVisibility(uConeHolds.y);
#endif
    light += ggx(N, V, L, color, metal, rough) * tone.rgb * (reach * reach) * (cone * cone) * lit;
  }
#endif
  return light;
}
/** Ambient, lights, environment and emission of a linear base colour (no fog). */
vec3 shadeSurface(vec3 world, vec3 N, vec3 color, float metal, float rough, float emission) {
  vec3 V = normalize(uCameraPosition - world);
  float envStrength = environmentIntensity();
  float ambientMetal = envStrength > 0.0 ? clamp(metal, 0.0, 1.0) : 0.0;
  vec3 light = color * (1.0 - ambientMetal) * uAmbient.rgb * uAmbient.a;
  light += directLight(world, N, V, color, metal, rough);
  if (envStrength > 0.0) {
    vec3 R = reflect(-V, N);
    vec3 F0 = mix(vec3(0.04), color, metal);
    light += environmentAt(R, rough * 3.0) * envBrdf(F0, rough, clamp(dot(N, V), 0.0, 1.0)) * envStrength;
  }
  return light + color * emission;
}
vec3 applyFog(vec3 color, vec3 world) {
#ifdef FOG
  if (uFogRange.y > uFogRange.x) return mix(color, uFogColor, clamp((distance(world, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0));
#endif
  return color;
}
vec3 surfaceNormal(vec3 n, vec3 world) {
  float length2 = dot(n, n);
  return length2 > 1e-12 ? n * inversesqrt(length2) : normalize(uCameraPosition - world);
}
`;

/** The uniforms `GLSL_LIGHTING` declares under the flags, by stage. */
export function lightingUniforms(flags: ShadingFlags): { vertex: string[]; fragment: string[] } {
  const vertex: string[] = [];
  const fragment = ["uCameraPosition", "uAmbient", "uSunDirection", "uSunColor", "uPointPosition", "uPointColor"];
  if (flags.spotLights > 0) fragment.push("uSpotCount", "uSpotLights");
  if (flags.sunShadow) {
    vertex.push("uSunShadowMatrix");
    fragment.push("uSunShadowMap", "uShadowFade");
  }
  if (flags.coneShadow) {
    vertex.push("uConeShadowMatrix");
    fragment.push("uConeShadowMap", "uConeHolds");
  }
  if (flags.environment) fragment.push("uEnvironmentMap", "uEnvironmentIntensity");
  if (flags.fog) fragment.push("uFogColor", "uFogRange");
  return { vertex, fragment };
}

/** Vertex-stage declarations of the shadow coordinates. */
export const GLSL_SHADOW_VARYINGS = `
#ifdef SUN_SHADOW
uniform mat4 uSunShadowMatrix;
varying vec4 vSunCoord;
#endif
#ifdef CONE_SHADOW
uniform mat4 uConeShadowMatrix;
varying vec4 vConeCoord;
#endif
void passShadowCoordinates(vec4 world) {
#ifdef SUN_SHADOW
  vSunCoord = uSunShadowMatrix * world;
#endif
#ifdef CONE_SHADOW
  vConeCoord = uConeShadowMatrix * world;
#endif
}
`;
