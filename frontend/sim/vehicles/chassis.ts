// The running gear of a vehicle definition (`Chassis`), in prototype
// millimetres: its axle groups, jackshafts, lamps, chimneys, pantographs,
// buffers, couplings and gangways with their defaults, and the values derived
// from them (front and rear group, bogie positions from the rear end, coupler
// reach, lamp places, whether it can carry a vehicle).

export type FrameKind = "none" | "plain" | "coach" | "freight" | "loco";
export type VehicleEnd = "front" | "rear";
export type EndChoice = "both" | "front" | "rear";
export type LampKind = "travel" | "white" | "red";
export type Exhaust = "steam" | "diesel";

export interface AxleGroup {
  centreX: number;
  axles: number;
  wheelbase: number;
  wheelRadius: number;
  /** Coupled driving wheels. */
  driver: boolean;
  engine: number;
  bogie: FrameKind;
  pivotHeight: number;
  /** Shared with the neighbour vehicle at this end (articulation). */
  shared: boolean;
}

export interface Jackshaft {
  centreX: number;
  height: number;
  crankRadius: number;
  engine: number;
}

export interface Lamp {
  end: VehicleEnd;
  lightKind: LampKind;
  offsetY: number;
  height: number;
  /** One lamp on each side. */
  pair: boolean;
  /** Throws light on the track ahead. */
  casts: boolean;
  lightRadius: number;
  inset: number;
}

export interface Chimney {
  centreX: number;
  exhaust: Exhaust;
  height: number;
  plumeSize: number;
  offsetY: number;
}

export interface Chassis {
  gauge: number;
  /** Length over buffers. */
  length: number;
  axleGroups: AxleGroup[];
  jackshafts: Jackshaft[];
  lights: Lamp[];
  chimneys: Chimney[];
  showBuffers: boolean;
  bufferEnds: EndChoice;
  bufferStroke: number;
  bufferRadius: number;
  bufferHeight: number;
  bufferSpacing: number;
  coupling: "screw" | "centre" | "none";
  couplerPush: number;
  couplerPull: number;
  gangway: "none" | "rubber" | "bellows";
  gangwayEnds: EndChoice;
  gangwayWidth: number;
  gangwayHeight: number;
  gangwayFloor: number;
}

export const DEFAULT_CHASSIS: Chassis = {
  gauge: 1435,
  length: 14000,
  axleGroups: [],
  jackshafts: [],
  lights: [],
  chimneys: [],
  showBuffers: true,
  bufferEnds: "both",
  bufferStroke: 570,
  bufferRadius: 170,
  bufferHeight: 1060,
  bufferSpacing: 1750,
  coupling: "screw",
  couplerPush: 0,
  couplerPull: 100,
  gangway: "none",
  gangwayEnds: "both",
  gangwayWidth: 1400,
  gangwayHeight: 2250,
  gangwayFloor: 1200,
};

export function axleGroup(centreX: number, axles: number, wheelbase: number, wheelRadius: number, extra: Partial<AxleGroup> = {}): AxleGroup {
  const single = axles <= 1;
  const group: AxleGroup = { centreX, axles, wheelbase: single ? 0 : wheelbase, wheelRadius, driver: false, engine: 0, bogie: "plain", pivotHeight: 0, shared: false, ...extra };
  return single ? { ...group, bogie: "none" } : group;
}

export function lamp(end: VehicleEnd, extra: Partial<Lamp> = {}): Lamp {
  return { end, lightKind: "travel", offsetY: 1000, height: 1100, pair: true, casts: false, lightRadius: 110, inset: 0, ...extra };
}

/** The groups in use, sorted by `centreX`: the given ones, or two single axles at ±max(500, 0.29 × length) with wheel radius 450. */
export function effectiveGroups(chassis: Chassis): AxleGroup[] {
  if (chassis.axleGroups.length > 0) return [...chassis.axleGroups].sort((a, b) => a.centreX - b.centreX);
  const offset = Math.max(500, 0.29 * chassis.length);
  return [axleGroup(-offset, 1, 0, 450), axleGroup(offset, 1, 0, 450)];
}

export interface ChassisLayout {
  front: AxleGroup;
  rear: AxleGroup;
  /** Measured from the vehicle's rear end. */
  frontBogiePosition: number;
  rearBogiePosition: number;
  couplerReach: number;
}

export function couplerReach(chassis: Chassis): number {
  return chassis.bufferStroke + 0.3 * chassis.bufferRadius;
}

export function chassisLayout(chassis: Chassis): ChassisLayout {
  const groups = effectiveGroups(chassis);
  const rear = groups[0]!;
  const front = groups[groups.length - 1]!;
  return {
    front,
    rear,
    frontBogiePosition: chassis.length / 2 + front.centreX,
    rearBogiePosition: chassis.length / 2 + rear.centreX,
    couplerReach: couplerReach(chassis),
  };
}

/** Usable: a length, at least two groups, every wheel radius positive, the front group ahead of the rear one. */
export function isUsableChassis(chassis: Chassis): boolean {
  const groups = effectiveGroups(chassis);
  const layout = chassisLayout(chassis);
  return chassis.length > 0 && groups.length >= 2 && groups.every((g) => g.wheelRadius > 0) && layout.front.centreX > layout.rear.centreX;
}

/** Where a lamp sits in the chassis frame (x forward from the centre, y to the left, z up); two places for a pair. */
export interface LampPlace {
  lamp: Lamp;
  x: number;
  y: number;
  z: number;
}

/** The lamp places: along ±(length / 2 − coupler reach − inset), across ±|offsetY| for a pair, else offsetY. */
export function lampPlaces(chassis: Chassis): LampPlace[] {
  const reach = couplerReach(chassis);
  return chassis.lights.flatMap((light) => {
    const x = (light.end === "front" ? 1 : -1) * (chassis.length / 2 - reach - light.inset);
    const across = light.pair ? [Math.abs(light.offsetY), -Math.abs(light.offsetY)] : [light.offsetY];
    return across.map((y) => ({ lamp: light, x, y, z: light.height }));
  });
}

/** Whether a choice of ends includes an end. */
export function includesEnd(choice: EndChoice, end: VehicleEnd): boolean {
  return choice === "both" || choice === end;
}
