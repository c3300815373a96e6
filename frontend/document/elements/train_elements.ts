// The plain `Train` and `Wagon` elements of a plan's `Trains`: every attribute
// is kept as text for the trains to read; names the types list are kept
// quietly, any other is stored with the unknown-attribute warning.
import { PlanElement, type FactoryMap } from "./plan_element";

const TRAIN_ATTRIBUTES = new Set([
  "instance",
  "from",
  "to",
  "into",
  "pos",
  "speed",
  "direction",
  "trainName",
  "driveMode",
  "activeWagonIndex",
  "headlight",
]);

/** The wagon's own attributes and the older ones kept without a message. */
const WAGON_ATTRIBUTES = new Set([
  "key",
  "bodyRef",
  "reversed",
  "wagonId",
  "name",
  "length",
  "bogieOffsetFront",
  "bogieOffsetRear",
  "wheelbase",
  "wheelRadius",
  "trackWidth",
  "frontAxles",
  "rearAxles",
  "massKg",
  "frontBumperMm",
  "rearBumperMm",
  "hideBody",
  "hideBogies",
  "hideAxles",
]);

export class WagonElement extends PlanElement {
  protected override isQuietlyKept(name: string): boolean {
    return WAGON_ATTRIBUTES.has(name);
  }
}

const TRAIN_CHILDREN: FactoryMap = new Map([["Wagon", () => new WagonElement()]]);

export class TrainElement extends PlanElement {
  protected override isQuietlyKept(name: string): boolean {
    return TRAIN_ATTRIBUTES.has(name);
  }

  override childFactories(): FactoryMap {
    return TRAIN_CHILDREN;
  }
}
