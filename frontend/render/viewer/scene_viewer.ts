// `SceneViewer`: owns a canvas, a scene, the camera pose and one renderer. It picks
// the renderer from the kind with a fixed fallback order, stores every renderer
// setting so that a replacement renderer gets the same ones, and draws frames;
// after a frame drawn with the camera at rest it lets the renderer build, while
// the page is idle, what the first frame of a camera gesture would need.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { CameraPose } from "../scene/camera";
import type { LightSet } from "../scene/lights";
import type { RenderFeatures } from "../scene/render_features";
import { Renderer, type Backdrop } from "../scene/renderer";
import type { Scene } from "../scene/scene";
import type { TextureSource } from "../scene/texture_source";
import { IdleWork } from "./idle_work";
import { cpuRendererFactories, rendererCandidates, type RendererFactories, type RendererKind } from "./renderer_choice";

export interface ViewerLog {
  log(...values: unknown[]): void;
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

export interface SceneViewerOptions {
  factories?: RendererFactories;
  log?: ViewerLog;
}

/** Every setting a renderer gets, kept for replay onto a replacement. */
interface StoredSettings {
  orthographic: boolean;
  depthTest: boolean;
  zoom: number;
  cullFaces: boolean;
  clearColor: Rgba;
  painterOrder2d: boolean;
  offscreenCulling: boolean;
  cameraMoving: boolean;
  mainEditor: boolean;
  fieldOfView: number;
  fog: { color: Rgba; start: number; end: number } | undefined;
  toneMapping: { operator: string; exposure: number } | undefined;
  environmentStrength: number | undefined;
  environmentColors: { sky: Rgba; ground: Rgba } | undefined;
  backdrops: Backdrop[] | undefined;
  shadowDistance: number | undefined;
  shadowMapSizes: { directionalMain?: number; directionalOther?: number; coneMain?: number; coneOther?: number };
  lights: LightSet | undefined;
  features: Partial<RenderFeatures>;
  textureStore: TextureSource | undefined;
}

export class SceneViewer {
  canvas: HTMLCanvasElement;
  readonly scene: Scene;
  camera: CameraPose = { position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
  renderer: Renderer = new Renderer();
  readonly beforeDraw: (() => void)[] = [];
  readonly afterDraw: (() => void)[] = [];
  /** Settles when the current renderer choice has finished. */
  ready: Promise<void> = Promise.resolve();
  private kind: string | Renderer;
  private activeKind: string | Renderer | undefined;
  private request = 0;
  private choosing = false;
  private destroyed = false;
  private readonly factories: RendererFactories;
  /** After a settled frame: the drawings of a moving frame, built while the page is idle. */
  private readonly movingFramePreparation = new IdleWork((hasTime) => this.destroyed || this.renderer.prepareMovingFrame(hasTime));
  private readonly log: ViewerLog;
  private readonly settings: StoredSettings = {
    orthographic: false,
    depthTest: true,
    zoom: 1,
    cullFaces: true,
    clearColor: { r: 1, g: 1, b: 1, a: 1 },
    painterOrder2d: false,
    offscreenCulling: false,
    cameraMoving: false,
    mainEditor: false,
    fieldOfView: 45,
    fog: undefined,
    toneMapping: undefined,
    environmentStrength: undefined,
    environmentColors: undefined,
    backdrops: undefined,
    shadowDistance: undefined,
    shadowMapSizes: {},
    lights: undefined,
    features: {},
    textureStore: undefined,
  };

  /** Starts choosing a renderer and returns at once; draw does nothing until one is ready. */
  constructor(canvas: HTMLCanvasElement, scene: Scene, kind: string | Renderer, options: SceneViewerOptions = {}) {
    this.canvas = canvas;
    this.scene = scene;
    this.kind = kind;
    this.factories = options.factories ?? cpuRendererFactories();
    this.log = options.log ?? console;
    this.ready = this.choose(kind);
  }

  /** The same kind only rebuilds; another kind replaces the renderer. */
  setRendererKind(kind: string | Renderer): Promise<void> {
    if (kind === this.kind && this.activeKind === kind) {
      this.renderer.rebuildLayers();
      return this.ready;
    }
    this.kind = kind;
    leaveCanvas(this.renderer);
    this.renderer = new Renderer();
    this.activeKind = undefined;
    this.ready = this.choose(kind);
    return this.ready;
  }

  private async choose(kind: string | Renderer): Promise<void> {
    const request = ++this.request;
    this.choosing = true;
    const candidates = rendererCandidates(kind).filter((c) => typeof c !== "string" || this.factories[c] !== undefined);
    for (let i = 0; i < candidates.length; i++) {
      const candidate = candidates[i]!;
      const renderer = typeof candidate === "string" ? this.factories[candidate]!() : candidate;
      const name = renderer.rendererName;
      this.log.log("trying renderer", name);
      this.replaySettings(renderer);
      let started = false;
      try {
        started = await renderer.initialize(this.canvas);
        if (!started) this.log.warn("failed to initialize renderer", name, candidates.length - i - 1);
      } catch (error) {
        this.log.warn("failed to initialize renderer, trying fallback", name, error);
      }
      if (request !== this.request) {
        if (this.destroyed) renderer.destroy();
        else leaveCanvas(renderer);
        return;
      }
      if (started) {
        this.install(renderer, kind);
        return;
      }
      renderer.destroy();
      if (i + 1 < candidates.length) this.replaceCanvas();
    }
    this.choosing = false;
    this.log.error("SceneViewer: no renderer could be initialized, giving up");
  }

  private install(renderer: Renderer, kind: string | Renderer): void {
    this.log.log("renderer initialized", renderer.rendererName);
    this.renderer = renderer;
    this.activeKind = kind;
    this.choosing = false;
    renderer.onRestored = () => {
      this.log.log("context restored trying resize");
      this.canvas.width -= 1;
      this.canvas.width += 1;
      this.resize();
      this.draw();
    };
    this.replaySettings(renderer);
    renderer.syncSharedObjects();
    renderer.rebuildLayers();
    this.draw();
  }

  /** A fresh canvas element of the same size and cursor in place of the old one. */
  private replaceCanvas(): void {
    const old = this.canvas;
    const doc = old.ownerDocument;
    if (!doc || typeof old.replaceWith !== "function") return;
    const fresh = doc.createElement("canvas");
    fresh.width = old.width;
    fresh.height = old.height;
    fresh.className = old.className;
    fresh.style.cursor = old.style.cursor;
    old.replaceWith(fresh);
    this.canvas = fresh;
  }

  private replaySettings(renderer: Renderer): void {
    const s = this.settings;
    renderer.setScene(this.scene);
    renderer.setOrthographic(s.orthographic);
    renderer.setDepthTest(s.depthTest);
    renderer.setZoom(s.zoom);
    renderer.setCullFaces(s.cullFaces);
    renderer.setClearColor(s.clearColor);
    renderer.setPainterOrder2d(s.painterOrder2d);
    renderer.setOffscreenCulling(s.offscreenCulling);
    renderer.setCameraMoving(s.cameraMoving);
    renderer.setMainEditor(s.mainEditor);
    renderer.setFieldOfView(s.fieldOfView);
    if (s.fog) renderer.setFog(s.fog.color, s.fog.start, s.fog.end);
    if (s.toneMapping) renderer.setToneMapping(s.toneMapping.operator, s.toneMapping.exposure);
    if (s.environmentStrength !== undefined) renderer.setEnvironmentStrength(s.environmentStrength);
    if (s.environmentColors) renderer.setEnvironmentColors(s.environmentColors.sky, s.environmentColors.ground);
    renderer.setBackdrops(s.backdrops);
    if (s.shadowDistance !== undefined) renderer.setShadowDistance(s.shadowDistance);
    const sizes = s.shadowMapSizes;
    if (sizes.directionalMain !== undefined) renderer.setDirectionalShadowMapSize(sizes.directionalMain, true);
    if (sizes.directionalOther !== undefined) renderer.setDirectionalShadowMapSize(sizes.directionalOther, false);
    if (sizes.coneMain !== undefined) renderer.setConeShadowMapSize(sizes.coneMain, true);
    if (sizes.coneOther !== undefined) renderer.setConeShadowMapSize(sizes.coneOther, false);
    if (s.lights) renderer.setLights(s.lights);
    renderer.setFeatures(s.features);
    renderer.setTextureStore(s.textureStore);
  }

  setOrthographic(on: boolean): void {
    this.settings.orthographic = on;
    this.renderer.setOrthographic(on);
  }

  setDepthTest(on: boolean): void {
    this.settings.depthTest = on;
    this.renderer.setDepthTest(on);
  }

  setZoom(zoom: number): void {
    this.settings.zoom = zoom;
    this.renderer.setZoom(zoom);
  }

  get zoom(): number {
    return this.settings.zoom;
  }

  setCullFaces(on: boolean): void {
    this.settings.cullFaces = on;
    this.renderer.setCullFaces(on);
  }

  setClearColor(color: Rgba): void {
    this.settings.clearColor = { ...color };
    this.renderer.setClearColor(color);
  }

  setPainterOrder2d(on: boolean): void {
    this.settings.painterOrder2d = on;
    this.renderer.setPainterOrder2d(on);
  }

  setOffscreenCulling(on: boolean): void {
    this.settings.offscreenCulling = on;
    this.renderer.setOffscreenCulling(on);
  }

  /** Lighter frames while a navigation gesture moves the camera; the frame after it is full. */
  setCameraMoving(moving: boolean): void {
    this.settings.cameraMoving = moving;
    this.renderer.setCameraMoving(moving);
  }

  setMainEditor(on: boolean): void {
    this.settings.mainEditor = on;
    this.renderer.setMainEditor(on);
  }

  setFieldOfView(degrees: number): void {
    this.settings.fieldOfView = degrees;
    this.renderer.setFieldOfView(degrees);
  }

  setFog(color: Rgba, start: number, end: number): void {
    this.settings.fog = { color: { ...color }, start, end };
    this.renderer.setFog(color, start, end);
  }

  setToneMapping(operator: string, exposure: number): void {
    this.settings.toneMapping = { operator, exposure };
    this.renderer.setToneMapping(operator, exposure);
  }

  setEnvironmentStrength(factor: number): void {
    this.settings.environmentStrength = factor;
    this.renderer.setEnvironmentStrength(factor);
  }

  setEnvironmentColors(sky: Rgba, ground: Rgba): void {
    this.settings.environmentColors = { sky: { ...sky }, ground: { ...ground } };
    this.renderer.setEnvironmentColors(sky, ground);
  }

  setBackdrops(backdrops: Backdrop[] | undefined): void {
    this.settings.backdrops = backdrops;
    this.renderer.setBackdrops(backdrops);
  }

  setShadowDistance(distance: number): void {
    this.settings.shadowDistance = distance;
    this.renderer.setShadowDistance(distance);
  }

  setDirectionalShadowMapSize(size: number, forMain: boolean): void {
    this.settings.shadowMapSizes[forMain ? "directionalMain" : "directionalOther"] = size;
    this.renderer.setDirectionalShadowMapSize(size, forMain);
  }

  setConeShadowMapSize(size: number, forMain: boolean): void {
    this.settings.shadowMapSizes[forMain ? "coneMain" : "coneOther"] = size;
    this.renderer.setConeShadowMapSize(size, forMain);
  }

  setLights(lights: LightSet): void {
    this.settings.lights = lights;
    this.renderer.setLights(lights);
  }

  setFeatures(request: Partial<RenderFeatures>): void {
    this.settings.features = { ...this.settings.features, ...request };
    this.renderer.setFeatures(request);
  }

  setTextureStore(store: TextureSource | undefined): void {
    this.settings.textureStore = store;
    this.renderer.setTextureStore(store);
  }

  /** The canvas takes its element's size. */
  resize(): void {
    const width = this.canvas.clientWidth;
    const height = this.canvas.clientHeight;
    if (width > 0 && height > 0 && (this.canvas.width !== width || this.canvas.height !== height)) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
  }

  /** Resize, the before-draw hooks, one frame, the after-draw hooks; nothing while choosing or without area. */
  draw(): void {
    if (this.destroyed || this.choosing) return;
    this.resize();
    if (this.canvas.width <= 0 || this.canvas.height <= 0) return;
    for (const hook of this.beforeDraw) hook();
    this.renderer.render(this.camera);
    if (this.settings.cameraMoving) this.movingFramePreparation.stop();
    else this.movingFramePreparation.start();
    for (const hook of this.afterDraw) hook();
  }

  destroy(): void {
    this.destroyed = true;
    this.movingFramePreparation.stop();
    this.request += 1;
    this.renderer.destroy();
    this.renderer = new Renderer();
  }
}

/** A renderer that can leave its canvas without giving up the canvas's graphics context. */
interface ContextKeeping {
  release(): void;
}

/**
 * Frees a renderer whose canvas the viewer keeps for the next renderer. A WebGL
 * canvas has one context for its lifetime: losing it on the way out would leave the
 * next renderer only a lost context, so a renderer that can release it does so.
 */
function leaveCanvas(renderer: Renderer): void {
  const keeping = renderer as Renderer & Partial<ContextKeeping>;
  if (typeof keeping.release === "function") keeping.release();
  else renderer.destroy();
}

/** A preview canvas: WebGL, else the software renderer; the first that starts gets the textures and a transparent background. */
export async function startPreviewRenderer(
  canvas: HTMLCanvasElement,
  textureStore: TextureSource | undefined,
  factories: RendererFactories = cpuRendererFactories(),
  log: ViewerLog = console,
): Promise<Renderer | undefined> {
  for (const kind of ["webgl", "software-3d"] as const) {
    const factory = factories[kind];
    if (!factory) continue;
    const renderer = factory();
    let started = false;
    try {
      started = await renderer.initialize(canvas);
    } catch {
      started = false;
    }
    if (!started) {
      log.warn("preview renderer did not start, trying the next", renderer.rendererName);
      renderer.destroy();
      continue;
    }
    renderer.setTextureStore(textureStore);
    renderer.setClearColor({ r: 0, g: 0, b: 0, a: 0 });
    return renderer;
  }
  return undefined;
}

export type { RendererKind };
