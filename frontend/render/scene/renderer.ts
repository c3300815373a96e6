// `Renderer`: the interface every back end implements. The base class keeps every
// setting, computes the camera of each frame and draws nothing ("null-renderer").
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import type { Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { DEFAULT_GROUND, DEFAULT_SKY } from "../shading/environment_profile";
import { cameraState, projectPoint, type CameraPose, type CameraState } from "./camera";
import { LightSet } from "./lights";
import {
  DEFAULT_FEATURES,
  DEFAULT_TONE_MAPPING,
  effectiveFeatures,
  toneMappingName,
  type RendererCapabilities,
  type RenderFeatures,
  type ToneMapping,
} from "./render_features";
import type { RenderMesh } from "./render_mesh";
import type { Scene } from "./scene";
import type { TextureInfo, TextureSource } from "./texture_source";

export type RendererName =
  | "null-renderer"
  | "CanvasWireframeRenderer"
  | "WebGlRenderer"
  | "WebGPURenderer"
  | "SoftwareRenderer"
  | "Software2DRenderer"
  | "RayTraceRenderer";

/** A background drawn behind the scene with the camera's rotation only (perspective views). */
export interface Backdrop {
  mesh: RenderMesh;
  texture?: string;
  uvOffset?: Vec2;
  tint?: Rgba;
}

export interface Fog {
  color: Rgba;
  start: number;
  end: number;
}

export interface RendererStats {
  rendererName: string;
  objectCount: number;
  textureCount: number;
  textures: TextureInfo[];
  layers: { id: string; visible: boolean; objectCount: number }[];
  usedTextures: string[];
}

export const SHADOW_MAP_SIZES: readonly number[] = [256, 512, 1024, 2048, 4096, 8192, 16384];

export interface ShadowMapSizes {
  directional: { main: number; other: number };
  cone: { main: number; other: number };
}

const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

export class Renderer {
  protected canvas: HTMLCanvasElement | undefined;
  scene: Scene | undefined;
  orthographic = false;
  /** Pixels per model unit (orthographic). */
  zoom = 1;
  /** Vertical, degrees. */
  fieldOfView = 45;
  depthTest = true;
  cullFaces = true;
  clearColor: Rgba = { ...WHITE };
  painterOrder2d = false;
  offscreenCulling = false;
  features: RenderFeatures = { ...DEFAULT_FEATURES };
  /** What the back end can do; none means everything. */
  protected capabilities: RendererCapabilities | undefined;
  lights = new LightSet();
  environmentStrength = 1;
  environmentColors: { sky: Rgba; ground: Rgba } = { sky: { ...DEFAULT_SKY }, ground: { ...DEFAULT_GROUND } };
  backdrops: Backdrop[] | undefined;
  fog: Fog = { color: { ...WHITE }, start: 0, end: 1 };
  toneMapping: ToneMapping = { ...DEFAULT_TONE_MAPPING };
  /** > 0 limits the sun shadows. */
  shadowDistance = 0;
  mainEditor = false;
  shadowMapSizes: ShadowMapSizes = { directional: { main: 2048, other: 2048 }, cone: { main: 512, other: 512 } };
  textureStore: TextureSource | undefined;
  /** Called after the back end came back from a lost device. */
  onRestored: (() => void) | undefined;
  /** The camera of the last frame. */
  camera: CameraState | undefined;
  /** While the camera moves a back end may draw lighter frames (no multisampling, the last shadow maps); the next frame after it is full. */
  cameraMoving = false;
  private syncedGeneration = -1;

  get rendererName(): RendererName {
    return "null-renderer";
  }

  /** False (or an exception) means the back end cannot run here. */
  async initialize(canvas: HTMLCanvasElement): Promise<boolean> {
    this.canvas = canvas;
    return true;
  }

  setScene(scene: Scene | undefined): void {
    this.scene = scene;
  }

  rebuildLayers(): void {}

  rebuildLayer(_id: string): void {}

  syncSharedObjects(): void {}

  setOrthographic(orthographic: boolean): void {
    this.orthographic = orthographic;
  }

  setZoom(zoom: number): void {
    this.zoom = zoom;
  }

  setFieldOfView(degrees: number): void {
    this.fieldOfView = degrees;
  }

  setDepthTest(on: boolean): void {
    this.depthTest = on;
  }

  setCullFaces(on: boolean): void {
    this.cullFaces = on;
  }

  setClearColor(color: Rgba): void {
    this.clearColor = { ...color };
  }

  setPainterOrder2d(on: boolean): void {
    this.painterOrder2d = on;
  }

  setOffscreenCulling(on: boolean): void {
    this.offscreenCulling = on;
  }

  setCameraMoving(moving: boolean): void {
    this.cameraMoving = moving;
  }

  /** Merges the request over the current features, limited by the back end's capabilities. */
  setFeatures(request: Partial<RenderFeatures>): void {
    const next = effectiveFeatures(this.features, request, this.capabilities, this.rendererName);
    const previous = this.features;
    this.features = next;
    this.featuresChanged(previous, next);
  }

  /** Back ends re-create what changed (shadow targets, environment, programs). */
  protected featuresChanged(_previous: RenderFeatures, _next: RenderFeatures): void {}

  setLights(lights: LightSet): void {
    this.lights = lights;
  }

  setEnvironmentStrength(factor: number): void {
    this.environmentStrength = Math.max(0, factor);
  }

  setEnvironmentColors(sky: Rgba, ground: Rgba): void {
    this.environmentColors = { sky: { ...sky }, ground: { ...ground } };
  }

  setBackdrops(backdrops: Backdrop[] | undefined): void {
    this.backdrops = backdrops;
  }

  /** An end not above the start is replaced by start + 1. */
  setFog(color: Rgba, start: number, end: number): void {
    this.fog = { color: { ...color }, start, end: end > start ? end : start + 1 };
  }

  setToneMapping(operator: string, exposure: number): void {
    this.toneMapping = { operator: toneMappingName(operator), exposure };
  }

  setShadowDistance(distance: number): void {
    this.shadowDistance = distance;
  }

  setMainEditor(main: boolean): void {
    this.mainEditor = main;
  }

  setDirectionalShadowMapSize(size: number, forMain: boolean): void {
    if (this.acceptShadowMapSize(size)) this.shadowMapSizes.directional[forMain ? "main" : "other"] = size;
  }

  setConeShadowMapSize(size: number, forMain: boolean): void {
    if (this.acceptShadowMapSize(size)) this.shadowMapSizes.cone[forMain ? "main" : "other"] = size;
  }

  private acceptShadowMapSize(size: number): boolean {
    if (SHADOW_MAP_SIZES.includes(size)) return true;
    console.warn("Unsupported shadow map size:", size);
    return false;
  }

  setTextureStore(store: TextureSource | undefined): void {
    this.textureStore = store;
  }

  uploadTextures(): void {}

  deleteTexture(_id: string): void {}

  /** The camera of a frame from the canvas size and the extent of every visible layer. */
  protected frameCamera(pose: CameraPose, orthographic = this.orthographic): CameraState {
    const extent = this.scene ? this.scene.extent(true) : undefined;
    const state = cameraState(
      pose,
      { width: this.canvas?.width ?? 1, height: this.canvas?.height ?? 1, orthographic, zoom: this.zoom, fieldOfView: this.fieldOfView },
      extent ?? new Box3(),
    );
    this.camera = state;
    return state;
  }

  /** Syncs shared objects when the scene's generation moved since the last sync. */
  protected syncIfNeeded(): void {
    if (this.scene && this.scene.generation !== this.syncedGeneration) {
      this.syncedGeneration = this.scene.generation;
      this.syncSharedObjects();
    }
  }

  /**
   * Builds, while `hasTime()` holds, what a frame from the last frame's camera
   * would build first if the camera started moving (its coarser levels), so
   * that a gesture's first frame finds it ready; true once nothing is left.
   * The base class builds nothing.
   */
  prepareMovingFrame(_hasTime: () => boolean): boolean {
    return true;
  }

  /** Draws one frame; the base class only computes the camera. */
  render(pose: CameraPose): void {
    this.syncIfNeeded();
    this.frameCamera(pose);
  }

  /** The view position of a world point in the last frame. */
  project(point: Point3Like): Vec2 {
    return this.camera ? projectPoint(this.camera, point) : new Vec2();
  }

  /** The canvas as a PNG data URL. */
  async toDataUrl(): Promise<string> {
    return this.canvas?.toDataURL("image/png") ?? "";
  }

  getStats(): RendererStats {
    const layers = [...(this.scene?.layers.values() ?? [])];
    const used = new Set<string>();
    for (const layer of layers) for (const object of layer.objects) for (const id of object.textures()) used.add(id);
    for (const instance of this.scene?.instances ?? []) for (const id of instance.textures()) used.add(id);
    const textures = this.textureStore?.textureInfos() ?? [];
    return {
      rendererName: this.rendererName,
      objectCount: layers.reduce((sum, l) => sum + l.objects.length, 0),
      textureCount: textures.length,
      textures,
      layers: layers.map((l) => ({ id: l.id, visible: l.visible, objectCount: l.objects.length })),
      usedTextures: [...used],
    };
  }

  get dynamicLightCount(): number {
    return this.features.dynamicLights;
  }

  get hasSpotShadow(): boolean {
    return this.features.spotShadow && this.features.dynamicLights > 0;
  }

  /** Frees everything; the renderer is not used again. */
  destroy(): void {
    this.canvas = undefined;
    this.scene = undefined;
  }
}
