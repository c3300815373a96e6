// Levels of detail: the level a pixel size picks, the sizes a group of objects
// shares, the pixel size at a box in both kinds of view (and while the camera
// moves), the levelled group
// (levels built once when first asked for, later buffers on every level, a
// transform moving every level), and the drawing steps of a layer (runs and
// spans, what a span draws, what an edit keeps).
import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { layerSteps, missingDrawings, RUN_OBJECTS, spanDrawings, SPAN_RUNS, stepDrawings, type DrawingSpan, type DrawingStep } from "../webgl/drawing_steps";
import { cameraState } from "./camera";
import { detailLevel, detailPixelAt, MOVING_PIXEL_FACTOR, pixelSizeAt, sharedDetailSizes } from "./detail_levels";
import { LevelledGroup } from "./levelled_group";
import { RenderMesh, TRIANGLES } from "./render_mesh";
import { RenderGroup, type RenderObject } from "./render_object";
import { Scene } from "./scene";

function triangleAt(x: number, y = 0): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  mesh.addTriangle(mesh.addVertex(x, y, 0), mesh.addVertex(x + 1, y, 0), mesh.addVertex(x, y + 1, 0));
  return mesh;
}

describe("detail levels", () => {
  it.each([
    [[], 100, 0],
    [[2, 8], 1.99, 0],
    [[2, 8], 2, 1],
    [[2, 8], 7.9, 1],
    [[2, 8], 8, 2],
    [[2, 8], 1e9, 2],
  ])("sizes %j at a pixel of %d pick level %d", (sizes, pixel, level) => {
    expect(detailLevel(sizes, pixel)).toBe(level);
  });

  it("shares per level the largest size, as many levels as every member has", () => {
    expect(sharedDetailSizes([{ detailSizes: [2, 8, 32] }, { detailSizes: [3, 6] }])).toEqual([3, 8]);
    expect(sharedDetailSizes([{ detailSizes: [2] }, { detailSizes: [] }])).toEqual([]);
    expect(sharedDetailSizes([])).toEqual([]);
  });

  it("measures a pixel by the zoom in plan views and by the nearest point's distance in perspective", () => {
    const box = new Box3().addPoint(new Vec3(-10, -10, 0)).addPoint(new Vec3(10, 10, 0));
    const pose = { position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
    const ortho = cameraState(pose, { width: 100, height: 100, orthographic: true, zoom: 0.25, fieldOfView: 45 }, box);
    expect(pixelSizeAt(ortho, box)).toBe(4);
    const perspective = cameraState(pose, { width: 100, height: 200, orthographic: false, zoom: 1, fieldOfView: 90 }, box);
    // 1,000 units away a 90 degree view 200 pixels high shows 2,000 units.
    expect(pixelSizeAt(perspective, box)).toBeCloseTo(10, 9);
    const inside = new Box3().addPoint(new Vec3(0, 0, 0)).addPoint(new Vec3(1, 1, 2000));
    expect(pixelSizeAt(perspective, inside)).toBe(0);
  });

  it("counts a pixel as MOVING_PIXEL_FACTOR pixels while the camera moves, as one when it has settled", () => {
    const box = new Box3().addPoint(new Vec3(-10, -10, 0)).addPoint(new Vec3(10, 10, 0));
    const pose = { position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
    const ortho = cameraState(pose, { width: 100, height: 100, orthographic: true, zoom: 0.25, fieldOfView: 45 }, box);
    expect(detailPixelAt(ortho, box, false)).toBe(4);
    expect(detailPixelAt(ortho, box, true)).toBe(4 * MOVING_PIXEL_FACTOR);
    // Sizes 5 and 12: the settled frame keeps every detail of a 4-unit pixel, a moving one leaves out both.
    expect(detailLevel([5, 12], detailPixelAt(ortho, box, false))).toBe(0);
    expect(detailLevel([5, 12], detailPixelAt(ortho, box, true))).toBe(2);
  });
});

describe("levelled group", () => {
  it("builds a level once when first asked for, adds later buffers to every level and moves every level with a transform", () => {
    let builds = 0;
    const group = new LevelledGroup([triangleAt(0)], [() => (builds++, [triangleAt(100)])], [5]);
    expect(builds).toBe(0);
    expect(group.meshes()).toHaveLength(1);
    expect(group.meshes(1)[0]!.positions[0]).toBe(100);
    group.meshes(1);
    expect(builds).toBe(1);
    // A level beyond the last is the coarsest.
    expect(group.meshes(7)).toBe(group.meshes(1));
    const label = triangleAt(50);
    group.add(label);
    expect(group.meshes(1)).toContain(label);
    expect(group.meshes()).toContain(label);
    group.transformBy(Mat4.translation(1000, 0, 0));
    expect(group.meshes(1).map((mesh) => mesh.positions[0])).toEqual([1100, 1050]);
    group.clear();
    expect(group.detailSizes).toEqual([]);
    expect(group.meshes(1)).toEqual([]);
  });

  it("refuses levels without their sizes", () => {
    expect(() => new LevelledGroup([], [() => []], [])).toThrow(/one detail size per coarser level/);
  });
});

describe("drawing steps", () => {
  const batched = (object: RenderObject) => ((object.batchedIn2d = true), object);
  const levelled = (x: number) => batched(new LevelledGroup([triangleAt(x)], [() => [triangleAt(x)]], [2]));
  const spans = (steps: DrawingStep<string>[]) => steps.filter((step): step is DrawingSpan<string> => !("object" in step));

  it("packs batched objects in runs and spans; in painting order the others stand between them, else they make a run at the end", () => {
    const scene = new Scene();
    const layer = scene.createLayer("plan");
    for (let i = 0; i < RUN_OBJECTS * SPAN_RUNS + 10; i++) scene.addObject("plan", levelled(i));
    const single = new RenderGroup([triangleAt(-5)]);
    scene.addObject("plan", single);
    scene.addObject("plan", levelled(-10));
    const ordered = layerSteps<string>(layer, true, [], () => {});
    expect(ordered.map((step) => ("object" in step ? "single" : step.runs.length))).toEqual([SPAN_RUNS, 1, "single", 1]);
    const solid = layerSteps<string>(layer, false, [], () => {});
    expect(solid.map((step) => ("object" in step ? "single" : step.runs.map((run) => run.objects.length)))).toEqual([
      Array<number>(SPAN_RUNS).fill(RUN_OBJECTS),
      [11],
      [1],
    ]);
    expect(spans(solid)[0]!.runs[0]!.detailSizes).toEqual([2]);
    expect(spans(solid)[2]!.runs[0]!.detailSizes).toEqual([]);
  });

  it("draws a span as one where every visible run is seen coarse, else each visible run at its level", () => {
    const scene = new Scene();
    const layer = scene.createLayer("plan");
    for (let i = 0; i < RUN_OBJECTS * 3; i++) scene.addObject("plan", levelled(i));
    const [span] = spans(layerSteps<string>(layer, false, [], () => {}));
    const packed: string[] = [];
    const pack = (objects: readonly RenderObject[], level: number) => {
      const name = `${objects.length}@${level}`;
      packed.push(name);
      return name;
    };
    const all = () => true;
    expect(spanDrawings(span!, all, () => 1, pack)).toEqual(["200@0", "200@0", "200@0"]);
    expect(spanDrawings(span!, all, () => 3, pack)).toEqual(["600@1"]);
    // The run nearest the eye needs the full drawing: each visible run at its own level.
    const nearFirst = (bounds: Box3) => (bounds.lower.x < RUN_OBJECTS ? 1 : 3);
    expect(spanDrawings(span!, all, nearFirst, pack)).toEqual(["200@0", "200@1", "200@1"]);
    expect(spanDrawings(span!, (bounds) => bounds.lower.x >= RUN_OBJECTS, nearFirst, pack)).toEqual(["600@1"]);
    expect(spanDrawings(span!, () => false, nearFirst, pack)).toEqual([]);
    // Packed once each: the three runs at level 0 and 1, the span at level 1.
    expect(packed.sort()).toEqual(["200@0", "200@0", "200@0", "200@1", "200@1", "600@1"].sort());
  });

  it("lists the drawings a view of a span would pack until they are packed", () => {
    const scene = new Scene();
    const layer = scene.createLayer("plan");
    for (let i = 0; i < RUN_OBJECTS * 3; i++) scene.addObject("plan", levelled(i));
    const [span] = spans(layerSteps<string>(layer, false, [], () => {}));
    const nearFirst = (bounds: Box3) => (bounds.lower.x < RUN_OBJECTS ? 1 : 3);
    const missing = (pixelAt: (bounds: Box3) => number) => missingDrawings(span!, () => true, pixelAt).map((d) => `${d.objects().length}@${d.level}`);
    expect(missing(() => 3)).toEqual(["600@1"]);
    expect(missing(nearFirst)).toEqual(["200@0", "200@1", "200@1"]);
    spanDrawings(span!, () => true, () => 3, (objects, level) => `${objects.length}@${level}`);
    expect(missing(() => 3)).toEqual([]);
    expect(missing(nearFirst)).toHaveLength(3);
  });

  it("keeps the runs and spans an edit did not touch and frees the drawings of the others", () => {
    const scene = new Scene();
    const layer = scene.createLayer("plan");
    const objects: RenderGroup[] = [];
    for (let i = 0; i < RUN_OBJECTS * (SPAN_RUNS + 1); i++) {
      const object = levelled(i) as RenderGroup;
      objects.push(object);
      scene.addObject("plan", object);
    }
    const before = layerSteps<string>(layer, false, [], () => {});
    let drawings = 0;
    for (const span of spans(before)) spanDrawings(span, () => true, () => 3, () => `drawing ${drawings++}`);
    for (const span of spans(before)) spanDrawings(span, () => true, () => 1, () => `drawing ${drawings++}`);
    expect(stepDrawings(before)).toHaveLength(2 + SPAN_RUNS + 1);
    objects.at(-1)!.add(triangleAt(-1));
    const freed: string[] = [];
    const after = layerSteps<string>(layer, false, before, (drawing) => freed.push(drawing));
    // The first span and its runs stay; the last run changed, so its span and its drawings go.
    expect(spans(after)[0]).toBe(spans(before)[0]);
    expect(spans(after)[1]).not.toBe(spans(before)[1]);
    expect(freed.sort()).toEqual([`drawing 1`, `drawing ${2 + SPAN_RUNS}`].sort());
    expect(stepDrawings(after)).toHaveLength(1 + SPAN_RUNS);
  });
});
