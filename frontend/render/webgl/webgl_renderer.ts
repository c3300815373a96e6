// "WebGlRenderer": the `Renderer` on a WebGL context with GLSL ES 1.0 programs
// (compiled as GLSL ES 3.00 on WebGL 2). It builds its programs for the requested
// features (dropping features until they link), batches layer and shared-object
// geometry into cached 16-bit buffers, renders the sun and cone shadow maps, sorts
// transparent geometry, draws the material programs and the backdrops, and
// survives a lost context. On WebGL 2 the canvas has no antialiasing of its own:
// full frames are drawn multisampled and resolved into it, and while the camera
// moves frames go straight to the canvas with the last full frame's shadow maps.
import { Box3 } from "../../platform/core/box";
import type { Plane3 } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { notify } from "../../platform/notices";
import { materialProgramDefinition } from "../materials/material_program";
import { cameraAxes, perspectiveMatrix, shadowFadeRange, viewMatrix, type CameraPose, type CameraState } from "../scene/camera";
import { coneShadowOwner, effectiveFeatures, toneMappingOperator, type RenderFeatures } from "../scene/render_features";
import { detailPixelAt } from "../scene/detail_levels";
import { boxOutsideFrustum, frustumPlanes, sphereOutsideFrustum } from "../scene/frustum";
import { LINES, type RenderMesh } from "../scene/render_mesh";
import type { RenderInstance, RenderObject } from "../scene/render_object";
import { Renderer } from "../scene/renderer";
import { OVERLAY_LAYERS, type RenderLayer } from "../scene/scene";
import { environmentCubeOf } from "../shading/environment_cube";
import type { EnvironmentProfile } from "../shading/environment_profile";
import type { ShadingFlags } from "../shading/glsl_library";
import type { MaterialProgramName } from "../shading/glsl_materials";
import { coneShadowMatrix, sunShadowMatrix } from "../shading/shadow_matrices";
import { isGpuTextureSource, LOADED, type GpuTextureHolder, type GpuTextureSource } from "../textures/texture_store";
import { packInOrder } from "./batching";
import { capabilitiesOf, isWebGl2, readLimits, type WebGlLimits } from "./capabilities";
import { BufferCaches, buildDrawCache, freeDrawCache, uploadBatches, type DrawCache } from "./draw_caches";
import { layerSteps, missingDrawings, spanDrawings, stepDrawings, type DrawingSpan, type DrawingStep } from "./drawing_steps";
import { lightUniforms, linearColor, matrixArray, shadingCameraPosition, uploadLighting, uploadMaterialParameters, type FrameLighting } from "./frame_uniforms";
import { freeBatchSet, resetAttributeState, type BatchSet, type GpuBatch } from "./gpu_batch";
import { uploadEnvironmentCube, uploadSurfaceTexture } from "./gpu_textures";
import { MultisampleTarget } from "./multisample_target";
import { buildProgramSet, freeProgramSet, type ProgramSet } from "./program_set";
import type { ShaderProgram } from "./shader_program";
import { ShadowTarget } from "./shadow_target";
import { farToNear, transparentDrawing, trianglesFarToNear, type TransparentItem } from "./transparency";

export interface WebGlLog {
  log(...values: unknown[]): void;
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

const IDENTITY = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);

interface SlotCache {
  generation: number;
  cache: DrawCache;
}

/** Where a drawn object's geometry sits: world coordinates or an instance transform. */
interface Placement {
  matrix: Float32Array;
  transform: boolean;
}

const WORLD: Placement = { matrix: IDENTITY, transform: false };

export class WebGlRenderer extends Renderer implements GpuTextureHolder {
  private gl: WebGLRenderingContext | undefined;
  private limits: WebGlLimits | undefined;
  private programs: ProgramSet | undefined;
  private sunTarget: ShadowTarget | undefined;
  private coneTarget: ShadowTarget | undefined;
  /** The sizes last asked for (a target that failed is not asked for again at the same size). */
  private sunTargetSize: number | undefined;
  private coneTargetSize: number | undefined;
  /** Full frames of a WebGL 2 context are drawn here and resolved into the canvas. */
  private multisample: MultisampleTarget | undefined;
  private multisampleFailed = false;
  /** The shadow matrices of the last frame that drew the shadow maps (reused by frames drawn while the camera moves). */
  private shadowMatrices: Pick<FrameLighting, "sunShadowMatrix" | "coneShadowMatrix" | "coneHolds"> | undefined;
  private environment: { texture: WebGLTexture; profile: EnvironmentProfile; key: string } | undefined;
  private environmentFailed = false;
  private layerCaches = new Map<string, DrawCache>();
  /** The content each layer cache was built from (see `RenderLayer.content`). */
  private layerCacheContent = new Map<string, string>();
  /** Per layer, the painter-order steps of the plan view and the layer content they hold. */
  private painterSteps = new Map<string, { content: string; steps: DrawingStep<DrawCache>[] }>();
  /** Per layer, the steps of the 3-D views (order left to the depth test) and the layer content they hold. */
  private solidSteps = new Map<string, { content: string; steps: DrawingStep<DrawCache>[] }>();
  private slotCaches = new Map<number, SlotCache>();
  private buffers: BufferCaches | undefined;
  private texturesUploaded = false;
  private lastPose: CameraPose | undefined;
  private listenedCanvas: HTMLCanvasElement | undefined;
  private unsubscribeTextures: (() => void) | undefined;
  private prepared = new Set<ShaderProgram>();
  private frame: FrameLighting | undefined;
  private readonly log: WebGlLog;

  constructor(log: WebGlLog = console) {
    super();
    this.log = log;
  }

  override get rendererName() {
    return "WebGlRenderer" as const;
  }

  /** The context, for tests and tools that read pixels back. */
  get context(): WebGLRenderingContext | undefined {
    return this.gl;
  }

  // ---- start-up and features ----

  override async initialize(canvas: HTMLCanvasElement): Promise<boolean> {
    try {
      this.canvas = canvas;
      this.listen(canvas);
      const gl = this.createContext(canvas);
      if (!gl) {
        this.log.error("didn't get a gl context");
        return false;
      }
      this.gl = gl;
      this.start();
      return true;
    } catch (error) {
      this.log.error("WebGL initialisation failed:", error);
      return false;
    }
  }

  private createContext(canvas: HTMLCanvasElement): WebGLRenderingContext | undefined {
    const attempts: [string, WebGLContextAttributes][] = [
      ["webgl2", { antialias: false }],
      ["webgl", { antialias: true }],
      ["experimental-webgl", { antialias: true }],
      ["webgl", {}],
      ["experimental-webgl", {}],
    ];
    for (const [kind, attributes] of attempts) {
      const gl = canvas.getContext(kind, attributes) as WebGLRenderingContext | null;
      if (gl) return gl;
    }
    return undefined;
  }

  /** Capabilities, the effective features, shadow targets, programs and the environment. */
  private start(): void {
    const gl = this.gl!;
    this.limits = readLimits(gl);
    this.capabilities = capabilitiesOf(this.limits);
    this.features = effectiveFeatures(this.features, this.features, this.capabilities, this.rendererName, (m) => this.log.warn(m));
    this.buffers = new BufferCaches(gl);
    this.syncTargets(this.features);
    this.buildPrograms();
    this.syncEnvironment();
  }

  private listen(canvas: HTMLCanvasElement): void {
    if (this.listenedCanvas === canvas) return;
    this.unlisten();
    canvas.addEventListener("webglcontextlost", this.onContextLost);
    canvas.addEventListener("webglcontextrestored", this.onContextRestored);
    this.listenedCanvas = canvas;
  }

  private unlisten(): void {
    this.listenedCanvas?.removeEventListener("webglcontextlost", this.onContextLost);
    this.listenedCanvas?.removeEventListener("webglcontextrestored", this.onContextRestored);
    this.listenedCanvas = undefined;
  }

  protected override featuresChanged(previous: RenderFeatures, next: RenderFeatures): void {
    if (!this.gl) return;
    const same = JSON.stringify(previous) === JSON.stringify(next);
    const targetsReady =
      (!next.directionalShadow || this.sunTargetSize !== undefined) && (!(next.pointLightShadow || next.spotShadow) || this.coneTargetSize !== undefined);
    const environmentReady = !next.cubeMap || this.environment || this.environmentFailed;
    if (same && targetsReady && environmentReady && this.programs) return;
    this.syncTargets(next);
    this.syncEnvironment();
    this.buildPrograms();
  }

  /** Creates or frees the shadow targets the features ask for, sized for the editor kind. */
  private syncTargets(features: RenderFeatures): void {
    const gl = this.gl!;
    const sunSize = this.shadowMapSizes.directional[this.mainEditor ? "main" : "other"];
    const coneSize = this.shadowMapSizes.cone[this.mainEditor ? "main" : "other"];
    const targetLog = { log: (...v: unknown[]) => this.log.log(...v), error: (...v: unknown[]) => this.log.error(...v) };
    if (features.directionalShadow && this.sunTargetSize !== sunSize) {
      this.sunTarget?.destroy();
      this.log.log("creating directional light shadow buffer");
      this.sunTarget = ShadowTarget.create(gl, sunSize, targetLog);
      this.shadowMatrices = undefined;
      this.sunTargetSize = sunSize;
    } else if (!features.directionalShadow && this.sunTargetSize !== undefined) {
      this.log.log("freeing directional light shadow buffer");
      this.sunTarget?.destroy();
      this.sunTarget = undefined;
      this.sunTargetSize = undefined;
      this.shadowMatrices = undefined;
    }
    const wantsCone = features.pointLightShadow || features.spotShadow;
    if (wantsCone && this.coneTargetSize !== coneSize) {
      this.coneTarget?.destroy();
      this.log.log("creating cone shadow buffer");
      this.coneTarget = ShadowTarget.create(gl, coneSize, targetLog);
      this.shadowMatrices = undefined;
      this.coneTargetSize = coneSize;
    } else if (!wantsCone && this.coneTargetSize !== undefined) {
      this.log.log("freeing cone shadow buffer");
      this.coneTarget?.destroy();
      this.coneTarget = undefined;
      this.coneTargetSize = undefined;
      this.shadowMatrices = undefined;
    }
  }

  /** The environment cube of the current sky and ground colours when reflections are on. */
  private syncEnvironment(): void {
    const gl = this.gl!;
    if (!this.features.cubeMap) {
      if (this.environment) gl.deleteTexture(this.environment.texture);
      this.environment = undefined;
      return;
    }
    const key = JSON.stringify(this.environmentColors);
    if (this.environment?.key === key || this.environmentFailed) return;
    try {
      if (!this.environment) this.log.log("initializing default environment cube map");
      const { profile, levels } = environmentCubeOf(this.environmentColors.sky, this.environmentColors.ground);
      const texture = uploadEnvironmentCube(gl, levels);
      if (!texture) throw new Error("no texture");
      if (this.environment) gl.deleteTexture(this.environment.texture);
      this.environment = { texture, profile, key };
    } catch (error) {
      this.log.error("Failed to initialize default environment cube map", error);
      this.environmentFailed = true;
      this.environment = undefined;
    }
  }

  private shadingFlags(features: RenderFeatures): ShadingFlags {
    return {
      sunShadow: features.directionalShadow && this.sunTarget !== undefined,
      shadowFilter: features.shadowFilter === 1,
      coneShadow: (features.pointLightShadow || features.spotShadow) && this.coneTarget !== undefined,
      spotLights: features.dynamicLights,
      spotShadow: features.spotShadow,
      environment: features.cubeMap,
      environmentLod: this.limits?.textureLod ?? false,
      fog: features.fog,
    };
  }

  /** Builds every program, keeping the features that linked; the caches follow the available programs. */
  private buildPrograms(): void {
    const gl = this.gl!;
    if (this.programs) freeProgramSet(this.programs);
    const withShadows = this.features.directionalShadow || this.features.pointLightShadow || this.features.spotShadow;
    this.programs = buildProgramSet(gl, this.shadingFlags(this.features), withShadows, this.rendererName, this.log);
    const linked = this.programs.flags;
    this.features = { ...this.features, spotShadow: linked.spotShadow, fog: linked.fog, dynamicLights: linked.spotLights, cubeMap: linked.environment };
    this.dropCaches();
  }

  // ---- scene data ----

  override setScene(scene: Parameters<Renderer["setScene"]>[0]): void {
    super.setScene(scene);
    this.dropCaches();
  }

  override rebuildLayers(): void {
    for (const cache of this.layerCaches.values()) freeDrawCache(cache);
    this.layerCaches.clear();
    for (const stepsOf of [this.painterSteps, this.solidSteps]) {
      for (const { steps } of stepsOf.values()) for (const drawing of stepDrawings(steps)) freeDrawCache(drawing);
      stepsOf.clear();
    }
  }

  override rebuildLayer(id: string): void {
    freeDrawCache(this.layerCaches.get(id));
    this.layerCaches.delete(id);
    for (const stepsOf of [this.painterSteps, this.solidSteps]) {
      for (const drawing of stepDrawings(stepsOf.get(id)?.steps ?? [])) freeDrawCache(drawing);
      stepsOf.delete(id);
    }
  }

  /** Drops the caches of slots whose generation changed (they are rebuilt when drawn). */
  override syncSharedObjects(): void {
    const scene = this.scene;
    for (const [slot, cached] of this.slotCaches) {
      if (!scene || scene.slotGenerations[slot] !== cached.generation) {
        freeDrawCache(cached.cache);
        this.slotCaches.delete(slot);
      }
    }
  }

  private dropCaches(): void {
    this.rebuildLayers();
    for (const cached of this.slotCaches.values()) freeDrawCache(cached.cache);
    this.slotCaches.clear();
    this.buffers?.clear();
  }

  private programAvailable = (name: string): boolean => this.programs?.materials[name as MaterialProgramName] !== undefined;

  /**
   * A layer's buffers drawn by a material program and its transparent ones, as
   * the layer held them (an added, removed or changed object makes the cache
   * stale); its opaque buffers are drawn through its drawing steps, so they are
   * not packed here again.
   */
  private layerCache(layer: RenderLayer): DrawCache {
    const content = layer.content();
    let cache = this.layerCaches.get(layer.id);
    if (cache && this.layerCacheContent.get(layer.id) !== content) {
      freeDrawCache(cache);
      cache = undefined;
    }
    if (!cache) {
      const apart = (mesh: RenderMesh) =>
        mesh.indexCount > 0 && ((mesh.program !== undefined && this.programAvailable(mesh.program)) || (mesh.transparent && mesh.primitive !== LINES));
      const meshes = layer.objects.flatMap((o) => o.meshes().filter(apart));
      cache = buildDrawCache(this.gl!, meshes, this.programAvailable, this.textureReady);
      this.layerCaches.set(layer.id, cache);
      this.layerCacheContent.set(layer.id, content);
    }
    return cache;
  }

  private slotCache(slot: number): DrawCache | undefined {
    const scene = this.scene;
    const object = scene?.slots[slot];
    if (!scene || !object) return undefined;
    const generation = scene.slotGenerations[slot] ?? 0;
    const cached = this.slotCaches.get(slot);
    if (cached && cached.generation === generation) return cached.cache;
    freeDrawCache(cached?.cache);
    const cache = buildDrawCache(this.gl!, object.meshes(), this.programAvailable, this.textureReady);
    this.slotCaches.set(slot, { generation, cache });
    return cache;
  }

  // ---- textures ----

  private get store(): GpuTextureSource | undefined {
    return isGpuTextureSource(this.textureStore) ? this.textureStore : undefined;
  }

  override setTextureStore(store: Parameters<Renderer["setTextureStore"]>[0]): void {
    if (store === this.textureStore) return;
    this.unsubscribeTextures?.();
    this.unsubscribeTextures = undefined;
    this.store?.releaseHolder(this);
    super.setTextureStore(store);
    this.unsubscribeTextures = this.store?.whenAllLoaded(() => this.uploadTextures());
    this.dropCaches();
  }

  /** The GPU copy of a texture, uploaded on first use; none while it is not loaded. */
  private textureOf(id: string): WebGLTexture | undefined {
    const store = this.store;
    const gl = this.gl;
    if (!store || !gl) return undefined;
    let entry = store.entry(id);
    if (!entry) {
      store.ensure(id);
      entry = store.entry(id);
      if (!entry) return undefined;
    }
    if (entry.state !== LOADED || !entry.image) return undefined;
    const existing = store.gpuCopy<WebGLTexture>(this, entry.slot);
    if (existing) return existing;
    const texture = uploadSurfaceTexture(gl, entry.image, (w, h) => this.scratchCanvas(w, h));
    if (texture) store.setGpuCopy(this, entry.slot, texture);
    return texture;
  }

  private textureReady = (id: string): boolean => this.textureOf(id) !== undefined;

  private scratchCanvas(width: number, height: number): HTMLCanvasElement | OffscreenCanvas {
    const doc = this.canvas?.ownerDocument;
    if (doc) {
      const canvas = doc.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      return canvas;
    }
    return new OffscreenCanvas(width, height);
  }

  freeTextureCopy(copy: unknown): void {
    this.gl?.deleteTexture(copy as WebGLTexture);
  }

  /** Uploads every loaded texture that has no GPU copy yet; the next frame rebuilds the batches. */
  override uploadTextures(): void {
    const store = this.store;
    if (!store || !this.gl) return;
    let uploaded = false;
    for (const entry of store.loadedEntries()) {
      if (store.gpuCopy(this, entry.slot) !== undefined) continue;
      if (this.textureOf(entry.id)) uploaded = true;
    }
    if (uploaded) this.texturesUploaded = true;
  }

  override deleteTexture(id: string): void {
    const entry = this.store?.entry(id);
    if (entry && this.store!.gpuCopy(this, entry.slot) !== undefined) this.store!.setGpuCopy(this, entry.slot, undefined);
  }

  // ---- frames ----

  override render(pose: CameraPose): void {
    const gl = this.gl;
    this.lastPose = pose;
    if (!gl || gl.isContextLost() || !this.programs) return;
    this.syncIfNeeded();
    if (this.texturesUploaded) {
      this.texturesUploaded = false;
      for (const cached of this.slotCaches.values()) freeDrawCache(cached.cache);
      this.slotCaches.clear();
      this.syncSharedObjects();
      this.rebuildLayers();
      // Buffers packed while a texture was still loading drew its triangles plain: they are packed again.
      this.buffers?.clear();
    }
    if (this.features.directionalShadow || this.features.pointLightShadow || this.features.spotShadow) {
      this.syncTargets(this.features);
      const wanted = this.shadingFlags(this.features);
      const appeared = (wanted.sunShadow && !this.programs.flags.sunShadow) || (wanted.coneShadow && !this.programs.flags.coneShadow);
      if (appeared) this.buildPrograms();
      if (!this.programs) return;
    }
    this.syncEnvironment();
    const camera = this.frameCamera(pose);
    this.prepared.clear();
    this.frame = this.frameLighting(camera);
    if (this.cameraMoving && this.shadowMatrices) Object.assign(this.frame, this.shadowMatrices);
    else this.shadowPasses(camera);
    const multisample = this.cameraMoving ? undefined : this.multisampleTarget();
    this.mainPass(camera, pose, multisample?.framebuffer ?? null);
    multisample?.resolve();
  }

  /** The multisampled target at the canvas size on a WebGL 2 context; none on WebGL 1, whose canvas is antialiased itself. */
  private multisampleTarget(): MultisampleTarget | undefined {
    const gl = this.gl!;
    const canvas = this.canvas!;
    if (!isWebGl2(gl) || this.multisampleFailed) return undefined;
    if (this.multisample && this.multisample.width === canvas.width && this.multisample.height === canvas.height) return this.multisample;
    this.multisample?.destroy();
    this.multisample = MultisampleTarget.create(gl, canvas.width, canvas.height, this.log);
    this.multisampleFailed = this.multisample === undefined;
    return this.multisample;
  }

  private frameLighting(camera: CameraState): FrameLighting {
    const f = this.features;
    const ambient = this.lights.ambient();
    const environmentIntensity =
      f.cubeMap && this.environment ? this.environment.profile.intensity(this.environmentStrength, ambient.intensity, ambient.color) : 0;
    const fogOn = f.fog && !camera.settings.orthographic && this.fog.end > this.fog.start;
    const fog = linearColor(this.fog.color, 1);
    return {
      cameraPosition: shadingCameraPosition(camera),
      ...lightUniforms({ lights: this.lights, directionalLight: f.directionalLight, pointLight: f.pointLight, spotSlots: f.dynamicLights }),
      sunShadowMatrix: undefined,
      coneShadowMatrix: undefined,
      coneHolds: [0, 0],
      shadowFade: shadowFadeRange(this.shadowDistance, camera.settings.orthographic),
      environmentIntensity,
      fogColor: [fog[0], fog[1], fog[2]],
      fogRange: fogOn ? [this.fog.start, this.fog.end] : [0, 0],
      exposure: this.toneMapping.exposure,
      toneOperator: toneMappingOperator(this.toneMapping.operator),
      time: (typeof performance !== "undefined" ? performance.now() : Date.now()) / 1000,
    };
  }

  /** The program ready for drawing: in use, with the frame's lighting uploaded once per frame. */
  private useProgram(program: ShaderProgram): ShaderProgram {
    program.use();
    if (!this.prepared.has(program)) {
      this.prepared.add(program);
      uploadLighting(program, this.frame!);
    }
    return program;
  }

  private place(program: ShaderProgram, mvp: Float32Array, placement: Placement): void {
    program.mat4("mvpMatrix", mvp);
    if (program.has("transform")) {
      program.int("transform", placement.transform ? 1 : 0);
      program.mat4("uObjectMatrix", placement.matrix);
    }
  }

  private visibleLayer(id: string | undefined): boolean {
    return this.scene?.layers.get(id ?? "")?.visible ?? false;
  }

  private instancesBySlot(include: (instance: RenderInstance) => boolean): Map<number, RenderInstance[]> {
    const bySlot = new Map<number, RenderInstance[]>();
    for (const instance of this.scene?.instances ?? []) {
      if (!include(instance) || !this.visibleLayer(instance.layerId)) continue;
      const list = bySlot.get(instance.slot);
      if (list) list.push(instance);
      else bySlot.set(instance.slot, [instance]);
    }
    return bySlot;
  }

  // ---- shadows ----

  private shadowPasses(camera: CameraState): void {
    const frame = this.frame!;
    const owner = coneShadowOwner(this.features, this.lights);
    if (owner !== "none" && this.coneTarget) {
      const light = owner === "spot" ? this.lights.spotLights()[0] : this.lights.pointLightOrDefault();
      const matrix = light ? coneShadowMatrix(light, owner) : undefined;
      if (matrix) {
        frame.coneShadowMatrix = matrixArray(matrix);
        frame.coneHolds = [owner === "point" ? 1 : 0, owner === "spot" ? 1 : 0];
        this.shadowPass(this.coneTarget, frame.coneShadowMatrix, camera);
      }
    }
    if (this.features.directionalLight && this.features.directionalShadow && this.sunTarget) {
      const sun = this.lights.sun();
      const extent = this.scene?.extent(false) ?? new Box3();
      const matrix = sunShadowMatrix(camera, sun.direction ?? new Vec3(-1, -1, -1), extent, this.shadowDistance);
      if (matrix) {
        frame.sunShadowMatrix = matrixArray(matrix);
        this.shadowPass(this.sunTarget, frame.sunShadowMatrix, camera);
      }
    }
    this.shadowMatrices = { sunShadowMatrix: frame.sunShadowMatrix, coneShadowMatrix: frame.coneShadowMatrix, coneHolds: frame.coneHolds };
  }

  /** The casters' depth from the light; a layer's spans at the levels the camera sees them at (a detail under a pixel casts no shadow worth drawing). */
  private shadowPass(target: ShadowTarget, light: Float32Array, camera: CameraState): void {
    const gl = this.gl!;
    const depth = this.programs!.standard.depth;
    const depthTextured = this.programs!.standard.depthTextured;
    if (!depth || !this.scene) return;
    gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
    gl.viewport(0, 0, target.size, target.size);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    gl.depthMask(true);
    gl.disable(gl.CULL_FACE);
    gl.disable(gl.BLEND);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    const drawCasting = (set: BatchSet, placements: Placement[]) => {
      depth.use();
      for (const batch of set.lit.slice(0, set.shadowCasting.lit)) this.drawPlaced(depth, batch, light, placements);
      if (!depthTextured) return;
      depthTextured.use();
      depthTextured.float("uAlphaCutoff", 0.5);
      depthTextured.int("uSampler", 1);
      for (const batch of set.textured.slice(0, set.shadowCasting.textured)) this.drawPlaced(depthTextured, batch, light, placements, true);
    };
    for (const [slot, instances] of this.instancesBySlot((i) => !i.noShadow)) {
      const cache = this.slotCache(slot);
      if (cache) drawCasting(cache.batches, instances.map((i) => ({ matrix: i.matrixArray, transform: true })));
    }
    for (const layer of this.scene.layers.values()) {
      if (layer.visible && !layer.noShadow) for (const { batches } of this.visibleDrawings(layer, false, undefined, camera)) drawCasting(batches, [WORLD]);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }

  /** Draws a batch once per placement; textured batches bind the texture of each run. */
  private drawPlaced(program: ShaderProgram, batch: GpuBatch, mvp: Float32Array, placements: readonly Placement[], textured = false): void {
    const gl = this.gl!;
    batch.bind(program);
    for (const placement of placements) {
      this.place(program, mvp, placement);
      if (!textured) {
        batch.draw();
        continue;
      }
      for (const run of batch.runs) {
        const texture = this.textureOf(run.texture);
        if (!texture) continue;
        gl.activeTexture(gl.TEXTURE1);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        batch.draw(run.firstIndex, run.indexCount);
      }
    }
  }

  // ---- the main pass ----

  private mainPass(camera: CameraState, pose: CameraPose, framebuffer: WebGLFramebuffer | null): void {
    const gl = this.gl!;
    const canvas = this.canvas!;
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.depthFunc(gl.LEQUAL);
    gl.depthMask(true);
    gl.disable(gl.BLEND);
    const c = this.clearColor;
    gl.clearColor(c.r, c.g, c.b, c.a);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    this.bindShadowAndEnvironment();
    if (!camera.settings.orthographic) this.drawBackdrops(camera, pose);
    this.setRasterState();
    const mvp = matrixArray(camera.matrix);
    const planes = frustumPlanes(camera.matrix);
    const scene = this.scene;
    if (!scene) return;
    const painter = this.painterOrder2d;
    for (const layer of scene.layers.values()) {
      if (!layer.visible) continue;
      if (!painter) this.drawLayerBatches(layer, mvp, planes, camera);
      else if (!OVERLAY_LAYERS.includes(layer.id)) this.drawObjectByObject(layer, mvp, planes, camera);
    }
    const instances = this.instancesBySlot((i) => !i.hiddenFromCamera);
    for (const [slot, list] of instances) {
      const cache = this.slotCache(slot);
      if (cache) this.drawBatchSet(cache.batches, mvp, list.map((i) => ({ matrix: i.matrixArray, transform: true })), false);
    }
    this.drawProgramBuffers(mvp, instances, camera);
    this.drawTransparent(mvp, planes, camera, instances, (layer) => !painter || !OVERLAY_LAYERS.includes(layer.id));
    if (painter) {
      for (const id of OVERLAY_LAYERS) {
        const layer = scene.layers.get(id);
        if (!layer?.visible) continue;
        this.drawObjectByObject(layer, mvp, planes, camera);
        this.drawTransparent(mvp, planes, camera, new Map(), (l) => l === layer);
      }
    }
  }

  private setRasterState(): void {
    const gl = this.gl!;
    if (this.depthTest) gl.enable(gl.DEPTH_TEST);
    else gl.disable(gl.DEPTH_TEST);
    if (this.cullFaces) gl.enable(gl.CULL_FACE);
    else gl.disable(gl.CULL_FACE);
    gl.cullFace(gl.BACK);
    gl.depthMask(true);
    gl.disable(gl.BLEND);
  }

  private bindShadowAndEnvironment(): void {
    const gl = this.gl!;
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.sunTarget?.color ?? null);
    gl.activeTexture(gl.TEXTURE2);
    gl.bindTexture(gl.TEXTURE_2D, this.coneTarget?.color ?? null);
    gl.activeTexture(gl.TEXTURE3);
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, this.environment?.texture ?? null);
    gl.activeTexture(gl.TEXTURE1);
  }

  /**
   * A layer's opaque buffers in 3-D, span by span, culled and at the levels of
   * detail their distances ask for: lit and textured triangles (polygon offset
   * 1, 1), then lines, fogged when the layer's lines stand in the world.
   */
  private drawLayerBatches(layer: RenderLayer, mvp: Float32Array, planes: readonly Plane3[], camera: CameraState): void {
    const gl = this.gl!;
    for (const { batches } of this.visibleDrawings(layer, false, planes, camera)) {
      gl.enable(gl.POLYGON_OFFSET_FILL);
      gl.polygonOffset(1, 1);
      this.drawTriangleBatches(batches, mvp, [WORLD], 0);
      gl.disable(gl.POLYGON_OFFSET_FILL);
      this.drawLineBatches(batches, mvp, [WORLD], layer.fogLines);
    }
  }

  /** The drawings of a layer's spans in 3-D order (no culling without planes), at the levels that a pixel's size at each run asks for (coarser while the camera moves). */
  private visibleDrawings(layer: RenderLayer, ordered: boolean, planes: readonly Plane3[] | undefined, camera: CameraState, span?: DrawingSpan<DrawCache>): DrawCache[] {
    const { visible, pixelAt } = this.spanViews(camera, planes, this.cameraMoving);
    const spans = span !== undefined ? [span] : this.spansOf(layer, ordered);
    return spans.flatMap((s) => spanDrawings(s, visible, pixelAt, this.packObjects));
  }

  /** Whether a box is seen (never culled without planes) and the pixel size its level is chosen by. */
  private spanViews(camera: CameraState, planes: readonly Plane3[] | undefined, moving: boolean) {
    return {
      visible: (bounds: Box3) => planes === undefined || !this.offscreenCulling || !boxOutsideFrustum(planes, bounds),
      pixelAt: (bounds: Box3) => detailPixelAt(camera, bounds, moving),
    };
  }

  private spansOf(layer: RenderLayer, ordered: boolean): DrawingSpan<DrawCache>[] {
    return this.drawingStepsOf(layer, ordered).filter((step): step is DrawingSpan<DrawCache> => !("object" in step));
  }

  /**
   * The moving frame's drawings of every layer's spans, object by object while
   * there is time, each packed once its objects are built; what was uploaded is
   * flushed to the graphics process at once, so that it is not left to the
   * first frame of the gesture.
   */
  override prepareMovingFrame(hasTime: () => boolean): boolean {
    const gl = this.gl;
    const camera = this.camera;
    if (!gl || gl.isContextLost() || !this.programs || !this.scene || !camera) return true;
    const { visible, pixelAt } = this.spanViews(camera, frustumPlanes(camera.matrix), true);
    let packed = false;
    const flushed = (answer: boolean) => {
      if (packed) gl.flush();
      return answer;
    };
    for (const layer of this.scene.layers.values()) {
      if (!layer.visible) continue;
      for (const span of this.spansOf(layer, this.painterOrder2d)) {
        for (const drawing of missingDrawings(span, visible, pixelAt)) {
          const objects = drawing.objects();
          for (const object of objects) {
            if (!hasTime()) return flushed(false);
            object.meshes(drawing.level);
          }
          drawing.levels[drawing.level] = this.packObjects(objects, drawing.level);
          packed = true;
        }
      }
    }
    return flushed(true);
  }

  private packObjects = (objects: readonly RenderObject[], level: number): DrawCache =>
    buildDrawCache(this.gl!, objects.flatMap((o) => o.meshes(level)), this.programAvailable, this.textureReady);

  private drawBatchSet(set: BatchSet, mvp: Float32Array, placements: readonly Placement[], fogLines: boolean, alphaCutoff = 0): void {
    this.drawTriangleBatches(set, mvp, placements, alphaCutoff);
    this.drawLineBatches(set, mvp, placements, fogLines);
  }

  private drawTriangleBatches(set: BatchSet, mvp: Float32Array, placements: readonly Placement[], alphaCutoff: number): void {
    const { lit, textured } = this.programs!.standard;
    if (lit && set.lit.length > 0) {
      this.useProgram(lit);
      for (const batch of set.lit) this.drawPlaced(lit, batch, mvp, placements);
    }
    if (textured && set.textured.length > 0) {
      this.useProgram(textured);
      textured.int("uSampler", 1);
      textured.vec4("uTint", 1, 1, 1, 1);
      textured.vec2("uUvOffset", 0, 0);
      textured.float("uAlphaCutoff", alphaCutoff);
      for (const batch of set.textured) this.drawPlaced(textured, batch, mvp, placements, true);
    }
  }

  private drawLineBatches(set: BatchSet, mvp: Float32Array, placements: readonly Placement[], fogLines: boolean): void {
    const line = this.programs!.standard.line;
    if (!line || set.lines.length === 0) return;
    this.useProgram(line);
    if (line.has("uFogLines")) line.int("uFogLines", fogLines ? 1 : 0);
    for (const batch of set.lines) this.drawPlaced(line, batch, mvp, placements);
  }

  /** The layer's drawing steps in painting order or in any order (see `layerSteps`), kept while its content stays. */
  private drawingStepsOf(layer: RenderLayer, ordered: boolean): DrawingStep<DrawCache>[] {
    const stepsOf = ordered ? this.painterSteps : this.solidSteps;
    const content = layer.content();
    const cached = stepsOf.get(layer.id);
    if (cached?.content === content) return cached.steps;
    const steps = layerSteps(layer, ordered, cached?.steps ?? [], freeDrawCache);
    stepsOf.set(layer.id, { content, steps });
    return steps;
  }

  /** 2-D painter order: the layer's objects in insertion order, batched spans and runs as one (transparent and program buffers left out). */
  private drawObjectByObject(layer: RenderLayer, mvp: Float32Array, planes: readonly Plane3[], camera: CameraState): void {
    const gl = this.gl!;
    for (const step of this.drawingStepsOf(layer, true)) {
      if (!("object" in step)) {
        for (const { batches } of this.visibleDrawings(layer, true, planes, camera, step)) {
          gl.disable(gl.BLEND);
          this.drawTriangleBatches(batches, mvp, [WORLD], 0.5);
          this.drawLineBatches(batches, mvp, [WORLD], layer.fogLines);
        }
        continue;
      }
      const object = step.object;
      if (this.offscreenCulling && boxOutsideFrustum(planes, object.bounds())) continue;
      for (const mesh of object.meshes()) {
        if (mesh.indexCount === 0 || mesh.transparent || (mesh.program !== undefined && this.programAvailable(mesh.program))) continue;
        const set = this.buffers!.of(mesh, this.textureReady);
        if (mesh.primitive === LINES) this.drawLineBatches(set, mvp, [WORLD], layer.fogLines);
        else {
          gl.disable(gl.BLEND);
          this.drawTriangleBatches(set, mvp, [WORLD], 0.5);
        }
      }
    }
  }

  /** Buffers drawn by their material program, from the layers and for every instance. */
  private drawProgramBuffers(mvp: Float32Array, instances: Map<number, RenderInstance[]>, camera: CameraState): void {
    const jobs: { mesh: RenderMesh; placements: Placement[] }[] = [];
    for (const layer of this.scene!.layers.values()) {
      if (layer.visible) for (const mesh of this.layerCache(layer).programBuffers) jobs.push({ mesh, placements: [WORLD] });
    }
    for (const [slot, list] of instances) {
      const cache = this.slotCache(slot);
      for (const mesh of cache?.programBuffers ?? []) jobs.push({ mesh, placements: list.map((i) => ({ matrix: i.matrixArray, transform: true })) });
    }
    if (jobs.length === 0) return;
    const gl = this.gl!;
    for (const { mesh, placements } of jobs) {
      const name = mesh.program as MaterialProgramName;
      const program = this.programs!.materials[name]!;
      const definition = materialProgramDefinition(name);
      this.useProgram(program);
      uploadMaterialParameters(program, name, mesh.programParams, mesh.materialTransform);
      if (definition?.billboard) {
        gl.disable(gl.CULL_FACE);
        program.vec3("uCameraRight", camera.right.x, camera.right.y, camera.right.z);
        program.vec3("uCameraUp", camera.up.x, camera.up.y, camera.up.z);
      } else if (this.cullFaces) gl.enable(gl.CULL_FACE);
      if (mesh.transparent) {
        gl.depthMask(false);
        gl.enable(gl.BLEND);
        const blend = definition?.blend ?? "alpha";
        if (blend === "premultiplied") gl.blendFuncSeparate(gl.ONE, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        else if (blend === "additive") gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE, gl.ZERO, gl.ONE);
        else alphaBlending(gl);
      }
      const set = this.buffers!.of(mesh, this.textureReady, false);
      for (const batch of set.lit) this.drawPlaced(program, batch, mvp, placements);
      this.setRasterState();
    }
  }

  /** Transparent buffers of instances and layers, culled, far to near, without depth writes. */
  private drawTransparent(
    mvp: Float32Array,
    planes: readonly Plane3[],
    camera: CameraState,
    instances: Map<number, RenderInstance[]>,
    includeLayer: (layer: RenderLayer) => boolean,
  ): void {
    const items: (TransparentItem & { placement: Placement })[] = [];
    const orthographic = camera.settings.orthographic;
    const culled = (object: RenderObject | undefined, mesh: RenderMesh, model: Mat4 | undefined) => {
      if (!orthographic) {
        const bounds = model ? transformedBounds(mesh, model) : mesh.bounds();
        return !bounds.isEmpty() && sphereOutsideFrustum(planes, bounds.center(), bounds.diagonal() / 2);
      }
      return this.offscreenCulling && boxOutsideFrustum(planes, model ? transformedBounds(mesh, model) : (object?.bounds() ?? mesh.bounds()));
    };
    for (const layer of this.scene!.layers.values()) {
      if (!layer.visible || !includeLayer(layer)) continue;
      for (const mesh of this.layerCache(layer).transparent) {
        if (!culled(undefined, mesh, undefined)) items.push({ mesh, model: undefined, fromLayer: true, placement: WORLD });
      }
    }
    for (const [slot, list] of instances) {
      const cache = this.slotCache(slot);
      for (const mesh of cache?.transparent ?? []) {
        for (const instance of list) {
          if (!culled(instance, mesh, instance.transform)) {
            items.push({ mesh, model: instance.transform, fromLayer: false, placement: { matrix: instance.matrixArray, transform: true } });
          }
        }
      }
    }
    if (items.length === 0) return;
    const gl = this.gl!;
    gl.depthMask(false);
    gl.enable(gl.BLEND);
    alphaBlending(gl);
    for (const item of farToNear(items, camera) as typeof items) {
      const drawing = transparentDrawing(item);
      if (drawing === "cached") {
        this.drawTriangleBatches(this.buffers!.of(item.mesh, this.textureReady), mvp, [item.placement], 0);
        continue;
      }
      const order = drawing === "sorted" ? trianglesFarToNear(item.mesh, item.model, camera) : Array.from({ length: Math.floor(item.mesh.indexCount / 3) }, (_, t) => t * 3);
      const set = uploadBatches(gl, packInOrder(item.mesh, order, this.textureReady));
      this.drawTriangleBatches(set, mvp, [item.placement], 0);
      freeBatchSet(set);
    }
    gl.depthMask(true);
    gl.disable(gl.BLEND);
  }

  /** Backdrops with the camera's rotation only (near 0.01, far 4), without depth, culled. */
  private drawBackdrops(camera: CameraState, pose: CameraPose): void {
    const backdrops = this.backdrops ?? [];
    if (backdrops.length === 0) return;
    const gl = this.gl!;
    const { right, up, back } = cameraAxes(pose);
    const rotation = viewMatrix(new Vec3(), right, up, back);
    const projection = perspectiveMatrix(this.fieldOfView, camera.settings.width / Math.max(1, camera.settings.height), 0.01, 4);
    const mvp = matrixArray(projection.multiply(rotation));
    gl.disable(gl.DEPTH_TEST);
    gl.depthMask(false);
    gl.enable(gl.CULL_FACE);
    gl.cullFace(gl.BACK);
    const { plain, plainTextured } = this.programs!.standard;
    for (const backdrop of backdrops) {
      const textured = backdrop.texture !== undefined ? this.textureOf(backdrop.texture) : undefined;
      const tint = backdrop.tint ?? { r: 1, g: 1, b: 1, a: 1 };
      const blend = backdrop.mesh.transparent || tint.a < 1;
      if (blend) {
        gl.enable(gl.BLEND);
        alphaBlending(gl);
      } else gl.disable(gl.BLEND);
      const set = this.buffers!.of(backdrop.mesh, () => textured !== undefined, textured !== undefined);
      const program = textured ? plainTextured : plain;
      if (!program) continue;
      program.use();
      program.mat4("mvpMatrix", mvp);
      if (textured) {
        gl.activeTexture(gl.TEXTURE1);
        gl.bindTexture(gl.TEXTURE_2D, textured);
        program.int("uSampler", 1);
        program.vec4("uTint", tint.r, tint.g, tint.b, tint.a);
        program.vec2("uUvOffset", backdrop.uvOffset?.x ?? 0, backdrop.uvOffset?.y ?? 0);
      }
      for (const batch of [...set.lit, ...set.textured]) {
        batch.bind(program);
        batch.draw();
      }
    }
    gl.disable(gl.BLEND);
    gl.depthMask(true);
  }

  /** Renders a frame with the last camera, waits for it and answers the canvas as a PNG data URL. */
  override async toDataUrl(): Promise<string> {
    if (this.gl && this.lastPose) {
      this.render(this.lastPose);
      this.gl.finish();
    }
    return this.canvas?.toDataURL("image/png") ?? "";
  }

  // ---- lost context ----

  private onContextLost = (event: Event): void => {
    notify("error", "The 3D view lost its graphics context", { key: "renderer/context-lost" });
    this.dropCaches();
    this.sunTarget = undefined;
    this.coneTarget = undefined;
    this.sunTargetSize = undefined;
    this.coneTargetSize = undefined;
    this.shadowMatrices = undefined;
    this.multisample = undefined;
    this.environment = undefined;
    this.programs = undefined;
    this.store?.releaseHolder(this);
    event.preventDefault();
  };

  private onContextRestored = (event: Event): void => {
    notify("info", "The 3D view is restored", { key: "renderer/context-restored" });
    this.log.log("WebGl restored", event, this.canvas?.width, this.canvas?.height);
    this.programs = undefined;
    this.dropCaches();
    this.environmentFailed = false;
    if (!this.gl || this.gl.isContextLost()) return;
    resetAttributeState(this.gl);
    this.start();
    this.syncSharedObjects();
    this.uploadTextures();
    this.rebuildLayers();
    if (this.lastPose) this.render(this.lastPose);
    this.onRestored?.();
  };

  override destroy(): void {
    this.free(true);
  }

  /** Frees as destroy does but leaves the canvas's context alive for the renderer that takes the canvas next. */
  release(): void {
    this.free(false);
  }

  private free(loseContext: boolean): void {
    this.log.log("Freeing WebGL resources");
    this.unlisten();
    this.unsubscribeTextures?.();
    const gl = this.gl;
    if (gl) {
      if (this.environment) gl.deleteTexture(this.environment.texture);
      this.dropCaches();
      if (this.programs) freeProgramSet(this.programs);
      this.sunTarget?.destroy();
      this.coneTarget?.destroy();
      this.multisample?.destroy();
      this.store?.releaseHolder(this);
      if (loseContext) gl.getExtension("WEBGL_lose_context")?.loseContext();
    }
    this.environment = undefined;
    this.programs = undefined;
    this.sunTarget = undefined;
    this.coneTarget = undefined;
    this.sunTargetSize = undefined;
    this.coneTargetSize = undefined;
    this.shadowMatrices = undefined;
    this.multisample = undefined;
    this.gl = undefined;
    super.destroy();
  }
}

/**
 * Source alpha / one minus source alpha for the colour; the alpha channel builds up
 * coverage (one, one minus source alpha), so that an opaque background stays opaque.
 */
function alphaBlending(gl: WebGLRenderingContext): void {
  gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
}

function transformedBounds(mesh: RenderMesh, model: Mat4): Box3 {
  const inner = mesh.bounds();
  const box = new Box3();
  if (inner.isEmpty()) return box;
  for (let k = 0; k < 8; k++) {
    box.addPoint(model.applyToPoint(new Vec3(k & 1 ? inner.upper.x : inner.lower.x, k & 2 ? inner.upper.y : inner.lower.y, k & 4 ? inner.upper.z : inner.lower.z)));
  }
  return box;
}
