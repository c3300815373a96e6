// The per-frame inputs of the shading model as uniform values: camera, lights in
// linear colour, shadow matrices and fade, environment, fog, tone mapping and
// time; and a material program's parameters as its uniforms.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { MaterialProgram } from "../materials/material_program";
import type { CameraState } from "../scene/camera";
import { packSpotLights, type LightSet } from "../scene/lights";
import type { ProgramParameter } from "../materials/material_program";
import { srgbToLinear } from "../shading/color_space";
import { parameterUniform } from "../shading/glsl_materials";
import type { ShaderProgram } from "./shader_program";

export interface FrameLighting {
  cameraPosition: Vec3;
  ambient: [number, number, number, number];
  sunDirection: Vec3;
  sun: [number, number, number, number];
  pointPosition: Vec3;
  point: [number, number, number, number];
  spotCount: number;
  spots: Float32Array;
  sunShadowMatrix: Float32Array | undefined;
  coneShadowMatrix: Float32Array | undefined;
  /** Whose depths the cone map holds: x point, y spot. */
  coneHolds: [number, number];
  shadowFade: [number, number];
  environmentIntensity: number;
  fogColor: [number, number, number];
  fogRange: [number, number];
  exposure: number;
  toneOperator: number;
  time: number;
}

export function linearColor(color: Rgba, intensity: number): [number, number, number, number] {
  return [srgbToLinear(color.r), srgbToLinear(color.g), srgbToLinear(color.b), intensity];
}

/** The eye; in orthographic views pushed 1e9 along the view axis. */
export function shadingCameraPosition(camera: CameraState): Vec3 {
  return camera.settings.orthographic ? camera.eye.addScaled(camera.back, 1e9) : camera.eye;
}

export function matrixArray(matrix: Mat4): Float32Array {
  return new Float32Array(matrix.m);
}

export interface LightInputs {
  lights: LightSet;
  directionalLight: boolean;
  pointLight: boolean;
  spotSlots: number;
}

/** Ambient, sun (intensity 0 when directional light is off), point light (0 when none) and the packed spot lights. */
export function lightUniforms(inputs: LightInputs): Pick<FrameLighting, "ambient" | "sunDirection" | "sun" | "pointPosition" | "point" | "spotCount" | "spots"> {
  const { lights } = inputs;
  const ambient = lights.ambient();
  const sun = lights.sun();
  const point = inputs.pointLight ? lights.pointLight() : undefined;
  const spots = new Float32Array(Math.max(1, inputs.spotSlots) * 12);
  const spotCount = packSpotLights(lights.spotLights(), inputs.spotSlots, spots, srgbToLinear);
  return {
    ambient: linearColor(ambient.color, ambient.intensity),
    sunDirection: (sun.direction ?? new Vec3(-1, -1, -1)).normalize(),
    sun: linearColor(sun.color, inputs.directionalLight ? sun.intensity : 0),
    pointPosition: point?.position ?? new Vec3(100, 100, 1000),
    point: point ? linearColor(point.color, point.intensity) : [1, 1, 1, 0],
    spotCount,
    spots,
  };
}

/** Uploads what the program has of the frame's lighting. */
export function uploadLighting(program: ShaderProgram, f: FrameLighting): void {
  const set = (name: string, apply: () => void) => {
    if (program.has(name)) apply();
  };
  set("uCameraPosition", () => program.vec3("uCameraPosition", f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z));
  set("uAmbient", () => program.vec4("uAmbient", ...f.ambient));
  set("uSunDirection", () => program.vec3("uSunDirection", f.sunDirection.x, f.sunDirection.y, f.sunDirection.z));
  set("uSunColor", () => program.vec4("uSunColor", ...f.sun));
  set("uPointPosition", () => program.vec3("uPointPosition", f.pointPosition.x, f.pointPosition.y, f.pointPosition.z));
  set("uPointColor", () => program.vec4("uPointColor", ...f.point));
  set("uSpotCount", () => program.int("uSpotCount", f.spotCount));
  set("uSpotLights", () => program.vec4Array("uSpotLights", f.spots));
  set("uSunShadowMatrix", () => f.sunShadowMatrix && program.mat4("uSunShadowMatrix", f.sunShadowMatrix));
  set("uConeShadowMatrix", () => f.coneShadowMatrix && program.mat4("uConeShadowMatrix", f.coneShadowMatrix));
  set("uSunShadowMap", () => program.int("uSunShadowMap", 0));
  set("uConeShadowMap", () => program.int("uConeShadowMap", 2));
  set("uEnvironmentMap", () => program.int("uEnvironmentMap", 3));
  set("uConeHolds", () => program.vec2("uConeHolds", ...f.coneHolds));
  set("uShadowFade", () => program.vec2("uShadowFade", ...f.shadowFade));
  set("uEnvironmentIntensity", () => program.float("uEnvironmentIntensity", f.environmentIntensity));
  set("uFogColor", () => program.vec3("uFogColor", ...f.fogColor));
  set("uFogRange", () => program.vec2("uFogRange", ...f.fogRange));
  set("uExposure", () => program.float("uExposure", f.exposure));
  set("uToneOperator", () => program.int("uToneOperator", f.toneOperator));
  set("uTime", () => program.float("uTime", f.time));
}

function uploadParameter(program: ShaderProgram, uniform: string, p: ProgramParameter): void {
  if (!program.has(uniform)) return;
  switch (p.type) {
    case "bool":
      program.int(uniform, p.value ? 1 : 0);
      break;
    case "int":
    case "float":
      program.float(uniform, p.value);
      break;
    case "vec2":
      program.vec2(uniform, p.value.x, p.value.y);
      break;
    case "vec3":
      program.vec3(uniform, p.value.x, p.value.y, p.value.z);
      break;
  }
}

/**
 * A material program's parameters (defaults for those the buffer leaves out); water
 * packs its three wave frequencies and speeds, wood gets the material transform,
 * billboards their rest axes turned back by the inverse material transform.
 */
export function uploadMaterialParameters(program: ShaderProgram, name: string, params: ReadonlyMap<string, ProgramParameter> | undefined, materialTransform: Mat4 | undefined): void {
  const material = new MaterialProgram(name, params);
  for (const [key, parameter] of material.parameters) {
    if (/^wave(Freq|Speed)[123]$/.test(key)) continue;
    if ((key === "restRight" || key === "restUp") && materialTransform) {
      const back = materialTransform.inverse();
      const turned = back ? back.applyToDirection(material.vec3(key)) : material.vec3(key);
      uploadParameter(program, parameterUniform(key), { type: "vec3", value: turned });
      continue;
    }
    uploadParameter(program, parameterUniform(key), parameter);
  }
  if (name === "water") {
    program.vec3("uWaveFreq", material.number("waveFreq1"), material.number("waveFreq2"), material.number("waveFreq3"));
    program.vec3("uWaveSpeed", material.number("waveSpeed1"), material.number("waveSpeed2"), material.number("waveSpeed3"));
  }
  if (name === "wood") program.mat4("uMaterialMatrix", new Float32Array((materialTransform?.m ?? IDENTITY)));
}

const IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
