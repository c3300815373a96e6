// Units of measure: the unit table per quantity, the base unit of each
// quantity, finding a unit by id, conversions (temperatures by their own
// rule) and the unit lists offered to the user.

export type Quantity =
  | "scalar"
  | "length"
  | "time"
  | "mass"
  | "amount"
  | "current"
  | "temperature"
  | "angle"
  | "speed"
  | "data_size";

/** 0 metric and SI, 1 imperial and customary, 2 other. */
export type UnitSystemClass = 0 | 1 | 2;

export interface UnitRecord {
  readonly quantity: Quantity;
  readonly id: string;
  readonly systemClass: UnitSystemClass;
  /** The value of one unit in the quantity's base unit (temperatures convert by their own rule). */
  readonly factor: number;
  readonly description: string;
  /** The id unless the unit has a symbol of its own ("°C"). */
  readonly symbol: string;
}

type Row = [id: string, factor: number, systemClass: UnitSystemClass, description?: string, symbol?: string];

function rows(quantity: Quantity, entries: readonly Row[]): UnitRecord[] {
  return entries.map(([id, factor, systemClass, description = "", symbol = id]) => ({ quantity, id, systemClass, factor, description, symbol }));
}

const BASE_UNITS: Readonly<Record<Quantity, string>> = {
  scalar: "scalar",
  length: "m",
  mass: "kg",
  time: "s",
  amount: "mol",
  current: "A",
  temperature: "K",
  angle: "rad",
  speed: "m/s",
  data_size: "B",
};

/** The search order of `unitById` after "scalar". */
const SEARCH_ORDER: readonly Quantity[] = ["length", "mass", "time", "amount", "current", "temperature", "angle", "speed", "data_size"];

const UNITS: Readonly<Record<Quantity, readonly UnitRecord[]>> = {
  scalar: rows("scalar", [["scalar", 1, 0]]),
  length: rows("length", [
    ["mm", 0.001, 0, "millimeter"],
    ["cm", 0.01, 0, "centimeter"],
    ["dm", 0.1, 0, "decimeter"],
    ["km", 1000, 0, "kilometer"],
    ["m", 1, 0, "meter"],
    ["μm", 1e-6, 0, "micrometer"],
    ["nm", 1e-9, 0, "nanometer"],
    ["pm", 1e-12, 0, "picometer"],
    ["fm", 1e-15, 0, "femtometer"],
    ["am", 1e-18, 0, "attometer"],
    ["ft", 0.3048, 1, "foot"],
    ["in", 0.0254, 1, "inch"],
    ["yd", 0.9144, 1, "yard"],
    ["mi", 1609.344, 1, "mile"],
    ["pt", (25.4 / 72) * 0.001, 2, "point"],
    ["nmi", 1852, 2, "nautical mile"],
    ["attoparsec", 0.0308568, 2],
    ["light-nanosecond", 0.299792458, 2],
  ]),
  time: rows("time", [
    ["s", 1, 0, "second"],
    ["ms", 0.001, 0],
    ["μs", 1e-6, 0],
    ["ns", 1e-9, 0],
    ["ps", 1e-12, 0],
    ["min", 60, 2, "minute"],
    ["hour", 3600, 2],
    ["day", 86400, 2],
    ["year", 525949.2 * 60, 2],
  ]),
  mass: rows("mass", [
    ["kg", 1, 0, "kilogram"],
    ["g", 0.001, 0],
    ["mg", 1e-6, 0],
    ["μg", 1e-9, 0],
    ["ng", 1e-12, 0],
    ["pg", 1e-15, 0],
    ["u", 1.6605390666e-27, 2, "atomic mass unit"],
  ]),
  amount: rows("amount", [
    ["kmol", 1000, 0],
    ["mol", 1, 0],
    ["mmol", 0.001, 0],
    ["μmol", 1e-6, 0],
    ["nmol", 1e-9, 0],
    ["pmol", 1e-12, 0],
  ]),
  current: rows("current", [
    ["A", 1, 0],
    ["mA", 0.001, 0],
    ["μA", 1e-6, 0],
  ]),
  temperature: rows("temperature", [
    ["K", 1, 0, "kelvin"],
    ["C", 1, 0, "celsius", "°C"],
    ["F", 1, 2, "fahrenheit", "°F"],
  ]),
  angle: rows("angle", [
    ["rad", 1, 0, "radian"],
    ["°", Math.PI / 180, 2, "degree"],
    ["gon", Math.PI / 200, 2, "gradian"],
    ["turn", 2 * Math.PI, 2],
    ["mrad", 0.001, 0, "milliradian"],
    ["RA", Math.PI / 12, 2, "hours of Right Ascension"],
  ]),
  speed: rows("speed", [
    ["m/s", 1, 0, "meters per second"],
    ["km/h", 1 / 3.6, 0],
    ["mph", 0.44704, 1, "miles per hour"],
    ["kn", 0.514444, 2, "knots"],
    ["ft/s", 0.3048, 1],
    ["mm/ms", 1, 0, "millimeters per millisecond"],
    ["cm/s", 0.01, 0],
  ]),
  data_size: rows("data_size", [
    ["B", 1, 0],
    ["kB", 1e3, 0],
    ["MB", 1e6, 0],
    ["GB", 1e9, 0],
    ["TB", 1e12, 0],
    ["PB", 1e15, 0],
    ["EB", 1e18, 0],
    ["KiB", 1024, 2],
    ["MiB", 1024 ** 2, 2],
    ["GiB", 1024 ** 3, 2],
    ["TiB", 1024 ** 4, 2],
    ["PiB", 1024 ** 5, 2],
    ["EiB", 1024 ** 6, 2],
  ]),
};

/** Plan coordinates and lengths are model millimetres. */
export const MODEL_LENGTH_UNIT = "mm";

export function baseUnitOf(quantity: Quantity): string {
  return BASE_UNITS[quantity];
}

/** The units of one quantity in table order. */
export function unitsOf(quantity: Quantity): readonly UnitRecord[] {
  return UNITS[quantity];
}

/** "scalar", else the first unit of that id in the order length, mass, time, amount, current, temperature, angle, speed, data size. */
export function unitById(id: string): UnitRecord | undefined {
  if (id === "scalar") return UNITS.scalar[0];
  for (const quantity of SEARCH_ORDER) {
    const found = UNITS[quantity].find((unit) => unit.id === id);
    if (found !== undefined) return found;
  }
  return undefined;
}

function knownUnit(id: string): UnitRecord {
  const unit = unitById(id);
  if (unit === undefined) throw new Error(`Unknown unit: ${id}`);
  return unit;
}

function temperatureToKelvin(value: number, id: string): number {
  if (id === "C") return value + 273.15;
  if (id === "F") return ((value - 32) * 5) / 9 + 273.15;
  return value;
}

function temperatureFromKelvin(value: number, id: string): number {
  if (id === "C") return value - 273.15;
  if (id === "F") return ((value - 273.15) * 9) / 5 + 32;
  return value;
}

export function toBase(value: number, unit: UnitRecord): number {
  return unit.quantity === "temperature" ? temperatureToKelvin(value, unit.id) : value * unit.factor;
}

export function fromBase(value: number, unit: UnitRecord): number {
  return unit.quantity === "temperature" ? temperatureFromKelvin(value, unit.id) : value / unit.factor;
}

/** The value in `to`; identity for the same unit. Fails for unknown units and for units of different quantities. */
export function convert(value: number, from: string, to: string): number {
  if (from === to) return value;
  const source = knownUnit(from);
  const target = knownUnit(to);
  if (source.quantity !== target.quantity) throw new Error(`Cannot convert ${source.quantity} (${from}) to ${target.quantity} (${to})`);
  return fromBase(toBase(value, source), target);
}

const byFactor = (ids: readonly string[]): UnitRecord[] => ids.map(knownUnit).sort((a, b) => a.factor - b.factor);

/** The length units of the unit selectors, smallest first. */
export const LENGTH_SELECTOR_UNITS: readonly UnitRecord[] = byFactor(["mm", "cm", "in", "ft", "yd", "m", "km", "mi"]);

/** The choices of the setting `defaultLengthUnit`: the selector units not larger than a metre. */
export const DEFAULT_LENGTH_UNITS: readonly UnitRecord[] = LENGTH_SELECTOR_UNITS.filter((unit) => unit.factor <= 1);

/** The angle units of the unit selectors, smallest first. */
export const ANGLE_SELECTOR_UNITS: readonly UnitRecord[] = byFactor(["°", "rad", "turn"]);

/** The units a number field offers: class 0 only unless all are asked for. */
export function offeredUnits(quantity: Quantity, all = false): UnitRecord[] {
  return UNITS[quantity].filter((unit) => all || unit.systemClass === 0);
}
