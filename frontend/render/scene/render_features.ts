// `RenderFeatures` (what a renderer is asked to do), the capability check of a back
// end, the tone mapping settings and which light owns the cone shadow map.
import type { LightSet } from "./lights";

export interface RenderFeatures {
  directionalLight: boolean;
  directionalShadow: boolean;
  pointLight: boolean;
  pointLightShadow: boolean;
  /** 1 filtered, 0 single tap. */
  shadowFilter: number;
  /** Environment reflections. */
  cubeMap: boolean;
  fog: boolean;
  /** Spot-light slots, 0 to 8. */
  dynamicLights: number;
  spotShadow: boolean;
}

export const DEFAULT_FEATURES: Readonly<RenderFeatures> = Object.freeze({
  directionalLight: true,
  directionalShadow: false,
  pointLight: false,
  pointLightShadow: false,
  shadowFilter: 1,
  cubeMap: true,
  fog: false,
  dynamicLights: 0,
  spotShadow: false,
});

/** What a back end can do; a feature marked false is switched off when requested. */
export interface RendererCapabilities {
  directionalLight?: boolean;
  directionalShadow?: boolean;
  pointLight?: boolean;
  pointLightShadow?: boolean;
  spotShadow?: boolean;
  cubeMap?: boolean;
  fog?: boolean;
  maxDynamicLights: number;
}

const CHECKED = ["directionalLight", "directionalShadow", "pointLight", "pointLightShadow", "spotShadow", "cubeMap", "fog"] as const;

/**
 * The current features with the request merged in, limited by the capabilities;
 * every limitation is logged as "[<renderer>] capability <warning>.".
 */
export function effectiveFeatures(
  current: Readonly<RenderFeatures>,
  request: Partial<RenderFeatures>,
  capabilities: RendererCapabilities | undefined,
  rendererName: string,
  warn: (message: string) => void = (m) => console.warn(m),
): RenderFeatures {
  const merged: RenderFeatures = { ...current };
  for (const [key, value] of Object.entries(request) as [keyof RenderFeatures, RenderFeatures[keyof RenderFeatures]][]) {
    if (value !== undefined) (merged as unknown as Record<string, unknown>)[key] = value;
  }
  merged.dynamicLights = Math.max(0, Math.min(8, Math.floor(merged.dynamicLights)));
  if (!capabilities) return merged;
  const log = (warning: string) => warn(`[${rendererName}] capability ${warning}.`);
  for (const name of CHECKED) {
    if (request[name] === true && capabilities[name] === false) {
      merged[name] = false;
      log(`'${name}' requested but not supported by this backend; disabled`);
    }
  }
  if (request.dynamicLights !== undefined && request.dynamicLights > capabilities.maxDynamicLights) {
    merged.dynamicLights = capabilities.maxDynamicLights;
    log(`'dynamicLights' requested ${request.dynamicLights} but this backend can do ${capabilities.maxDynamicLights}`);
  }
  return merged;
}

/** The light whose depths fill the cone shadow map this frame. */
export function coneShadowOwner(features: Readonly<RenderFeatures>, lights: LightSet): "spot" | "point" | "none" {
  if (features.spotShadow && features.dynamicLights > 0 && lights.spotLights().length > 0) return "spot";
  if (features.pointLight && features.pointLightShadow) return "point";
  return "none";
}

export type ToneMappingName = "clip" | "pbr-neutral" | "reinhard";
/** 0 clip, 1 PBR Neutral, 2 Reinhard. */
export type ToneMappingOperator = 0 | 1 | 2;

export interface ToneMapping {
  operator: ToneMappingName;
  exposure: number;
}

export const DEFAULT_TONE_MAPPING: Readonly<ToneMapping> = Object.freeze({ operator: "pbr-neutral", exposure: 1 });

/** Any name but "clip" and "reinhard" reads as "pbr-neutral". */
export function toneMappingName(name: string): ToneMappingName {
  return name === "clip" || name === "reinhard" ? name : "pbr-neutral";
}

export function toneMappingOperator(name: string): ToneMappingOperator {
  const known = toneMappingName(name);
  return known === "clip" ? 0 : known === "reinhard" ? 2 : 1;
}
