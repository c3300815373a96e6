// The `Train` elements of a plan and the running trains built from them: the
// attributes read (name, drive mode, headlight, speed, direction, the head's
// place) and written back, the `Wagon` children with their unique keys and
// definitions (vehicles rebuilt when their definitions become known or
// change), and the gauge taken from the piece the head stands on.
import { PlanElement } from "../../document/elements/plan_element";
import { TrainElement, WagonElement } from "../../document/elements/train_elements";
import { formatNumber } from "../../document/syntax/attribute_texts";
import { Vec3 } from "../../platform/core/vec3";
import { RefExt } from "../../track/placed/ref_ext";
import { RunningTrain, type TrainPlace } from "../trains/running_train";
import { RunningVehicle } from "../trains/running_vehicle";
import { DEFAULT_GAUGE } from "../trains/speed_rules";
import type { FindElement } from "../track/track_paths";
import { PLACEHOLDER_WAGON, type VehicleDefinition } from "./vehicle_definitions";

export const TRAIN_TYPE = "Train";
export const WAGON_TYPE = "Wagon";

export type DefinitionLookup = (key: string) => VehicleDefinition | undefined;

/** The gauge of the piece's first route; 16.5 for anything else. */
export function gaugeOf(element: PlanElement | undefined): number {
  const gauge = element instanceof RefExt ? element.placedRoutes()[0]?.gauge : undefined;
  return gauge !== undefined && gauge > 0 ? gauge : DEFAULT_GAUGE;
}

export interface WagonEntry {
  key: string;
  definitionKey: string;
  reversed: boolean;
}

/** The train's wagons; keys that are empty or taken become the train's id, "#" and the index. */
export function wagonEntries(train: PlanElement, taken: Set<string> = new Set()): WagonEntry[] {
  const wagons = (train.children ?? []).filter((child) => child.type === WAGON_TYPE);
  return wagons.map((wagon, index) => {
    let key = wagon.getAttribute("key") ?? "";
    if (key === "" || taken.has(key)) key = `${train.id}#${index}`;
    taken.add(key);
    return { key, definitionKey: wagon.getAttribute("bodyRef") ?? "", reversed: wagon.getAttribute("reversed") === "1" };
  });
}

/** A vehicle from a definition, or the plain "Wagon" placeholder when the definition is unknown. */
export function vehicleFor(entry: WagonEntry, gauge: number, definitions: DefinitionLookup): RunningVehicle {
  const definition = entry.definitionKey === "" ? undefined : definitions(entry.definitionKey);
  if (definition !== undefined) return new RunningVehicle(definition, gauge, entry.key, entry.reversed, false);
  const placeholder = new RunningVehicle({ ...PLACEHOLDER_WAGON, key: entry.definitionKey }, gauge, entry.key, entry.reversed, true);
  return placeholder;
}

function finiteNumber(text: string | undefined): number | undefined {
  if (text === undefined || text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : Number.NaN;
}

/** The head's place from `instance`, `from`, `to` and `into` (or the route point nearest to `pos`); none when unplaced. */
export function storedPlace(train: PlanElement, find: FindElement): TrainPlace | undefined {
  const elementId = train.getAttribute("instance") ?? "";
  const from = train.getAttribute("from") ?? "";
  const to = train.getAttribute("to") ?? "";
  const piece = find(elementId);
  if (!(piece instanceof RefExt) || from === "" || to === "") return undefined;
  const route = piece.routeBetween(from, to);
  if (route === undefined) return undefined;
  const into = finiteNumber(train.getAttribute("into"));
  if (into !== undefined) {
    if (Number.isNaN(into)) {
      console.warn(`Train "${train.getAttribute("trainName") ?? ""}" left unplaced: "into" is not a number`);
      return undefined;
    }
    return { elementId, from, to, distance: into };
  }
  const pos = (train.getAttribute("pos") ?? "").split(",").map(Number);
  if (pos.length !== 3 || !pos.every(Number.isFinite)) {
    console.warn(`Train "${train.getAttribute("trainName") ?? ""}" left unplaced: no usable "into" or "pos"`);
    return undefined;
  }
  const local = piece.worldTransform(true).inverse()?.applyToPoint(new Vec3(pos[0]!, pos[1]!, pos[2]!));
  if (local === undefined) return undefined;
  let best = 0;
  let bestDistance = Infinity;
  const line = route.polyline;
  for (let s = 0; s <= line.length; s += Math.max(line.length / 200, 0.5)) {
    const d = line.poseAt(s).position.distance(local);
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return { elementId, from, to, distance: route.from === from ? best : line.length - best };
}

/** Builds the running train of a `Train` element and puts it on the track where the element says. */
export function buildRunningTrain(train: PlanElement, find: FindElement, definitions: DefinitionLookup, taken: Set<string> = new Set()): RunningTrain {
  const gauge = gaugeOf(find(train.getAttribute("instance") ?? ""));
  let entries = wagonEntries(train, taken);
  if (entries.length === 0) entries = [{ key: `${train.id}#0`, definitionKey: "", reversed: false }];
  const vehicles = entries.map((entry) => vehicleFor(entry, gauge, definitions));
  const running = new RunningTrain(train.getAttribute("trainName") || "Train", vehicles, find);
  running.elementId = train.id;
  running.driveMode = train.getAttribute("driveMode") === "free" ? "free" : "automatic";
  running.headlight = train.getAttribute("headlight") === "1";
  const speed = finiteNumber(train.getAttribute("speed")) ?? 0;
  running.speed = Number.isNaN(speed) ? 0 : speed;
  running.lastDirection = Number(train.getAttribute("direction") ?? "1") >= 0 || train.getAttribute("direction") === undefined ? 1 : -1;
  const active = Number.parseInt(train.getAttribute("activeWagonIndex") ?? "-1", 10);
  running.activeWagonIndex = Number.isFinite(active) ? active : -1;
  const place = Number.isNaN(speed) ? undefined : storedPlace(train, find);
  if (Number.isNaN(speed)) console.warn(`Train "${running.name}" left unplaced: "speed" is not a number`);
  if (place !== undefined) {
    try {
      running.rerail(place);
    } catch (error) {
      console.warn("Failed to rerail train", running.name, error);
    }
  }
  return running;
}

/**
 * Rebuilds the train's vehicles whose definitions became known or changed
 * (a placeholder whose definition is now known, a shipped vehicle once its
 * library is loaded, a user vehicle saved again), keeping wagon key and turn,
 * and rerails the train where its head stands; answers whether any was rebuilt.
 */
export function replaceDefinitions(running: RunningTrain, definitions: DefinitionLookup): boolean {
  const gauge = running.gauge;
  let replaced = false;
  running.vehicles = running.vehicles.map((vehicle) => {
    if (vehicle.definitionKey === "") return vehicle;
    const definition = definitions(vehicle.definitionKey);
    if (definition === undefined || definition === vehicle.definition) return vehicle;
    replaced = true;
    return new RunningVehicle(definition, gauge, vehicle.wagonKey, vehicle.reversed, false);
  });
  if (!replaced) return false;
  const head = running.headPlace();
  running.vehiclesChanged();
  if (head !== undefined) running.rerail(head);
  return true;
}

/** The attribute texts a running train stores into its `Train` element. */
export function trainAttributes(running: RunningTrain): Map<string, string | undefined> {
  const attributes = new Map<string, string | undefined>([
    ["trainName", running.name],
    ["driveMode", running.driveMode === "free" ? "free" : undefined],
    ["speed", formatNumber(running.speed)],
    ["direction", running.movingForward() ? "1" : "-1"],
    ["activeWagonIndex", running.activeWagonIndex >= 0 ? String(running.activeWagonIndex) : undefined],
    ["headlight", running.headlight ? "1" : undefined],
  ]);
  const head = running.headPlace();
  if (head !== undefined) {
    const point = running.followers[0]!.position.pose.position;
    attributes.set("instance", head.elementId);
    attributes.set("from", head.from);
    attributes.set("to", head.to);
    attributes.set("into", formatNumber(head.distance));
    attributes.set("pos", `${formatNumber(point.x)},${formatNumber(point.y)},${formatNumber(point.z)}`);
  }
  return attributes;
}

/** The `Wagon` children of a running train, in train order. */
export function wagonElements(running: RunningTrain): PlanElement[] {
  return running.vehicles.map((vehicle) => {
    const wagon = new WagonElement();
    wagon.type = WAGON_TYPE;
    wagon.setAttribute("key", vehicle.wagonKey);
    wagon.setAttribute("bodyRef", vehicle.definitionKey);
    if (vehicle.reversed) wagon.setAttribute("reversed", "1");
    return wagon;
  });
}

/** A new `Train` element holding a running train. */
export function trainElement(running: RunningTrain): PlanElement {
  const train = new TrainElement();
  train.type = TRAIN_TYPE;
  for (const [name, value] of trainAttributes(running)) if (value !== undefined) train.setAttribute(name, value);
  train.children = wagonElements(running);
  for (const wagon of train.children) wagon.parent = train;
  return train;
}
