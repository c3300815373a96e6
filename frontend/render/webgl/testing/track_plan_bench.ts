// Frame timing of the WebGL renderer on the benchmark plan (2,000 track pieces,
// sun shadows filtered, environment reflections), run in the page.
import { TextureStore } from "../../textures/texture_store";
import { WebGlRenderer } from "../webgl_renderer";
import { canvas, dispose } from "./browser_checks";
import { trackPlanLights, trackPlanPose, trackPlanScene } from "./track_plan_scene";

export interface FrameTiming {
  renderer: string;
  pieces: number;
  triangles: number;
  /** Building the batches and drawing the first frame. */
  firstFrameMs: number;
  /** Median of drawing a frame and waiting for it (render, then reading one pixel back). */
  medianFrameMs: number;
  framesPerSecond: number;
  /** Frames shown per second when drawing on every animation frame. */
  animationFramesPerSecond: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

export async function trackPlanTiming(frames = 30, width = 1280, height = 860): Promise<FrameTiming> {
  const { scene, pieces, triangles } = trackPlanScene();
  const c = canvas(width, height);
  const renderer = new WebGlRenderer({ log() {}, warn: (...v) => console.warn(...v), error: (...v) => console.error(...v) });
  renderer.setScene(scene);
  renderer.setLights(trackPlanLights());
  renderer.setClearColor({ r: 0.61, g: 0.77, b: 0.89, a: 1 });
  renderer.setMainEditor(true);
  renderer.setFeatures({ directionalShadow: true, shadowFilter: 1, cubeMap: true });
  renderer.setTextureStore(new TextureStore());
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  const gl = renderer.context!;
  const pose = trackPlanPose();
  const pixel = new Uint8Array(4);
  /** Reading a pixel back waits for the frame in every browser (finish alone does not in chromium). */
  const finish = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  let start = performance.now();
  renderer.render(pose);
  finish();
  renderer.render(pose);
  finish();
  const firstFrameMs = performance.now() - start;
  const times: number[] = [];
  for (let i = 0; i < frames; i++) {
    start = performance.now();
    renderer.render(pose);
    finish();
    times.push(performance.now() - start);
  }
  let shown = 0;
  start = performance.now();
  await new Promise<void>((done) => {
    const frame = () => {
      renderer.render(pose);
      shown++;
      if (performance.now() - start < 3000) requestAnimationFrame(frame);
      else done();
    };
    requestAnimationFrame(frame);
  });
  const animationFramesPerSecond = shown / ((performance.now() - start) / 1000);
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const name = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
  dispose(renderer, c);
  const medianFrameMs = median(times);
  return { renderer: name, pieces, triangles, firstFrameMs, medianFrameMs, framesPerSecond: 1000 / medianFrameMs, animationFramesPerSecond };
}
