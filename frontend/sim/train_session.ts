// The trains of the open plan: the running trains built from the plan's
// `Train` elements and kept in step with them (new elements get trains,
// removed ones lose theirs, undo and redo rebuild them), the track changes
// they follow, and what the user does with them: put a train on a track
// piece, start and stop it, turn it around. Changes to the plan are undoable.
import { PlanElement } from "../document/elements/plan_element";
import { TrainElement, WagonElement } from "../document/elements/train_elements";
import type { PlanModel } from "../document/plan/plan_model";
import { addTrain, TRAINS_TYPE } from "../document/plan/trains_container";
import { RefExt } from "../track/placed/ref_ext";
import { handleLength } from "../track/placed/route_handle";
import { nextSetting } from "../track/placed/switching";
import type { Ray } from "../platform/core/geometry3";
import { Vec3 } from "../platform/core/vec3";
import { pickCoupling } from "./trains/coupling_pick";
import { RunningTrain, type TrainPlace } from "./trains/running_train";
import { prototypeFactor } from "./trains/speed_rules";
import { TrainManager } from "./trains/train_manager";
import { pathOn } from "./track/track_paths";
import { TrackSide } from "./track/track_side";
import { TrainBlocks } from "./trains/train_blocks";
import { ConditionState } from "../document/links/conditions";
import { updateConditionSources } from "../document/links/condition_sources";
import { touchedIds, touchedTypes, type ChangeRecord } from "../document/plan/change_record";
import { buildRunningTrain, replaceDefinitions, vehicleFor, type WagonEntry, storedPlace, trainAttributes, TRAIN_TYPE, WAGON_TYPE, wagonElements } from "./vehicles/train_documents";
import { DEFAULT_COMPOSITION, shippedVehicle, type VehicleDefinition } from "./vehicles/vehicle_definitions";

/** Changes of elements of this type change the track. */
const TRACK_TYPE = "RefExt";

/** The prototype speed a started train runs at, km/h. */
export const CRUISING_KMH = 60;

export type TrainFailure = "no-track-selected" | "no-track" | "no-route" | "no-train" | "no-switch";

/**
 * A copy of a `Train` element holding the running train's state and wagons.
 * A wagon keeps the id of the element's wagon of the same key; a new one takes
 * a fresh id, so the plan never meets a wagon without one.
 */
function storedCopy(element: PlanElement, train: RunningTrain, newId: () => string): PlanElement {
  const copy = element.clone();
  for (const [name, value] of trainAttributes(train)) {
    if (value !== undefined) copy.setAttribute(name, value);
    else copy.storedAttributes?.delete(name);
  }
  const earlier = new Map((element.children ?? []).filter((child) => child.type === WAGON_TYPE).map((wagon) => [wagon.getAttribute("key") ?? "", wagon.id]));
  const wagons = wagonElements(train);
  for (const wagon of wagons) {
    const id = earlier.get(wagon.getAttribute("key") ?? "");
    wagon.id = id !== undefined && id !== "" ? id : newId();
    earlier.delete(wagon.getAttribute("key") ?? "");
    wagon.parent = copy;
  }
  copy.children = wagons;
  return copy;
}

export class TrainSession {
  readonly manager = new TrainManager();
  /** The train the commands act on: the one placed or started last. */
  private active: RunningTrain | undefined;
  private readonly removers: (() => void)[] = [];
  /** Told whenever the set of trains changed. */
  onTrainsChanged: (() => void) | undefined;

  constructor(
    private readonly model: PlanModel,
    private readonly definitions: (key: string) => VehicleDefinition | undefined = shippedVehicle,
  ) {
    this.removers.push(model.onChange((historyMove, record) => this.planChanged(historyMove, record)));
    this.removers.push(model.onReset(() => this.rebuild()));
    this.manager.onCoupled = (survivor, absorbed) => this.coupled(survivor, absorbed);
    this.rebuild();
  }

  destroy(): void {
    for (const remove of this.removers.splice(0)) remove();
  }

  get trains(): readonly RunningTrain[] {
    return this.manager.trains;
  }

  activeTrain(): RunningTrain | undefined {
    return this.active !== undefined && this.trains.includes(this.active) ? this.active : this.trains[0];
  }

  private find = (id: string): PlanElement | undefined => this.model.find(id);
  /** The condition signals of the plan: its switch buttons and the blocks the trains occupy. */
  readonly conditions = new ConditionState();
  /** The speed-limit bands, signals, blocks and the other lookups of the track, shared by the trains. */
  readonly trackSide = new TrackSide(
    () => this.model.allElements(),
    this.find,
    (condition) => this.conditions.evaluate(condition),
    () => this.model.context.scale,
  );
  private readonly blocks = new TrainBlocks(this.trackSide, () => this.trains);
  private conditionsCurrent = false;

  private build(element: PlanElement, taken?: Set<string>): RunningTrain {
    const train = buildRunningTrain(element, this.find, this.definitions, taken);
    train.trackSide = this.trackSide;
    return train;
  }

  private trainElements(): PlanElement[] {
    return this.model.elements.filter((e) => e.type === TRAINS_TYPE).flatMap((container) => (container.children ?? []).filter((e) => e.type === TRAIN_TYPE));
  }

  /** Builds every train again from the plan's elements, the track-side tables from nothing. */
  rebuild(): void {
    this.trackSide.drop();
    this.buildTrains();
  }

  private buildTrains(): void {
    const taken = new Set<string>();
    this.manager.trains = this.trainElements().map((element) => this.build(element, taken));
    this.onTrainsChanged?.();
  }

  private planChanged(historyMove: boolean, record: ChangeRecord): void {
    const types = touchedTypes(record);
    // An undo brings the whole plan back from a stored state, which names no ids: everything is
    // walked afresh. A redo applies its record again, touching what the edit touched.
    this.trackSide.drop(historyMove || types.length === 0 || types.includes(TRACK_TYPE), touchedIds(record));
    if (historyMove) {
      this.buildTrains();
      return;
    }
    const elements = this.trainElements();
    const ids = new Set(elements.map((element) => element.id));
    const kept = this.manager.trains.filter((train) => train.elementId !== undefined && ids.has(train.elementId));
    const known = new Set(kept.map((train) => train.elementId));
    const added = elements.filter((element) => !known.has(element.id)).map((element) => this.build(element));
    const changed = added.length > 0 || kept.length !== this.manager.trains.length;
    for (const train of kept) train.trackChanged = true;
    this.manager.trains = [...kept, ...added];
    if (added.length > 0) this.active = added[added.length - 1];
    if (changed) this.onTrainsChanged?.();
  }

  /** One animation frame: the conditions as they stand, then the trains. */
  step(dt: number): void {
    this.beginFrame();
    this.refreshConditions();
    this.manager.step(dt);
  }

  /** Starts an animation frame: the condition signals are read afresh at most once in it. */
  beginFrame(): void {
    this.conditionsCurrent = false;
  }

  /**
   * The condition signals as they stand: switch buttons and the blocks the
   * trains occupy. Every reader of a frame (the trains, the track-side objects,
   * the animated objects) asks; only the first one of the frame reads them.
   */
  refreshConditions(): void {
    if (this.conditionsCurrent) return;
    updateConditionSources(this.conditions, this.model.allElements(), this.blocks);
    this.conditionsCurrent = true;
  }

  moving(): boolean {
    return this.manager.moving();
  }

  /** Every wagon key of the plan's trains. */
  wagonKeys(): Set<string> {
    const keys = new Set<string>();
    for (const train of this.trainElements()) for (const wagon of train.children ?? []) keys.add(wagon.getAttribute("key") ?? "");
    return keys;
  }

  private newName(): string {
    const names = new Set(this.trains.map((train) => train.name));
    let n = 1;
    while (names.has(`Train ${n}`)) n++;
    return `Train ${n}`;
  }

  /**
   * Puts a new train of the default composition halfway along the first route
   * of a selected track piece; it couples to a train standing close to one of its ends.
   */
  placeOn(selected: readonly PlanElement[], composition: readonly string[] = DEFAULT_COMPOSITION): TrainFailure | RunningTrain {
    const piece = selected.find((element): element is RefExt => element instanceof RefExt);
    if (piece === undefined) return "no-track-selected";
    const route = piece.placedRoutes()[0];
    const path = route === undefined ? undefined : pathOn(piece, route.from, route.to);
    if (route === undefined || path === undefined) return "no-route";
    const train = new TrainElement();
    train.type = TRAIN_TYPE;
    const attributes: [string, string][] = [
      ["instance", piece.id],
      ["from", route.from],
      ["to", route.to],
      ["into", String(handleLength(path) / 2)],
      ["speed", "0"],
      ["trainName", this.newName()],
    ];
    for (const [name, value] of attributes) train.setAttribute(name, value);
    const keys = this.wagonKeys();
    let n = 1;
    train.children = composition.map((definition) => {
      while (keys.has(`w${n}`)) n++;
      keys.add(`w${n}`);
      const wagon = new WagonElement();
      wagon.type = WAGON_TYPE;
      wagon.setAttribute("key", `w${n}`);
      wagon.setAttribute("bodyRef", definition);
      wagon.parent = train;
      return wagon;
    });
    addTrain(this.model, train);
    const placed = this.activeTrain();
    if (placed === undefined) return "no-route";
    this.manager.coupleAfterPlacing(placed);
    return this.activeTrain() ?? placed;
  }

  /** Puts a train of the vehicles (definition keys) on the track piece nearest to the point, as with `placeOn`. */
  placeNear(point: Vec3, composition: readonly string[]): TrainFailure | RunningTrain {
    let nearest: { piece: RefExt; distance: number } | undefined;
    for (const element of this.model.allElements()) {
      if (!(element instanceof RefExt) || element.placedRoutes().length === 0) continue;
      const distance = element.worldTransform(true).applyToPoint(new Vec3()).distance(point);
      if (nearest === undefined || distance < nearest.distance) nearest = { piece: element, distance };
    }
    return nearest === undefined ? "no-track" : this.placeOn([nearest.piece], composition);
  }

  /** Starts the active train at cruising speed in its last direction, or stops it; stores it back. */
  startOrStop(): TrainFailure | RunningTrain {
    const train = this.activeTrain();
    if (train === undefined) return "no-train";
    this.active = train;
    if (train.speed !== 0) train.speed = 0;
    else train.speed = (train.lastDirection * CRUISING_KMH) / 3.6 / prototypeFactor(train.gauge);
    this.store(train);
    return train;
  }

  /** The first of name + " 1", " 2", ... that no train has. */
  private splitName(base: string): string {
    const names = new Set(this.trains.map((train) => train.name));
    let n = 1;
    while (names.has(`${base} ${n}`)) n++;
    return `${base} ${n}`;
  }

  /**
   * Uncouples a standing train at the coupling the pointer ray picks (a click
   * on a 3-D view): the part behind it becomes a new `Train` where it stands;
   * one undo step. False when the ray picks no coupling.
   */
  uncoupleAt(ray: Ray): boolean {
    const picked = pickCoupling(this.trains, ray);
    const rear = picked?.train.splitAt(picked.index, this.splitName(picked.train.name));
    if (picked === undefined || rear === undefined) return false;
    const element = new TrainElement();
    element.type = TRAIN_TYPE;
    for (const [name, value] of trainAttributes(rear)) if (value !== undefined) element.setAttribute(name, value);
    const wagons = wagonElements(rear);
    for (const wagon of wagons) wagon.parent = element;
    element.children = wagons;
    this.model.inChangeGroup(() => {
      this.store(picked.train);
      addTrain(this.model, element);
    });
    return true;
  }

  /**
   * Turns the active train around where it stands. A train whose rear has
   * left the track is put back at its start first and turned there, so that a
   * derailed train turned round is on the track again.
   */
  turnAround(): TrainFailure | RunningTrain {
    const train = this.activeTrain();
    if (train === undefined) return "no-train";
    const speed = Math.abs(train.speed);
    if (!train.turnAround()) {
      const start = this.startOf(train);
      if (start === undefined || !train.rerail(start) || !train.turnAround()) return "no-route";
      train.speed = 0;
    } else {
      train.speed = speed === 0 ? 0 : speed * train.lastDirection;
    }
    this.store(train);
    return train;
  }

  /** Where the train's `Train` element has it: the place it was last stored at on the track. */
  private startOf(train: RunningTrain): TrainPlace | undefined {
    const element = train.elementId === undefined ? undefined : this.model.find(train.elementId);
    return element === undefined ? undefined : storedPlace(element, this.find);
  }

  /** Whether the train has a start: a place on the track its element was stored at. */
  hasStart(train: RunningTrain): boolean {
    return this.startOf(train) !== undefined;
  }

  /** Puts the train (by default the active one, the one ridden) back at its start, standing and on the track; one undo step. */
  respawn(train = this.activeTrain()): TrainFailure | RunningTrain {
    if (train === undefined) return "no-train";
    const start = this.startOf(train);
    if (start === undefined || !train.rerail(start)) return "no-route";
    train.speed = 0;
    this.store(train);
    return train;
  }

  /**
   * Switches the next switch ahead of the active train to its next setting (a
   * turntable the train still stands on half is not turned); one undo step.
   */
  switchAhead(warn: (message: string) => void): TrainFailure | RunningTrain {
    const train = this.activeTrain();
    if (train === undefined) return "no-train";
    const next = train.nextSwitch;
    const piece = next === undefined ? undefined : this.model.find(next.pieceId);
    if (!(piece instanceof RefExt)) return "no-switch";
    const onIt = train.followers.some((f) => f.position.path?.elementId === piece.id);
    const elsewhere = train.followers.some((f) => f.position.path !== undefined && f.position.path.elementId !== piece.id);
    const setting = nextSetting(piece);
    if (setting === undefined) return "no-switch";
    if (onIt && elsewhere && piece.turntable() !== undefined) {
      warn("A train is still half on the turntable.");
      return train;
    }
    this.model.inChangeGroup(() => this.model.setAttribute([piece], "setting", setting));
    train.trackChanged = true;
    return train;
  }

  /** Makes the train the one the commands act on. */
  select(train: RunningTrain): void {
    if (this.trains.includes(train)) this.active = train;
  }

  /** Stops the train and stores it. */
  stop(train: RunningTrain): void {
    train.speed = 0;
    this.store(train);
  }

  /**
   * Gives the train the wagons in order (the composition editor's list): a
   * wagon it already has keeps its vehicle, turned when its turn flag
   * differs; a new one is built from its definition. The keys must be unique
   * and the list not empty, else nothing happens (false). The train is put
   * back on the track where its head stands (or at its start) and stored: one
   * undo step.
   */
  recompose(train: RunningTrain, wagons: readonly WagonEntry[]): boolean {
    if (wagons.length === 0 || new Set(wagons.map((wagon) => wagon.key)).size !== wagons.length) return false;
    const head = train.headPlace() ?? this.startOf(train);
    const gauge = train.gauge;
    const had = new Map(train.vehicles.map((vehicle) => [vehicle.wagonKey, vehicle]));
    for (const vehicle of train.vehicles) vehicle.shareFrontWith(undefined);
    train.vehicles = wagons.map((entry) => {
      const vehicle = had.get(entry.key);
      if (vehicle === undefined || vehicle.definitionKey !== entry.definitionKey) return vehicleFor(entry, gauge, this.definitions);
      if (vehicle.reversed !== entry.reversed) vehicle.turn();
      return vehicle;
    });
    train.vehiclesChanged();
    if (head !== undefined && !train.rerail(head)) console.warn("Failed to rerail in place:", train.name);
    this.store(train);
    this.onTrainsChanged?.();
    return true;
  }

  /**
   * Definitions became known or changed (the shipped library or the user's
   * vehicles loaded, a vehicle saved again): the vehicles they name are built anew.
   */
  definitionsChanged(): void {
    let any = false;
    for (const train of this.trains) if (replaceDefinitions(train, this.definitions)) any = true;
    if (any) this.onTrainsChanged?.();
  }

  /** Writes the running train back into its element (attributes and wagons in train order), one undo step. */
  store(train: RunningTrain): void {
    const element = train.elementId === undefined ? undefined : this.model.find(train.elementId);
    if (element !== undefined) this.model.replace(element.id, storedCopy(element, train, () => this.model.newId()));
  }

  private coupled(survivor: RunningTrain, absorbed: RunningTrain): void {
    const gone = absorbed.elementId === undefined ? undefined : this.model.find(absorbed.elementId);
    const kept = survivor.elementId === undefined ? undefined : this.model.find(survivor.elementId);
    this.active = survivor;
    if (kept === undefined) return;
    const container = this.model.elements.find((element) => element.type === TRAINS_TYPE);
    const camera = container?.getAttribute("cameraElement");
    this.model.inChangeGroup(() => {
      if (gone !== undefined) this.model.delete([gone]);
      this.model.replace(kept.id, storedCopy(kept, survivor, () => this.model.newId()));
      // The cab camera rode the absorbed train: it follows to the surviving one.
      if (container !== undefined && gone !== undefined && camera === gone.id) {
        this.model.setAttribute([container], "cameraElement", kept.id);
        this.model.setAttribute([container], "cameraCar", "-1");
      }
    });
  }
}
