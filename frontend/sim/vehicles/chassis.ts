// The running gear of a vehicle definition (`Chassis`), in prototype
// millimetres: its axle groups and coupler gaps with their defaults, and the
// values derived from them (front and rear group, bogie positions from the
// rear end, coupler reach, whether it can carry a vehicle).

export type FrameKind = "none" | "plain" | "coach" | "freight" | "loco";

export interface AxleGroup {
  centreX: number;
  axles: number;
  wheelbase: number;
  wheelRadius: number;
  driver: boolean;
  bogie: FrameKind;
}

export interface Chassis {
  gauge: number;
  /** Length over buffers. */
  length: number;
  axleGroups: AxleGroup[];
  couplerPush: number;
  couplerPull: number;
  bufferStroke: number;
  bufferRadius: number;
}

export const DEFAULT_CHASSIS: Chassis = {
  gauge: 1435,
  length: 14000,
  axleGroups: [],
  couplerPush: 0,
  couplerPull: 100,
  bufferStroke: 570,
  bufferRadius: 170,
};

export function axleGroup(centreX: number, axles: number, wheelbase: number, wheelRadius: number, extra: Partial<AxleGroup> = {}): AxleGroup {
  const single = axles <= 1;
  return { centreX, axles, wheelbase: single ? 0 : wheelbase, wheelRadius, driver: false, bogie: single ? "none" : "plain", ...extra };
}

/** The groups in use: the given ones, or two single axles at ±max(500, 0.29 × length) with wheel radius 450. */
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

export function chassisLayout(chassis: Chassis): ChassisLayout {
  const groups = effectiveGroups(chassis);
  const rear = groups[0]!;
  const front = groups[groups.length - 1]!;
  return {
    front,
    rear,
    frontBogiePosition: chassis.length / 2 + front.centreX,
    rearBogiePosition: chassis.length / 2 + rear.centreX,
    couplerReach: chassis.bufferStroke + 0.3 * chassis.bufferRadius,
  };
}

/** Usable: a length, at least two groups, every wheel radius positive, the front group ahead of the rear one. */
export function isUsableChassis(chassis: Chassis): boolean {
  const groups = effectiveGroups(chassis);
  const layout = chassisLayout(chassis);
  return chassis.length > 0 && groups.length >= 2 && groups.every((g) => g.wheelRadius > 0) && layout.front.centreX > layout.rear.centreX;
}
