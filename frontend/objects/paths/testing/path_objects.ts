// Test support for path-following objects: an element of a type along given
// paths with parameter values, paths of lines and arcs, and the final mesh
// through the mesh library's WebAssembly module.
import { expect } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { createElementContext } from "../../../document/elements/element_context";
import { MeshOpClient } from "../../../mesh/client/mesh_op_client";
import { MeshOpCounters } from "../../../mesh/client/mesh_op_counters";
import { NativeMeshTransport } from "../../../mesh/client/native_transport";
import { loadTestModule, moduleInvoke } from "../../../mesh/testing/tessel_wasm";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";
import { SolidEvaluator } from "../../solids/solid_evaluator";
import type { SolidJobs } from "../../solids/solid_source";
import { encodePaths } from "../paths_codec";

export type Values = Record<string, number | boolean | string>;

export function pathObject(type: ParametricType, paths: readonly Polyline3d[], values: Values = {}, scale = 1): ParametricObject {
  const element = new ParametricObject(type);
  element.id = type.typeName;
  element.context = createElementContext({ scale });
  element.parameters.set("paths", "s", encodePaths(paths));
  for (const [name, value] of Object.entries(values)) {
    const declared = type.kinds[0]!.declarations.find((d) => d.name === name)!;
    element.parameters.set(name, declared.type === "enum" ? "s" : (declared.type as "f"), value as number);
  }
  return element;
}

/** A straight path along x at a height. */
export function straightPath(length: number, z = 0): Polyline3d {
  return Polyline3d.of([new Vec3(0, 0, z), new Vec3(length, 0, z)]);
}

/** An arc of the radius about the origin from angle 0 by the sweep (radians), in steps; closed for a full turn. */
export function arcPath(radius: number, sweep: number, steps: number, z = 0): Polyline3d {
  const points = Array.from({ length: steps + 1 }, (_, i) => {
    const angle = (sweep * i) / steps;
    return new Vec3(radius * Math.cos(angle), radius * Math.sin(angle), z);
  });
  if (Math.abs(sweep) >= 2 * Math.PI - 1e-12) points[steps] = points[0]!;
  return Polyline3d.of(points);
}

const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };

let client: Promise<MeshOpClient> | undefined;

export function meshClient(): Promise<MeshOpClient> {
  client ??= loadTestModule().then((tessel) => new MeshOpClient({ transport: () => new NativeMeshTransport(moduleInvoke(tessel)), counters: new MeshOpCounters() }));
  return client;
}

/** The element's final mesh, its booleans run by the mesh library. */
export async function finalMesh(element: ParametricObject): Promise<TriMesh> {
  const mesh = await meshClient();
  const jobs: SolidJobs = { submit: (_owner, _key, operation, operands) => mesh.boolean(operation, operands) };
  const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
  evaluator.request(element, "self");
  for (let i = 0; i < 400 && !element.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
  expect(element.status).toBe("complete");
  return element.mesh();
}
