// @vitest-environment happy-dom
// A WebGL renderer replaced on the same canvas hands the canvas's one context on
// alive; only a viewer that leaves its canvas loses the context.
import { afterEach, describe, expect, it, vi } from "vitest";
import { setNoticePresenter } from "../../platform/notices";
import { Scene } from "../scene/scene";
import { WebGlRenderer } from "../webgl/webgl_renderer";
import { cpuRendererFactories } from "./renderer_choice";
import { SceneViewer } from "./scene_viewer";

/** A stand-in context: constants are numbers, calls answer "fine", and the lose-context extension marks it lost. */
function standInContext() {
  let lost = false;
  const loseContext = vi.fn(() => {
    lost = true;
  });
  const answers: Record<string, unknown> = {
    getExtension: (name: string) => (name === "WEBGL_lose_context" ? { loseContext, restoreContext: () => undefined } : null),
    getParameter: () => 64,
    getShaderParameter: () => true,
    getProgramParameter: () => true,
    getAttribLocation: () => 0,
    getUniformLocation: () => ({}),
    checkFramebufferStatus: () => 0x8cd5,
    isContextLost: () => lost,
    getShaderInfoLog: () => "",
    getProgramInfoLog: () => "",
  };
  let next = 1;
  const constants = new Map<string, number>();
  const gl = new Proxy(
    {},
    {
      get(_, name) {
        if (typeof name !== "string") return undefined;
        if (name in answers) return answers[name];
        if (/^[A-Z0-9_]+$/.test(name)) {
          if (name === "FRAMEBUFFER_COMPLETE") return 0x8cd5;
          if (!constants.has(name)) constants.set(name, next++);
          return constants.get(name);
        }
        return () => ({});
      },
    },
  );
  return { gl: gl as WebGLRenderingContext, loseContext, lost: () => lost };
}

function canvasWith(gl: WebGLRenderingContext): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 48;
  document.body.append(canvas);
  // A canvas answers every later request with the context it made first.
  canvas.getContext = ((kind: string) => (kind === "webgl" || kind === "experimental-webgl" ? gl : null)) as typeof canvas.getContext;
  return canvas;
}

const quiet = { log: () => undefined, warn: () => undefined, error: () => undefined };

afterEach(() => setNoticePresenter(null));

describe("a WebGL renderer replaced on its canvas", () => {
  it("leaves the context alive for the next renderer and raises no lost-context notice", async () => {
    const notices: string[] = [];
    setNoticePresenter((_, text) => notices.push(text));
    const context = standInContext();
    const made: WebGlRenderer[] = [];
    const factories = { ...cpuRendererFactories(), webgl: () => made[made.push(new WebGlRenderer(quiet)) - 1]! };
    const viewer = new SceneViewer(canvasWith(context.gl), new Scene(), "auto-2d", { factories, log: quiet });
    await viewer.ready;
    expect(viewer.renderer).toBe(made[0]);

    await viewer.setRendererKind("auto-3d");
    expect(viewer.renderer).toBe(made[1]);
    expect(made[1]!.context).toBe(context.gl);
    expect(context.loseContext).not.toHaveBeenCalled();
    expect(made[0]!.context).toBeUndefined();

    viewer.canvas.dispatchEvent(new Event("webglcontextlost"));
    expect(notices).toEqual(["The 3D view lost its graphics context"]);

    viewer.destroy();
    expect(context.loseContext).toHaveBeenCalledTimes(1);
  });

  it("still loses the context when destroyed on its own", async () => {
    const context = standInContext();
    const canvas = canvasWith(context.gl);
    const renderer = new WebGlRenderer(quiet);
    expect(await renderer.initialize(canvas)).toBe(true);
    renderer.destroy();
    expect(context.lost()).toBe(true);
  });

  it("a choice overtaken by a newer one keeps the context for the newer one", async () => {
    const context = standInContext();
    const factories = { ...cpuRendererFactories(), webgl: () => new WebGlRenderer(quiet) };
    const viewer = new SceneViewer(canvasWith(context.gl), new Scene(), "webgl", { factories, log: quiet });
    const overtaking = viewer.setRendererKind("auto-3d");
    await overtaking;
    expect(viewer.renderer.rendererName).toBe("WebGlRenderer");
    expect(context.loseContext).not.toHaveBeenCalled();
  });
});
