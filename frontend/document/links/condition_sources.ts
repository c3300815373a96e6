// The two sources of the page's condition signals: "switches", one signal per
// condition text that switch buttons drive (on while any button with that
// text is on), and "blocks", one signal per track block (on while a train
// occupies it). Both are rebuilt together after model changes that touch
// switch buttons, track annotations or trains.
import type { PlanElement } from "../elements/plan_element";
import { ParametricElement } from "../elements/parametric_element";
import type { ConditionState } from "./conditions";

export const SWITCHES_SOURCE = "switches";
export const BLOCKS_SOURCE = "blocks";

const SWITCH_BUTTON_TYPE = "ActionButton";
const DEFAULT_SWITCH_CONDITION = "switch";

/** What the "switches" source needs of a switch button. */
export interface SwitchButtonState {
  /** The condition the button drives. */
  readonly condition: string;
  /** Whether it is on now (a momentary push button only while pressed). */
  readonly on: boolean;
}

/** An element type that knows its own switch state (for example one with run-time pressed state). */
export interface SwitchButtonElement {
  switchButtonState(): SwitchButtonState;
}

function hasOwnSwitchState(element: PlanElement): element is PlanElement & SwitchButtonElement {
  return typeof (element as Partial<SwitchButtonElement>).switchButtonState === "function";
}

/**
 * The switch state of a switch button, none for other elements. A button's
 * own state wins; otherwise its stored parameters with their defaults
 * (condition "switch", off).
 */
export function switchButtonState(element: PlanElement): SwitchButtonState | undefined {
  if (element.type !== SWITCH_BUTTON_TYPE) return undefined;
  if (hasOwnSwitchState(element)) return element.switchButtonState();
  if (!(element instanceof ParametricElement)) return undefined;
  return {
    condition: element.parameters.get("condition", "s") ?? DEFAULT_SWITCH_CONDITION,
    on: element.parameters.get("on", "b") ?? false,
  };
}

/**
 * The "switches" signals: for every button with a non-empty condition, the
 * condition (trimmed, as the condition language reads names) is on when any
 * button driving it is on.
 */
export function switchSignals(elements: Iterable<PlanElement>): Map<string, boolean> {
  const signals = new Map<string, boolean>();
  for (const element of elements) {
    const button = switchButtonState(element);
    const name = button?.condition.trim() ?? "";
    if (name === "") continue;
    signals.set(name, (signals.get(name) ?? false) || button!.on);
  }
  return signals;
}

/** One track block as the train side reports it. */
export interface TrackBlockState {
  /** The block's name (the `regionId` of its markers). */
  readonly name: string;
  readonly occupied: boolean;
}

/** What the "blocks" source needs of the track: every block of the plan and whether a train occupies it. */
export interface TrackBlockSource {
  blocks(): Iterable<TrackBlockState>;
}

/** The "blocks" signals: a block name is on when a train occupies any block of that name. */
export function blockSignals(source: TrackBlockSource): Map<string, boolean> {
  const signals = new Map<string, boolean>();
  for (const block of source.blocks()) {
    const name = block.name.trim();
    if (name === "") continue;
    signals.set(name, (signals.get(name) ?? false) || block.occupied);
  }
  return signals;
}

/**
 * Rebuilds both sources in the condition state. A source that fails is logged
 * ("Could not update block conditions") and keeps its signals as they were;
 * the other source is updated all the same.
 */
export function updateConditionSources(state: ConditionState, elements: Iterable<PlanElement>, blocks?: TrackBlockSource): void {
  const sources: [string, () => Map<string, boolean>][] = [[SWITCHES_SOURCE, () => switchSignals(elements)]];
  if (blocks !== undefined) sources.push([BLOCKS_SOURCE, () => blockSignals(blocks)]);
  for (const [source, signals] of sources) {
    let values: Map<string, boolean>;
    try {
      values = signals();
    } catch (error) {
      console.error("Could not update block conditions", error);
      continue;
    }
    state.set(source, values);
  }
}
