// The bodies of vehicles whose definitions bring meshes of their own: each
// body built once per definition, gauge (to 6 decimals) and plan scale,
// scaled from its drawing units to the train's model millimetres ((its scale,
// or the plan scale for a body in world units) × gauge ÷ chassis gauge), and
// placed every frame at its vehicle's pose as an instance.
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import { RenderGroup } from "../../render/scene/render_object";
import type { RunningTrain } from "../trains/running_train";
import type { VehicleDefinition } from "../vehicles/vehicle_definitions";
import type { PlacedLook } from "./smoke_drawing";
import { bodyFrame } from "./train_drawing";

export class VehicleBodies {
  private readonly built = new WeakMap<VehicleDefinition, Map<string, RenderGroup>>();

  /** The body of the definition for a train of that gauge in a plan of that scale; none without meshes. */
  body(definition: VehicleDefinition, gauge: number, planScale: number): RenderGroup | undefined {
    const own = definition.bodyMeshes;
    if (own === undefined) return undefined;
    let sizes = this.built.get(definition);
    if (sizes === undefined) this.built.set(definition, (sizes = new Map()));
    const factor = ((own.scale ?? planScale) * gauge) / definition.chassis.gauge;
    const key = `${gauge.toFixed(6)}|${own.scale === undefined ? planScale : ""}`;
    let body = sizes.get(key);
    if (body === undefined) {
      body = new RenderGroup(meshToRenderBuffers(own.mesh.transformed(scaleMatrix(factor))));
      sizes.set(key, body);
    }
    return body;
  }

  /** Every placed vehicle's own body at its pose. */
  placed(trains: readonly RunningTrain[], planScale: number): PlacedLook[] {
    const out: PlacedLook[] = [];
    for (const train of trains) {
      if (!train.placed) continue;
      for (const vehicle of train.vehicles) {
        const body = this.body(vehicle.definition, train.gauge, planScale);
        if (body !== undefined) out.push({ object: body, transform: bodyFrame(vehicle) });
      }
    }
    return out;
  }
}
