import { describe, expect, it, vi } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { BuiltinMaterials } from "../materials/builtin_materials";
import { boxEdges, boxMesh } from "../mesh/box_builder";
import { meshToRenderBuffers } from "../mesh/render_conversion";
import { addFlatQuad } from "../scene/render_mesh_builders";
import { LINES, RenderMesh, TRIANGLES } from "../scene/render_mesh";
import { RenderGroup } from "../scene/render_object";
import { Scene } from "../scene/scene";
import { bareCanvas, perspectivePose, smallScene, smallSceneLights, topDownPose } from "../testing/small_scene";
import { fakeCanvas } from "../testing/fake_canvas";
import { CanvasWireframeRenderer } from "./canvas_wireframe_renderer";
import { RayTraceRenderer } from "./ray_trace_renderer";
import { Software2DRenderer } from "./software_2d_renderer";
import { SoftwareRenderer } from "./software_renderer";
import type { PixelRenderer } from "./pixel_renderer";

const RED = { r: 1, g: 0, b: 0, a: 1 };
const GREEN = { r: 0, g: 1, b: 0, a: 1 };

function pixel(renderer: PixelRenderer, x: number, y: number): number[] {
  const o = (y * renderer.buffer!.width + x) * 4;
  return Array.from(renderer.buffer!.data.subarray(o, o + 4));
}

function quad(color: { r: number; g: number; b: number; a: number } | undefined, x0: number, y0: number, x1: number, y1: number, z = 0): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  addFlatQuad(mesh, new Vec3(x0, y0, z), new Vec3(x1, y0, z), new Vec3(x1, y1, z), new Vec3(x0, y1, z), color);
  if (color && color.a < 1) mesh.transparent = true;
  return mesh;
}

async function started<T extends PixelRenderer>(renderer: T, scene: Scene, width = 64, height = 48): Promise<T> {
  renderer.setScene(scene);
  await renderer.initialize(bareCanvas(width, height));
  return renderer;
}

describe("software 3-D rasteriser", () => {
  it("clips a triangle crossing the near plane instead of dropping it", async () => {
    const scene = new Scene();
    scene.addStatic(new RenderGroup([quad(RED, -1000, -1000, 1000, 1000)]));
    const renderer = await started(new SoftwareRenderer(), scene);
    renderer.render({ position: new Vec3(0, -5, 2), direction: new Vec3(0, -1, 0.2).normalize(), up: new Vec3(0, 0, 1) });
    const bottom = pixel(renderer, 32, 47);
    expect(bottom[0]).toBeGreaterThan(100);
    expect(bottom[0]).toBeGreaterThan(bottom[1]! * 3);
    expect(pixel(renderer, 32, 0)).toEqual([255, 255, 255, 255]);
  });

  it("keeps a line lying on a face visible", async () => {
    const greenPixels = async (withBox: boolean) => {
      const scene = new Scene();
      if (withBox) scene.addStatic(new RenderGroup(meshToRenderBuffers(boxMesh(new Vec3(), 100, 100, 20, BuiltinMaterials.material("brass")))));
      scene.addStatic(new RenderGroup([boxEdges(new Vec3(), 100, 100, 20, GREEN)]));
      const renderer = await started(new SoftwareRenderer(), scene, 320, 240);
      renderer.render(perspectivePose());
      return renderer.buffer!.pixels.filter((p) => p === 0xff00ff00).length;
    };
    const alone = await greenPixels(false);
    const onTheBox = await greenPixels(true);
    expect(onTheBox).toBeGreaterThan(alone * 0.7);
    expect(onTheBox).toBeLessThan(alone);
  });

  it("culls back faces, tests depth and blends the transparent pass over what is behind", async () => {
    const scene = new Scene();
    const back = quad(RED, -10, 10, 10, -10, 5);
    scene.addStatic(new RenderGroup([quad(GREEN, -20, -20, 20, 20, 0), back]));
    const renderer = await started(new SoftwareRenderer(), scene);
    renderer.setLights(smallSceneLights());
    renderer.setOrthographic(true);
    renderer.render(topDownPose());
    const front = pixel(renderer, 32, 24);
    expect(front[1]! > 150 && front[0]! < 60).toBe(true);
    scene.addStatic(new RenderGroup([quad({ r: 0, g: 0, b: 1, a: 0.5 }, -10, -10, 10, 10, 3)]));
    renderer.render(topDownPose());
    const mixed = pixel(renderer, 32, 24);
    expect(mixed[1]).toBeGreaterThan(80);
    expect(mixed[2]).toBeGreaterThan(80);
  });
});

describe("software 2-D renderer", () => {
  it("blends a transparent rectangle over an opaque one; order follows layers and insertion, not depth", async () => {
    const scene = new Scene();
    scene.addStatic(new RenderGroup([quad(RED, -20, -20, 0, 20, 10)]));
    scene.addStatic(new RenderGroup([quad(GREEN, -10, -20, 20, 20, -10)]));
    scene.addObject("dynamic", new RenderGroup([quad({ r: 0, g: 0, b: 1, a: 0.5 }, -20, -5, 20, 5)]));
    const renderer = await started(new Software2DRenderer(), scene);
    renderer.setZoom(1);
    renderer.render(topDownPose());
    expect(pixel(renderer, 28, 10)).toEqual([0, 255, 0, 255]);
    expect(pixel(renderer, 14, 10)).toEqual([255, 0, 0, 255]);
    expect(pixel(renderer, 28, 24)).toEqual([0, 127, 128, 255]);
  });

  it("draws vertices without colour white and lines without colour black, anti-aliased", async () => {
    const scene = new Scene();
    scene.addStatic(new RenderGroup([quad(undefined, -30, -20, 30, 20)]));
    const line = new RenderMesh(LINES);
    line.addLine(line.addVertex(-30, 0.25, 0), line.addVertex(30, 0.25, 0));
    scene.addStatic(new RenderGroup([line]));
    const renderer = await started(new Software2DRenderer(), scene);
    renderer.setClearColor({ r: 0, g: 0, b: 1, a: 1 });
    renderer.render(topDownPose());
    expect(pixel(renderer, 10, 40)).toEqual([255, 255, 255, 255]);
    const [above, below] = [pixel(renderer, 10, 23)[0]!, pixel(renderer, 10, 24)[0]!];
    expect(above).toBeLessThan(255);
    expect(below).toBeLessThan(255);
    expect(above + below).toBeLessThan(300);
  });
});

describe("canvas wireframe renderer", () => {
  it("strokes a triangle buffer of two colours with two stroke colours", async () => {
    const mesh = new RenderMesh(TRIANGLES);
    const corner = (x: number, y: number, color: typeof RED) => mesh.addColoredVertex(x, y, 0, color);
    mesh.addTriangle(corner(0, 0, RED), corner(10, 0, RED), corner(0, 10, RED));
    mesh.addTriangle(corner(0, 0, GREEN), corner(-10, 0, GREEN), corner(0, -10, GREEN));
    const scene = new Scene();
    scene.addStatic(new RenderGroup([mesh]));
    const { canvas, strokes, calls } = fakeCanvas(64, 48);
    const renderer = new CanvasWireframeRenderer();
    renderer.setScene(scene);
    expect(await renderer.initialize(canvas)).toBe(true);
    renderer.setOrthographic(true);
    renderer.render(topDownPose());
    expect(strokes).toEqual(["#000", "rgba(255, 0, 0, 1.000)", "rgba(0, 255, 0, 1.000)"]);
    expect(calls.filter((c) => c.name === "moveTo")).toHaveLength(6);
    expect(calls.find((c) => c.name === "fillRect")).toBeDefined();
    expect(await new CanvasWireframeRenderer().initialize(bareCanvas(4, 4))).toBe(false);
  });

  it("skips objects outside the frustum and cuts segments at the near plane", async () => {
    const scene = new Scene();
    const line = new RenderMesh(LINES);
    line.addLine(line.addColoredVertex(0, -50, 0, RED), line.addColoredVertex(0, 50, 0, RED));
    scene.addStatic(new RenderGroup([line]));
    scene.addStatic(new RenderGroup([quad(GREEN, 5000, 5000, 5010, 5010)]));
    const { canvas, calls, strokes } = fakeCanvas(64, 48);
    const renderer = new CanvasWireframeRenderer();
    renderer.setScene(scene);
    await renderer.initialize(canvas);
    renderer.render({ position: new Vec3(0, 0, 10), direction: new Vec3(0, 1, 0), up: new Vec3(0, 0, 1) });
    expect(strokes.includes("rgba(0, 255, 0, 1.000)")).toBe(false);
    const [move, to] = calls.filter((c) => c.name === "moveTo" || c.name === "lineTo").map((c) => c.args as number[]);
    expect([move, to].every((p) => p!.every(Number.isFinite))).toBe(true);
  });
});

describe("ray tracer", () => {
  it("shows the clear colour where nothing is hit and shaded surfaces elsewhere, logging its two timers", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const { canvas } = fakeCanvas(40, 30);
    const renderer = new RayTraceRenderer();
    renderer.setScene(smallScene());
    renderer.setLights(smallSceneLights());
    renderer.setClearColor({ r: 0, g: 0, b: 1, a: 1 });
    expect(await renderer.initialize(canvas)).toBe(true);
    renderer.render(perspectivePose());
    expect(pixel(renderer, 0, 0)).toEqual([0, 0, 255, 255]);
    const centre = pixel(renderer, 20, 17);
    expect(centre).not.toEqual([0, 0, 255, 255]);
    const lines = log.mock.calls.map((c) => String(c[0]));
    expect(lines[0]).toMatch(/^Preparation \d+\.\d{3}ms 1calls \d+\.\d{3}avg\(ms\) \d+\.000median\(ms\)$/);
    expect(lines[1]).toMatch(/^Rendering /);
    log.mockRestore();
    expect(await new RayTraceRenderer().initialize(bareCanvas(4, 4))).toBe(false);
  });
});
