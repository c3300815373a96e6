// The material programs in GLSL ES 1.0: animated water, volumetric wood grain and
// the camera-facing billboards fire and smoke. Each gives its vertex and
// fragment main parts (the WebGL back end adds the shared library and the
// attribute declarations, and to lit vertex stages `vertexToWorld` and
// `passSurface`) and the uniforms it reads, by stage.

export type MaterialProgramName = "water" | "wood" | "fire" | "smoke";
export const MATERIAL_PROGRAM_NAMES: readonly MaterialProgramName[] = ["water", "wood", "fire", "smoke"];

export interface MaterialShader {
  vertex: string;
  fragment: string;
  /** Uniforms of the program's own (besides the common vertex ones and the lighting library's). */
  vertexUniforms: string[];
  fragmentUniforms: string[];
  /** The shared lighting library is compiled in (billboards have only their own light terms). */
  lit: boolean;
}

const WAVES = `
uniform float uTime;
uniform float uWaveAmp;
uniform vec3 uWaveFreq;
uniform vec3 uWaveSpeed;
const vec2 SWELL1 = vec2(0.966, 0.259);
const vec2 SWELL2 = vec2(-0.423, 0.906);
const vec2 SWELL3 = vec2(0.574, -0.819);
const vec2 CHOP1 = vec2(0.208, 0.978);
const vec2 CHOP2 = vec2(-0.875, 0.485);
const vec2 CHOP3 = vec2(-0.259, -0.966);
/** Height (x) and slope (yz) of one wave at p. */
vec3 wave(vec2 d, float f, float s, float A, vec2 p) {
  vec2 along = vec2(-d.y, d.x);
  float fb = 0.29 * f;
  float bend = dot(p, along) * fb + uTime * s * 0.13;
  float phase = dot(p, d) * f - uTime * s + 1.9 * sin(bend);
  vec2 slope = A * cos(phase) * (d * f + along * 1.9 * fb * cos(bend));
  return vec3(A * sin(phase), slope);
}
float swellHeight(vec2 p) {
  float A = uWaveAmp / 3.0;
  return wave(SWELL1, uWaveFreq.x, uWaveSpeed.x, A, p).x + wave(SWELL2, uWaveFreq.y, uWaveSpeed.y, A, p).x + wave(SWELL3, uWaveFreq.z, uWaveSpeed.z, A, p).x;
}
`;

const WATER_VERTEX = `
${WAVES}
void main() {
  vec4 world;
  vec3 normal;
  vertexToWorld(world, normal);
  float upness = clamp(normalize(normal).z, 0.0, 1.0);
  world.z += swellHeight(world.xy) * upness;
  passSurface(world, normal);
}
`;

const WATER_FRAGMENT = `
${WAVES}
uniform vec3 uWaterTint;
uniform float uFresnelPower;
uniform float uFresnelStrength;
uniform float uRippleColorStrength;
vec2 slopeSum;
float slopeVariance;
void showWave(vec2 d, float f, float s, float A, vec2 p, float range) {
  float shown = clamp((2.0 * PI / (f * range) - 0.003) * 110.0, 0.0, 1.0);
  slopeSum += wave(d, f, s, A, p).yz * shown;
  slopeVariance += 0.5 * (A * f) * (A * f) * (1.0 - shown * shown);
}
void main() {
  vec3 V = normalize(uCameraPosition - vWorld);
  vec2 p = vWorld.xy;
  float range = distance(uCameraPosition, vWorld) / sqrt(max(abs(V.z), 0.02));
  float A = uWaveAmp / 3.0;
  slopeSum = vec2(0.0);
  slopeVariance = 0.0;
  showWave(SWELL1, uWaveFreq.x, uWaveSpeed.x, A, p, range);
  showWave(SWELL2, uWaveFreq.y, uWaveSpeed.y, A, p, range);
  showWave(SWELL3, uWaveFreq.z, uWaveSpeed.z, A, p, range);
  showWave(CHOP1, uWaveFreq.x * 2.6, uWaveSpeed.x * sqrt(2.6), 2.0 * A / 2.6, p, range);
  showWave(CHOP2, uWaveFreq.y * 3.7, uWaveSpeed.y * sqrt(3.7), 2.0 * A / 3.7, p, range);
  showWave(CHOP3, uWaveFreq.z * 5.1, uWaveSpeed.z * sqrt(5.1), 2.0 * A / 5.1, p, range);
  vec3 n = surfaceNormal(vNormal, vWorld);
  if (dot(n, V) < 0.0) n = -n;
  float upness = clamp(n.z, 0.0, 1.0);
  vec3 N = normalize(mix(n, normalize(vec3(-slopeSum, 1.0)), upness));
  float NV = clamp(dot(N, V), 0.0, 1.0);
  float F = clamp(0.02 + 0.98 * pow(1.0 - NV, uFresnelPower) * uFresnelStrength, 0.0, 1.0);
  vec3 R = reflect(-V, N);
  R.z = abs(R.z);
  vec3 sky = environmentIntensity() > 0.0 ? environmentAt(R, 0.0) : vec3(0.58, 0.64, 0.79);
  float height = swellHeight(p);
  vec3 body = mix(srgbToLinear(vColor.rgb), srgbToLinear(uWaterTint), 0.55) * (1.0 + height / max(uWaveAmp, 1e-6) * uRippleColorStrength);
  vec3 lit = shadeSurface(vWorld, N, body, 0.0, 1.0, vSurface.z);
  float glintAlpha = sqrt(0.004 * 0.004 + 2.0 * slopeVariance * upness);
  vec3 glint = ggx(N, V, -uSunDirection, vec3(0.0), 0.0, sqrt(glintAlpha)) * uSunColor.rgb * uSunColor.a * sunVisibility(vWorld);
  vec3 color = applyFog(mix(lit, sky, F) + glint, vWorld);
  float alpha = clamp(mix(vColor.a, 1.0, F) + (glint.r + glint.g + glint.b) * 0.3333, 0.0, 1.0);
  gl_FragColor = vec4(displayColor(color), alpha);
}
`;

const WOOD_VERTEX = `
uniform mat4 uMaterialMatrix;
varying vec3 vGrainPoint;
void main() {
  vGrainPoint = (uMaterialMatrix * vec4(aVertexPosition, 1.0)).xyz;
  vec4 world;
  vec3 normal;
  vertexToWorld(world, normal);
  passSurface(world, normal);
}
`;

const WOOD_FRAGMENT = `
uniform vec3 uGrainAxis;
uniform float uRingScale;
uniform float uRingWobble;
uniform float uNoiseScale;
uniform float uFibreScale;
uniform float uFibreStrength;
uniform vec3 uEarlyWood;
uniform vec3 uLateWood;
varying vec3 vGrainPoint;
float hash3(vec3 q) {
  return fract(sin(dot(q, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}
float noise3(vec3 p) {
  vec3 i = floor(p);
  vec3 f = p - i;
  f = f * f * (3.0 - 2.0 * f);
  float x00 = mix(hash3(i), hash3(i + vec3(1.0, 0.0, 0.0)), f.x);
  float x10 = mix(hash3(i + vec3(0.0, 1.0, 0.0)), hash3(i + vec3(1.0, 1.0, 0.0)), f.x);
  float x01 = mix(hash3(i + vec3(0.0, 0.0, 1.0)), hash3(i + vec3(1.0, 0.0, 1.0)), f.x);
  float x11 = mix(hash3(i + vec3(0.0, 1.0, 1.0)), hash3(i + vec3(1.0, 1.0, 1.0)), f.x);
  return mix(mix(x00, x10, f.y), mix(x01, x11, f.y), f.z);
}
void main() {
  vec3 p = vGrainPoint;
  vec3 axis = normalize(uGrainAxis);
  float along = dot(p, axis);
  float radius = length(p - axis * along);
  float wobble = (noise3(p * uNoiseScale) - 0.5) * 2.0 * uRingWobble;
  float rings = fract(radius * uRingScale + wobble);
  float band = smoothstep(0.55, 0.72, rings) * (1.0 - smoothstep(0.86, 1.0, rings));
  float fibre = noise3((p - axis * along) * uFibreScale + axis * along * uFibreScale * 0.08);
  float t = clamp(band + (fibre - 0.5) * uFibreStrength, 0.0, 1.0);
  vec3 color = srgbToLinear(mix(uEarlyWood, uLateWood, t));
  vec3 N = surfaceNormal(vNormal, vWorld);
  vec3 light = shadeSurface(vWorld, N, color, vSurface.x, vSurface.y, vSurface.z);
  gl_FragColor = vec4(displayColor(applyFog(light, vWorld)), 1.0);
}
`;

const BILLBOARD_VERTEX = `
uniform vec3 uRestRight;
uniform vec3 uRestUp;
uniform bool uAxisLocked;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
varying vec2 vSprite;
varying vec3 vCentre;
varying vec3 vParticle;
void main() {
  vec4 corner = vec4(aVertexPosition, 1.0);
  vec3 offset = aVertexNormal;
  vec3 restRight = uRestRight;
  vec3 restUp = uRestUp;
  if (transform) {
    corner = uObjectMatrix * corner;
    offset = (uObjectMatrix * vec4(offset, 0.0)).xyz;
    restRight = (uObjectMatrix * vec4(restRight, 0.0)).xyz;
    restUp = (uObjectMatrix * vec4(restUp, 0.0)).xyz;
  }
  restRight = normalize(restRight);
  restUp = normalize(restUp);
  vec3 centre = corner.xyz - offset;
  float a = dot(offset, restRight);
  float b = dot(offset, restUp);
  vec3 right = uCameraRight;
  vec3 up = uCameraUp;
  if (uAxisLocked) {
    vec3 lock = restUp;
    vec3 horizontal = uCameraRight - lock * dot(uCameraRight, lock);
    vec3 lockedRight = length(horizontal) > 1e-4 ? normalize(horizontal) : normalize(uCameraUp - lock * dot(uCameraUp, lock));
    vec3 viewDirection = cross(uCameraRight, uCameraUp);
    float blend = smoothstep(0.75, 0.98, abs(dot(viewDirection, lock)));
    up = normalize(mix(lock, uCameraUp, blend));
    right = normalize(mix(lockedRight, uCameraRight, blend));
  }
  vSprite = vec2(sign(a), sign(b));
  vCentre = centre;
  vParticle = vec3(aMetalness, aRoughness, aEmission);
  vColor = aVertexColor;
  gl_Position = mvpMatrix * vec4(centre + right * a + up * b, 1.0);
}
`;

const BILLBOARD_NOISE = `
uniform float uTime;
uniform float uSoftness;
varying vec2 vSprite;
varying vec3 vCentre;
varying vec3 vParticle;
float hash2(vec2 q) {
  return fract(sin(dot(q, vec2(127.1, 311.7))) * 43758.5453);
}
float noise2(vec2 p) {
  vec2 i = floor(p);
  vec2 f = p - i;
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), f.x), mix(hash2(i + vec2(0.0, 1.0)), hash2(i + vec2(1.0, 1.0)), f.x), f.y);
}
float fbm(vec2 q) {
  return 0.6 * noise2(q) + 0.3 * noise2(2.3 * q) + 0.1 * noise2(4.7 * q);
}
`;

/** Edge, seed, time and height of a sprite fragment (discarding outside the soft disc). */
const BILLBOARD_SETUP = `
  vec2 s = vSprite;
  float edge = 1.0 - smoothstep(1.0 - uSoftness, 1.0, length(s));
  if (edge <= 0.0) discard;
  vec2 seed = vCentre.xy * 0.05 + vec2(vParticle.x * 7.3, vParticle.x * 3.1);
  float t = uTime + vParticle.y;
  float height = clamp(s.y / 2.0 + 0.5, 0.0, 1.0);
`;

const FIRE_FRAGMENT = `
${BILLBOARD_NOISE}
uniform float uRiseSpeed;
uniform float uFlickerSpeed;
uniform float uTurbulence;
uniform vec3 uCoreColor;
uniform vec3 uTipColor;
void main() {
${BILLBOARD_SETUP}
  float n = fbm((vec2(2.0 * s.x, 2.0 * s.y - t * uRiseSpeed) + seed) * uFlickerSpeed);
  float taper = 1.0 - 0.65 * height;
  float body = 1.0 - smoothstep(taper * (1.0 - uTurbulence * n), taper, abs(s.x));
  float flicker = 0.85 + 0.15 * sin(t * uFlickerSpeed + 6.28 * n);
  float intensity = clamp(body * edge * (1.0 - 0.35 * height) * flicker * vParticle.z, 0.0, 1.0);
  gl_FragColor = vec4(mix(uCoreColor, uTipColor, height) * intensity * vColor.rgb, intensity * vColor.a);
}
`;

const SMOKE_FRAGMENT = `
${BILLBOARD_NOISE}
uniform float uDriftSpeed;
uniform float uPuffScale;
uniform float uDensity;
uniform vec3 uSmokeColor;
uniform vec4 uAmbient;
uniform vec4 uSunColor;
void main() {
${BILLBOARD_SETUP}
  float n = fbm((vec2(s.x, s.y - t * uDriftSpeed) + seed) * uPuffScale);
  float alpha = clamp(n * uDensity * edge * (1.0 - 0.5 * height) * vParticle.z, 0.0, 1.0);
  vec3 light = uAmbient.rgb * uAmbient.a + uSunColor.rgb * uSunColor.a * 0.5;
  gl_FragColor = vec4(uSmokeColor * clamp(light, 0.25, 1.5) * vColor.rgb, alpha * vColor.a);
}
`;

const BILLBOARD_VERTEX_UNIFORMS = ["uRestRight", "uRestUp", "uAxisLocked", "uCameraRight", "uCameraUp"];

export const MATERIAL_SHADERS: Readonly<Record<MaterialProgramName, MaterialShader>> = {
  water: {
    vertex: WATER_VERTEX,
    fragment: WATER_FRAGMENT,
    vertexUniforms: ["uTime", "uWaveAmp", "uWaveFreq", "uWaveSpeed"],
    fragmentUniforms: ["uTime", "uWaveAmp", "uWaveFreq", "uWaveSpeed", "uWaterTint", "uFresnelPower", "uFresnelStrength", "uRippleColorStrength"],
    lit: true,
  },
  wood: {
    vertex: WOOD_VERTEX,
    fragment: WOOD_FRAGMENT,
    vertexUniforms: ["uMaterialMatrix"],
    fragmentUniforms: ["uGrainAxis", "uRingScale", "uRingWobble", "uNoiseScale", "uFibreScale", "uFibreStrength", "uEarlyWood", "uLateWood"],
    lit: true,
  },
  fire: {
    vertex: BILLBOARD_VERTEX,
    fragment: FIRE_FRAGMENT,
    vertexUniforms: BILLBOARD_VERTEX_UNIFORMS,
    fragmentUniforms: ["uTime", "uSoftness", "uRiseSpeed", "uFlickerSpeed", "uTurbulence", "uCoreColor", "uTipColor"],
    lit: false,
  },
  smoke: {
    vertex: BILLBOARD_VERTEX,
    fragment: SMOKE_FRAGMENT,
    vertexUniforms: BILLBOARD_VERTEX_UNIFORMS,
    fragmentUniforms: ["uTime", "uSoftness", "uDriftSpeed", "uPuffScale", "uDensity", "uSmokeColor", "uAmbient", "uSunColor"],
    lit: false,
  },
};

/** The uniform that carries a program parameter: "u" + the name with a capital first letter ("waveAmp" -> "uWaveAmp"). */
export function parameterUniform(parameter: string): string {
  return `u${parameter[0]!.toUpperCase()}${parameter.slice(1)}`;
}
