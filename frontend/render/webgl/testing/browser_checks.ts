// Checks of the WebGL renderer that need a real WebGL context: run in headless
// chromium by tests-browser/webgl_*.browser.mjs and in the application window by
// render/webgl/testing/window_check.mjs. Each answers plain values.
import { Vec3 } from "../../../platform/core/vec3";
import { setNoticePresenter } from "../../../platform/notices";
import { BuiltinMaterials } from "../../materials/builtin_materials";
import { MaterialProgram, programParameter } from "../../materials/material_program";
import { boxMesh } from "../../mesh/box_builder";
import { meshToRenderBuffers } from "../../mesh/render_conversion";
import type { CameraPose } from "../../scene/camera";
import { AMBIENT, DIRECTIONAL, LightSet, makeSpotLight, type Light } from "../../scene/lights";
import { RenderMesh, TRIANGLES } from "../../scene/render_mesh";
import { LevelledGroup } from "../../scene/levelled_group";
import { NormalsExtendedGroup, RenderGroup } from "../../scene/render_object";
import { Scene } from "../../scene/scene";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_WIDTH } from "../../testing/golden_images";
import { perspectivePose, smallScene, smallSceneLights } from "../../testing/small_scene";
import { generateTexture } from "../../textures/generators/generators";
import { TextureDrawing } from "../../textures/texture_drawing";
import { LOADED, TextureStore } from "../../textures/texture_store";
import { SceneViewer } from "../../viewer/scene_viewer";
import { rendererFactories } from "../webgl_factories";
import { WebGlRenderer, type WebGlLog } from "../webgl_renderer";
import { billboard } from "./scene_parts";

/** The WebGL picture of the small scene against the software 3-D golden image: per channel, share of pixels beyond it, mean. */
export const WEBGL_VS_SOFTWARE = { tolerance: 48, outliers: 0.03, mean: 12 } as const;

const WHITE = { r: 1, g: 1, b: 1, a: 1 };
const quiet: WebGlLog = { log() {}, warn() {}, error() {} };

export function canvas(width = GOLDEN_WIDTH, height = GOLDEN_HEIGHT): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  document.body.append(c);
  return c;
}

/** The canvas's pixels, read through a 2-D canvas in the same task as the frame. */
export function pixelsOf(source: HTMLCanvasElement): Uint8ClampedArray {
  const copy = document.createElement("canvas");
  copy.width = source.width;
  copy.height = source.height;
  const context = copy.getContext("2d")!;
  context.drawImage(source, 0, 0);
  return context.getImageData(0, 0, source.width, source.height).data;
}

export async function pngPixels(base64: string): Promise<Uint8ClampedArray> {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const c = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = c.getContext("2d")!;
  context.drawImage(bitmap, 0, 0);
  return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
}

export interface Difference {
  differing: number;
  pixels: number;
  mean: number;
  largest: number;
}

/** Pixels whose largest channel difference exceeds the tolerance, and the mean of the largest channel differences. */
export function difference(a: ArrayLike<number>, b: ArrayLike<number>, tolerance: number): Difference {
  const pixels = a.length / 4;
  if (a.length !== b.length) return { differing: pixels, pixels, mean: 255, largest: 255 };
  let differing = 0;
  let sum = 0;
  let largest = 0;
  for (let i = 0; i < a.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs(a[i + k]! - b[i + k]!));
    sum += worst;
    largest = Math.max(largest, worst);
    if (worst > tolerance) differing++;
  }
  return { differing, pixels, mean: sum / pixels, largest };
}

/** Frees the renderer and its context and takes the canvas off the page (chromium keeps only a few contexts). */
export function dispose(renderer: WebGlRenderer, c: HTMLCanvasElement): void {
  renderer.destroy();
  c.remove();
}

async function started(renderer: WebGlRenderer, c: HTMLCanvasElement): Promise<WebGlRenderer> {
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  return renderer;
}

function smallSceneRenderer(log: WebGlLog = quiet): WebGlRenderer {
  const renderer = new WebGlRenderer(log);
  renderer.setScene(smallScene());
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  return renderer;
}

/** The small scene drawn by WebGL, compared with the software 3-D golden image. */
export async function smallSceneAgainstSoftware(goldenBase64: string): Promise<Difference & { dataUrl: string; renderer: string }> {
  const c = canvas();
  const renderer = await started(smallSceneRenderer(), c);
  renderer.render(perspectivePose());
  const drawn = pixelsOf(c);
  const result = difference(drawn, await pngPixels(goldenBase64), WEBGL_VS_SOFTWARE.tolerance);
  const info = renderer.context!.getExtension("WEBGL_debug_renderer_info");
  const name = info ? String(renderer.context!.getParameter(info.UNMASKED_RENDERER_WEBGL)) : String(renderer.context!.getParameter(renderer.context!.RENDERER));
  const dataUrl = await renderer.toDataUrl();
  dispose(renderer, c);
  return { ...result, dataUrl, renderer: name };
}

/** Loses and restores the context: the notices in order and the same picture afterwards. */
export async function contextLossAndRestore(): Promise<{ notices: string[]; before: number; after: Difference; restoredCalls: number }> {
  const notices: string[] = [];
  setNoticePresenter((kind, text, options) => notices.push(`${kind}: ${text} [${options.key}]`));
  try {
    const c = canvas();
    const renderer = await started(smallSceneRenderer(), c);
    let restoredCalls = 0;
    renderer.onRestored = () => restoredCalls++;
    renderer.setFeatures({ directionalShadow: true });
    renderer.render(perspectivePose());
    const before = pixelsOf(c);
    const loser = renderer.context!.getExtension("WEBGL_lose_context")!;
    const lost = new Promise((done) => c.addEventListener("webglcontextlost", () => setTimeout(done, 0), { once: true }));
    loser.loseContext();
    await lost;
    renderer.render(perspectivePose());
    const restored = new Promise((done) => c.addEventListener("webglcontextrestored", () => setTimeout(done, 0), { once: true }));
    loser.restoreContext();
    await restored;
    renderer.render(perspectivePose());
    const after = difference(before, pixelsOf(c), 2);
    dispose(renderer, c);
    return { notices, before: before.length, after, restoredCalls };
  } finally {
    setNoticePresenter(null);
  }
}

/** A context whose depth-texture extension is hidden: no shadow features, each capability warning once, the shadowless picture. */
export async function withoutDepthTextures(): Promise<{ features: { directionalShadow: boolean; spotShadow: boolean }; warnings: string[]; sameAsShadowless: Difference }> {
  const plain = canvas();
  const reference = await started(smallSceneRenderer(), plain);
  reference.render(perspectivePose());
  const shadowless = pixelsOf(plain);
  dispose(reference, plain);
  const c = canvas();
  const original = c.getContext.bind(c);
  // A WebGL 1 context whose depth-texture extensions are missing (WebGL 2 has them built in).
  (c as { getContext: unknown }).getContext = (kind: string, attributes?: WebGLContextAttributes) => {
    if (kind === "webgl2") return null;
    const gl = original(kind as "webgl", attributes) as WebGLRenderingContext | null;
    if (gl) {
      const getExtension = gl.getExtension.bind(gl);
      (gl as { getExtension: unknown }).getExtension = (name: string) => (name.includes("depth_texture") ? null : getExtension(name as "WEBGL_lose_context"));
    }
    return gl;
  };
  const warnings: string[] = [];
  const renderer = smallSceneRenderer({ log() {}, error() {}, warn: (...v) => warnings.push(v.join(" ")) });
  renderer.setFeatures({ directionalShadow: true, spotShadow: true, dynamicLights: 1 });
  await started(renderer, c);
  renderer.render(perspectivePose());
  const result = {
    features: { directionalShadow: renderer.features.directionalShadow, spotShadow: renderer.features.spotShadow },
    warnings: warnings.filter((w) => w.includes("capability")),
    sameAsShadowless: difference(shadowless, pixelsOf(c), 2),
  };
  dispose(renderer, c);
  return result;
}

/** A flat square facing up, in a colour with metalness and roughness. */
function quad(size: number, z: number, color = WHITE, metalness = 0, roughness = 1): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  const h = size / 2;
  const corners = [
    [-h, -h],
    [h, -h],
    [h, h],
    [-h, h],
  ].map(([x, y]) => mesh.addColoredVertex(x!, y!, z, color, metalness, roughness, 0));
  mesh.addTriangle(corners[0]!, corners[1]!, corners[2]!);
  mesh.addTriangle(corners[0]!, corners[2]!, corners[3]!);
  return mesh;
}

const topDown: CameraPose = { position: new Vec3(0, 0, 500), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };

/** The centre pixel of a scene drawn top-down, orthographic, tone mapping "clip". */
async function centrePixel(meshes: RenderMesh[], lights: Light[], features: Parameters<WebGlRenderer["setFeatures"]>[0]): Promise<number[]> {
  const c = canvas(64, 64);
  const renderer = new WebGlRenderer(quiet);
  const scene = new Scene();
  scene.addStatic(new RenderGroup(meshes));
  renderer.setScene(scene);
  renderer.setOrthographic(true);
  renderer.setZoom(0.5);
  renderer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
  renderer.setToneMapping("clip", 1);
  renderer.setLights(new LightSet(lights));
  renderer.setFeatures({ cubeMap: false, ...features });
  await started(renderer, c);
  renderer.render(topDown);
  const pixels = pixelsOf(c);
  const o = (32 * 64 + 32) * 4;
  dispose(renderer, c);
  return [pixels[o]!, pixels[o + 1]!, pixels[o + 2]!];
}

const sunOff = { type: DIRECTIONAL, intensity: 0, color: WHITE, direction: new Vec3(0, 0, -1) } as const;

/** The shading cases that come down to one pixel. */
export async function shadingPixels(): Promise<Record<string, number[]>> {
  const spotAt = (height: number, range = 100) =>
    centrePixel([quad(100, 0)], [{ type: AMBIENT, intensity: 0, color: WHITE }, sunOff, makeSpotLight(new Vec3(1, 1, height), new Vec3(0, 0, -1), range, 2.5)], {
      dynamicLights: 1,
    });
  const ambientOnly = (metalness: number, environment: boolean) =>
    centrePixel([quad(100, 0, { r: 0.6, g: 0.5, b: 0.4, a: 1 }, metalness, 0.5)], [{ type: AMBIENT, intensity: 0.8, color: WHITE }, sunOff], { cubeMap: environment });
  return {
    whiteAmbient: await centrePixel([quad(100, 0)], [{ type: AMBIENT, intensity: 1, color: WHITE }, sunOff], {}),
    spotAtRange: await spotAt(100),
    spotAtHalfRange: await spotAt(50),
    spotUnattenuated: await spotAt(50, 1e9),
    metalWithoutEnvironment: await ambientOnly(1, false),
    dielectricWithoutEnvironment: await ambientOnly(0, false),
    metalWithEnvironment: await ambientOnly(1, true),
  };
}

/** A long white ground strip lit by a low sun and a wall beside it (layer "wall") that shades the strip. */
function wallScene(renderer: WebGlRenderer): Scene {
  const scene = new Scene();
  const ground = new RenderMesh(TRIANGLES);
  const wall = new RenderMesh(TRIANGLES);
  const corner = (mesh: RenderMesh, x: number, y: number, z: number) => mesh.addColoredVertex(x, y, z, WHITE, 0, 1, 0);
  const strip = [corner(ground, 0, -100, 0), corner(ground, 20_000, -100, 0), corner(ground, 20_000, 100, 0), corner(ground, 0, 100, 0)];
  ground.addTriangle(strip[0]!, strip[1]!, strip[2]!);
  ground.addTriangle(strip[0]!, strip[2]!, strip[3]!);
  const face = [corner(wall, 0, -45, 0), corner(wall, 20_000, -45, 0), corner(wall, 20_000, -45, 80), corner(wall, 0, -45, 80)];
  wall.addTriangle(face[0]!, face[1]!, face[2]!);
  wall.addTriangle(face[0]!, face[2]!, face[3]!);
  scene.addStatic(new RenderGroup([ground]));
  scene.createLayer("wall");
  scene.addObject("wall", new RenderGroup([wall]));
  renderer.setScene(scene);
  renderer.setCullFaces(false);
  renderer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
  renderer.setToneMapping("clip", 1);
  renderer.setLights(new LightSet([{ type: AMBIENT, intensity: 0.1, color: WHITE }, { type: DIRECTIONAL, intensity: 2.5, color: WHITE, direction: new Vec3(0, 1, -1).normalize() }]));
  renderer.setFeatures({ cubeMap: false, directionalShadow: true, shadowFilter: 0 });
  renderer.setFieldOfView(30);
  return scene;
}

const WALL_SCENE_POSE: CameraPose = { position: new Vec3(-10, 0, 200), direction: new Vec3(-1, 0, 0.35).normalize(), up: new Vec3(0, 0, 1) };

/**
 * A long wall beside a ground strip, the sun shining over the wall onto the
 * strip, seen along the strip: the brightness of the strip's middle in the
 * wall's shadow (against the same place without the wall) at distances along
 * the view, as multiples of the shadow distance (0: unlimited, 1000 then).
 */
export async function shadowFade(shadowDistance: number): Promise<{ distance: number; brightness: number }[]> {
  const c = canvas(400, 200);
  const renderer = new WebGlRenderer(quiet);
  const scene = wallScene(renderer);
  renderer.setShadowDistance(shadowDistance);
  await started(renderer, c);
  const pose = WALL_SCENE_POSE;
  scene.setLayerVisible("wall", false);
  renderer.render(pose);
  const lit = pixelsOf(c);
  scene.setLayerVisible("wall", true);
  renderer.render(pose);
  const shaded = pixelsOf(c);
  const unit = shadowDistance > 0 ? shadowDistance : 1000;
  const points = [0.3, 0.5, 0.75, 0.85, 0.95, 1.2, 2].map((f) => {
    const at = renderer.project(new Vec3(f * unit, 0, 0));
    const o = ((c.height - 1 - Math.round(at.y)) * c.width + Math.round(at.x)) * 4;
    return { distance: f, brightness: lit[o]! > 0 ? shaded[o]! / lit[o]! : -1 };
  });
  dispose(renderer, c);
  return points;
}

/**
 * Frames drawn while the camera moves: against the full frame before them
 * (edges without multisampling), the full frame after them, and whether the
 * ground beside the wall shown in between is shaded (a moving frame draws no
 * new shadow map).
 */
export async function movingFrames(): Promise<{ webgl2: boolean; moving: Difference; movingCoarse: Difference; settled: Difference; shadedWhileMoving: boolean; shadedSettled: boolean }> {
  const c = canvas();
  const renderer = await started(smallSceneRenderer(), c);
  renderer.setFeatures({ directionalShadow: true });
  renderer.render(perspectivePose());
  const full = pixelsOf(c);
  renderer.setCameraMoving(true);
  renderer.render(perspectivePose());
  const drawnMoving = pixelsOf(c);
  renderer.setCameraMoving(false);
  renderer.render(perspectivePose());
  const settledPixels = pixelsOf(c);
  const webgl2 = typeof WebGL2RenderingContext !== "undefined" && renderer.context instanceof WebGL2RenderingContext;
  dispose(renderer, c);

  const wallCanvas = canvas(400, 200);
  const wallRenderer = new WebGlRenderer(quiet);
  const scene = wallScene(wallRenderer);
  await started(wallRenderer, wallCanvas);
  const ground = (): number => {
    const at = wallRenderer.project(new Vec3(300, 0, 0));
    return pixelsOf(wallCanvas)[((wallCanvas.height - 1 - Math.round(at.y)) * wallCanvas.width + Math.round(at.x)) * 4]!;
  };
  scene.setLayerVisible("wall", false);
  wallRenderer.render(WALL_SCENE_POSE);
  const lit = ground();
  scene.setLayerVisible("wall", true);
  wallRenderer.setCameraMoving(true);
  wallRenderer.render(WALL_SCENE_POSE);
  const whileMoving = ground();
  wallRenderer.setCameraMoving(false);
  wallRenderer.render(WALL_SCENE_POSE);
  const settled = ground();
  dispose(wallRenderer, wallCanvas);
  return {
    webgl2,
    moving: difference(full, drawnMoving, 2),
    movingCoarse: difference(full, drawnMoving, WEBGL_VS_SOFTWARE.tolerance),
    settled: difference(full, settledPixels, 0),
    shadedWhileMoving: whileMoving < lit * 0.8,
    shadedSettled: settled < lit * 0.8,
  };
}

/** A water box drawn from the side at two times: where its top and its sides stand. */
export async function waterSides(): Promise<{ topMoves: boolean; sidesStay: boolean }> {
  const material = BuiltinMaterials.material("water_rough")!;
  material.program = new MaterialProgram("water", new Map([["waveAmp", programParameter("float", 12)], ["waveFreq1", programParameter("float", 0.08)]]));
  material.color = { r: 0.1, g: 0.3, b: 0.5, a: 1 };
  const buffers = meshToRenderBuffers(boxMesh(new Vec3(0, 0, 0), 200, 60, 60, material));
  const draw = async (seconds: number) => {
    const c = canvas(200, 120);
    const renderer = new WebGlRenderer(quiet);
    const scene = new Scene();
    scene.addStatic(new RenderGroup(buffers));
    renderer.setScene(scene);
    renderer.setOrthographic(true);
    renderer.setZoom(0.5);
    renderer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
    await started(renderer, c);
    const now = performance.now;
    performance.now = () => seconds * 1000;
    renderer.render({ position: new Vec3(0, -500, 0), direction: new Vec3(0, -1, 0), up: new Vec3(0, 0, 1) });
    performance.now = now;
    const pixels = pixelsOf(c);
    dispose(renderer, c);
    const covered = (x: number, y: number) => pixels[(y * c.width + x) * 4 + 3]! > 0 && pixels[(y * c.width + x) * 4 + 2]! > 20;
    const columnTop = (x: number) => {
      for (let y = 0; y < c.height; y++) if (covered(x, y)) return y;
      return -1;
    };
    const rowEnds = (y: number) => {
      let first = -1;
      let last = -1;
      for (let x = 0; x < c.width; x++) if (covered(x, y)) (first = first < 0 ? x : first), (last = x);
      return [first, last];
    };
    return { tops: [40, 80, 120, 160].map(columnTop), sides: [60, 75].map(rowEnds) };
  };
  const a = await draw(0);
  const b = await draw(3.7);
  return { topMoves: a.tops.some((t, i) => t !== b.tops[i]), sidesStay: JSON.stringify(a.sides) === JSON.stringify(b.sides) };
}

/** A fire billboard locked to z seen straight down along z: its covered share of the quad's square (facing fully) and seen from the side. */
export async function billboardAlongLockAxis(): Promise<{ fromAbove: number; fromSide: number }> {
  const coverage = async (pose: CameraPose) => {
    const c = canvas(100, 100);
    const renderer = new WebGlRenderer(quiet);
    const scene = new Scene();
    const fire = billboard("fire", new Vec3(0, 0, 0), 80, 80, 0.2, 0, 4);
    fire.programParams!.set("turbulence", programParameter("float", 0));
    scene.addStatic(new NormalsExtendedGroup([fire]));
    renderer.setScene(scene);
    renderer.setOrthographic(true);
    renderer.setZoom(1);
    renderer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
    await started(renderer, c);
    renderer.render(pose);
    const pixels = pixelsOf(c);
    dispose(renderer, c);
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i]! > 30) lit++;
    return lit / (80 * 80);
  };
  return {
    fromAbove: await coverage({ position: new Vec3(0, 0, 300), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) }),
    fromSide: await coverage({ position: new Vec3(0, -300, 0), direction: new Vec3(0, -1, 0), up: new Vec3(0, 0, 1) }),
  };
}

/** 66,667 separate triangles (200,001 vertices) tiling the view: every pixel covered, batched in 16-bit chunks. */
export async function largeBuffer(): Promise<{ vertices: number; uncovered: number }> {
  const c = canvas(200, 200);
  const renderer = new WebGlRenderer(quiet);
  const mesh = new RenderMesh(TRIANGLES);
  const columns = 183;
  const rows = Math.ceil(66_667 / (2 * columns));
  let triangles = 0;
  const cell = 200 / columns;
  const rowHeight = 200 / rows;
  for (let r = 0; r < rows && triangles < 66_667; r++) {
    for (let k = 0; k < columns && triangles < 66_667; k++) {
      const x = -100 + k * cell;
      const y = -100 + r * rowHeight;
      const color = { r: 0.2, g: 0.8, b: 0.3, a: 1 };
      for (const corners of [
        [[x, y], [x + cell, y], [x + cell, y + rowHeight]],
        [[x, y], [x + cell, y + rowHeight], [x, y + rowHeight]],
      ]) {
        if (triangles >= 66_667) break;
        const [a, b, d] = corners.map(([px, py]) => mesh.addColoredVertex(px!, py!, 0, color));
        mesh.addTriangle(a!, b!, d!);
        triangles++;
      }
    }
  }
  const scene = new Scene();
  scene.addStatic(new RenderGroup([mesh]));
  renderer.setScene(scene);
  renderer.setOrthographic(true);
  renderer.setZoom(1);
  renderer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
  renderer.setLights(new LightSet([{ type: AMBIENT, intensity: 1, color: WHITE }, sunOff]));
  renderer.setToneMapping("clip", 1);
  renderer.setFeatures({ cubeMap: false });
  await started(renderer, c);
  renderer.render(topDown);
  const pixels = pixelsOf(c);
  dispose(renderer, c);
  let uncovered = 0;
  for (let y = 1; y < 199; y++) for (let x = 1; x < 199; x++) if (pixels[(y * 200 + x) * 4 + 1]! < 100) uncovered++;
  return { vertices: mesh.vertexCount, uncovered };
}

/** Generated textures drawn by the textures worker of the built page match the page's own drawing. */
export async function texturesOnWorker(workerUrl: string, ids: readonly string[]): Promise<{ place: string; identical: boolean[]; statistics: string[] }> {
  const drawing = new TextureDrawing();
  drawing.setWorkerUrl(workerUrl);
  const store = new TextureStore({ drawing });
  await Promise.all(ids.map((id) => new Promise((done) => store.ensure(id, done))));
  const identical = ids.map((id) => {
    const entry = store.entry(id)!;
    const expected = generateTexture(id)!.bytes;
    const pixels = store.pixels(id);
    if (entry.state !== LOADED || !pixels) return false;
    for (let i = 0; i < 512 * 512; i++) {
      for (let k = 0; k < 3; k++) if (pixels.data[i * 4 + k] !== expected[i * 3 + k]) return false;
    }
    return true;
  });
  return { place: store.drawingPlace(), identical, statistics: store.drawingStatistics() };
}

/** A scene viewer given the page's factories picks WebGL for "webgl" and draws the scene. */
export async function viewerWithWebGl(): Promise<{ name: string; coloured: number }> {
  const c = canvas();
  c.style.width = `${GOLDEN_WIDTH}px`;
  c.style.height = `${GOLDEN_HEIGHT}px`;
  const viewer = new SceneViewer(c, smallScene(), "webgl", { factories: rendererFactories(), log: quiet });
  viewer.setLights(smallSceneLights());
  viewer.camera = perspectivePose();
  await viewer.ready;
  viewer.draw();
  const pixels = pixelsOf(viewer.canvas);
  let coloured = 0;
  for (let i = 0; i < pixels.length; i += 4) if (pixels[i] !== 255 || pixels[i + 1] !== 255 || pixels[i + 2] !== 255) coloured++;
  const name = viewer.renderer.rendererName;
  viewer.destroy();
  c.remove();
  return { name, coloured };
}

/**
 * 2-D painter order without depth test: a layer's objects in insertion order (the
 * later on top, whatever their height), batchable objects drawn in runs that keep
 * that order and redrawn when one of their objects changes, the overlay layers
 * after everything.
 */
export async function painterOrder(): Promise<Record<"first" | "later" | "run" | "runLast" | "overlay" | "changedLast" | "changedRun", number[]>> {
  const c = canvas(64, 64);
  const renderer = new WebGlRenderer(quiet);
  const scene = new Scene();
  scene.createLayer("handles");
  scene.createLayer("plan");
  const coloured = (size: number, z: number, color: { r: number; g: number; b: number; a: number }) => new RenderGroup([quad(size, z, color)]);
  scene.addObject("handles", coloured(20, -50, { r: 0, g: 1, b: 0, a: 1 }));
  const batched = (object: RenderGroup) => {
    object.batchedIn2d = true;
    return object;
  };
  scene.addObject("plan", batched(coloured(100, 40, { r: 1, g: 0, b: 0, a: 1 })));
  scene.addObject("plan", coloured(60, -40, { r: 0, g: 0, b: 1, a: 1 }));
  scene.addObject("plan", batched(coloured(44, -60, { r: 1, g: 1, b: 0, a: 1 })));
  const last = batched(coloured(32, 60, { r: 0, g: 1, b: 1, a: 1 }));
  scene.addObject("plan", last);
  renderer.setScene(scene);
  renderer.setOrthographic(true);
  renderer.setZoom(1);
  renderer.setDepthTest(false);
  renderer.setPainterOrder2d(true);
  renderer.setToneMapping("clip", 1);
  renderer.setLights(new LightSet([{ type: AMBIENT, intensity: 1, color: WHITE }, sunOff]));
  renderer.setFeatures({ cubeMap: false });
  await started(renderer, c);
  renderer.render(topDown);
  const pixels = pixelsOf(c);
  // A changed object of a run is drawn anew, the rest of the picture stays.
  last.clear();
  last.add(quad(32, 60, { r: 1, g: 0, b: 1, a: 1 }));
  renderer.render(topDown);
  const changed = pixelsOf(c);
  dispose(renderer, c);
  const at = (x: number, y: number, from = pixels) => [...from.subarray((y * 64 + x) * 4, (y * 64 + x) * 4 + 3)];
  return { first: at(1, 1), later: at(5, 5), run: at(12, 12), runLast: at(18, 18), overlay: at(32, 32), changedLast: at(18, 18, changed), changedRun: at(12, 12, changed) };
}

/**
 * Levels of detail: a levelled object drawn red in full and green from a pixel
 * of 2 units on, first in a run of 250 batched objects (two runs of one span,
 * the others empty) in the plan view at 1 and at 4 units a pixel, then in 3-D
 * seen from 100 and from 1,000 units; the plan view at 1 unit a pixel while
 * the camera moves (a pixel counts as four) and after it settled; and the plan
 * view again after the object changed to blue at the coarse level. Answers the
 * centre pixel of each, and in `prepared` how the moving frame is prepared after
 * the first frame: the answer and the coarse builds so far without time, then
 * with time (the plan drawn small and moving then use what was prepared).
 */
export async function detailLevels(): Promise<Record<"plan" | "prepared" | "planSmall" | "near" | "far" | "planMoving" | "planSettled" | "changedSmall", number[]>> {
  const c = canvas(64, 64);
  const renderer = new WebGlRenderer(quiet);
  const scene = new Scene();
  scene.createLayer("plan");
  let coarseColor = { r: 0, g: 1, b: 0, a: 1 };
  let coarseBuilds = 0;
  const levelled = new LevelledGroup([quad(60, 0, { r: 1, g: 0, b: 0, a: 1 })], [() => (coarseBuilds++, [quad(60, 0, coarseColor)])], [2]);
  levelled.batchedIn2d = true;
  scene.addObject("plan", levelled);
  for (let i = 1; i < 250; i++) {
    const empty = new LevelledGroup([], [() => []], [2]);
    empty.batchedIn2d = true;
    scene.addObject("plan", empty);
  }
  renderer.setScene(scene);
  renderer.setToneMapping("clip", 1);
  renderer.setLights(new LightSet([{ type: AMBIENT, intensity: 1, color: WHITE }, sunOff]));
  renderer.setFeatures({ cubeMap: false, directionalShadow: false });
  await started(renderer, c);
  const centre = () => [...pixelsOf(c).subarray((32 * 64 + 32) * 4, (32 * 64 + 32) * 4 + 3)];
  const plan = (zoom: number) => {
    renderer.setOrthographic(true);
    renderer.setDepthTest(false);
    renderer.setPainterOrder2d(true);
    renderer.setZoom(zoom);
    renderer.render(topDown);
    return centre();
  };
  const seen = (distance: number) => {
    renderer.setOrthographic(false);
    renderer.setDepthTest(true);
    renderer.setPainterOrder2d(false);
    renderer.render({ position: new Vec3(0, 0, distance), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) });
    return centre();
  };
  const first = plan(1);
  const prepared = [Number(renderer.prepareMovingFrame(() => false)), coarseBuilds, Number(renderer.prepareMovingFrame(() => true)), coarseBuilds];
  const result = { plan: first, prepared, planSmall: plan(0.25), near: seen(100), far: seen(1000), planMoving: [] as number[], planSettled: [] as number[], changedSmall: [] as number[] };
  renderer.setCameraMoving(true);
  result.planMoving = plan(1);
  renderer.setCameraMoving(false);
  result.planSettled = plan(1);
  coarseColor = { r: 0, g: 0, b: 1, a: 1 };
  levelled.add(quad(1, -100, coarseColor));
  result.changedSmall = plan(0.25);
  dispose(renderer, c);
  return result;
}

/** A scene drawn by WebGL in the small scene's lights against its software 3-D golden picture (base64 PNG). */
export async function sceneAgainstSoftware(scene: Scene, pose: CameraPose, goldenBase64: string): Promise<Difference> {
  const c = canvas();
  const renderer = new WebGlRenderer({ log() {}, warn() {}, error() {} });
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  renderer.render(pose);
  const result = difference(pixelsOf(c), await pngPixels(goldenBase64), WEBGL_VS_SOFTWARE.tolerance);
  dispose(renderer, c);
  return result;
}
