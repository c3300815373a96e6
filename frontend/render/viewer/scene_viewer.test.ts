// @vitest-environment happy-dom
import { describe, expect, it, vi } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import { Renderer } from "../scene/renderer";
import { Scene } from "../scene/scene";
import { rendererCandidates, cpuRendererFactories, type RendererFactories } from "./renderer_choice";
import { SceneViewer, startPreviewRenderer } from "./scene_viewer";
import { fitToBox, freeRotate, movementScale, OrbitCamera, pan, WheelZoom, zoomAbout } from "./camera_navigation";
import { rendererStatsTree, shownSource } from "./renderer_stats";

class FailingRenderer extends Renderer {
  constructor(private readonly name: "WebGlRenderer" | "WebGPURenderer", private readonly how: "false" | "throw") {
    super();
  }
  override get rendererName() {
    return this.name;
  }
  destroyed = false;
  override async initialize(): Promise<boolean> {
    if (this.how === "throw") throw new Error("no context");
    return false;
  }
  override destroy(): void {
    this.destroyed = true;
  }
}

function quietLog() {
  return { log: vi.fn(), warn: vi.fn(), error: vi.fn() };
}

function mountedCanvas(): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 48;
  canvas.style.cursor = "crosshair";
  document.body.append(canvas);
  return canvas;
}

const noGpu = (): RendererFactories => ({
  ...cpuRendererFactories(),
  webgl: () => new FailingRenderer("WebGlRenderer", "false"),
  webgpu: () => new FailingRenderer("WebGPURenderer", "throw"),
});

describe("renderer choice", () => {
  it.each([
    ["auto-3d", ["webgpu", "webgl", "software-3d"]],
    ["auto-2d", ["webgpu", "webgl", "software-2d"]],
    ["webgpu", ["webgpu", "webgl", "software-3d"]],
    ["webgl", ["webgl", "software-3d"]],
    ["software-3d", ["software-3d"]],
    ["software-2d", ["software-2d", "software-3d"]],
    ["canvas-wireframe", ["canvas-wireframe", "software-3d"]],
    ["something-else", ["webgpu", "webgl", "software-3d"]],
  ])("%s tries %j", (kind, order) => {
    expect(rendererCandidates(kind)).toEqual(order);
  });

  it("falls back from webgl without WebGL to the software 3-D renderer on a fresh canvas of the same size and cursor", async () => {
    const log = quietLog();
    const canvas = mountedCanvas();
    const viewer = new SceneViewer(canvas, new Scene(), "webgl", { factories: noGpu(), log });
    await viewer.ready;
    expect(viewer.renderer.rendererName).toBe("SoftwareRenderer");
    expect(log.log.mock.calls).toEqual([
      ["trying renderer", "WebGlRenderer"],
      ["trying renderer", "SoftwareRenderer"],
      ["renderer initialized", "SoftwareRenderer"],
    ]);
    expect(log.warn.mock.calls[0]).toEqual(["failed to initialize renderer", "WebGlRenderer", 1]);
    expect(viewer.canvas).not.toBe(canvas);
    expect([viewer.canvas.width, viewer.canvas.height, viewer.canvas.style.cursor, viewer.canvas.isConnected]).toEqual([64, 48, "crosshair", true]);
  });

  it("logs a throwing back end and gives up when nothing starts", async () => {
    const log = quietLog();
    const factories: RendererFactories = { webgpu: () => new FailingRenderer("WebGPURenderer", "throw") };
    const viewer = new SceneViewer(mountedCanvas(), new Scene(), "webgpu", { factories, log });
    await viewer.ready;
    expect(log.warn.mock.calls[0]![0]).toBe("failed to initialize renderer, trying fallback");
    expect(log.error).toHaveBeenCalledWith("SceneViewer: no renderer could be initialized, giving up");
    expect(viewer.renderer.rendererName).toBe("null-renderer");
  });

  it("replays the stored settings onto the new renderer and drops a stale choice", async () => {
    const log = quietLog();
    const viewer = new SceneViewer(mountedCanvas(), new Scene(), "software-3d", { factories: noGpu(), log });
    viewer.setZoom(3);
    viewer.setClearColor({ r: 0, g: 0, b: 0, a: 1 });
    viewer.setFeatures({ fog: true });
    viewer.setDirectionalShadowMapSize(4096, true);
    const first = viewer.ready;
    const second = viewer.setRendererKind("software-2d");
    await Promise.all([first, second]);
    const renderer = viewer.renderer;
    expect([renderer.rendererName, renderer.zoom, renderer.clearColor.r, renderer.features.fog, renderer.shadowMapSizes.directional.main]).toEqual([
      "Software2DRenderer", 3, 0, true, 4096,
    ]);
    const same = viewer.setRendererKind("software-2d");
    await same;
    expect(viewer.renderer).toBe(renderer);
  });

  it("a given renderer object is tried before software 3-D; previews start the first renderer that works", async () => {
    const mine = new Renderer();
    const viewer = new SceneViewer(mountedCanvas(), new Scene(), mine, { log: quietLog() });
    await viewer.ready;
    expect(viewer.renderer).toBe(mine);
    const log = quietLog();
    const preview = await startPreviewRenderer(mountedCanvas(), undefined, noGpu(), log);
    expect([preview?.rendererName, preview?.clearColor.a]).toEqual(["SoftwareRenderer", 0]);
    expect(log.warn).toHaveBeenCalledWith("preview renderer did not start, trying the next", "WebGlRenderer");
  });

  it("draws with the hooks around the frame, and not at all once destroyed", async () => {
    const viewer = new SceneViewer(mountedCanvas(), new Scene(), "software-3d", { log: quietLog() });
    await viewer.ready;
    const order: string[] = [];
    viewer.beforeDraw.push(() => order.push("before"));
    viewer.afterDraw.push(() => order.push("after"));
    const render = vi.spyOn(viewer.renderer, "render").mockImplementation(() => void order.push("render"));
    viewer.draw();
    expect(order).toEqual(["before", "render", "after"]);
    viewer.destroy();
    viewer.draw();
    expect(render).toHaveBeenCalledTimes(1);
  });

  it("prepares the moving frame while idle after a frame at rest, not after a moving one, nor once destroyed", async () => {
    vi.useFakeTimers();
    try {
      const viewer = new SceneViewer(mountedCanvas(), new Scene(), "software-3d", { log: quietLog() });
      await viewer.ready;
      const prepare = vi.spyOn(viewer.renderer, "prepareMovingFrame");
      viewer.setCameraMoving(true);
      viewer.draw();
      await vi.advanceTimersByTimeAsync(200);
      expect(prepare).not.toHaveBeenCalled();
      viewer.setCameraMoving(false);
      viewer.draw();
      await vi.advanceTimersByTimeAsync(200);
      expect(prepare).toHaveBeenCalledTimes(1);
      viewer.draw();
      viewer.destroy();
      await vi.advanceTimersByTimeAsync(200);
      expect(prepare).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("camera navigation", () => {
  it("orbits about the target and changes distance with the wheel", () => {
    const orbit = new OrbitCamera(new Vec3(10, 0, 0), 100, 50, 0);
    expect(orbit.pose().position).toEqual(new Vec3(110, 0, 50));
    orbit.drag(360, 10, false, 2);
    expect([orbit.height, orbit.angle]).toEqual([30, -Math.PI]);
    orbit.minimumHeight = 0;
    orbit.drag(0, 100, false, 1);
    expect(orbit.height).toBe(0);
    orbit.drag(0, -500, true, 1);
    expect(orbit.distance).toBe(0);
    orbit.wheel(100, 1);
    expect(orbit.distance).toBe(0.01);
    orbit.distance = 50;
    orbit.wheel(100, 2);
    expect(orbit.distance).toBe(250);
    orbit.multiplicativeWheel = true;
    orbit.wheel(100, 2);
    expect(orbit.distance).toBeCloseTo(275);
    orbit.pinch(2);
    expect(orbit.distance).toBeCloseTo(137.5);
    expect(movementScale(new Box3())).toBe(1);
  });

  it("looks straight down when the distance collapses", () => {
    const orbit = new OrbitCamera(new Vec3(0, 0, 0), 0, 100, 0);
    expect(orbit.pose().direction).toEqual(new Vec3(0, 1, 1).normalize());
  });

  it("free rotation keeps the distance to the target", () => {
    const pose = { position: new Vec3(0, -100, 0), direction: new Vec3(0, -1, 0), up: new Vec3(0, 0, 1) };
    const turned = freeRotate(pose, new Vec3(), 50, 0, 400, 300);
    expect(Vec3.from(turned.position).length()).toBeCloseTo(100);
    expect(Vec3.from(turned.position).x).not.toBeCloseTo(0);
    expect(freeRotate(pose, new Vec3(), 0.05, 0, 400, 300)).toBe(pose);
  });

  it("pans and zooms orthographic views about the pointer, accumulating quick wheel steps", () => {
    const top = { position: new Vec3(0, 0, 100), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
    expect(Vec3.from(pan(top, 20, 10, 2).position)).toEqual(new Vec3(-10, 5, 100));
    const wheel = new WheelZoom();
    expect(wheel.factor(-30, 0)).toBeCloseTo(1.1);
    expect(wheel.factor(-30, 50)).toBeCloseTo(1);
    expect(wheel.factor(-60, 100)).toBeCloseTo(Math.pow(1.1, 0.2));
    expect(wheel.factor(100, 120)).toBeCloseTo(1 / 1.1);
    const zoomed = zoomAbout(top, 1, 2, 300, 150, 400, 300);
    expect([zoomed.zoom, Vec3.from(zoomed.pose.position).x]).toEqual([2, 50]);
    const fit = fitToBox(new Box3(), 500, 700, 10, 20);
    expect(fit.zoom).toBeCloseTo(Math.min(480 / 210, 660 / 297));
  });
});

describe("Renderer Stats", () => {
  it("lists the renderer, texture drawing, layers and textures", () => {
    const tree = rendererStatsTree(
      {
        rendererName: "SoftwareRenderer",
        objectCount: 3,
        textureCount: 2,
        layers: [{ id: "static", visible: true, objectCount: 3 }, { id: "grid", visible: false, objectCount: 0 }],
        textures: [
          { id: "gen:brick", width: 512, height: 512, builtIn: true, src: "data:image/png;base64,AAAA" },
          { id: "photo.png", builtIn: false },
        ],
        usedTextures: ["gen:brick"],
      },
      { place: "worker", lines: ["Textures [worker]: 1 drawn, 12 ms (max 12)"] },
    );
    expect(tree.map((l) => l.text)).toEqual([
      "Renderer: SoftwareRenderer | Objects: 3 | Textures: 2 | Used textures: 1",
      "Texture drawing: worker",
      "Layers (2)",
      "Textures (2)",
    ]);
    expect(tree[2]!.children.map((l) => l.text)).toEqual(["static (3)", "grid (0) [hidden]"]);
    expect(tree[3]!.children.map((l) => l.text)).toEqual(["\u2756 gen:brick 512x512 [std]", "photo.png ?x?"]);
    expect(tree[3]!.children[0]!.children.map((l) => l.text)).toEqual(["size: 512 x 512", "standard: yes", "used: yes", "src: data:image/png;\u2026"]);
    expect(shownSource(`data:${"x".repeat(70)}`)).toBe(`data:${"x".repeat(59)}\u2026`);
    expect(shownSource("tex/a.png")).toBe("tex/a.png");
  });
});
