// Vehicle definitions the simulation builds running vehicles from: a key, the
// shown name, the running gear (`Chassis`) and the plain body the views draw
// (its outline sizes and colours, in prototype millimetres). The shipped ones
// carry keys beginning with "quarn."; the shipped rolling-stock library is
// written from them, with their plain bodies as meshes.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { axleGroup, type Chassis, DEFAULT_CHASSIS, lamp } from "./chassis";

export type BodyStyle = "tank" | "coach" | "wagon" | "plain";

export interface VehicleBody {
  style: BodyStyle;
  width: number;
  /** Roof height above the rail. */
  height: number;
  /** Floor height above the rail. */
  floor: number;
  color: Rgba;
  roof: Rgba;
}

/** A definition's own body: its meshes in the chassis frame, in the units of the definition's scale. */
export interface BodyMeshes {
  mesh: TriMesh;
  /** The model scale the body was drawn at; none for a body in world units (it takes the plan scale). */
  scale: number | undefined;
}

export interface VehicleDefinition {
  key: string;
  label: string;
  chassis: Chassis;
  /** The plain body drawn when the definition has no meshes of its own. */
  body: VehicleBody;
  bodyMeshes?: BodyMeshes;
}

const rgb = (r: number, g: number, b: number): Rgba => ({ r, g, b, a: 1 });

/** A small tank locomotive with three coupled driving axles, lamps at both ends (the front ones cast light) and a steam chimney. */
const TANK_LOCOMOTIVE: VehicleDefinition = {
  key: "quarn.tankLocomotive",
  label: "Tank locomotive",
  chassis: {
    ...DEFAULT_CHASSIS,
    length: 9800,
    axleGroups: [axleGroup(-1600, 1, 0, 625, { driver: true }), axleGroup(0, 1, 0, 625, { driver: true }), axleGroup(1600, 1, 0, 625, { driver: true })],
    lights: [lamp("front", { offsetY: 700, height: 1300, casts: true }), lamp("rear", { offsetY: 700, height: 1300 })],
    chimneys: [{ centreX: 3600, exhaust: "steam", height: 3900, plumeSize: 450, offsetY: 0 }],
  },
  body: { style: "tank", width: 2900, height: 3900, floor: 1100, color: rgb(0.12, 0.28, 0.18), roof: rgb(0.1, 0.1, 0.1) },
};

/** A bogie coach. */
const COACH: VehicleDefinition = {
  key: "quarn.coach",
  label: "Coach",
  chassis: {
    ...DEFAULT_CHASSIS,
    length: 20500,
    axleGroups: [axleGroup(-7000, 2, 2500, 460, { bogie: "coach" }), axleGroup(7000, 2, 2500, 460, { bogie: "coach" })],
    gangway: "rubber",
  },
  body: { style: "coach", width: 2850, height: 3850, floor: 1150, color: rgb(0.45, 0.1, 0.08), roof: rgb(0.35, 0.35, 0.36) },
};

/** A two-axle covered freight wagon. */
const FREIGHT_WAGON: VehicleDefinition = {
  key: "quarn.freightWagon",
  label: "Freight wagon",
  chassis: { ...DEFAULT_CHASSIS, length: 10000, axleGroups: [axleGroup(-2500, 1, 0, 500), axleGroup(2500, 1, 0, 500)] },
  body: { style: "wagon", width: 2800, height: 3700, floor: 1200, color: rgb(0.42, 0.27, 0.16), roof: rgb(0.3, 0.3, 0.3) },
};

export const SHIPPED_VEHICLES: readonly VehicleDefinition[] = [TANK_LOCOMOTIVE, COACH, FREIGHT_WAGON];

/** The composition a newly placed train gets: the tank locomotive and two coaches. */
export const DEFAULT_COMPOSITION: readonly string[] = [TANK_LOCOMOTIVE.key, COACH.key, COACH.key];

const byKey = new Map(SHIPPED_VEHICLES.map((definition) => [definition.key, definition]));

export function shippedVehicle(key: string): VehicleDefinition | undefined {
  return byKey.get(key);
}

/** The plain "Wagon" a `Wagon` whose definition is unknown runs as: 8000 long, single axles at 6000 and 2000. */
export const PLACEHOLDER_WAGON: VehicleDefinition = {
  key: "",
  label: "Wagon",
  chassis: { ...DEFAULT_CHASSIS, length: 8000, axleGroups: [axleGroup(-2000, 1, 0, 500), axleGroup(2000, 1, 0, 500)], couplerPull: 0 },
  body: { style: "plain", width: 2800, height: 3400, floor: 1100, color: rgb(0.55, 0.55, 0.58), roof: rgb(0.4, 0.4, 0.42) },
};
