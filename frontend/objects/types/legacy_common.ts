// What the conversions between older plans' scenery elements and their
// parametric successors share: how an old number reads, and the element of
// the other form made in the same place (same id, layer and pose).
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { ParametricObject } from "../framework/parametric_object";

/** What a number of an old pole reads as when it does not parse. */
const UNREADABLE = 3;

/** A number attribute of an old element: `absent` when absent, `unreadable` (3 unless given) when it does not parse. */
export function legacyNumber(element: PlanElement, name: string, absent = UNREADABLE, unreadable = UNREADABLE): number {
  const text = element.getAttribute(name);
  if (text === undefined) return absent;
  const value = Number(text.trim());
  return text.trim() !== "" && Number.isFinite(value) ? value : unreadable;
}

/** A new element of `type` with the id of `source`, and its layer and pose when both have a place. */
export function elementInPlaceOf(type: string, source: PlanElement, registry: ElementRegistry): PlanElement {
  const made = registry.create(type, source.context);
  made.id = source.id;
  if (made instanceof PositionedElement && source instanceof PositionedElement) {
    made.layer = source.layer;
    made.setPoseParts(source.pose);
  }
  return made;
}

/** The parametric successor of `type` and `kind` in the place of an old element; none when the registry makes no such element. */
export function successorOf(type: string, kind: string, old: PlanElement, registry: ElementRegistry): ParametricObject | undefined {
  const made = elementInPlaceOf(type, old, registry);
  if (!(made instanceof ParametricObject)) return undefined;
  made.setKind(kind);
  return made;
}
