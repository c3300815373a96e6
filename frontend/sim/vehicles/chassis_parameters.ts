// A `Chassis` read from the parameters of a `Chassis` element: every number
// within its range (its default when absent or not a number), every choice
// one of its texts (its default for an unknown text), the arrays of axle
// groups, jackshafts, lamps and chimneys record by record; and the
// parameters written from a chassis.
import type { ParameterSet } from "../../document/properties/parameter_set";
import type { DocumentNode } from "../../document/syntax/document_node";
import { formatNumber } from "../../document/syntax/attribute_texts";
import { DEFAULT_CHASSIS, type AxleGroup, type Chassis, type Chimney, type Jackshaft, type Lamp } from "./chassis";

interface Reader {
  number(id: string, fallback: number, min: number, max: number): number;
  integer(id: string, fallback: number, min: number, max: number): number;
  flag(id: string, fallback: boolean): boolean;
  choice<T extends string>(id: string, choices: readonly T[], fallback: T): T;
}

function readerOf(set: ParameterSet): Reader {
  const number = (id: string, fallback: number, min: number, max: number) => {
    const value = set.get(id, "f") ?? set.get(id, "i");
    return value === undefined || !Number.isFinite(value) ? fallback : Math.min(Math.max(value, min), max);
  };
  return {
    number,
    integer: (id, fallback, min, max) => Math.round(number(id, fallback, min, max)),
    flag: (id, fallback) => set.get(id, "b") ?? fallback,
    choice: <T extends string>(id: string, choices: readonly T[], fallback: T): T => {
      const text = set.get(id, "enum") ?? set.get(id, "s");
      return choices.find((choice) => choice === text) ?? fallback;
    },
  };
}

function records<T>(set: ParameterSet, id: string, read: (record: Reader) => T): T[] {
  return (set.get(id, "array")?.maps() ?? []).map((record) => read(readerOf(record)));
}

/** The chassis the parameters describe; `length` bounds the records' `centreX`. */
export function chassisFromParameters(set: ParameterSet): Chassis {
  const r = readerOf(set);
  const d = DEFAULT_CHASSIS;
  const length = r.number("length", d.length, 100, 100_000);
  const half = length / 2;
  const axleGroups = records(set, "axleGroups", (g): AxleGroup => {
    const axles = g.integer("axles", 2, 1, 6);
    return {
      centreX: g.number("centreX", 0, -half, half),
      axles,
      wheelbase: axles === 1 ? 0 : g.number("wheelbase", 2500, 0, 10_000),
      wheelRadius: g.number("wheelRadius", 460, 100, 1500),
      driver: g.flag("driver", false),
      engine: g.integer("engine", 0, 0, 3),
      bogie: axles === 1 ? "none" : g.choice("bogie", ["none", "plain", "coach", "freight", "loco"], "plain"),
      pivotHeight: g.number("pivotHeight", 0, 0, 5000),
      shared: g.flag("shared", false),
    };
  });
  const jackshafts = records(set, "jackshafts", (j): Jackshaft => ({
    centreX: j.number("centreX", 0, -half, half),
    height: j.number("height", 700, 100, 3000),
    crankRadius: j.number("crankRadius", 450, 50, 1500),
    engine: j.integer("engine", 0, 0, 3),
  }));
  const lights = records(set, "lights", (l): Lamp => ({
    end: l.choice("end", ["front", "rear"], "front"),
    lightKind: l.choice("lightKind", ["travel", "white", "red"], "travel"),
    offsetY: l.number("offsetY", 1000, -3000, 3000),
    height: l.number("height", 1100, 0, 6000),
    pair: l.flag("pair", true),
    casts: l.flag("casts", false),
    lightRadius: l.number("lightRadius", 110, 10, 500),
    inset: l.number("inset", 0, -1000, 10_000),
  }));
  const chimneys = records(set, "chimneys", (c): Chimney => ({
    centreX: c.number("centreX", 0, -half, half),
    exhaust: c.choice("exhaust", ["steam", "diesel"], "steam"),
    height: c.number("height", 4200, 0, 8000),
    plumeSize: c.number("plumeSize", 450, 50, 3000),
    offsetY: c.number("offsetY", 0, -3000, 3000),
  }));
  return {
    gauge: r.number("gauge", d.gauge, 100, 3000),
    length,
    axleGroups,
    jackshafts,
    lights,
    chimneys,
    showBuffers: r.flag("showBuffers", d.showBuffers),
    bufferEnds: r.choice("bufferEnds", ["both", "front", "rear"], d.bufferEnds),
    bufferStroke: r.number("bufferStroke", d.bufferStroke, 0, 2000),
    bufferRadius: r.number("bufferRadius", d.bufferRadius, 0, 500),
    bufferHeight: r.number("bufferHeight", d.bufferHeight, 0, 3000),
    bufferSpacing: r.number("bufferSpacing", d.bufferSpacing, 0, 4000),
    coupling: r.choice("coupling", ["screw", "centre", "none"], d.coupling),
    couplerPush: r.number("couplerPush", d.couplerPush, 0, 3000),
    couplerPull: r.number("couplerPull", d.couplerPull, 0, 3000),
    gangway: r.choice("gangway", ["none", "rubber", "bellows"], d.gangway),
    gangwayEnds: r.choice("gangwayEnds", ["both", "front", "rear"], d.gangwayEnds),
    gangwayWidth: r.number("gangwayWidth", d.gangwayWidth, 300, 3500),
    gangwayHeight: r.number("gangwayHeight", d.gangwayHeight, 500, 4000),
    gangwayFloor: r.number("gangwayFloor", d.gangwayFloor, 0, 4000),
  };
}

type ChassisValue = number | boolean | string | readonly object[];

function valueNode(id: string, value: ChassisValue): DocumentNode {
  if (typeof value === "number") return { _type: "f", id, value: formatNumber(value) };
  if (typeof value === "boolean") return { _type: "b", id, value: value ? "true" : "false" };
  if (typeof value === "string") return { _type: "s", id, value };
  return { _type: "array", id, _items: value.map((record) => ({ _type: "map", _items: Object.entries(record).map(([name, field]) => valueNode(name, field as ChassisValue)) })) };
}

/** The `parameters` node of a `Chassis` element that reads back as the chassis, every value written. */
export function chassisParametersNode(chassis: Chassis): DocumentNode {
  return { _type: "parameters", _items: Object.entries(chassis).map(([id, value]) => valueNode(id, value as ChassisValue)) };
}
