// Checks of the solids that need the application window, where booleans run
// natively through the shell's `mesh_op`: a union of two half-overlapping
// unit cubes with its statistics line and its classification natively and in
// the mesh worker, and a box minus a sphere as a boolean element, drawn by
// the software 3-D renderer as its draft and as its final mesh. Each answers
// plain values; pictures as base64 RGBA.
import { Vec3 } from "../../../platform/core/vec3";
import { Pose } from "../../../platform/core/pose";
import { createElementContext } from "../../../document/elements/element_context";
import { SoftwareRenderer } from "../../../render/cpu/software_renderer";
import type { CameraPose } from "../../../render/scene/camera";
import { Scene } from "../../../render/scene/scene";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_WIDTH, ZOOM_2D } from "../../../render/testing/golden_images";
import { bareCanvas, smallSceneLights } from "../../../render/testing/small_scene";
import { MeshOpClient } from "../../../mesh/client/mesh_op_client";
import { MeshOpCounters } from "../../../mesh/client/mesh_op_counters";
import { installNativeMeshTransport } from "../../../mesh/client/native_transport";
import { WorkerMeshTransport } from "../../../mesh/client/worker_transport";
import { MeshJobService } from "../../../mesh/jobs/mesh_job_service";
import { unitCube } from "../../../mesh/testing/solids";
import { SolidKind } from "../../../editor/kinds/solid_kinds";
import { CsgNode } from "../csg_node";
import { SolidEvaluator } from "../solid_evaluator";
import { SolidPrimitive } from "../solid_primitive";

// This script is bundled apart from the page: it installs the shell's transport for its own clients as the page's start-up does.
installNativeMeshTransport();

/** The union natively: its statistics line, its classification natively and in the worker. */
export async function unionOverNative(workerUrl: string): Promise<{ line: string | undefined; native: unknown; worker: unknown }> {
  const counters = new MeshOpCounters();
  const client = new MeshOpClient({ counters });
  const union = await client.union([unitCube(0), unitCube(0.5)]);
  if (union === null) throw new Error("union over native: no result");
  const line = counters.lines()[0];
  const native = await new MeshOpClient({ counters: new MeshOpCounters() }).classify(union);
  const workerClient = new MeshOpClient({ counters: new MeshOpCounters(), transport: () => new WorkerMeshTransport(workerUrl) });
  const worker = await workerClient.classify(union);
  workerClient.terminate();
  return { line, native, worker };
}

function primitive(kind: string, parameters: Record<string, number>, at: Vec3): SolidPrimitive {
  const element = new SolidPrimitive();
  element.kind = kind;
  for (const [name, value] of Object.entries(parameters)) element.parameters.set(name, name === "segments" ? "i" : "f", value);
  element.setPoseParts(new Pose(at));
  return element;
}

/** Looking down at the body from the front right. */
function cameraPose(): CameraPose {
  const target = new Vec3(0, 0, 500);
  const eye = target.add(new Vec3(1500, -1900, 1350));
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}

async function picture(kind: SolidKind, node: CsgNode): Promise<string> {
  const scene = new Scene();
  scene.createLayer("plan", {});
  scene.addObject("plan", kind.drawing(node));
  const renderer = new SoftwareRenderer();
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  renderer.setZoom(ZOOM_2D);
  await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
  renderer.render(cameraPose());
  const data = renderer.buffer!.data;
  let text = "";
  for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
  return btoa(text);
}

/** A box minus a sphere on its near top corner: the draft picture, then the final one once the native answer is in. */
export async function boxMinusSphere(): Promise<{ draft: string; final: string; statuses: string[]; line: string | undefined }> {
  const counters = new MeshOpCounters();
  const jobs = new MeshJobService({ counters, poolSize: 1 });
  const evaluator = new SolidEvaluator({ jobs, counters });
  const kind = new SolidKind(evaluator);
  const node = new CsgNode();
  node.id = "csg";
  node.context = createElementContext();
  node.operation = "subtract";
  const operands = [primitive("box", {}, new Vec3()), primitive("sphere", { radius: 600, segments: 24 }, new Vec3(500, -500, 1000))];
  operands.forEach((operand, i) => {
    operand.id = `operand${i}`;
    operand.context = node.context;
  });
  node.addChildren(operands);
  const statuses = [node.status];
  const draft = await picture(kind, node);
  const deadline = performance.now() + 30000;
  while (node.status !== "complete" && performance.now() < deadline) await new Promise((done) => setTimeout(done, 20));
  statuses.push(node.status);
  const final = await picture(kind, node);
  jobs.terminate();
  return { draft, final, statuses, line: counters.lines()[0] };
}
