// A primitive host with a parametric child that carves it, both drawn by the
// editor's kinds once their final meshes are in (the child's own mesh, the
// host minus the child's carve body), by the software 3-D renderer. The mesh
// operations come from the caller: the WebAssembly module in node, the
// shell's native `mesh_op` in the window.
import { createElementContext } from "../../../document/elements/element_context";
import { PrimitiveHostKind, ParametricKind } from "../../../editor/kinds/parametric_kind";
import { SolidKind } from "../../../editor/kinds/solid_kinds";
import { SoftwareRenderer } from "../../../render/cpu/software_renderer";
import type { CameraPose } from "../../../render/scene/camera";
import { Scene } from "../../../render/scene/scene";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_WIDTH } from "../../../render/testing/golden_images";
import { bareCanvas, smallSceneLights } from "../../../render/testing/small_scene";
import type { ParametricObject } from "../../framework/parametric_object";
import { SolidEvaluator, type EvaluatorClock } from "../solid_evaluator";
import type { SolidJobs } from "../solid_source";
import { SolidPrimitive } from "../solid_primitive";

/** The clock of a pass run outside a page's frame loop: every pass runs at once. */
const IMMEDIATE: EvaluatorClock = { now: () => performance.now(), frameLoopRunning: () => false, nextFrame: (callback) => void setTimeout(callback, 0) };

/** A box of the sizes at 1:1 with the child installed into it, both in one element context. */
export function boxHosting(sizes: { sizeX: number; sizeY: number; sizeZ: number }, child: ParametricObject): SolidPrimitive {
  const context = createElementContext({ scale: 1 });
  const box = new SolidPrimitive();
  box.id = "box";
  box.context = context;
  box.kind = "box";
  for (const [name, value] of Object.entries(sizes)) box.parameters.set(name, "f", value);
  child.context = context;
  box.addChildren([child]);
  return box;
}

export interface CarvedHostDrawing {
  /** Whether the host's carved mesh is in. */
  carved(): boolean;
  /** Draws both until the host is carved and the child complete, or the deadline passes. */
  settle(deadline: number): Promise<void>;
  /** The picture of both as they are now, RGBA. */
  picture(pose: CameraPose): Promise<Uint8ClampedArray>;
}

export function carvedHostDrawing(host: SolidPrimitive, child: ParametricObject, jobs: SolidJobs): CarvedHostDrawing {
  const carved = () => host.carvedMesh() !== undefined;
  const evaluator = new SolidEvaluator({ jobs, clock: IMMEDIATE, report: (context, error) => console.error(context, error) });
  const hostKind = new PrimitiveHostKind(evaluator, new SolidKind(evaluator));
  const childKind = new ParametricKind(evaluator);
  const draw = (): Scene => {
    const scene = new Scene();
    scene.createLayer("plan", {});
    scene.addObject("plan", hostKind.drawing(host, "normal")!);
    scene.addObject("plan", childKind.drawing(child));
    return scene;
  };
  return {
    carved,
    async settle(deadline) {
      draw();
      while (!(carved() && child.status === "complete") && performance.now() < deadline) {
        await new Promise((done) => setTimeout(done, 5));
        draw();
      }
    },
    async picture(pose) {
      const renderer = new SoftwareRenderer();
      renderer.setScene(draw());
      renderer.setLights(smallSceneLights());
      renderer.setClearColor(CLEAR_COLOR);
      await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
      renderer.render(pose);
      return renderer.buffer!.data;
    },
  };
}
